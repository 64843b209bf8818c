#include "GAgentIF.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIFInternal.h"
#include "GAgentIFMessageDump.h"
#include "GAgentIFTaskProxy.h"
#include "GCheck.h"
#include "GKVControlMessages.h"
#include "GFileSystem.h"
#include "GIPCReceiver.h"
#include "GKVReplyMessage.h"
#include "MIPCConnectionFactory.h"
#include "GOrchidraConfig.h"
#include "GLibXMLSerializable.h"
#include "GScopedLock.h"
#include "GSystem.h"
#include "GUuid.h"

using GAgentIFInternal::kLogId;

namespace
{
// What a waiting SendMessage and its reply handler share. The handler may
// run after the caller has given up (its reply was taken out of the registry
// just before the caller's wait ended), so nothing of the caller's frame is
// handed to it: both hold this record, and the caller marks it abandoned
// under its lock before it returns.
struct SSyncReplyWait
{
    GMutex mutex;
    GCondition arrived;
    GKVMessage reply;
    bool delivered = false;
    bool abandoned = false;
};

class GAgentIFSyncMessageReplyHandler : public GAgentIFMessageReplyHandler
{
public:
    explicit GAgentIFSyncMessageReplyHandler(const boost::shared_ptr<SSyncReplyWait>& wait) : mWait(wait) {}

    // It only stores the reply and wakes the caller.
    bool MayRunOnReaderThread() const override { return true; }

    void HandleReplyMessage(const GKVMessage& reply) override
    {
        {
            GScopedLock lock(mWait->mutex, true, nullptr);
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
            // A late reply finds the wait abandoned and is dropped.
            if (!lock.IsLocked() || mWait->abandoned || mWait->delivered)
                return;
            mWait->reply.Assign(reply);
            mWait->delivered = true;
        }
        // Outside the lock, which the woken caller takes at once.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mWait->arrived.Signal());
    }

private:
    boost::shared_ptr<SSyncReplyWait> mWait;
};
}  // namespace

bool GAgentIFInternal::IsConnectionFailure(TUInt32 code)
{
    switch (code)
    {
    case GIPCClient::kServiceUnavailable:
    case GIPCClient::kMissingHost:
    case GIPCSender::kConnectFailed:
    case GIPCSender::kReceiverNotAvailable:
    case GIPCSender::kSendDataFailed:
    case GIPCSender::kReceiverDisconnected:
        return true;
    default:
        return false;
    }
}

// ---- IPC client --------------------------------------------------------------

GAgentIF_IPC_Impl::GAgentIF_IPC_Impl(const std::string& clientIdentifier, const std::string& agentIdentifier)
    : GIPCClient(clientIdentifier, agentIdentifier)
{
}

GAgentIF_IPC_Impl::~GAgentIF_IPC_Impl()
{
}

std::string GAgentIF_IPC_Impl::SynthesizeClientIPCIdentifier(const std::string& clientStem)
{
    // Links made at the same moment on two threads differ in the thread
    // field already; the counter tells apart the links of one thread.
    static std::atomic<TUInt32> counter(0);
    std::ostringstream identifier;
    identifier << clientStem << "." << GSystem::OSGetUserSessionIdentifier() << "."
               << static_cast<TUInt32>(GSystem::OSGetProcessIdentifier()) << "."
               << GThread::OSGetCurrentThreadIdentifier() << "." << counter.fetch_add(1);
    return identifier.str();
}

std::string GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(const std::string& agentStem)
{
    return GOrchidraConfig::GetAgentIPCReceiverName(agentStem);
}

// ---- Link ----------------------------------------------------------------------

GAgentIF::GAgentIF() : mMessageHandlerThread(*this), mShutdown(false)
{
}

GAgentIF::~GAgentIF()
{
    mMessageHandlerThread.Teardown(m_pIPC && !IsShutdown());
}

void GAgentIF::RaiseShutdownSignal()
{
    // Set first: whoever the broadcast releases sees the link shut down.
    mShutdown.store(true);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mShutdownCondition.Broadcast());
}

bool GAgentIF::IsReceiveThreadRunning() const
{
    return mMessageHandlerThread.GetThreadState() == kThreadState_Running;
}

