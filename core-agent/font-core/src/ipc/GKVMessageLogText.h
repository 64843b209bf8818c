#pragma once

// The text of a message for a debug log line: its XML form with the values
// of keys that name secrets (passwords, tokens, sessions) masked. The same
// function writes the agent link's dumps in the SDK.

#include <string>

#include "GKVTree.h"

std::string GAgentIFMessageDumpText(const GKVTree& message);

inline std::string GKVMessageLogText(const GKVTree& message)
{
    return GAgentIFMessageDumpText(message);
}
