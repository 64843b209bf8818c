#include "GAgentIPCManager.h"

#include <future>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"
#include "GKVMessageLogText.h"
#include "GLibXMLSerializable.h"
#include "GOrchidraConfig.h"
#include "GSingleton.h"
#include "GThread.h"
#include "GVaultWriteFailure.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
}

GAgentIPCManager& GAgentIPCManager::GetSharedInstance()
{
    return GSingleton<GAgentIPCManager>::GetSharedInstance();
}

GAgentIPCManager::GAgentIPCManager() : mStopRequested(false)
{
    OSCreateSenderManagerImpl();
    mOutbox = std::make_unique<GAgentOutbox>(
        [this](const std::string& recipient, const std::vector<char>& bytes, bool bWaitForAck)
        { return DeliverBytes(recipient, bytes, bWaitForAck); });
}

GAgentIPCManager::~GAgentIPCManager() = default;

std::string GAgentIPCManager::MakeReceiverName(const std::string& baseName)
{
    return GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(baseName);
}

bool GAgentIPCManager::IsClientGone(TUInt32 sendError)
{
    return sendError == GIPCSender::kReceiverNotAvailable || sendError == GIPCSender::kSendDataFailed ||
           sendError == GIPCSender::kReceiverDisconnected;
}

TUInt32 GAgentIPCManager::WaitForMessages(const std::string& baseName)
{
    GLogger::GetSharedInstance().LogDebug(kLogId, "Waiting for messages with base receiver name = %s",
                                          baseName.c_str());
    const std::string receiverName = MakeReceiverName(baseName);
    GThread::SetCurrentThreadName("IPC receiver: " + receiverName);
    m_receiver.SetMaxFrameBytes(GOrchidraConfig::GetConfigFileSettingOrDefault<TUInt32>(
        kConfigKey_MaxRequestFrameBytes, kMaxRequestFrameBytes));
    m_handler.SetMaxRequestListItems(GOrchidraConfig::GetConfigFileSettingOrDefault<TUInt32>(
        GKVMessageDataHandler::kConfigKey_MaxRequestListItems, GKVMessageDataHandler::kMaxRequestListItems));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_receiver.Create(receiverName, &m_handler));
    // A stop that came before the receiver was open would otherwise be lost.
    if (!mStopRequested.load())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_receiver.OSWaitForData());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_receiver.Destroy());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_condStopWaiting.Wait());
    // The shutdown has waited for its last messages: no delivery may still
    // run while the process takes down what it writes through.
    mOutbox->Stop();
    GIPCReceiver::OSCleanupResources();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::StopWaitingForMessages()
{
    mStopRequested.store(true);
    const TUInt32 err = m_receiver.OSStopWaitingForData();
    // Before the loop has started there is nothing to stop: it will not start.
    if (err == GTimedWaitable::kWaitTimedOutErr)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::SignalExitWaitForMessages()
{
    return m_condStopWaiting.Broadcast();
}

std::string GAgentIPCManager::GetReceiverName() const
{
    return m_receiver.GetName();
}

TUInt32 GAgentIPCManager::SerializeMessage(const GKVMessage& msg, std::vector<char>& bytes)
{
    std::string strXml;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, msg.WriteToXMLText(strXml, true));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strXml.empty(), CoreErrorCodes::kInvalidParam);
    bytes.insert(bytes.end(), strXml.begin(), strXml.end());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::SendMessageToRecipient(GKVMessage& msg, const std::string& recipient)
{
    auto delivered = std::make_shared<std::promise<TUInt32>>();
    std::future<TUInt32> outcome = delivered->get_future();
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            QueueMessageToRecipient(
                msg, recipient, true, [delivered](TUInt32 err) { delivered->set_value(err); }, true));
    return outcome.get();
}

TUInt32 GAgentIPCManager::PostMessageToRecipient(GKVMessage& msg, const std::string& recipient,
                                                 GAgentOutbox::TDone done)
{
    return QueueMessageToRecipient(msg, recipient, false, std::move(done));
}

TUInt32 GAgentIPCManager::QueueMessageToRecipient(GKVMessage& msg, const std::string& recipient, bool bWaitForAck,
                                                  GAgentOutbox::TDone done, bool bFirst)
{
    std::vector<char> msgBytes;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, PrepareMessage(msg, recipient, msgBytes));
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            mOutbox->Queue(LaneOf(recipient), recipient, std::move(msgBytes), bWaitForAck, std::move(done), bFirst));
    return CoreErrorCodes::kSuccess;
}

std::string GAgentIPCManager::ConnectionLane(TUInt64 connectionID)
{
    return "connection #" + std::to_string(connectionID);
}

