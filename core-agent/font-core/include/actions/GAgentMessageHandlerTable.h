#pragma once

// The table of every action the agent serves: its "msg.action" text, the
// class of its handler and the function that builds that handler's
// prototype. It is made from the rows of the SDK's GAgentMessageActions.def
// that the agent serves, so that clients and agent spell each action alike.
// Handlers are registered from this one table at start-up (not by static
// objects, which a linker may drop); an action whose handler is not part of
// this build has no builder and is answered "fault.unknownMessage". No
// action outside the table is ever registered.

#include <cstddef>

class GKVMessageHandler;

struct SAgentMessageAction
{
    const char* action;
    const char* handlerClass;
    // Null while the handler is not part of this build.
    GKVMessageHandler* (*buildPrototype)();
};

// The table, in the order of the families.
const SAgentMessageAction* GetAgentMessageActions(size_t& count);
// Registers a prototype with the handler factory for every action that has
// a builder, and the id fields of every action (GAgentRequestIDFields);
// returns how many prototypes were registered.
size_t RegisterAgentMessageHandlers();
