#include "GAgentIFMessageHandlerThread.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GAgentIFInternal.h"
#include "GAgentIFMessageDump.h"
#include "GCheck.h"
#include "GKVControlMessages.h"
#include "GKVReplyMessage.h"
#include "GScopedLock.h"
#include "GStringUtils.h"
#include "MIPCConnectionFactory.h"

using GAgentIFInternal::kLogId;

namespace
{
// Keeps every link subscribed to the agent's shutdown notification; the
// handling itself is built into the dispatch.
class GAgentIFShutdownNotificationHandler : public GAgentIFNotificationHandler
{
public:
    GAgentIFShutdownNotificationHandler() : GAgentIFNotificationHandler(GAgentConstants::kStrNotification_shutdown) {}
    bool HandleNotification(const GKVMessage&) override { return false; }
};

// An empty buffer: the receiver never hands one over (it skips empty frames),
// so the link queues one to wake its own receive thread.
const char kWakeUpMark[] = "";
}  // namespace

// ---- Handler bases -------------------------------------------------------------

GAgentIFNotificationHandler::GAgentIFNotificationHandler(const std::string& notificationName)
    : mNotificationName(GStringUtils::OSToLowerCase(notificationName))
{
}

GAgentIFNotificationHandler::~GAgentIFNotificationHandler()
{
}

// ---- Thread --------------------------------------------------------------------

GAgentIFMessageHandlerThread::GAgentIFMessageHandlerThread(GAgentIF& agentIF)
    : GThread(&GAgentIFMessageHandlerThread::AgentIFMessageHandlerThreadFunc, nullptr),
      mAgentIF(agentIF),
      mAgentCheckRequested(false),
      mSleepingLong(false),
      mTearingDown(false)
{
    SetName("Agent IF Message Handler");
}

GAgentIFMessageHandlerThread::~GAgentIFMessageHandlerThread()
{
}

unsigned int GAgentIFMessageHandlerThread::AgentIFMessageHandlerThreadFunc(GThread* thread)
{
    GAgentIFMessageHandlerThread* self = dynamic_cast<GAgentIFMessageHandlerThread*>(thread);
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, self, CoreErrorCodes::kNullPointer);
    return self != nullptr ? self->RunMessageHandlerThread() : 0;
}

unsigned int GAgentIFMessageHandlerThread::RunMessageHandlerThread()
{
    GAgentIF_IPC_Impl* ipc = mAgentIF.GetIPCImpl();
    if (ipc == nullptr)
    {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, ipc, CoreErrorCodes::kNullPointer);
        return 0;
    }
    GIPCClient::GIPCMTDataAccumulator& accumulator = ipc->GetDataAccumulator();
    accumulator.SetDirectHandler([this](const char* data, unsigned long length)
                                 { return HandOverReplyOnReaderThread(data, length); });

    // The agent that Initialize's ping reached: the one that holds this
    // link's subscriptions and will answer its requests.
    const TUInt16 agentPort = ipc->GetSender().GetConnectedPort();
    TUInt32 silentMS = 0;
    bool pingFailed = false;
    while (ShouldContinueRunning())
    {
        // Short slices while someone waits for a reply or messages came
        // lately: then a dead agent must be noticed soon. An idle link sleeps
        // long, and the next request wakes it (RegisterReplyHandler).
        const bool watching = HasReplyHandlers();
        const bool idle = !watching && silentMS >= kWaitSliceMS;
        const TUInt32 slice = idle ? kWaitSliceMS : kWatchSliceMS;
        mSleepingLong.store(idle);
        // A request filed meanwhile did not see the flag; look again.
        if (idle && HasReplyHandlers())
        {
            mSleepingLong.store(false);
            continue;
        }
        std::vector<char> data;
        const TUInt32 waited = accumulator.WaitForData(slice, data, true);
        mSleepingLong.store(false);
        if (waited == 0 && !data.empty())
        {
            silentMS = 0;
            ProcessReceivedData(data);
            continue;
        }
        if (waited != 0)
            silentMS += slice;

        bool pingNow = silentMS >= kEmptyWaitsBeforePing * kWaitSliceMS;
        if (mAgentCheckRequested.exchange(false))
            pingNow = true;
        else if (watching && OSIsAgentConnectionClosed(*ipc))
            pingNow = true;
        if (!pingNow || mTearingDown.load() || !ShouldContinueRunning())
            continue;
        silentMS = 0;
        if (!PingAgent(*ipc, agentPort))
        {
            pingFailed = true;
            break;
        }
    }

    if (pingFailed)
    {
        GLogger::GetSharedInstance().LogInfo(
            kLogId, "Failed to ping the Core. The Core no longer appears to be responding or is shutting down");
        // What the agent sent before it went is delivered first: replies
        // that came while the ping was out wait unread in the queue (a
        // stopping agent answers the stop and its last requests as it
        // closes). Only the requests it never answered have lost it.
        std::vector<char> data;
        while (accumulator.WaitForData(0, data, true) == 0)
            if (!data.empty())
                ProcessReceivedData(data);
        mAgentIF.RaiseShutdownSignal();
        SynthesizeMessageToAllReplyHandlers(kSynthesizedMessageType_AgentLost);
    }
    else if (HasReplyHandlers())
    {
        GLogger::GetSharedInstance().LogDebug(kLogId,
                                              "AgentIF message handler thread exiting with reply handlers still registered");
        SynthesizeMessageToAllReplyHandlers(kSynthesizedMessageType_AgentIFDestroyed);
    }
    accumulator.SetDirectHandler(GIPCClient::GIPCMTDataAccumulator::FDirectHandler());
    return 0;
}

