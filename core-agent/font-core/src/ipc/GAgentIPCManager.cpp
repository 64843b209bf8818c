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
    mDeliveryLoop = std::make_unique<GIPCDeliveryLoop>(
        kClientWaitLimitMs, [this](const std::string& recipient, TUInt16& port)
        { return mRoutes.GetPort(recipient, port); });
    mOutbox = std::make_unique<GAgentOutbox>(
        GAgentOutbox::SAsyncDelivery(),
        [this](const std::string& recipient, GAgentOutbox::TBytes bytes, bool bWaitForAck,
               GAgentOutbox::TFinished finished)
        { DeliverBytes(recipient, std::move(bytes), bWaitForAck, std::move(finished)); },
        [this](const std::string& recipient) { return mRoutes.GetHolder(recipient); });
}

GAgentIPCManager::~GAgentIPCManager()
{
    mOutbox->Stop();
    mDeliveryLoop->Stop();
}

std::string GAgentIPCManager::MakeReceiverName(const std::string& baseName)
{
    return GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(baseName);
}

bool GAgentIPCManager::IsClientGone(TUInt32 sendError)
{
    return GIPCSender::IsReceiverGone(sendError);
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
    mDeliveryLoop->Stop();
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
            mOutbox->Queue(LaneOf(msg.GetConnectionID(), recipient), recipient, std::move(msgBytes), bWaitForAck,
                           std::move(done), bFirst));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::CheckRegistered(const std::string& recipient)
{
    // Clients register their receiver before they ask: a name registered
    // nowhere is no one's, and takes no place in the outbox, whatever number
    // of such names a client sends. A connection open was made to the
    // route's port; the routes are asked only for the others, so that a
    // burst of notifications to one client costs no question each.
    if (mDeliveryLoop->HasConnection(recipient))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, mRoutes.CheckRoute(recipient));
    return CoreErrorCodes::kSuccess;
}

std::string GAgentIPCManager::LaneOf(TUInt64 connectionID, const std::string& recipient)
{
    if (connectionID == 0)
        return "recipient " + recipient;
    return "connection " + std::to_string(connectionID) + " to " + recipient;
}

TUInt32 GAgentIPCManager::QueuePingAnswer(const std::string& replyName)
{
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId,
             replyName.empty() || replyName.size() > GIPCReceiver::kMaxReceiverNameBytes ||
                 replyName == m_receiver.GetName(),
             CoreErrorCodes::kInvalidParam);
    // A ping names the receiver its answer goes to: only that receiver's
    // process may have it sent there.
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, VerifySender(replyName));
    const std::string answer = std::string(GIPCReceiver::kPingReturn) + ":" + replyName;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            mOutbox->Queue(LaneOf(GIPCReceiver::GetCurrentConnectionID(), replyName), replyName,
                           std::vector<char>(answer.begin(), answer.end()), true, GAgentOutbox::TDone()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIPCManager::WaitUntilMessagesDelivered(TUInt32 milliseconds)
{
    return mOutbox->WaitUntilDelivered(milliseconds);
}

TUInt32 GAgentIPCManager::PrepareMessage(GKVMessage& msg, const std::string& recipient, std::vector<char>& bytes)
{
    GLogger& logger = GLogger::GetSharedInstance();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, recipient.empty(), CoreErrorCodes::kInvalidParam);
    // No client's receiver has a longer name: a request that names one is
    // refused where it is read, and nothing is kept for it here.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, recipient.size() > GIPCReceiver::kMaxReceiverNameBytes,
             CoreErrorCodes::kInvalidParam);
    // The agent's own receiver would hand the message back to its intake,
    // where an answer to it would be sent here again.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, recipient == m_receiver.GetName(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckRegistered(recipient));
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

void GAgentIPCManager::DeliverBytes(const std::string& recipient, GAgentOutbox::TBytes bytes, bool bWaitForAck,
                                    GAgentOutbox::TFinished finished)
{
    mDeliveryLoop->Deliver(recipient, std::move(bytes), bWaitForAck,
                           [recipient, finished = std::move(finished)](TUInt32 err)
                           {
                               if (err != CoreErrorCodes::kSuccess)
                               {
                                   // A client that has ended (fontctl after its command) is
                                   // no fault; one that stopped taking its messages is told
                                   // once, here.
                                   const GLogger::LoggingLevel level = IsClientGone(err)
                                                                           ? GLogger::kLoggingLevel_Debug
                                                                           : GLogger::kLoggingLevel_Warning;
                                   GLogger::GetSharedInstance().Log(kLogId, level, "A message to %s was not delivered",
                                                                    recipient.c_str());
                                   CHK_ERR_LOG(level, kLogId, err);
                               }
                               finished(err);
                           });
}

TUInt32 GAgentIPCManager::SendReplyMessage(GKVReplyMessage& reply)
{
    // A refused write says where and why, whichever handler answers.
    GVaultWriteFailure::DescribeInReply(reply);
    // Any other fault says why in its code's words.
    DescribeSilentFault(reply);
    const TUInt32 err = QueueMessageToRecipient(reply, reply.GetMessageRecipient(), true);
    if (err != GLibXMLSerializable::kInvalidTextContent)
        return err;
    // Not sending it would leave the requester waiting out its whole
    // timeout: it is told the error instead, a reply that can always be
    // written.
    GKVMessage request;
    request.SetMessageID(reply.GetMessageID());
    request.SetMessageSender(reply.GetMessageRecipient());
    request.SetConnectionID(reply.GetConnectionID());
    GKVReplyMessage fault(request, err);
    DescribeSilentFault(fault);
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
