#include "GKVMessageDataHandler.h"

#include <cctype>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"
#include "GKVMessageLogText.h"
#include "GKVMessageTaskHandler.h"
#include "GScopedLock.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "KVMessageDataHandler";
const char* const kDuplicateIDFault = "A request with this message id is already being handled.";
}  // namespace

TUInt32 GetShutdownRequestChangingVault(const GKVMessage& request, bool& changingVault)
{
    return request.GetMessageDataValue(GAgentConstants::kStrNotificationDataKey_ChangingVault, changingVault);
}

// ---- Intake ----------------------------------------------------------------------

GKVMessageDataHandler::GKVMessageDataHandler() = default;

GKVMessageDataHandler::~GKVMessageDataHandler() = default;

void GKVMessageDataHandler::HandleData(const void* pBytes, unsigned long nBytes)
{
    auto msg = std::make_unique<GKVMessage>();
    GScopedLock lock(mIntakeLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return;
    const TUInt32 err = DeserializeMessage(pBytes, nBytes, *msg);
    if (err != CoreErrorCodes::kSuccess)
    {
        // Without a parsed message there is nobody to answer.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, HandleInvalidMessage(pBytes, nBytes));
        return;
    }
    GLogger& logger = GLogger::GetSharedInstance();
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        logger.LogDebug(kLogId, "Core received message:\n%s", GKVMessageLogText(*msg).c_str());
    HandleMessage(std::move(msg));
}

TUInt32 GKVMessageDataHandler::DeserializeMessage(const void* pBytes, unsigned long nBytes, GKVMessage& msg)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pBytes == 0 || nBytes == 0, kInvalidMessage);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            msg.SetFromXMLBuffer(static_cast<const char*>(pBytes), nBytes));
    return CoreErrorCodes::kSuccess;
}

std::string GKVMessageDataHandler::DescribeUnreadablePayload(const void* pBytes, unsigned long nBytes)
{
    std::string text = std::to_string(nBytes) + " bytes";
    if (pBytes == nullptr || nBytes == 0)
        return text;
    // Values may hold passwords: the prefix ends before the first entry.
    std::string prefix(static_cast<const char*>(pBytes), std::min<size_t>(nBytes, kLoggedPrefixBytes));
    const size_t firstEntry = prefix.find("<kv ");
    if (firstEntry != std::string::npos)
        prefix.resize(firstEntry);
    for (char& c : prefix)
    {
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = '.';
    }
    return text + ", starting '" + prefix + "'";
}

TUInt32 GKVMessageDataHandler::HandleInvalidMessage(const void* pBytes, unsigned long nBytes)
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.Log(GLogger::GetDefaultAppenderIdentifier(), GLogger::kLoggingLevel_Error, "Invalid message received: %s",
               DescribeUnreadablePayload(pBytes, nBytes).c_str());
    return CoreErrorCodes::kSuccess;
}

void GKVMessageDataHandler::HandleMessage(std::unique_ptr<GKVMessage> msg)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, msg, CoreErrorCodes::kInvalidParam);
    if (!msg)
        return;
    TTaskHandlerPtr task = GKVMessageTaskHandler::NewTaskHandlerForKVMessage(std::move(msg));
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, task, CoreErrorCodes::kNullPointer);
    if (!task)
        return;
    const TUInt32 err = GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now,
                                                                       GTaskManager::kRepeatInterval_NoRepeat);
    if (err == CoreErrorCodes::kItemAlreadyExists)
    {
        // Progress and "stopTask" find a task by its id: a second task of
        // the same id is refused, and told so.
        const GKVMessage& request = *static_cast<GKVMessageTaskHandler&>(*task).GetMessage();
        GKVReplyMessage_InvalidData reply(request, kDuplicateIDFault);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
    }
}

// ---- The agent's intake -----------------------------------------------------------

GAgentMessageDataHandler::GAgentMessageDataHandler() : mShutdownMode(false)
{
}

GAgentMessageDataHandler::~GAgentMessageDataHandler() = default;

void GAgentMessageDataHandler::HandleMessage(std::unique_ptr<GKVMessage> msg)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, msg, CoreErrorCodes::kInvalidParam);
    if (!msg)
        return;
    if (mShutdownMode.load())
    {
        SendShutdownReply(*msg);
        return;
    }
    bool changingVault = false;
    // Only a shutdown request that can be carried out starts the mode; its
    // handler answers one that cannot.
    if (msg->GetMessageAction() == GAgentConstants::kStrMsgAction_shutdown &&
        GetShutdownRequestChangingVault(*msg, changingVault) == CoreErrorCodes::kSuccess)
    {
        HandleShutdownMessage();
    }
    GKVMessageDataHandler::HandleMessage(std::move(msg));
}

void GAgentMessageDataHandler::SendShutdownReply(const GKVMessage& request)
{
    GLogger::GetSharedInstance().LogDebug(kLogId, "Message received while in shutdown mode, returning a shutdown fault");
    GKVReplyMessage_ShuttingDown shutdownFault(request);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GAgentIPCManager::GetSharedInstance().SendReplyMessage(shutdownFault));
}

void GAgentMessageDataHandler::HandleShutdownMessage()
{
    if (!mShutdownMode.exchange(true))
        GLogger::GetSharedInstance().LogDebug(kLogId, "Shutdown message received, going into shutdown mode");
}
