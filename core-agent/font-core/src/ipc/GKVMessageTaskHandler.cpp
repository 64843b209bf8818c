/*
 * Runs one message as a task: the message's id becomes the task id, and the message stays owned by
 * the task until it ends. HandleTask clones the handler of the action, and RunHandler lets it work
 * only if the request's ids pass the check. Without a handler, ProcessUnhandledMessage answers
 * with the unknown-message fault. HandleStoppedBeforeRun answers for a task that was stopped
 * before it got that far.
 */
#include "GKVMessageTaskHandler.h"

#include "CoreErrorCodes.h"
#include "GAgentIPCManager.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"
#include "GKVMessageHandlerFactory.h"
#include "GKVRequestIDCheck.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

namespace
{
const char* const kLogId = "KVMessageTaskHandler";
const char* const kHandlerLogId = "KVMessageHandler";
}  // namespace

TTaskHandlerPtr GKVMessageTaskHandler::NewTaskHandlerForKVMessage(std::unique_ptr<GKVMessage> msg)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, msg, CoreErrorCodes::kInvalidParam);
    if (!msg)
        return TTaskHandlerPtr();
    // Copied out as a string, so it stays valid when the message is moved into the task below.
    const std::string msgID = msg->GetMessageID();
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, msgID.empty(), CoreErrorCodes::kError);
    if (msgID.empty())
        return TTaskHandlerPtr();
    return std::make_shared<GKVMessageTaskHandler>(msgID, std::move(msg));
}

GKVMessageTaskHandler::GKVMessageTaskHandler(const std::string& taskID, std::unique_ptr<GKVMessage> msg)
    : GTaskHandler(taskID), mMessage(std::move(msg))
{
}

GKVMessageTaskHandler::~GKVMessageTaskHandler() = default;

TUInt32 GKVMessageTaskHandler::HandleTask()
{
    GTaskThread* thread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mMessage, CoreErrorCodes::kNullPointer);
    const std::string action = mMessage->GetMessageAction();
    std::string threadName;
    if (thread != nullptr)
    {
        // Kept so the name can be put back after the message. While it runs, an action "stopTask"
        // on a thread with base name "Worker 2" shows as "stopTask - Worker 2".
        threadName = thread->GetName();
        thread->SetName(action + " - " + thread->GetTaskThreadBaseName());
    }
    std::unique_ptr<GKVMessageHandler> handler(GKVMessageHandlerFactory::GetSharedInstance().CloneMessageHandler(action));
    if (handler)
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "Handling message action: %s", action.c_str());
        RunHandler(*handler, *mMessage);
    }
    else
    {
        ProcessUnhandledMessage();
    }
    if (thread != nullptr)
        thread->SetName(threadName);
    // Success here means the message was dealt with, not that the request succeeded; the client
    // learns that from the reply.
    return CoreErrorCodes::kSuccess;
}

void GKVMessageTaskHandler::RunHandler(GKVMessageHandler& handler, const GKVMessage& msg)
{
    // Ids that name nothing are refused before the handler changes anything.
    std::string sentence;
    // An action without id fields passes an empty list. On refusal, sentence holds the words that
    // RefuseRequest sends to the client.
    const TUInt32 refused = GKVRequestIDCheck::CheckRequest(
        msg, GKVMessageHandlerFactory::GetSharedInstance().GetRequestIDFields(msg.GetMessageAction()), sentence);
    if (refused != CoreErrorCodes::kSuccess)
        handler.RefuseRequest(msg, refused, sentence);
    else
        // The handler sends its own reply; its result is for the log only.
        (void)handler.HandleMessage(msg);
}

void GKVMessageTaskHandler::ProcessUnhandledMessage()
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, mMessage, CoreErrorCodes::kNullPointer);
    if (!mMessage)
        return;
    // Answering a reply with a fault could make two ends answer each other endlessly.
    if (IsReplyAction(mMessage->GetMessageAction()))
    {
        GLogger::GetSharedInstance().LogDebug(kLogId, "Not answering the reply or fault '%s'",
                                              mMessage->GetMessageAction().c_str());
        return;
    }
    GKVReplyMessage_FaultUnknownMessage msgReply(*mMessage);
    GAgentIPCManager& ipcMgr = GAgentIPCManager::GetSharedInstance();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kHandlerLogId, ipcMgr.SendReplyMessage(msgReply));
}

void GKVMessageTaskHandler::HandleStoppedBeforeRun()
{
    // Answered as its handler would have been, had it seen the stop.
    if (!mMessage || !GKVMessageHandlerFactory::GetSharedInstance().DoesActionReply(mMessage->GetMessageAction()))
        return;
    GKVReplyMessage_TaskStopped stoppedReply(*mMessage);
    GAgentIPCManager& ipcMgr = GAgentIPCManager::GetSharedInstance();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kHandlerLogId, ipcMgr.SendReplyMessage(stoppedReply));
}
