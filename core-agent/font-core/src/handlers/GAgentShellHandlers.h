#pragma once

// The handlers of the agent shell's own actions: control of the agent
// ("handshake", "set-logging-level", "shutdown", "TressoryIsOnline"), the
// notification subscriptions ("registerForNotifications",
// "unregisterForNotifications", "postNotification") and "stopTask". Each is
// registered under its action by the agent's table of actions and cloned
// per message; log lines go to "KVMessageHandler".

#include <string>
#include <vector>

#include "GKVMessageHandler.h"
#include "GLogger.h"

FM_MESSAGE_HANDLER(GKVMessageHandler_Handshake)

class GKVMessageHandler_SetLogLevel : public GKVMessageHandlerImpl<GKVMessageHandler_SetLogLevel>
{
public:
    TUInt32 HandleMessage(const GKVMessage& msg) override;
    // The fault text for a request that cannot be carried out, empty for
    // one that can (then level and identifier are set).
    static std::string CheckRequest(const GKVMessage& msg, GLogger::LoggingLevel& level, std::string& identifier);
};

FM_MESSAGE_HANDLER(GKVMessageHandler_Shutdown)

FM_MESSAGE_HANDLER(GKVMessageHandler_IsOnline)

FM_MESSAGE_HANDLER(GKVMessageHandler_RegisterForNotifications)

FM_MESSAGE_HANDLER(GKVMessageHandler_UnregisterForNotifications)

FM_MESSAGE_HANDLER(GKVMessageHandler_PostNotification)

FM_MESSAGE_HANDLER(GKVMessageHandler_StopTask)

// The names of a subscription request ("notification.names", a list of
// texts; one text counts as a list of one, none longer than
// GAgentNotificationManager::kMaxNameBytes): 0, or the code of the first
// failed read after answering the request "fault.invalidData".
TUInt32 ReadSubscriptionNames(const GKVMessage& msg, std::vector<std::string>& names);
// Answers the request "fault.invalidData" with the text and returns err.
TUInt32 ReplyInvalidData(const GKVMessage& msg, const std::string& text, TUInt32 err);
// Logs err, answers the request "fault.internalError" and returns err.
TUInt32 ReplyInternalError(const GKVMessage& msg, TUInt32 err);