bool GAgentIFMessageHandlerThread::PingAgent(GAgentIF_IPC_Impl& ipc, TUInt16 agentPort)
{
    // A connection that broke is made anew by the next send, so a ping that
    // failed on the old one is tried once more before the agent counts as gone.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const TUInt32 err = ipc.PingService(kPingTimeoutMS);
        // Unanswered while the agent's socket still listens: its process is
        // there, stopped or slow, and may yet answer what waits.
        if (err == GIPCClient::kServiceUnavailable)
            return MIPCConnectionFactory::OSIsListeningPortOfCurrentUser(agentPort);
        if (!GAgentIFInternal::IsConnectionFailure(err))
            return !IsAnotherAgent(ipc, agentPort);
    }
    return false;
}

bool GAgentIFMessageHandlerThread::IsAnotherAgent(const GAgentIF_IPC_Impl& ipc, TUInt16 agentPort)
{
    // An agent started after ours ended took its name: the answer came from
    // a receiver on another port, which never saw this link's requests or
    // subscriptions and will answer none of them.
    const TUInt16 answeredPort = ipc.GetSender().GetConnectedPort();
    if (agentPort == 0 || answeredPort == agentPort)
        return false;
    GLogger::GetSharedInstance().LogInfo(kLogId, "The Core's name now leads to another process (port %u, was %u)",
                                         static_cast<unsigned>(answeredPort), static_cast<unsigned>(agentPort));
    return true;
}

void GAgentIFMessageHandlerThread::ProcessReceivedData(const std::vector<char>& data)
{
    GKVMessage message;
    const TUInt32 err = message.SetFromXMLBuffer(data.data(), static_cast<unsigned long>(data.size()));
    GLogger& logger = GLogger::GetSharedInstance();
    if (err != 0)
    {
        logger.LogError(kLogId, "Failed to convert incoming data to KVMessage, CHK_ERR_VAR=%d", static_cast<int>(err));
        return;
    }
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        logger.LogDebug(kLogId, "Processing message:\n%s", GAgentIFMessageDumpText(message).c_str());
    if (!HandleReplyMessage(message))
        HandleNotificationMessage(message);
}

bool GAgentIFMessageHandlerThread::HandOverReplyOnReaderThread(const char* data, unsigned long length)
{
    if (mReaderThreadReplyHandlers.load() == 0)
        return false;
    GKVMessage message;
    // A message that does not parse is the queue's to report.
    if (message.SetFromXMLBuffer(data, length) != 0)
        return false;
    const std::string messageID = message.GetMessageID();
    TReplyHandlerPtr handler;
    {
        GScopedLock lock(mReplyHandlersMutex, true, nullptr);
        if (!lock.IsLocked())
            return false;
        const auto found = mReplyHandlers.find(messageID);
        if (found == mReplyHandlers.end() || !found->second->MayRunOnReaderThread())
            return false;
        handler = found->second;
        DropReplyHandler(found);
    }
    GLogger& logger = GLogger::GetSharedInstance();
    if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
        logger.LogDebug(kLogId, "Processing message:\n%s", GAgentIFMessageDumpText(message).c_str());
    logger.LogDebug(kLogId, "Handling reply message for msgID=%s", messageID.c_str());
    handler->HandleReplyMessage(message);
    return true;
}

