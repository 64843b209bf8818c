/*
 * Turns a handler's outcome into the one reply its client gets: Reply builds the message from a
 * result code, and SendReply passes it to the IPC manager. A refusal takes the same path, with
 * Refuse first storing its sentence in mFault for SendReply to pick up.
 */
#include "GKVMessageHandler.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
const char* const kHandlerLogId = "KVMessageHandler";
}  // namespace

TUInt32 GKVMessageHandler::SendReply(GKVReplyMessage& reply)
{
    // A success reply never carries the stored sentence, since a fault text there would contradict
    // its action.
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
    Refuse(msg, code, sentence);
}

void GKVMessageHandler::Refuse(const GKVMessage& msg, TUInt32 code, const std::string& sentence,
                               const std::string& key, const GValue& value, TUInt32 readCode)
{
    if (!SendsReply())
        return;
    // Must be set before Reply, which reaches SendReply and reads it there. With a readCode of 7,
    // a kValueTypeError is answered as 7 while other codes pass unchanged; a readCode of 0
    // replaces nothing.
    mFault = sentence;
    (void)Reply(msg, readCode != 0 && code == GValue::kValueTypeError ? readCode : code, key, value);
}

TUInt32 GKVRequestReader::Logged(TUInt32 result)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kHandlerLogId, result);
    return result;
}