void GAgentIPCManager::NoteRequestSender(const std::string& sender)
{
    const TUInt64 connectionID = GIPCReceiver::GetCurrentConnectionID();
    if (connectionID == 0 || sender.empty())
        return;
    std::lock_guard<std::mutex> guard(mLaneLock);
    auto found = mSenderLanes.find(sender);
    if (found != mSenderLanes.end())
    {
        found->second = ConnectionLane(connectionID);
        return;
    }
    // A connection may name any number of senders: the oldest are
    // forgotten, and their messages then have lanes of their own.
    while (mSenderOrder.size() >= kMaxLaneSenders)
    {
        mSenderLanes.erase(mSenderOrder.front());
        mSenderOrder.pop_front();
    }
    mSenderLanes.emplace(sender, ConnectionLane(connectionID));
    mSenderOrder.push_back(sender);
}

std::string GAgentIPCManager::LaneOf(const std::string& recipient)
{
    // The intake's own answers go from the reader of the request's connection.
    const TUInt64 connectionID = GIPCReceiver::GetCurrentConnectionID();
    if (connectionID != 0)
        return ConnectionLane(connectionID);
    std::lock_guard<std::mutex> guard(mLaneLock);
    auto found = mSenderLanes.find(recipient);
    return found != mSenderLanes.end() ? found->second : "recipient " + recipient;
}

TUInt32 GAgentIPCManager::WaitUntilMessagesDelivered(TUInt32 milliseconds)
{
    return mOutbox->WaitUntilDelivered(milliseconds);
}

TUInt32 GAgentIPCManager::PrepareMessage(GKVMessage& msg, const std::string& recipient, std::vector<char>& bytes)
{
    GLogger& logger = GLogger::GetSharedInstance();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, recipient.empty(), CoreErrorCodes::kInvalidParam);
    // The agent's own receiver would hand the message back to its intake,
    // where an answer to it would be sent here again.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, recipient == m_receiver.GetName(), CoreErrorCodes::kInvalidParam);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mSenderManagerImpl, CoreErrorCodes::kNullPointer);
    msg.SetMessageSender(m_receiver.GetName());
    // A message that cannot be written whole is not sent; the recipient's
    // connection stays.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SerializeMessage(msg, bytes));
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
    {
        // The same text that goes out, with secrets masked.
        logger.LogDebug(kLogId, "Core sending message:\n%s", GKVMessageLogText(msg).c_str());
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::DeliverBytes(const std::string& recipient, const std::vector<char>& bytes, bool bWaitForAck)
{
    TUInt32 CHK_ERR_VAR = CoreErrorCodes::kSuccess;
    std::shared_ptr<GIPCSender> sender;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Debug, kLogId, mSenderManagerImpl->GetRecipientIPCSender(recipient, sender));
    CHK_ERR_VAR = bWaitForAck ? sender->SendData(bytes) : sender->PostData(bytes);
    if (CHK_ERR_VAR != CoreErrorCodes::kSuccess)
    {
        // A client that has ended (fontctl after its command) is no fault;
        // one that stopped taking its messages is told once, here.
        const GLogger::LoggingLevel level =
            IsClientGone(CHK_ERR_VAR) ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Warning;
        GLogger::GetSharedInstance().Log(kLogId, level, "A message to %s was not delivered", recipient.c_str());
        CHK_ERR_EXIT(level, kLogId, CHK_ERR_VAR);
    }
    return CoreErrorCodes::kSuccess;

CHK_EXIT:
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mSenderManagerImpl->ReleaseRecipientIPCSender(recipient));
    return CHK_ERR_VAR;
}

TUInt32 GAgentIPCManager::SendReplyMessage(GKVReplyMessage& reply)
{
    // A refused write says where and why, whichever handler answers.
    GVaultWriteFailure::DescribeInReply(reply);
    const TUInt32 err = QueueMessageToRecipient(reply, reply.GetMessageRecipient(), true);
    if (err != GLibXMLSerializable::kInvalidTextContent)
        return err;
    // Not sending it would leave the requester waiting out its whole
    // timeout: it is told the error instead, a reply that can always be
    // written.
    GKVMessage request;
    request.SetMessageID(reply.GetMessageID());
    request.SetMessageSender(reply.GetMessageRecipient());
    GKVReplyMessage fault(request, err);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                QueueMessageToRecipient(fault, fault.GetMessageRecipient(), true));
    return err;
}

TUInt32 GAgentIPCManager::SendOKReply(const GKVMessage& request)
{
    GKVReplyMessage_Success msgOK(request);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, SendReplyMessage(msgOK));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::SendInvalidMsgReply(const GKVMessage& request, const std::string& text)
{
    GKVReplyMessage_FaultInvalidMessage msgReply(request, text);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendReplyMessage(msgReply));
    return CoreErrorCodes::kSuccess;
}