void GAgentIFMessageHandlerThread::FileReplyHandler(const std::string& messageID, const TReplyHandlerPtr& handler)
{
    const auto found = mReplyHandlers.find(messageID);
    if (found != mReplyHandlers.end())
        DropReplyHandler(found);
    mReplyHandlers[messageID] = handler;
    if (handler->MayRunOnReaderThread())
        ++mReaderThreadReplyHandlers;
}

void GAgentIFMessageHandlerThread::DropReplyHandler(std::map<std::string, TReplyHandlerPtr>::iterator entry)
{
    if (entry->second && entry->second->MayRunOnReaderThread())
        --mReaderThreadReplyHandlers;
    mReplyHandlers.erase(entry);
}

bool GAgentIFMessageHandlerThread::HasReplyHandlers()
{
    GScopedLock lock(mReplyHandlersMutex, true, nullptr);
    return lock.IsLocked() && !mReplyHandlers.empty();
}

void GAgentIFMessageHandlerThread::WakeUp()
{
    GAgentIF_IPC_Impl* ipc = mAgentIF.GetIPCImpl();
    if (ipc != nullptr)
        ipc->GetDataAccumulator().HandleData(kWakeUpMark, 0);
}

void GAgentIFMessageHandlerThread::RequestAgentCheck()
{
    if (mTearingDown.load())
        return;
    mAgentCheckRequested.store(true);
    WakeUp();
}

void GAgentIFMessageHandlerThread::Teardown(bool unsubscribe)
{
    mTearingDown.store(true);
    if (unsubscribe)
        UnregisterAllNotificationsWithAgent();
    if (GetThreadState() == kThreadState_NotYetStarted)
        return;
    StopThread(false);
    WakeUp();
    StopThread(true);
}

// ---- Dispatch ------------------------------------------------------------------

bool GAgentIFMessageHandlerThread::HandleReplyMessage(const GKVMessage& message)
{
    const std::string messageID = message.GetMessageID();
    TReplyHandlerPtr handler;
    {
        GScopedLock lock(mReplyHandlersMutex, true, nullptr);
        if (!lock.IsLocked())
        {
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
            return false;
        }
        const auto found = mReplyHandlers.find(messageID);
        if (found != mReplyHandlers.end())
        {
            handler = found->second;
            DropReplyHandler(found);
        }
    }
    GLogger& logger = GLogger::GetSharedInstance();
    if (!handler)
    {
        logger.LogInfo(kLogId, "Received message not handled by reply handler for msgID=%s", messageID.c_str());
        return false;
    }
    logger.LogDebug(kLogId, "Handling reply message for msgID=%s", messageID.c_str());
    handler->HandleReplyMessage(message);
    return true;
}

void GAgentIFMessageHandlerThread::HandleNotificationMessage(const GKVMessage& message)
{
    GScopedLock lock(mNotificationHandlersMutex, true, nullptr);
    if (!lock.IsLocked())
    {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        return;
    }
    GLogger& logger = GLogger::GetSharedInstance();
    const std::string action = message.GetMessageAction();
    // A copy: a handler may unregister itself or others while the walk runs.
    std::vector<TNotificationHandlerPtr> handlers;
    const auto range = mNotificationHandlers.equal_range(action);
    for (auto entry = range.first; entry != range.second; ++entry)
        handlers.push_back(entry->second);

    if (handlers.empty())
        logger.LogInfo(kLogId, "No handlers for notification '%s' received from Core for msgid=%s", action.c_str(),
                       message.GetMessageID().c_str());
    for (const TNotificationHandlerPtr& handler : handlers)
    {
        // Unregistered by an earlier handler of this dispatch.
        if (FindNotificationHandler(handler) == mNotificationHandlers.end())
            continue;
        logger.LogDebug(kLogId, "Calling handler for notification '%s'", handler->GetNotificationName().c_str());
        if (handler->HandleNotification(message))
        {
            logger.LogDebug(kLogId, "A notification handler for notification '%s' stopped subsquent handlers",
                            handler->GetNotificationName().c_str());
            return;
        }
    }
    if (action == GAgentConstants::kStrNotification_shutdown)
    {
        logger.LogDebug(kLogId, "Handling shutdown notification internally");
        InternalHandleShutdownNotification();
    }
}

