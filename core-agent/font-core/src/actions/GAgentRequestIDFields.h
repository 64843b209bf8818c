#pragma once

// The table of every id field of every request the agent serves: which data
// key of which action holds which kind of id, and whether one or a list. It
// is written once here and feeds the one check of the message task
// (GKVRequestIDCheck) through the handler factory, which
// RegisterAgentMessageHandlers fills with it; the keys are those the SDK
// sends, from its own constants.

#include <string>
#include <vector>

#include "GKVRequestIDCheck.h"

struct SAgentRequestIDField
{
    std::string action;
    SRequestIDField field;
};

// The rows, per action in the order the check reads them; made once, any
// thread.
const std::vector<SAgentRequestIDField>& GetAgentRequestIDFields();
// Gives every action of the table its fields in the handler factory.
void RegisterAgentRequestIDFields();
