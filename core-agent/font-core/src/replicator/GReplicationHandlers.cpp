/*
 * Turns each incoming replication message into manager calls and sends the outcome back to the
 * sender. Four handlers answer through Reply and return what it gives; the web-font replication
 * builds its replies itself, because a stopped run needs a different reply type, and returns the
 * replication result. The handlers keep no state of their own, so what they report is whatever the
 * shared managers say at that moment.
 */
#include "GReplicationHandlers.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerConstants.h"
#include "GFontServerReplicationManager.h"
#include "GIPCSender.h"
#include "GKVAgentReplies.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraWorkgroupManager.h"
#include "GWebFontReplicationManager.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
}  // namespace

TUInt32 GKVMessageHandler_replicateFontsFromTressoryServer::HandleMessage(const GKVMessage& msg)
{
    bool isUserInitiated = false;
    TUInt32 result = GKVRequestReader(msg).Read(GFontServerConstants::GetOptionsKeyString_isUserInitiated(),
                                                isUserInitiated).Result();
    if (result != CoreErrorCodes::kSuccess)
        result = CoreErrorCodes::kMissingParam;
    else
    {
        result = GFontServerReplicationManager::GetSharedInstance().ReplicateData(isUserInitiated);
        // Not being logged in is logged as information, not as an error, but the client still
        // receives that code.
        CHK_ERR_LOG(result == GOrchidraServerFacade::kNotLoggedIn ? GLogger::kLoggingLevel_Info : kError, kLogId,
                    result);
    }
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_GetIsReplicationRunning::HandleMessage(const GKVMessage& msg)
{
    // The font-server manager is asked only when no web-font replication runs. The answer is a
    // snapshot and may be outdated when it arrives.
    const bool running = GWebFontReplicationManager::GetSharedInstance().IsReplicationRunning() ||
                         GFontServerReplicationManager::GetSharedInstance().IsReplicationRunning();
    return Reply(msg, CoreErrorCodes::kSuccess, GOrchidraServerFacadeConstants::GetOptionsKeyString_isReplicationRunning(),
                 GValue(running));
}

TUInt32 GKVMessageHandler_GetCurrentReplicationMode::HandleMessage(const GKVMessage& msg)
{
    // The mode comes from the web-font manager alone, so a running font-server replication does
    // not show in it, even though GetIsReplicationRunning reports true.
    const TUInt32 mode = GWebFontReplicationManager::GetSharedInstance().GetCurrentReplicationMode();
    return Reply(msg, CoreErrorCodes::kSuccess, GOrchidraServerFacadeConstants::GetOptionsKeyString_replicationMode(),
                 GValue(mode));
}

TUInt32 GKVMessageHandler_ReplicateWebFontData::HandleMessage(const GKVMessage& msg)
{
    const TUInt32 result = GWebFontReplicationManager::GetSharedInstance().ReplicateWebFontData();
    CHK_ERR_LOG(kError, kLogId, result);
    // Success and ordinary errors travel in the general reply; kStopped goes to the task-stopped
    // reply below.
    if (result != CoreErrorCodes::kStopped)
    {
        GKVReplyMessage reply(msg, result);
        const TUInt32 sent = SendReply(reply);
        // A client that has gone away during the replication is logged at debug level; other send
        // errors count as errors. Neither changes the returned result.
        CHK_ERR_LOG(sent == GIPCSender::kReceiverNotAvailable ? GLogger::kLoggingLevel_Debug : kError, kLogId, sent);
        return result;
    }
    GKVReplyMessage_TaskStopped reply(msg);
    const TUInt32 sent = SendReply(reply);
    CHK_ERR_LOG(sent == GIPCSender::kReceiverNotAvailable ? GLogger::kLoggingLevel_Debug : kError, kLogId, sent);
    return result;
}

// Switching off deletes the library and then stores the preference; switching on just stores it.
// Each step runs only while result is still success, so an unreadable flag changes nothing and its
// error is sent as the reply.
TUInt32 GKVMessageHandler_enableGoogleWebFonts::HandleMessage(const GKVMessage& msg)
{
    bool enabled = false;
    TUInt32 result = GKVRequestReader(msg).Read(GOrchidraDataFacadeConstants::GetOptionsKeyString_enabled(), enabled)
                         .Result();
    GOrchidraWorkgroupManager& workgroups = GOrchidraWorkgroupManager::GetSharedInstance();
    // The library goes first: when that fails, the preference stays as it was.
    if (result == CoreErrorCodes::kSuccess && !enabled)
    {
        result = workgroups.DeleteGoogleMasterFontLibrary();
        CHK_ERR_LOG(kError, kLogId, result);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        result = workgroups.SetGoogleWebFontsEnabled(enabled);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    return Reply(msg, result);
}