void GAgentIFMessageHandlerThread::InternalHandleShutdownNotification()
{
    mAgentIF.RaiseShutdownSignal();
    SynthesizeMessageToAllReplyHandlers(kSynthesizedMessageType_ShuttingDown);
}

void GAgentIFMessageHandlerThread::SynthesizeMessageToAllReplyHandlers(ESynthesizedMessageType type)
{
    GScopedLock lock(mReplyHandlersMutex, true, nullptr);
    if (!lock.IsLocked())
    {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        return;
    }
    const bool known = type == kSynthesizedMessageType_ShuttingDown || type == kSynthesizedMessageType_AgentIFDestroyed ||
                       type == kSynthesizedMessageType_AgentLost;
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, known, CoreErrorCodes::kNotSupported);
    if (!known)
        return;
    GLogger& logger = GLogger::GetSharedInstance();
    for (const auto& entry : mReplyHandlers)
    {
        GKVMessage request;
        request.SetMessageID(entry.first);
        logger.LogDebug(kLogId, "Replying with synthesized reply for message ID '%s'", entry.first.c_str());
        if (type == kSynthesizedMessageType_ShuttingDown)
            entry.second->HandleReplyMessage(GKVReplyMessage_ShuttingDown(request));
        else
            entry.second->HandleReplyMessage(GKVReplyMessage(
                request, type == kSynthesizedMessageType_AgentLost ? GAgentIF::kAgentLost : GAgentIF::kAgentIFDestroyed));
    }
    mReplyHandlers.clear();
    mReaderThreadReplyHandlers.store(0);
}

// ---- Reply registry ----------------------------------------------------------

TUInt32 GAgentIFMessageHandlerThread::RegisterReplyHandler(const std::string& messageID,
                                                          const TReplyHandlerPtr& handler)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mAgentIF.IsShutdown(), GAgentIF::kShutdown);
    if (!handler)
        return CoreErrorCodes::kSuccess;
    GScopedLock lock(mReplyHandlersMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // Tested again under the lock: the synthesiser empties the registry under
    // it, and nothing may be filed after that.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mAgentIF.IsShutdown(), GAgentIF::kShutdown);
    FileReplyHandler(messageID, handler);
    GLogger::GetSharedInstance().LogDebug(kLogId, "Registered reply handler for msgID=%s", messageID.c_str());
    lock.Unlock();
    // A loop in a long slice would notice a dead agent only after it.
    if (mSleepingLong.exchange(false))
        WakeUp();
    return CoreErrorCodes::kSuccess;
}

void GAgentIFMessageHandlerThread::UnregisterReplyHandler(const std::string& messageID)
{
    GScopedLock lock(mReplyHandlersMutex, true, nullptr);
    if (!lock.IsLocked())
    {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        return;
    }
    GLogger& logger = GLogger::GetSharedInstance();
    const auto found = mReplyHandlers.find(messageID);
    if (found == mReplyHandlers.end())
    {
        logger.LogWarning(kLogId, "Reply handler msgID=%s could not be unregistered", messageID.c_str());
        return;
    }
    DropReplyHandler(found);
    logger.LogDebug(kLogId, "Unregistered reply handler for msgID=%s", messageID.c_str());
}

// ---- Notification registry -----------------------------------------------------

GAgentIFMessageHandlerThread::TNotificationHandlers::iterator GAgentIFMessageHandlerThread::FindNotificationHandler(
    const TNotificationHandlerPtr& handler)
{
    GScopedLock lock(mNotificationHandlersMutex, true, nullptr);
    if (!lock.IsLocked())
    {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        return mNotificationHandlers.end();
    }
    if (!handler)
        return mNotificationHandlers.end();
    const auto range = mNotificationHandlers.equal_range(handler->GetNotificationName());
    for (auto entry = range.first; entry != range.second; ++entry)
        if (entry->second == handler)
            return entry;
    return mNotificationHandlers.end();
}

