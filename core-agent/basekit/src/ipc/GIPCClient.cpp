#include "GIPCClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDeadline.h"
#include "GLogger.h"
#include "GNameServerCommits.h"
#include "MIPCConnectionFactory.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"
#include "GSecretNames.h"
#include "GSystem.h"

namespace {

const char* const kLogId = "IPC";
// The longest pause between two looks of a ping for the service's name.
constexpr TUInt32 kNameLookIntervalMs = 100;
// How long a wait looks for a message before it sleeps: about a local
// round trip, far below any timeout a caller gives.
constexpr std::chrono::microseconds kArrivalSpin(20);
// How often a request that waits for its reply looks whether its service
// still listens: a reply usually comes far sooner, and a service that went
// after taking the request is told within this, not at the timeout.
constexpr TUInt32 kServiceLookIntervalMs = 100;

// A service that has gone is the caller's to judge (a helper told to quit
// may have ended already), and the caller logs it at its own level.
GLogger::LoggingLevel SendFailureLevel(TUInt32 sendError)
{
    return GIPCSender::IsReceiverGone(sendError) ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Error;
}

// A ping's answer (GIPCClient::kPingReturn is defined below from the same tag).
bool IsPingReturn(const char* pBytes, unsigned long nLength)
{
    const size_t nReturnLength = std::strlen(GIPCReceiver::kPingReturn);
    return pBytes != nullptr && nLength >= nReturnLength &&
           std::memcmp(pBytes, GIPCReceiver::kPingReturn, nReturnLength) == 0;
}

// The trace text of a message: in the XML of a key/value message the value
// of every entry whose key names a secret is replaced, nested entries
// included; other bytes pass unchanged.
std::string RedactSecrets(const char* pBytes, size_t nLength)
{
    const std::string text(pBytes, nLength);
    static const std::string kOpen = "<kv key=\"";
    static const std::string kClose = "</kv>";
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t open = text.find(kOpen, pos);
        if (open == std::string::npos)
            break;
        const size_t keyStart = open + kOpen.size();
        const size_t keyEnd = text.find("\">", keyStart);
        if (keyEnd == std::string::npos)
            break;
        const size_t valueStart = keyEnd + 2;
        out.append(text, pos, valueStart - pos);
        pos = valueStart;
        if (!GSecretNames::IsSecretName(text.substr(keyStart, keyEnd - keyStart)))
            continue;
        // The matching end tag, counting entries nested in the value.
        size_t scan = valueStart;
        int depth = 1;
        size_t valueEnd = std::string::npos;
        while (depth > 0) {
            const size_t nextOpen = text.find("<kv ", scan);
            const size_t nextClose = text.find(kClose, scan);
            if (nextClose == std::string::npos)
                break;
            if (nextOpen != std::string::npos && nextOpen < nextClose) {
                ++depth;
                scan = nextOpen + 4;
            } else if (--depth == 0) {
                valueEnd = nextClose;
            } else {
                scan = nextClose + kClose.size();
            }
        }
        out.append("<redacted/>");
        if (valueEnd == std::string::npos)
            return out; // a cut-off message: nothing after the secret is shown
        pos = valueEnd;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

} // namespace

const char* const GIPCClient::kPingIdentifier = GIPCReceiver::kPingIdentifier;
const char* const GIPCClient::kPingReturn = GIPCReceiver::kPingReturn;

// ---- Accumulator ----------------------------------------------------------

GIPCClient::GIPCMTDataAccumulator::GIPCMTDataAccumulator(const std::string& ownName) : mOwnName(ownName)
{
}

GIPCClient::GIPCMTDataAccumulator::~GIPCMTDataAccumulator()
{
}

bool GIPCClient::GIPCMTDataAccumulator::OffersDirectlyLocked(const char* pBytes, unsigned long nLength) const
{
    // The consumer waits idle on an empty queue: the message may skip the
    // hop to its thread.
    return mDirectHandler && pBytes != nullptr && nLength > 0 && mTakingWaits > 0 && mCount == 0 && !mDirectRunning &&
           !mEnded;
}

void GIPCClient::GIPCMTDataAccumulator::QueueLocked(const char* pBytes, unsigned long nLength)
{
    mQueue.emplace_back(pBytes, pBytes + (pBytes != nullptr ? nLength : 0));
    ++mCount;
    mQueued.store(mQueue.size());
}

void GIPCClient::GIPCMTDataAccumulator::HandleData(const void* pData, unsigned long nLength)
{
    const char* pBytes = static_cast<const char*>(pData);
    if (IsPingReturn(pBytes, nLength)) {
        // A return naming another receiver was meant for a process that
        // ended and whose port this receiver now has: it answers no ping of
        // ours. One naming nobody comes from an older service.
        const size_t nReturnLength = std::strlen(kPingReturn);
        const std::string named(pBytes + nReturnLength, nLength - nReturnLength);
        if (named.empty() || mOwnName.empty() || named == ":" + mOwnName)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mPingCondition.Signal());
        else
            GLogger::GetSharedInstance().LogWarning(kLogId, "A ping answer for another receiver (%s) was dropped",
                                                    named.c_str() + 1);
        return;
    }
    bool bOffered = false;
    {
        std::unique_lock<std::mutex> guard(mQueueLock);
        if (OffersDirectlyLocked(pBytes, nLength))
        {
            bOffered = true;
            mDirectRunning = true;
            guard.unlock();
            const bool bTaken = mDirectHandler(pBytes, nLength);
            guard.lock();
            mDirectRunning = false;
            if (bTaken)
            {
                guard.unlock();
                // A message queued meanwhile, and a change of the handler,
                // waited for it.
                mQueueChanged.notify_all();
                return;
            }
        }
        QueueLocked(pBytes, nLength);
    }
    if (bOffered)
        mQueueChanged.notify_all();
    else
        mQueueChanged.notify_one();
}

