#pragma once

// A request without data whose reply carries one value: sent through a
// facade or a sub-facade, the value read from the reply under key.

#include <string>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVMessage.h"

template <class TSender, class TValue>
TUInt32 AskAgentForValue(TSender& sender, const std::string& action, const std::string& key, TValue& value,
                         const char* logId)
{
    GKVMessage request;
    request.SetMessageAction(action);
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, logId, sender.SendAgentMessage(request, reply));
    CHK_ERR(GLogger::kLoggingLevel_Error, logId, reply.GetMessageDataValue(key, value));
    return CoreErrorCodes::kSuccess;
}