namespace
{
std::atomic<bool> gFailsAtOnceWithoutAgentProcess{false};
// An agent started just now writes its pid file first thing: no agent seen
// for this long means none.
constexpr TUInt32 kNoAgentForMS = 800;
constexpr TUInt32 kAgentProcessLookIntervalMS = 100;

// Tells that no agent will answer: for kNoAgentForMS on end, no live process
// held the product's pid file, and either nothing was registered under the
// agent's name or the pid file left was a dead process's. A registration
// without any pid file (a stand-in, an agent of another build) is pinged as
// before.
class GAgentProcessWatch
{
public:
    // The product's agent and pid file are read once: they do not change
    // while a link starts.
    explicit GAgentProcessWatch(const std::string& agentIdentifier) : mAgentIdentifier(agentIdentifier)
    {
        GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
        mKnown = GOrchidraConfig::GetRawProductMode(mode) == 0 &&
                 GOrchidraConfig::GetProcessNameForProductMode(mode, mProcessName) == 0 &&
                 GOrchidraConfig::OSGetAgentPidFileSpec(mProcessName, mPidFile) == 0;
    }

    enum ELook
    {
        eAgent,
        eNoneYet,
        eNoneForLong
    };
    // One look: an agent that may answer, or none since the first look that
    // found none (the watch starts again at an agent).
    ELook Look()
    {
        if (AgentMayAnswer())
        {
            mNoneSince.reset();
            return eAgent;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!mNoneSince)
            mNoneSince = now;
        return now - *mNoneSince >= std::chrono::milliseconds(kNoAgentForMS) ? eNoneForLong : eNoneYet;
    }

private:
    bool AgentMayAnswer() const
    {
        TUInt32 pid = 0;
        if (!mKnown || GOrchidraConfig::OSGetRunningAgentProcessID(mProcessName, pid) == CoreErrorCodes::kSuccess)
            return true;  // Nothing known to go by, or an agent: the ping decides.
        const TUInt32 found = MIPCConnectionFactory::sharedInstance().findService(mAgentIdentifier);
        // A file held by a stuck writer: the ping says so at once.
        return found == GIPCReceiver::kNameServerFileHeld || (found == 0 && !GFileSystem::OSDoesFileExist(mPidFile));
    }

    const std::string mAgentIdentifier;
    bool mKnown = false;
    std::string mProcessName;
    GFileSystemSpec mPidFile;
    std::optional<std::chrono::steady_clock::time_point> mNoneSince;
};

bool NoAgentToWaitFor(const std::string& agentIdentifier)
{
    GAgentProcessWatch watch(agentIdentifier);
    for (;;)
    {
        const GAgentProcessWatch::ELook look = watch.Look();
        if (look != GAgentProcessWatch::eNoneYet)
            return look == GAgentProcessWatch::eNoneForLong;
        GSystem::OSSleep(kAgentProcessLookIntervalMS);
    }
}
} // namespace

void GAgentIF::SetFailsAtOnceWithoutAgentProcess(bool failsAtOnce)
{
    gFailsAtOnceWithoutAgentProcess.store(failsAtOnce);
}