bool GIPCClient::GIPCMTDataAccumulator::TakeBeforeAcknowledging(const void* pData, unsigned long nLength)
{
    const char* pBytes = static_cast<const char*>(pData);
    // A long message's copy would hold its sender.
    if (!mTakesBeforeAcknowledging.load() || nLength > kMostBytesTakenBeforeAcknowledging ||
        IsPingReturn(pBytes, nLength))
        return false;
    {
        std::lock_guard<std::mutex> guard(mQueueLock);
        if (OffersDirectlyLocked(pBytes, nLength))
            return false;
        QueueLocked(pBytes, nLength);
    }
    mQueueChanged.notify_one();
    return true;
}

void GIPCClient::GIPCMTDataAccumulator::SetDirectHandler(FDirectHandler handler)
{
    std::unique_lock<std::mutex> guard(mQueueLock);
    mQueueChanged.wait(guard, [this] { return !mDirectRunning; });
    mDirectHandler = std::move(handler);
}

TUInt32 GIPCClient::GIPCMTDataAccumulator::WaitForData(TUInt32 nTimeout, std::vector<char>& vOut, bool bTake)
{
    std::unique_lock<std::mutex> guard(mQueueLock);
    if (bTake)
        ++mTakingWaits;
    // A reply is usually tens of microseconds away: looking for it a little
    // while before sleeping spares the round trip the reader thread's wake-up
    // of this one. The processor goes to any other thread between looks. A
    // direct handler already skips that hand-off, and wants this wait counted
    // while it may take the message.
    if (mCount == 0 && !mEnded && !mDirectHandler && nTimeout > 0)
    {
        guard.unlock();
        const std::chrono::steady_clock::time_point spinEnd = std::chrono::steady_clock::now() + kArrivalSpin;
        while (mQueued.load() == 0 && std::chrono::steady_clock::now() < spinEnd)
            std::this_thread::yield();
        guard.lock();
    }
    // Nothing is taken while the direct handler runs: it holds an earlier message.
    const bool bReady = mQueueChanged.wait_for(guard, std::chrono::milliseconds(nTimeout),
                                               [this] { return (mCount > 0 && !mDirectRunning) || mEnded; });
    if (bTake)
        --mTakingWaits;
    if (!bReady)
    {
        guard.unlock();
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, GTimedWaitable::kWaitTimedOutErr);
    }
    if (mCount == 0) {
        guard.unlock();
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kStopped);
    }
    --mCount;
    vOut.clear();
    if (bTake && !mQueue.empty()) {
        vOut.swap(mQueue.front());
        mQueue.pop_front();
        mQueued.store(mQueue.size());
    }
    return 0;
}

