/*
 * Expands the SDK's action list into a constant table and, at start-up, gives the handler factory
 * a new prototype for each row that has a builder. The word in a row's handler column, BUILT,
 * NOT_BUILT or NONE, decides whether it has a builder, has none or is left out. The request ID
 * fields are registered after the prototypes.
 */
#include "GAgentMessageHandlerTable.h"

#include "GAgentRequestIDFields.h"

#include "GActivationHandlers.h"
#include "GAgentShellHandlers.h"
#include "GAssetHandlers.h"
#include "GAttributeHandlers.h"
#include "GFontHandlers.h"
#include "GKVMessageHandlerFactory.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GReplicationHandlers.h"
#include "GSetLibraryHandlers.h"
#include "GTressorySessionHandlers.h"

namespace
{
template <class THandler>
GKVMessageHandler* Build()
{
    return new THandler();
}

// One row per action the agent serves, made from the SDK's table of actions;
// a handler lands by marking its row BUILT there.
const SAgentMessageAction kAgentMessageActions[] = {
#define FM_ACTION(constant, text, handler, handlerClass) FM_AGENT_ROW_##handler(text, handlerClass)
#define FM_AGENT_ROW_BUILT(text, handlerClass) {text, #handlerClass, &Build<handlerClass>},
#define FM_AGENT_ROW_NOT_BUILT(text, handlerClass) {text, #handlerClass, nullptr},
#define FM_AGENT_ROW_NONE(text, handlerClass)
#include "GAgentMessageActions.def"
#undef FM_AGENT_ROW_BUILT
#undef FM_AGENT_ROW_NOT_BUILT
#undef FM_AGENT_ROW_NONE
};

// NOT_BUILT rows count towards the 90, NONE rows do not, so changing a row between BUILT and
// NOT_BUILT leaves this check alone.
static_assert(sizeof(kAgentMessageActions) / sizeof(kAgentMessageActions[0]) == 90, "the agent serves 90 actions");
}  // namespace

const SAgentMessageAction* GetAgentMessageActions(size_t& count)
{
    count = sizeof(kAgentMessageActions) / sizeof(kAgentMessageActions[0]);
    return kAgentMessageActions;
}

size_t RegisterAgentMessageHandlers()
{
    GKVMessageHandlerFactory& factory = GKVMessageHandlerFactory::GetSharedInstance();
    size_t registered = 0;
    for (const SAgentMessageAction& entry : kAgentMessageActions)
    {
        // A prototype the factory turns down is not counted either, so the result can be below 90.
        if (entry.buildPrototype != nullptr && factory.RegisterMessageHandler(entry.action, entry.buildPrototype()))
            ++registered;
    }
    RegisterAgentRequestIDFields();
    return registered;
}