TUInt32 GAgentIF::Initialize(const std::string& clientStem, const std::string& agentStem, TUInt32 nPingTimeout)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_pIPC != nullptr, CoreErrorCodes::kAlreadyInitialized);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             mMessageHandlerThread.GetThreadState() != kThreadState_NotYetStarted,
             CoreErrorCodes::kAlreadyInitialized);

    const std::string clientIdentifier = GAgentIF_IPC_Impl::SynthesizeClientIPCIdentifier(clientStem);
    const std::string agentIdentifier = GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier(agentStem);
    m_pIPC.reset(new GAgentIF_IPC_Impl(clientIdentifier, agentIdentifier));

    const bool failsAtOnce = gFailsAtOnceWithoutAgentProcess.load();
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, failsAtOnce && NoAgentToWaitFor(agentIdentifier),
             GIPCClient::kServiceUnavailable);
    // An agent that ends while the ping waits for its name or its answer
    // (one stopping as the ping began) is waited for no longer than none.
    std::function<bool()> hasEnded;
    if (failsAtOnce)
        hasEnded = [watch = std::make_shared<GAgentProcessWatch>(agentIdentifier)]
        { return watch->Look() == GAgentProcessWatch::eNoneForLong; };
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_pIPC->PingService(nPingTimeout, hasEnded));
    mMessageHandlerThread.RunThread();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mMessageHandlerThread.RegisterInternalShutdownNotificationHandler());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::SendMessageAsync(GKVMessage& ioMessage, const TReplyHandlerPtr& replyHandler)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsShutdown(), kShutdown);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pIPC.get(), kUninitialized);
    const EThreadState threadState = mMessageHandlerThread.GetThreadState();
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             threadState == kThreadState_RequestingStop || threadState == kThreadState_Finished,
             CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, threadState != kThreadState_Running, CoreErrorCodes::kError);

    ioMessage.SetMessageSender(m_pIPC->GetIdentifier());
    if (ioMessage.GetMessageID().empty())
        ioMessage.SetMessageID(GUuid().GetString());
    const std::string messageID = ioMessage.GetMessageID();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mMessageHandlerThread.RegisterReplyHandler(messageID, replyHandler));

    std::string text;
    TUInt32 err = ioMessage.WriteToXMLText(text, true);
    if (err == 0)
    {
        GLogger& logger = GLogger::GetSharedInstance();
        if (logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug))
            logger.LogDebug(kLogId, "Sending message:\n%s", GAgentIFMessageDumpText(ioMessage).c_str());
        err = m_pIPC->SendRequestAsync(text.data(), static_cast<TUInt32>(text.size()));
        // A lost connection may mean a dead agent; the receive thread pings
        // it now rather than after its next silent stretch.
        if (GAgentIFInternal::IsConnectionFailure(err))
            mMessageHandlerThread.RequestAgentCheck();
    }
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        if (replyHandler)
            mMessageHandlerThread.UnregisterReplyHandler(messageID);
        return err;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::SendMessageAsync(GKVMessage& ioMessage, GAgentIFMessageReplyHandler* replyHandler)
{
    return SendMessageAsync(ioMessage, TReplyHandlerPtr(replyHandler));
}

