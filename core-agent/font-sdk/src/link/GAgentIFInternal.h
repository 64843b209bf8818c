#pragma once

// What the agent link's units share privately.

#include "GTypes.h"

namespace GAgentIFInternal
{
// The log identifier of the link, its receive thread and its tasks.
constexpr const char* kLogId = "AgentIF";

// Whether code says that the agent's connection could not be made or was
// lost (as opposed to a refusal or a time-out of the agent itself).
bool IsConnectionFailure(TUInt32 code);
}  // namespace GAgentIFInternal