TUInt32 GAgentIFMessageHandlerThread::RegisterNotificationHandler(const TNotificationHandlerPtr& handler)
{
    std::string name;
    {
        GScopedLock lock(mNotificationHandlersMutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mAgentIF.IsShutdown(), GAgentIF::kShutdown);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler.get(), CoreErrorCodes::kInvalidParam);
        name = handler->GetNotificationName();
        GLogger& logger = GLogger::GetSharedInstance();
        if (FindNotificationHandler(handler) != mNotificationHandlers.end())
        {
            logger.LogDebug(kLogId, "Notification handler for notification '%s' already registered", name.c_str());
        }
        else
        {
            mNotificationHandlers.insert(std::make_pair(name, handler));
            logger.LogDebug(kLogId, "Registered notification handler for notification '%s'", name.c_str());
        }
    }
    // Outside the lock: the subscription waits for the agent's reply.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RegisterNotificationWithAgent(name));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIFMessageHandlerThread::UnregisterNotificationHandler(const TNotificationHandlerPtr& handler)
{
    std::string name;
    {
        GScopedLock lock(mNotificationHandlersMutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler.get(), CoreErrorCodes::kInvalidParam);
        const auto found = FindNotificationHandler(handler);
        CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, found == mNotificationHandlers.end(),
                 CoreErrorCodes::kNotFound);
        name = handler->GetNotificationName();
        // Also on a shut-down link the entry goes: it holds the handler and,
        // for a task, the client's whole proxy chain, which would otherwise
        // live as long as the link. Only the agent is not told.
        mNotificationHandlers.erase(found);
        GLogger::GetSharedInstance().LogDebug(kLogId, "Notification handler for notification '%s' has been unregistered",
                                              name.c_str());
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mAgentIF.IsShutdown(), GAgentIF::kShutdown);
        // The agent keeps one subscription per client and name.
        if (mNotificationHandlers.count(name) != 0)
            return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, UnregisterNotificationWithAgent(name));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIFMessageHandlerThread::RegisterNotificationWithAgent(const std::string& name)
{
    GKVMessage_RegisterForNotifications request(name);
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mAgentIF.SendMessage(request, reply, GAgentIF::kDefaultReplyTimeoutMS));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIFMessageHandlerThread::UnregisterNotificationWithAgent(const std::string& name)
{
    GKVMessage_UnregisterForNotifications request(name);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, mAgentIF.SendMessageAsync(request, TReplyHandlerPtr()));
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The send codes that say the agent's receiver is not there at all.
bool IsAgentUnreachable(TUInt32 err)
{
    return err == GIPCSender::kSendDataFailed || err == GIPCSender::kReceiverNotAvailable ||
           err == GIPCSender::kConnectFailed || err == GIPCSender::kReceiverDisconnected ||
           err == GIPCClient::kMissingHost || err == GIPCClient::kServiceUnavailable;
}
}  // namespace

void GAgentIFMessageHandlerThread::UnregisterAllNotificationsWithAgent()
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.LogDebug(kLogId, "Attempting to remove all of this client's notification registrations with the Core. "
                            "May present failures on either Core or client side.");
    GScopedLock lock(mNotificationHandlersMutex, true, nullptr);
    if (!lock.IsLocked())
    {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        return;
    }
    const std::string* previous = nullptr;
    for (const auto& entry : mNotificationHandlers)
    {
        if (previous != nullptr && *previous == entry.first)
            continue;
        previous = &entry.first;
        logger.LogDebug(kLogId, "Unregistering notification '%s'.", entry.first.c_str());
        const TUInt32 err = UnregisterNotificationWithAgent(entry.first);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
        // An agent that cannot be reached for one name cannot be for the
        // next: each further send would wait out the connection retries
        // again, holding up the client's exit for a minute.
        if (IsAgentUnreachable(err))
            break;
    }
}

TUInt32 GAgentIFMessageHandlerThread::RegisterInternalShutdownNotificationHandler()
{
    return RegisterNotificationHandler(boost::make_shared<GAgentIFShutdownNotificationHandler>());
}