TUInt32 GAgentIF::SendMessage(GKVMessage& ioMessage, GKVMessage& outReply, TUInt32 nTimeout)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsShutdown(), kShutdown);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pIPC.get(), kUninitialized);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsReceiveThreadRunning(), CoreErrorCodes::kError);
    // The thread that delivers replies cannot wait for one.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GThread::AreThreadsEqual(mMessageHandlerThread.GetOSData(), GThread::GetCurrentThread()),
             CoreErrorCodes::kError);

    outReply.Clear();
    GLogger::GetSharedInstance().LogDebug(kLogId, "Sending message synchronously");
    const boost::shared_ptr<SSyncReplyWait> wait = boost::make_shared<SSyncReplyWait>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            SendMessageAsync(ioMessage, TReplyHandlerPtr(new GAgentIFSyncMessageReplyHandler(wait))));

    const TUInt32 waited = wait->arrived.TimedWait(nTimeout);
    bool answered = false;
    {
        GScopedLock lock(wait->mutex, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (waited == 0 && wait->delivered)
        {
            outReply.Assign(wait->reply);
            answered = true;
        }
        else
        {
            wait->abandoned = true;
        }
    }
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, answered, GIPCClient::kReplyTimeout);
    if (!answered)
    {
        mMessageHandlerThread.UnregisterReplyHandler(ioMessage.GetMessageID());
        return GIPCClient::kReplyTimeout;
    }
    // An agent that ends, or ended, is an error for a caller that waited for
    // its answer, which logs it so; a caller that asked it to end (a stop)
    // has its answer.
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogId,
             outReply.GetMessageAction() == GAgentConstants::kStrFault_shuttingDown, kShutdown);
    static const std::string kAgentLostAction = GKVReplyMessage(GKVMessage(), kAgentLost).GetMessageAction();
    CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, outReply.GetMessageAction() == kAgentLostAction, kAgentLost);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::SendTaskMessage(GKVMessage& ioMessage, const GTaskProxy::TProxyPtr& taskProxy)
{
    if (!taskProxy)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendMessageAsync(ioMessage, TReplyHandlerPtr()));
        return CoreErrorCodes::kSuccess;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, taskProxy->GetPreviousProxy(), CoreErrorCodes::kInvalidParam);
    const boost::shared_ptr<GAgentIFTaskProxy> linkProxy = CreateNewTaskProxy();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, linkProxy.get(), CoreErrorCodes::kNullPointer);

    // Declared first so that it is released last: its destructor cleans the
    // proxy up when the task never got under way.
    TReplyHandlerPtr replyHandler;
    TUInt32 err = GTaskProxy::InsertBeforeProxy(linkProxy, taskProxy);
    if (err == 0)
    {
        std::string taskID;
        linkProxy->GetTaskID(taskID);
        ioMessage.SetMessageID(taskID);
        // Subscribed before the request leaves, so no progress item is missed.
        const TNotificationHandlerPtr progressHandler =
            boost::make_shared<GAgentIFTaskProgressNotificationHandler>(linkProxy, taskID);
        err = linkProxy->Initialize(this, progressHandler);
        if (err == 0)
        {
            replyHandler = boost::make_shared<GAgentIFTaskReplyHandler>(linkProxy);
            err = SendMessageAsync(ioMessage, replyHandler);
        }
    }
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GTaskProxy::RemoveProxy(linkProxy));
        return err;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::SendRawMessage(const std::string& strUnparsedXML, GKVMessage& outReply)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pIPC.get(), kUninitialized);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsReceiveThreadRunning(), CoreErrorCodes::kError);
    std::vector<char> answer;
    // The receive thread's wake-up marks are empty; no answer is.
    const GIPCClient::FReplyMatcher isAnswer = [](const std::vector<char>& message) { return !message.empty(); };
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            m_pIPC->SendRequestSync(strUnparsedXML.data(), static_cast<TUInt32>(strUnparsedXML.size()),
                                    kDefaultReplyTimeoutMS, answer, isAnswer));
    outReply.Clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, outReply.SetFromXMLBuffer(answer.data(), answer.size()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::ShutdownAgent(bool changingVault, GKVMessage& reply, TUInt32 nTimeout)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsShutdown(), kShutdown);
    GKVMessage_Shutdown request;
    request.SetMessageDataValue(GAgentConstants::kStrNotificationDataKey_ChangingVault, GValue(changingVault));
    // When the agent's shutdown notification overtakes its reply, the
    // request ends with the synthesised "fault.shutdown": the agent is
    // shutting down all the same, and the wait below tells.
    // A link that lost the agent once the request was out saw it end, as
    // asked, before its reply or notification was read: a busy machine may
    // let the agent's exit be noticed first.
    const TUInt32 sent = SendMessage(request, reply, nTimeout);
    if (sent != kShutdown && sent != kAgentLost)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, sent);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mShutdownCondition.TimedWait(nTimeout));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::RegisterNotificationHandler(const TNotificationHandlerPtr& handler)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mMessageHandlerThread.RegisterNotificationHandler(handler));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIF::RegisterNotificationHandler(GAgentIFNotificationHandler* handler)
{
    return RegisterNotificationHandler(TNotificationHandlerPtr(handler));
}

TUInt32 GAgentIF::UnregisterNotificationHandler(const TNotificationHandlerPtr& handler)
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, mMessageHandlerThread.UnregisterNotificationHandler(handler));
    return CoreErrorCodes::kSuccess;
}

void GAgentIF::UnregisterAllNotificationsWithAgent()
{
    mMessageHandlerThread.UnregisterAllNotificationsWithAgent();
}

boost::shared_ptr<GAgentIFTaskProxy> GAgentIF::CreateNewTaskProxy()
{
    return boost::make_shared<GAgentIFTaskProxy>();
}

TUInt32 GAgentIF::SetIPCLogStream(std::ostream* pLogStream)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pLogStream, CoreErrorCodes::kNullPointer);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pIPC.get(), CoreErrorCodes::kNotInitialized);
    m_pIPC->SetLogStream(pLogStream);
    return CoreErrorCodes::kSuccess;
}
