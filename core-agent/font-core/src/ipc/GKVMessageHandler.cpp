#include "GKVMessageHandler.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GCheck.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
const char* const kHandlerLogId = "KVMessageHandler";
}  // namespace

TUInt32 GKVMessageHandler::SendReply(GKVReplyMessage& reply)
{
    if (!mFault.empty() && reply.IsMessageFaultEmpty() &&
        reply.GetMessageAction() != GAgentConstants::kStrFault_successOK)
        reply.SetMessageFault(mFault);
    const TUInt32 err = GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply);
    if (err != 0)
    {
        // A client that has gone is no fault of the agent's.
        const GLogger::LoggingLevel level =
            GAgentIPCManager::IsClientGone(err) ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Error;
        CHK_ERR(level, kLogId, err);
    }
    return 0;
}

TUInt32 GKVMessageHandler::Reply(const GKVMessage& request, TUInt32 result, const std::string& key,
                                 const GValue& value)
{
    GKVReplyMessage reply(request, result);
    if (!key.empty())
        reply.SetMessageDataValue(key, value);
    (void)SendReply(reply);
    return result;
}

void GKVMessageHandler::RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence)
{
    if (!SendsReply())
        return;
    mFault = sentence;
    (void)Reply(msg, code);
}

// A missing id is logged at Info, as the client's mistake.
TUInt32 GKVMessageHandler::CheckIDs(const std::vector<SOrchidraIDs>& lists)
{
    GOrchidraIDCheck::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kHandlerLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    std::string sentence;
    const TUInt32 err = GOrchidraIDCheck::CheckIDsExist(db, lists, sentence);
    if (err == CoreErrorCodes::kNotFound)
    {
        mFault = sentence;
        CHK_FAIL(GLogger::kLoggingLevel_Info, kHandlerLogId, err);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kHandlerLogId, err);
    return 0;
}

TUInt32 GKVRequestReader::Logged(TUInt32 result)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kHandlerLogId, result);
    return result;
}