void GIPCClient::GIPCMTDataAccumulator::EndWaits()
{
    {
        std::lock_guard<std::mutex> guard(mQueueLock);
        mEnded = true;
    }
    mQueueChanged.notify_all();
}

bool GIPCClient::GIPCMTDataAccumulator::AreWaitsEnded()
{
    std::lock_guard<std::mutex> guard(mQueueLock);
    return mEnded;
}

TUInt32 GIPCClient::GIPCMTDataAccumulator::DiscardQueuedData()
{
    // The common case, an empty queue, takes no lock.
    if (mQueued.load() == 0)
        return 0;
    // Each message is taken with its count, as a waiter would take it.
    TUInt32 nDropped = 0;
    std::lock_guard<std::mutex> guard(mQueueLock);
    while (!mQueue.empty() && mCount > 0) {
        mQueue.pop_front();
        --mCount;
        ++nDropped;
    }
    mQueued.store(mQueue.size());
    return nDropped;
}

// ---- Client ---------------------------------------------------------------

GIPCClient::GIPCClient(const std::string& clientIdentifier, const std::string& serviceIdentifier)
    : m_dataAccumulator(clientIdentifier), mSender(serviceIdentifier), mReceiver(clientIdentifier, &m_dataAccumulator),
      mReceiverThread(&GIPCClient::ReceiverThreadProc, &mReceiver), mLogStream(nullptr)
{
}

GIPCClient::~GIPCClient()
{
    {
        GScopedLock lock(mRequestMutex, true, nullptr);
        GScopedLock lock2(mSendMutex, true, nullptr);
        GScopedLock lock3(mInitMutex, true, nullptr);
        if (!lock.IsLocked())
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        else if (!lock2.IsLocked())
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock2);
        else if (!lock3.IsLocked())
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock3);
        (void)mSender.OSDisconnect();
        (void)mReceiver.OSStopWaitingForData();
    }
    // Waits for ReceiverThreadProc, which closes and unregisters the socket.
    // A thread that was still making its socket when the stop came would
    // start its loop afterwards, so the stop is repeated until it ends; a
    // stopped loop ends at once, so the end is looked for often.
    if (mReceiverThread.GetThreadState() != kThreadState_NotYetStarted) {
        while (mReceiverThread.GetThreadState() != kThreadState_Finished) {
            if (mReceiver.BlockUntilWaitingForData(2) == 0)
                (void)mReceiver.OSStopWaitingForData();
        }
        mReceiverThread.StopThread(true);
    }
}

std::string GIPCClient::GetIdentifier() const
{
    return mReceiver.GetName();
}

std::string GIPCClient::GetServiceIdentifier() const
{
    return mSender.GetReceiverName();
}

TUInt32 GIPCClient::EnsureInitialized()
{
    if (mbStarted.load() && mSender.OSIsConnected() &&
        mReceiverThread.GetThreadState() == kThreadState_Running)
        return 0;
    GScopedLock lock(mInitMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // The receiver's own check lines say what failed.
    const TUInt32 err = StartReceiverLocked();
    if (err != 0)
        return err;
    if (!mSender.OSIsConnected())
    {
        const TUInt32 connectErr = mSender.OSConnect();
        CHK_ERR(SendFailureLevel(connectErr), kLogId, connectErr);
    }
    mbStarted.store(true);
    return 0;
}

TUInt32 GIPCClient::StartReceiving()
{
    GScopedLock lock(mInitMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    return StartReceiverLocked();
}

TUInt32 GIPCClient::StartReceiverLocked()
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mReceiver.GetDataHandlerPtr(), CoreErrorCodes::kNullPointer);

    if (mReceiverThread.GetThreadState() == kThreadState_NotYetStarted)
        mReceiverThread.RunThread();
    // Waits in slices so that a thread that has ended (now or earlier) is
    // reported with its own code at once instead of after kTimeout.
    const GDeadlineClock::time_point deadline = GDeadlineIn(kTimeout);
    for (;;) {
        if (mReceiverThread.GetThreadState() == kThreadState_Finished) {
            const TUInt32 nThreadResult = mReceiverThread.GetResult();
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    nThreadResult != 0 ? nThreadResult : GIPCClient::kServiceUnavailable);
        }
        const TUInt32 nWaited = mReceiver.BlockUntilWaitingForData(std::min<TUInt32>(20, GRemainingMs(deadline)));
        if (nWaited == 0)
            break;
        if (GRemainingMs(deadline) == 0)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, nWaited);
    }
    return 0;
}

unsigned int GIPCClient::ReceiverThreadProc(GThread* pThread)
{
    GScopedManagedMemory managedMemory;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pThread, CoreErrorCodes::kNullPointer);
    GIPCReceiver* pReceiver = static_cast<GIPCReceiver*>(pThread->GetArgumentPtr());
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pReceiver, CoreErrorCodes::kNullPointer);

    pThread->SetName("IPCClient rcvr: " + pReceiver->GetName());
    bool bCreated = false;
    if (pReceiver->GetOSData() == GIPCReceiver::kInvalidOSData) {
        const TUInt32 err = pReceiver->Create();
        if (err != 0) {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
            return err;
        }
        bCreated = true;
    }
    TUInt32 result = pReceiver->OSWaitForData();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, result);
    if (bCreated)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, pReceiver->Destroy());
    return result;
}

TUInt32 GIPCClient::SendRequestAsync(const void* pBytes, TUInt32 nLength)
{
    TUInt16 nServicePort = 0;
    return Send(pBytes, nLength, nServicePort);
}

TUInt32 GIPCClient::Send(const void* pBytes, TUInt32 nLength, TUInt16& nServicePort)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const bool bDebug = logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug);
    if (bDebug)
        logger.LogDebug(kLogId, "GIPCClient::SendRequestAsync entered");
    TUInt32 CHK_ERR_VAR = 0;
    {
        GScopedLock lock(mSendMutex, true, nullptr);
        CHK_LOCK_EXIT(GLogger::kLoggingLevel_Error, kLogId, lock);
        // Started and connected under the send lock: a send of another
        // thread that failed and dropped the connection since is over, and
        // this one connects again instead of being refused.
        const TUInt32 initErr = EnsureInitialized();
        CHK_ERR_EXIT(SendFailureLevel(initErr), kLogId, initErr);
        if (bDebug)
            logger.LogDebug(kLogId, "GIPCClient::SendRequestAsync: sending message");
        LogSentData(pBytes, nLength);
        const TUInt32 sendErr = mSender.OSSendData(pBytes, nLength);
        CHK_ERR_EXIT(SendFailureLevel(sendErr), kLogId, sendErr);
        nServicePort = mSender.GetConnectedPort();
    }
CHK_EXIT:
    if (bDebug)
        logger.LogDebug(kLogId, "Leaving GIPCClient::SendRequestAsync");
    return CHK_ERR_VAR;
}

bool GIPCClient::HasServiceGone(TUInt16 nServicePort, TUInt64& nListenerInode)
{
    // Once the kernel could not tell, it is not asked again for this wait.
    constexpr TUInt64 kCannotTell = ~TUInt64(0);
    if (nServicePort == 0 || nListenerInode == kCannotTell)
        return false;
    TUInt64 inode = 0;
    uid_t uid = 0;
    const TUInt32 err = MIPCConnectionFactory::OSGetListeningSocket(nServicePort, inode, uid);
    if (err == GIPCSender::kReceiverNotAvailable)
        return true;
    if (err != 0) {
        nListenerInode = kCannotTell;
        return false;
    }
    // Another socket on the port is another receiver's: this one has gone.
    if (nListenerInode == 0)
        nListenerInode = inode;
    return inode != nListenerInode;
}

TUInt32 GIPCClient::SendRequestSync(const void* pBytes, TUInt32 nLength, TUInt32 nTimeout,
                                    std::vector<char>& vOutReplyBytes, const FReplyMatcher& isReply)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const bool bDebug = logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug);
    if (bDebug)
        logger.LogDebug(kLogId, "GIPCClient::SendRequestSync entered");
    TUInt32 CHK_ERR_VAR = 0;
    {
        GScopedLock lock(mRequestMutex, true, nullptr);
        CHK_LOCK_EXIT(GLogger::kLoggingLevel_Error, kLogId, lock);
        CHK_COND_EXIT(GLogger::kLoggingLevel_Debug, kLogId, m_dataAccumulator.AreWaitsEnded(),
                      CoreErrorCodes::kStopped);

        // Whatever is queued now came before this request: not its reply.
        const TUInt32 nStale = m_dataAccumulator.DiscardQueuedData();
        if (nStale != 0)
            if (bDebug)
                logger.LogDebug(kLogId, "GIPCClient::SendRequestSync: dropped %u earlier message(s)", nStale);

        if (bDebug)
            logger.LogDebug(kLogId, "GIPCClient::SendRequestSync: Sending message");
        TUInt16 nServicePort = 0;
        const TUInt32 sendErr = Send(pBytes, nLength, nServicePort);
        CHK_ERR_EXIT(SendFailureLevel(sendErr), kLogId, sendErr);

        // The service acknowledged the request: the sender's connection
        // says nothing more about it (another thread's send may have failed
        // on it since), and the reply comes on the receiver. Only a service
        // that went ends the wait early, once what it sent before is queued.
        if (bDebug)
            logger.LogDebug(kLogId, "GIPCClient::SendRequestSync: Waiting for reply");
        const GDeadlineClock::time_point deadline = GDeadlineIn(nTimeout);
        TUInt64 nListenerInode = 0;
        bool bServiceGone = false;
        for (;;) {
            std::vector<char> vMessage;
            const TUInt32 nSlice = bServiceGone ? 0 : std::min(kServiceLookIntervalMs, GRemainingMs(deadline));
            const TUInt32 nWaited = m_dataAccumulator.WaitForData(nSlice, vMessage, true);
            CHK_COND_EXIT(GLogger::kLoggingLevel_Debug, kLogId, nWaited == CoreErrorCodes::kStopped,
                          CoreErrorCodes::kStopped);
            if (nWaited != 0) {
                // Taken and not answered: the caller judges it, as a send
                // that found the service gone.
                CHK_COND_EXIT(GLogger::kLoggingLevel_Debug, kLogId, bServiceGone, GIPCSender::kReceiverDisconnected);
                CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kLogId, GRemainingMs(deadline) == 0,
                              GIPCClient::kReplyTimeout);
                if (HasServiceGone(nServicePort, nListenerInode)) {
                    if (bDebug)
                        logger.LogDebug(kLogId, "GIPCClient::SendRequestSync: the service has gone");
                    (void)mReceiver.WaitUntilHandedOn(GRemainingMs(deadline));
                    bServiceGone = true;
                }
                continue;
            }
            if (!isReply || isReply(vMessage)) {
                LogReceivedData(vMessage.data(), static_cast<TUInt32>(vMessage.size()));
                vOutReplyBytes.swap(vMessage);
                break;
            }
            if (bDebug)
                logger.LogDebug(kLogId, "GIPCClient::SendRequestSync: dropped a message that is not the reply");
        }
    }
CHK_EXIT:
    if (bDebug)
        logger.LogDebug(kLogId, "Leaving GIPCClient::SendRequestSync");
    return CHK_ERR_VAR;
}

void GIPCClient::EndRequests()
{
    m_dataAccumulator.EndWaits();
}

TUInt32 GIPCClient::PingService(const TUInt32& nTimeout, const std::function<bool()>& hasEnded)
{
    // A ping asks whether the service is there: no service, or none that
    // takes or answers the ping, is its answer, not a failure of its own.
    // A caller for which it is one logs it so (a link's first ping); one
    // that watches a service it asked to end does not.
    constexpr GLogger::LoggingLevel kUnansweredLevel = GLogger::kLoggingLevel_Warning;
    GLogger& logger = GLogger::GetSharedInstance();
    logger.LogDebug(kLogId, "GIPCClient::PingService entered");
    const std::string strPingData = std::string(kPingIdentifier) + ":" + GetIdentifier();
    const GDeadlineClock::time_point start = GDeadlineClock::now();
    TUInt32 CHK_ERR_VAR = 0;
    CHK_TRUE_EXIT(GLogger::kLoggingLevel_Error, kLogId, nTimeout > kPingReplyTimeout, CoreErrorCodes::kInvalidParam);

    (void)m_dataAccumulator.GetPingCondition().Reset();
    {
        const GDeadlineClock::time_point availableBy = start + std::chrono::milliseconds(nTimeout - kPingReplyTimeout);
        // A service just started registers within milliseconds: the looks
        // start 1 ms apart and grow to kNameLookIntervalMs, so a caller
        // that starts the service and pings it at once does not wait a
        // whole interval for a name that came just after the first look.
        // A registration's commit ends a pause at once: a pause that
        // outlasts the service's start would be added to every start. The
        // commits are watched from the first look that fails, so a ping of
        // a running service sets up nothing.
        GNameServerCommits* pCommits = nullptr;
        TUInt32 nPause = 1;
        for (;;) {
            const bool bAvailable = GDeadlineClock::now() < availableBy;
            CHK_TRUE_EXIT(kUnansweredLevel, kLogId, bAvailable, GIPCClient::kServiceUnavailable);
            // Counted before the look: a commit during the look ends the next pause.
            TUInt64 nSeen = pCommits != nullptr ? pCommits->GetCount() : 0;
            const TUInt32 nFound = mSender.OSFindReceiver();
            if (nFound == 0)
                break;
            // Looking again would wait on the same stuck writer.
            CHK_COND_EXIT(GLogger::kLoggingLevel_Error, kLogId, nFound == GIPCReceiver::kNameServerFileHeld, nFound);
            CHK_COND_EXIT(kUnansweredLevel, kLogId, hasEnded && hasEnded(), GIPCClient::kServiceUnavailable);
            if (pCommits == nullptr) {
                pCommits = &GNameServerCommits::GetShared();
                nSeen = pCommits->GetCount();
            }
            const TUInt32 nThisPause = std::min<TUInt32>(nPause, std::max<TUInt32>(1, GRemainingMs(availableBy)));
            // A commit ends this pause only; the next keeps its length.
            if (!pCommits->WaitForCommitAfter(nSeen, nThisPause))
                nPause = std::min<TUInt32>(nPause * 2, kNameLookIntervalMs);
        }
    }
    {
        const GDeadlineClock::time_point repliedBy = GDeadlineIn(nTimeout);
        GScopedLock lock(mRequestMutex, true, nullptr);
        CHK_LOCK_EXIT(GLogger::kLoggingLevel_Error, kLogId, lock);
        logger.LogDebug(kLogId, "GIPCClient::PingService: Sending ping");
        CHK_ERR_EXIT(kUnansweredLevel, kLogId,
                     SendRequestAsync(strPingData.c_str(), static_cast<TUInt32>(strPingData.length())));
        // A service answers a ping right after acknowledging it. One that
        // acknowledged late (stopped, then resumed) still gets a slice for
        // the answer, past the wait if need be: that answer says it runs now.
        const GDeadlineClock::time_point answeredBy = std::max(repliedBy, GDeadlineIn(kPingReplyTimeout));
        // A service that took the ping and ended without its answer (a stop,
        // a crash) is looked for between slices, as often as a name is.
        const TUInt32 nLongestSlice = hasEnded ? kNameLookIntervalMs : kPingReplyTimeout;
        bool bReady = false;
        while (!bReady && GDeadlineClock::now() < answeredBy) {
            logger.LogDebug(kLogId, "GIPCClient::PingService: Waiting for reply");
            const TUInt32 nSlice = std::min<TUInt32>(nLongestSlice, GRemainingMs(answeredBy));
            bReady = m_dataAccumulator.GetPingCondition().TimedWait(nSlice) == 0;
            CHK_COND_EXIT(kUnansweredLevel, kLogId, !bReady && hasEnded && hasEnded(), GIPCClient::kServiceUnavailable);
        }
        CHK_TRUE_EXIT(kUnansweredLevel, kLogId, bReady, GIPCClient::kServiceUnavailable);
    }
CHK_EXIT:
    logger.LogDebug(kLogId, "Leaving GIPCClient::PingService");
    return CHK_ERR_VAR;
}

void GIPCClient::LogSentData(const void* pBytes, TUInt32 nLength)
{
    LogData("IPC: SENT DATA:", pBytes, nLength);
}

void GIPCClient::LogReceivedData(const void* pBytes, TUInt32 nLength)
{
    LogData("IPC: RECEIVED DATA:", pBytes, nLength);
}

void GIPCClient::LogData(const char* szTitle, const void* pBytes, TUInt32 nLength)
{
    std::ostream* pStream = mLogStream.load();
    if (pBytes == nullptr || pStream == nullptr)
        return;
    *pStream << szTitle << std::endl;
    *pStream << RedactSecrets(static_cast<const char*>(pBytes), nLength);
    *pStream << std::endl << std::endl;
}
