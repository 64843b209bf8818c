// The serving half of the IPC on Linux: the wait loop polls the listening
// socket, checks who is calling, and runs one detached reader thread per
// accepted connection.

#include "GIPCReceiver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDeadline.h"
#include "GIPCFrameCodec.h"
#include "GIPCSettings.h"
#include "GLogger.h"
#include "GIPCSender.h"
#include "GScopedLock.h"
#include "GThread.h"
#include "GWaitable.h"
#include "MIPCConnectionFactory.h"

namespace {

const char* const kLogId = "IPC";
// A stop request wakes the wait loop through its event descriptor; only
// without one does the loop look for it this often.
const int kAcceptPollMs = 100;
// Readers are also woken directly by a stop request; this only bounds an
// idle read (the receive timeout of an accepted socket), after which the
// reader looks whether its connection passed its limit (SReaderLimits).
const int kReaderPollMs = 2000;
// What one read takes at most into the reader's buffer. The wire is a byte
// stream: a read takes what has arrived, several small frames or the start of
// a large one, whose rest is then read straight into its payload.
const size_t kReadBufferBytes = 64 * 1024;
// How long the wait loop pauses after a connection it had to refuse for
// want of descriptors, so that a queue of them does not spin it; and how
// often such a refusal is logged.
const int kOutOfDescriptorsPauseMs = 20;
const auto kOutOfDescriptorsLogInterval = std::chrono::seconds(5);

// Numbers the accepted connections of the process; the reader's thread
// carries its connection's.
std::atomic<TUInt64> sLastConnectionID{0};
thread_local TUInt64 tCurrentConnectionID = 0;
thread_local int tCurrentConnectionSocket = -1;

bool IsOutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

// A descriptor held back for the moment the process has none left: given
// up, it lets the wait loop take the connection off the queue and close
// it, instead of leaving it there to wake the loop for ever.
int OpenReserveDescriptor()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// How long one connection may stay without a message or inside a frame
// (SIPCSettings), as the wait loop read them when it accepted it.
struct SReaderLimits
{
    TUInt32 idleMs;
    TUInt32 frameMs;
    TUInt32 firstMs;

    explicit SReaderLimits(const SIPCSettings& settings)
        : idleMs(settings.idleConnectionMs), frameMs(settings.frameArrivalMs),
          firstMs(std::min(settings.firstMessageMs, settings.idleConnectionMs))
    {
    }
    // The receive timeout: the reader looks at its limits at least this often.
    timeval ReadTimeout() const
    {
        const TUInt32 ms =
            std::max<TUInt32>(1, std::min<TUInt32>({static_cast<TUInt32>(kReaderPollMs), idleMs, frameMs, firstMs}));
        return {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    }
};

// The live-reader count of one wait loop, shared by its readers; each
// reader that ends says so to a wait loop waiting for room.
struct SReaderCount
{
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};

// The reader of one accepted connection.
class IPCDataHandler
{
public:
    IPCDataHandler(int acceptedSocket, std::shared_ptr<SReaderCount> conditionLock, const SReaderLimits& limits,
                   GIPCReceiver::SHandOnCount& handOn)
        : m_acceptedSocket(acceptedSocket), m_finished(false),
          m_conditionLock(std::move(conditionLock)), m_handOn(handOn), m_shouldContinueListening(true), m_limits(limits),
          m_idleSince(GDeadlineClock::now()), m_waitingSince(m_idleSince.time_since_epoch().count())
    {
        std::lock_guard<std::mutex> guard(m_conditionLock->lock);
        ++m_conditionLock->count;
    }

    void handleDataFromSocket(GIPCReceiver* pReceiver);

    // Ends the reader at once: the shutdown wakes its read with an end of
    // stream. The descriptor lock keeps the shutdown off a number that the
    // reader has already closed and the process reused.
    void stopListening()
    {
        m_shouldContinueListening.store(false);
        std::lock_guard<std::mutex> guard(m_socketLock);
        if (m_acceptedSocket >= 0)
            ::shutdown(m_acceptedSocket, SHUT_RD);
    }

    bool isListening() const { return m_shouldContinueListening.load(); }

    // Whether ending the reader frees it at once and loses nothing: it
    // listens, hands no message on, and no byte waits unread on its
    // connection (a peer's frame just written is a message, not silence).
    bool isIdle()
    {
        if (!isListening() || m_handingOn.load())
            return false;
        std::lock_guard<std::mutex> guard(m_socketLock);
        int unread = 0;
        return m_acceptedSocket >= 0 && ::ioctl(m_acceptedSocket, FIONREAD, &unread) == 0 && unread == 0;
    }

    // Since when the connection has waited for a message: its accept, or
    // the end of its last message. Read by the wait loop to choose the
    // connection to close when every reader runs.
    GDeadlineClock::rep waitingSince() const { return m_waitingSince.load(); }

    void waitUntilFinished()
    {
        std::unique_lock<std::mutex> guard(m_runLock);
        m_runCondition.wait(guard, [this] { return m_finished; });
    }

    bool isFinished()
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        return m_finished;
    }

private:
    struct SInput;
    enum EReadOutcome
    {
        kRead_Message,   // a whole payload is in the decoder
        kRead_NoMessage, // an empty frame, a stop or the peer's end: nothing to acknowledge
        kRead_End,       // the connection must go (a refused frame)
        kRead_Failed     // a read error: the reader ends at once
    };

    // Reads until the decoder holds a whole message or the connection says otherwise.
    EReadOutcome ReadFrame(GIPCFrameDecoder& decoder, SInput& input, const std::string& strName, int nMsg,
                           bool bDebug);
    // Whether the connection passed its limit (and is to be closed): without
    // a message for m_limits.idleMs, or inside one frame for m_limits.frameMs
    // since frameStart.
    bool PassedLimit(const GIPCFrameDecoder& decoder, GDeadlineClock::time_point frameStart,
                     const std::string& strName, int nMsg) const;
    // Offers the message to the data handler before its acknowledgement;
    // true when the handler took it. A ping is answered by the receiver.
    bool TakeBeforeAck(GIPCReceiver* pReceiver, const char* pPayload, size_t nLength, int nMsg, bool bDebug);
    void Dispatch(GIPCReceiver* pReceiver, const char* pPayload, size_t nLength, int nMsg, bool bDebug);
    // A whole message in hand, from before its acknowledgement until the
    // handler has it: a peer that has it acknowledged may end at once.
    void SetHandingOn(bool bHandingOn);
    void Finish(int nMsg);
    bool WriteAck(int fd, int nMsg);

    std::mutex m_socketLock;
    int m_acceptedSocket;
    std::mutex m_runLock;
    std::condition_variable m_runCondition;
    bool m_finished;
    std::shared_ptr<SReaderCount> m_conditionLock;
    // The receiver's, which outlives its readers.
    GIPCReceiver::SHandOnCount& m_handOn;
    std::atomic<bool> m_shouldContinueListening;
    const SReaderLimits m_limits;
    // When the connection was accepted or its last message handled; only
    // the reader's thread uses it.
    GDeadlineClock::time_point m_idleSince;
    // The same for the wait loop's thread.
    std::atomic<GDeadlineClock::rep> m_waitingSince;
    // Whether a message has come on the connection.
    bool m_hadMessage = false;
    // From a whole message's read until it was handed on.
    std::atomic<bool> m_handingOn{false};
};

bool IPCDataHandler::WriteAck(int fd, int nMsg)
{
    const unsigned char ack = GIPCFrame::kAckByte;
    ssize_t written;
    do {
        written = ::send(fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (written == -1 && errno == EINTR);
    if (written == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A peer that does not read its acknowledgements must not park this
        // thread in a full socket buffer for good.
        pollfd pfd = {fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&pfd, 1, static_cast<int>(GIPCSettings::Get().ackTimeoutMs));
        } while (ready == -1 && errno == EINTR);
        if (ready == 1) {
            do {
                written = ::send(fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            } while (written == -1 && errno == EINTR);
        } else if (ready == 0) {
            errno = ETIMEDOUT;
        }
    }
    if (written == 1) {
        GLogger::GetSharedInstance().LogDebug(kLogId, "RECV: Wrote ack byte to fd %d for msg #%d", fd, nMsg);
        return true;
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "RECV: Couldn't write ack byte to fd %d msg #%d: %s", fd,
                                          nMsg, std::strerror(errno));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kError);
    return false;
}

// Bytes read from the connection and not yet decoded: the start of the next
// frame when a read brought more than the current one lacked.
struct IPCDataHandler::SInput
{
    char bytes[kReadBufferBytes];
    size_t start = 0;
    size_t end = 0;
};

bool IPCDataHandler::PassedLimit(const GIPCFrameDecoder& decoder, GDeadlineClock::time_point frameStart,
                                 const std::string& strName, int nMsg) const
{
    const bool bInFrame = decoder.IsInsideFrame();
    const TUInt32 idleMs = m_hadMessage ? m_limits.idleMs : m_limits.firstMs;
    const GDeadlineClock::time_point deadline =
        bInFrame ? frameStart + std::chrono::milliseconds(m_limits.frameMs)
                 : m_idleSince + std::chrono::milliseconds(idleMs);
    if (GDeadlineClock::now() < deadline)
        return false;
    // Senders leave idle connections to the receiver's limit: closing one is
    // routine; a frame that stalls is the peer's fault.
    const GLogger::LoggingLevel level = bInFrame ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Debug;
    GLogger::GetSharedInstance().Log(kLogId, level, "RECV: Closing fd %d in receiver %s before msg #%d: %s for %u ms",
                                     m_acceptedSocket, strName.c_str(), nMsg,
                                     bInFrame ? "a frame incomplete" : (m_hadMessage ? "no message" : "no first message"),
                                     bInFrame ? m_limits.frameMs : idleMs);
    CHK_ERR_LOG(level, kLogId, GTimedWaitable::kWaitTimedOutErr);
    return true;
}

IPCDataHandler::EReadOutcome IPCDataHandler::ReadFrame(GIPCFrameDecoder& decoder, SInput& input,
                                                       const std::string& strName, int nMsg, bool bDebug)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const int fd = m_acceptedSocket;
    // When the current frame's first byte came; set as it comes.
    GDeadlineClock::time_point frameStart = GDeadlineClock::now();
    for (;;) {
        if (input.start == input.end) {
            if (!isListening()) {
                decoder.NextFrame();
                return kRead_NoMessage;
            }
            // A stalled peer must not hold this reader (and its slot) for good;
            // one that dribbles bytes is caught here too, not only at a timeout.
            if (PassedLimit(decoder, frameStart, strName, nMsg)) {
                decoder.NextFrame();
                return kRead_End;
            }
            if (bDebug)
                logger.LogDebug(kLogId, "RECV: Going to read from fd %d, msg #%d", fd, nMsg);
            // A payload that still lacks a buffer's worth is read straight
            // into place, as much as its buffer has room for.
            char* target = input.bytes;
            size_t nWanted = sizeof(input.bytes);
            const bool bDirect = decoder.IsReadingPayload() &&
                                 decoder.GetAnnouncedLength() - decoder.GetPayloadSize() >= sizeof(input.bytes);
            if (bDirect) {
                target = decoder.GetPayloadSpace(
                    std::max(decoder.GetCapacity() - decoder.GetPayloadSize(), sizeof(input.bytes)), nWanted);
                if (target == nullptr) {
                    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kOutOfMemory);
                    decoder.NextFrame();
                    return kRead_End;
                }
            }
            // Blocks until bytes come, the peer ends, a stop shuts the socket
            // down, or the receive timeout lets the flag and the limit be checked.
            const ssize_t got = ::recv(fd, target, nWanted, 0);
            if (got == -1 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (bDebug)
                logger.LogDebug(kLogId, "RECV: Readsize on %s was %d from fd %d, msg #%d", strName.c_str(),
                                static_cast<int>(got), fd, nMsg);
            if (got == -1) {
                // A reset is a peer that ended in the middle of its message
                // (a client killed): no fault of the receiver's.
                const GLogger::LoggingLevel level =
                    errno == ECONNRESET ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error;
                logger.Log(kLogId, level,
                           "RECV: Got a read error (%s) [errno=%d] in receiver %s on fd %d, throwing away msg #%d",
                           std::strerror(errno), errno, strName.c_str(), fd, nMsg);
                decoder.NextFrame();
                CHK_ERR_LOG(level, kLogId, CoreErrorCodes::kError);
                return kRead_Failed;
            }
            if (got == 0) {
                if (bDebug)
                    logger.LogDebug(kLogId, "RECV: Readsize was 0, so client closed socket %d, msg #%d", fd, nMsg);
                m_shouldContinueListening.store(false);
                decoder.NextFrame();
                return kRead_NoMessage;
            }
            if (bDirect) {
                const GIPCFrameDecoder::EResult result = decoder.CommitPayload(static_cast<size_t>(got));
                if (bDebug)
                    logger.LogDebug(kLogId, "RECV: Read %d bytes (total: %d) from fd %d, msg #%d", static_cast<int>(got),
                                    static_cast<int>(decoder.GetPayloadSize()), fd, nMsg);
                if (result == GIPCFrameDecoder::kResult_Message) {
                    if (bDebug)
                        logger.LogDebug(kLogId, "RECV: Got full message, on fd %d msg #%d", fd, nMsg);
                    return kRead_Message;
                }
                continue;
            }
            input.start = 0;
            input.end = static_cast<size_t>(got);
        }

        const size_t nSizeBefore = decoder.GetPayloadSize();
        if (!decoder.IsInsideFrame())
            frameStart = GDeadlineClock::now();
        size_t nUsed = 0;
        const GIPCFrameDecoder::EResult result =
            decoder.Feed(input.bytes + input.start, input.end - input.start, nUsed);
        input.start += nUsed;
        switch (result) {
        case GIPCFrameDecoder::kResult_EmptyFrame:
            // Not a message: nothing to acknowledge or hand on.
            return kRead_NoMessage;
        case GIPCFrameDecoder::kResult_TooLarge:
            logger.LogError(kLogId, "RECV: Refusing msg #%d of %u bytes on fd %d in receiver %s (limit %llu)", nMsg,
                            decoder.GetAnnouncedLength(), fd, strName.c_str(),
                            static_cast<unsigned long long>(decoder.GetMaxPayload()));
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GIPCReceiver::kMessageTooLarge);
            decoder.NextFrame();
            return kRead_End;
        case GIPCFrameDecoder::kResult_OutOfMemory:
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kOutOfMemory);
            decoder.NextFrame();
            return kRead_End;
        default:
            break;
        }
        if (bDebug && decoder.GetPayloadSize() != nSizeBefore)
            logger.LogDebug(kLogId, "RECV: Read %d bytes (total: %d) from fd %d, msg #%d",
                            static_cast<int>(decoder.GetPayloadSize() - nSizeBefore),
                            static_cast<int>(decoder.GetPayloadSize()), fd, nMsg);
        if (result == GIPCFrameDecoder::kResult_Message) {
            if (bDebug)
                logger.LogDebug(kLogId, "RECV: Got full message, on fd %d msg #%d", fd, nMsg);
            return kRead_Message;
        }
    }
}

bool IPCDataHandler::TakeBeforeAck(GIPCReceiver* pReceiver, const char* pPayload, size_t nLength, int nMsg, bool bDebug)
{
    GIPCDataHandler* pHandler = pReceiver->GetDataHandlerPtr();
    if (pHandler != nullptr)
        pHandler->BeforeAcknowledging(pPayload, nLength);
    if (pHandler == nullptr || GIPCReceiver::IsPingRequest(pPayload, nLength) ||
        !pHandler->TakeBeforeAcknowledging(pPayload, nLength))
        return false;
    if (bDebug)
        GLogger::GetSharedInstance().LogDebug(kLogId, "RECV: Handed data from fd %d on, msg #%d", m_acceptedSocket,
                                              nMsg);
    return true;
}

void IPCDataHandler::Dispatch(GIPCReceiver* pReceiver, const char* pPayload, size_t nLength, int nMsg, bool bDebug)
{
    GLogger& logger = GLogger::GetSharedInstance();
    if (GIPCReceiver::IsPingRequest(pPayload, nLength)) {
        if (bDebug)
            logger.LogDebug(kLogId, "RECV: Handling ping from fd %d, msg #%d", m_acceptedSocket, nMsg);
        GIPCDataHandler* pHandler = pReceiver->GetDataHandlerPtr();
        std::string replyName;
        if (!GIPCReceiver::ReadPingReplyName(pPayload, nLength, replyName))
            return;
        if (pHandler != nullptr && pHandler->TakePing(replyName))
            return;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, pReceiver->HandlePing(pPayload, nLength));
        return;
    }
    if (bDebug)
        logger.LogDebug(kLogId, "RECV: Handling data from fd %d, msg #%d", m_acceptedSocket, nMsg);
    GIPCDataHandler* pHandler = pReceiver->GetDataHandlerPtr();
    if (pHandler != nullptr)
        pHandler->HandleData(pPayload, nLength);
}

void IPCDataHandler::SetHandingOn(bool bHandingOn)
{
    m_handingOn.store(bHandingOn);
    bool bAllHandedOn = false;
    {
        std::lock_guard<std::mutex> guard(m_handOn.lock);
        if (bHandingOn)
            ++m_handOn.count;
        else
            bAllHandedOn = --m_handOn.count == 0;
    }
    if (bAllHandedOn)
        m_handOn.handedOn.notify_all();
}

void IPCDataHandler::handleDataFromSocket(GIPCReceiver* pReceiver)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const int fd = m_acceptedSocket;
    int nMsg = 1;
    if (pReceiver == nullptr) {
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, pReceiver, CoreErrorCodes::kNullPointer);
        Finish(nMsg);
        return;
    }
    const std::string strName = pReceiver->GetName();
    GThread::SetCurrentThreadName("IPCDataHandler for rcvr: " + strName);
    tCurrentConnectionID = sLastConnectionID.fetch_add(1) + 1;
    tCurrentConnectionSocket = fd;
    GIPCFrameDecoder decoder(pReceiver->GetMaxFrameBytes());
    std::unique_ptr<SInput> spInput(new SInput);

    bool bDebug = logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug);
    while (isListening()) {
        // Read once per message, not per log line.
        bDebug = logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug);
        if (bDebug)
            logger.LogDebug(kLogId, "RECV: Waiting on select fd %d, msg #%d", fd, nMsg);
        const EReadOutcome outcome = ReadFrame(decoder, *spInput, strName, nMsg, bDebug);
        if (outcome == kRead_Failed) {
            tCurrentConnectionSocket = -1;
            Finish(nMsg);
            return;
        }
        if (bDebug)
            logger.LogDebug(kLogId, "RECV: Done reading from fd %d, msg #%d", fd, nMsg);
        if (outcome == kRead_End)
            break;
        if (outcome != kRead_Message)
            continue;

        SetHandingOn(true);
        const bool bTaken = TakeBeforeAck(pReceiver, decoder.GetPayload(), decoder.GetPayloadSize(), nMsg, bDebug);
        (void)WriteAck(fd, nMsg);
        if (!bTaken)
            Dispatch(pReceiver, decoder.GetPayload(), decoder.GetPayloadSize(), nMsg, bDebug);
        decoder.NextFrame();
        m_idleSince = GDeadlineClock::now();
        m_waitingSince.store(m_idleSince.time_since_epoch().count());
        SetHandingOn(false);
        m_hadMessage = true;
        ++nMsg;
    }
    if (bDebug)
        logger.LogDebug(kLogId, "RECV: Done handling data from socket %d", fd);
    tCurrentConnectionSocket = -1;
    Finish(nMsg);
}

void IPCDataHandler::Finish(int nMsg)
{
    // The slot is given back before the close, so that a peer that sees its
    // connection end finds the slot free when it connects again.
    {
        std::lock_guard<std::mutex> guard(m_conditionLock->lock);
        if (m_conditionLock->count < 1)
            GLogger::GetSharedInstance().LogDebug(kLogId, "*** The data handler thread count is <= 0: %d",
                                                  m_conditionLock->count);
        --m_conditionLock->count;
    }
    m_conditionLock->ended.notify_all();
    {
        std::lock_guard<std::mutex> guard(m_socketLock);
        if (m_acceptedSocket >= 0) {
            GLogger::GetSharedInstance().LogDebug(kLogId, "RECV: Finished the main while loop, so closing fd %d, msg #%d",
                                                  m_acceptedSocket, nMsg);
            ::close(m_acceptedSocket);
            m_acceptedSocket = -1;
        }
    }
    m_shouldContinueListening.store(false);
    std::lock_guard<std::mutex> guard(m_runLock);
    m_finished = true;
    m_runCondition.notify_all();
}

// Every reader runs: the one whose connection has waited longest for a
// message is ended, so that peers that connect and say nothing (or dribble
// bytes) cannot keep the readers from others. Its sender connects again for
// its next message. Only an idle reader goes: ending one that hands a
// message on frees nothing yet, and a connection whose frame waits unread
// would lose it. False when none can go.
bool MakeRoomForConnection(const std::vector<std::shared_ptr<IPCDataHandler> >& vReaders, TUInt32 nLive)
{
    IPCDataHandler* pOldest = nullptr;
    for (const auto& spReader : vReaders) {
        if ((pOldest == nullptr || spReader->waitingSince() < pOldest->waitingSince()) && spReader->isIdle())
            pOldest = spReader.get();
    }
    if (pOldest == nullptr)
        return false;
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        GDeadlineClock::now().time_since_epoch() - GDeadlineClock::duration(pOldest->waitingSince()));
    GLogger::GetSharedInstance().LogInfo(kLogId, "RECV: %u readers are running: closing the connection that has "
                                                 "waited %lld ms for a message",
                                         nLive, static_cast<long long>(waitedMs.count()));
    pOldest->stopListening();
    return true;
}

// Every reader runs and as many again are still handing their messages on
// or ending: the next connection stays in the listen queue, its peer's
// frame in its socket, until one of them ends, rather than being closed
// unread (a registered client's request lost). True once there is room;
// false after kAcceptPollMs, so that the loop looks whether it is stopped.
bool WaitForReaderRoom(SReaderCount& readers, TUInt32 nMaxReaders)
{
    std::unique_lock<std::mutex> guard(readers.lock);
    return readers.ended.wait_for(guard, std::chrono::milliseconds(kAcceptPollMs), [&] {
        return readers.count < 0 || static_cast<TUInt32>(readers.count) < 2 * nMaxReaders;
    });
}

} // namespace

TUInt32 GIPCReceiver::OSCreate()
{
    GScopedLock lock(mStateLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    TUInt32 result = 0;
    const int fd = MIPCConnectionFactory::sharedInstance().serverConnectionForName(m_strName, &result);
    if (fd == -1) {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, result);
    } else {
        mKeepWaiting.store(true);
        if (mWakeFd.load() == -1)
            mWakeFd.store(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "-=- GIPCReceiver::OSCreate() called for %s,  fd == %d",
                                          m_strName.c_str(), fd);
    if (result == 0)
        mListenSocket.store(fd);
    return result;
}

TUInt32 GIPCReceiver::OSDestroy()
{
    MIPCConnectionFactory& factory = MIPCConnectionFactory::sharedInstance();
    GScopedLock lock(mStateLock, true, nullptr);
    if (!lock.IsLocked()) {
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        factory.cleanupResources();
        return GScopedLock::kFailedToAcquireLock;
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "-=- GIPCReceiver::OSDestroy() called for %s", m_strName.c_str());
    // A loop that ran has unpublished at its stop; one that never ran has not.
    if (mListenSocket.load() != -1) {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, OSStopWaitingForData());
        Unpublish();
    }
    {
        // The loop has ended (it holds the state lock while it runs); the
        // stop lock keeps a concurrent stop off a closed number.
        GScopedLock stopLock(mStopLock, true, nullptr);
        const int wakeFd = mWakeFd.exchange(-1);
        if (wakeFd != -1)
            ::close(wakeFd);
    }
    factory.cleanupResources();
    return 0;
}

void GIPCReceiver::Unpublish()
{
    if (mListenSocket.exchange(-1) != -1)
        MIPCConnectionFactory::sharedInstance().publishedServiceDied(m_strName);
}

TUInt32 GIPCReceiver::OSStopWaitingForData()
{
    GScopedLock lock(mStopLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    const int fd = mListenSocket.load();
    GLogger::GetSharedInstance().LogDebug(kLogId, "OSStopWaitingForData() called for %s on fd %d", m_strName.c_str(),
                                          fd < 0 ? 0 : fd);
    TUInt32 result = 0;
    if (mKeepWaiting.load()) {
        result = BlockUntilWaitingForData(0);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, result);
    }
    mKeepWaiting.store(false);
    const int wakeFd = mWakeFd.load();
    if (wakeFd != -1)
        (void)::eventfd_write(wakeFd, 1);
    (void)m_condWaiting.Reset();
    return result;
}

TUInt64 GIPCReceiver::GetCurrentConnectionID()
{
    return tCurrentConnectionID;
}

int GIPCReceiver::GetCurrentConnectionSocket()
{
    return tCurrentConnectionSocket;
}

void GIPCReceiver::OSCleanupResources()
{
    GLogger::GetSharedInstance().LogDebug(kLogId, "-=-=-=-=-=-=-=-=- Clearing the port namserver database");
    MIPCConnectionFactory::clearPortDB();
}

TUInt32 GIPCReceiver::OSWaitForData()
{
    const int listenFd = mListenSocket.load();
    GScopedLock lock(mStateLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, listenFd == -1, CoreErrorCodes::kNotInitialized);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_condWaiting.Broadcast());
    const TUInt32 result = RunWaitLoop(listenFd, mWakeFd.load());
    (void)m_condWaiting.Reset();
    return result;
}

TUInt32 GIPCReceiver::RunWaitLoop(int listenFd, int wakeFd)
{
    GLogger& logger = GLogger::GetSharedInstance();
    MIPCConnectionFactory& factory = MIPCConnectionFactory::sharedInstance();
    auto spCount = std::make_shared<SReaderCount>();
    std::vector<std::shared_ptr<IPCDataHandler> > vReaders;
    TUInt32 result = 0;
    int reserveFd = OpenReserveDescriptor();
    std::chrono::steady_clock::time_point lastRefusalLog{};

    while (mKeepWaiting.load()) {
        pollfd pfds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = ::poll(pfds, wakeFd == -1 ? 1 : 2, wakeFd == -1 ? kAcceptPollMs : -1);
        if (ready > 0 && (pfds[1].revents & POLLIN) != 0) {
            eventfd_t ignored = 0;
            (void)::eventfd_read(wakeFd, &ignored);
            if (!mKeepWaiting.load())
                break;
        }
        if (ready > 0)
            ready = (pfds[0].revents & POLLIN) != 0 ? 1 : 0;
        if (ready == -1) {
            if (errno == EINTR || errno == EBUSY || errno == EAGAIN) {
                logger.LogDebug(kLogId, "OSWaitForData():select Encountered retry event: %d", errno);
                continue;
            }
            logger.LogDebug(kLogId, "OSWaitForData(): Encountered an error on fd %d during select: %s", listenFd,
                            std::strerror(errno));
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
            result = CoreErrorCodes::kError;
            break;
        }
        if (ready == 1 && !WaitForReaderRoom(*spCount, GIPCSettings::Get().maxReaderThreads))
            continue;
        if (ready == 1) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd == -1) {
                // A connection that was reset before we took it is a retry too.
                if (errno == EINTR || errno == EBUSY || errno == EAGAIN || errno == EWOULDBLOCK ||
                    errno == ECONNABORTED) {
                    logger.LogDebug(kLogId, "OSWaitForData():accept Encountered retry event: %d", errno);
                    continue;
                }
                if (IsOutOfDescriptors(errno)) {
                    // The service goes on: the connections that end give
                    // their descriptors back.
                    RefuseForWantOfDescriptors(listenFd, wakeFd, errno, reserveFd, lastRefusalLog);
                    continue;
                }
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
                result = CoreErrorCodes::kError;
                break;
            }
            int nLive;
            {
                std::lock_guard<std::mutex> guard(spCount->lock);
                nLive = spCount->count;
            }
            const SIPCSettings settings = GIPCSettings::Get();
            const TUInt32 nMaxReaders = settings.maxReaderThreads;
            // Asked once: a peer that has gone is no one's fault; one the
            // kernel could not tell of, or another user's, is refused.
            uid_t peerUid = 0;
            const TUInt32 peerErr = MIPCConnectionFactory::OSGetPeerProcessUid(fd, peerUid);
            if (peerErr != 0 || peerUid != ::geteuid()) {
                if (peerErr == GIPCSender::kReceiverDisconnected)
                    logger.LogDebug(kLogId, "Closing connection fd %d on receiver %s: the peer has gone", fd,
                                    m_strName.c_str());
                else if (peerErr != 0)
                    logger.LogError(kLogId, "Refusing connection fd %d on receiver %s: its peer could not be checked",
                                    fd, m_strName.c_str());
                else
                    logger.LogError(kLogId, "Refusing connection fd %d on receiver %s: the peer is not this user's",
                                    fd, m_strName.c_str());
                ::close(fd);
            } else {
                // With none to end, the connection is read beside those
                // ending: WaitForReaderRoom keeps them within twice the bound.
                if (nLive >= 0 && static_cast<TUInt32>(nLive) >= nMaxReaders)
                    (void)MakeRoomForConnection(vReaders, static_cast<TUInt32>(nLive));
                const SReaderLimits limits(settings);
                auto spReader = std::make_shared<IPCDataHandler>(fd, spCount, limits, mHandOn);
                vReaders.push_back(spReader);
                logger.LogDebug(kLogId, "********* Accepted new fd %d from socket %d receiver %s", fd, listenFd,
                                m_strName.c_str());
                timeval timeout;
                timeout.tv_sec = 0;
                timeout.tv_usec = factory.socketTimeoutMicroseconds();
                (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
                const timeval idle = limits.ReadTimeout();
                (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof(idle));
                const int one = 1;
                (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                try {
                    std::thread([spReader, this] { spReader->handleDataFromSocket(this); }).detach();
                } catch (const std::system_error&) {
                    // No thread for it: the connection is closed, the service goes on.
                    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
                    spReader->stopListening();
                    vReaders.pop_back();
                    // The reader never ran, so its count and socket are ours to undo.
                    std::lock_guard<std::mutex> guard(spCount->lock);
                    --spCount->count;
                    ::close(fd);
                }
            }
        }
        vReaders.erase(std::remove_if(vReaders.begin(), vReaders.end(),
                                      [](const std::shared_ptr<IPCDataHandler>& spReader) {
                                          return !spReader->isListening() && spReader->isFinished();
                                      }),
                       vReaders.end());
    }

    // Stopped: no one is let into the queue while the readers end, and the
    // connections in it are refused now rather than reset later.
    if (!mKeepWaiting.load())
        Unpublish();
    for (auto& spReader : vReaders)
        spReader->stopListening();
    for (auto& spReader : vReaders)
        spReader->waitUntilFinished();
    if (reserveFd != -1)
        ::close(reserveFd);
    return result;
}

void GIPCReceiver::RefuseForWantOfDescriptors(int listenFd, int wakeFd, int error, int& reserveFd,
                                              std::chrono::steady_clock::time_point& lastLog)
{
    GLogger& logger = GLogger::GetSharedInstance();
    // Said before the connection ends, so that whoever sees it end finds why.
    const auto now = std::chrono::steady_clock::now();
    if (lastLog == std::chrono::steady_clock::time_point{} || now - lastLog >= kOutOfDescriptorsLogInterval) {
        lastLog = now;
        rlimit limit{};
        const bool bKnown = ::getrlimit(RLIMIT_NOFILE, &limit) == 0;
        logger.LogError(kLogId,
                        "Refusing a connection on receiver %s: the process has run out of file descriptors (%s, "
                        "limit %lld); it goes on serving the connections it has",
                        m_strName.c_str(), std::strerror(error),
                        bKnown ? static_cast<long long>(limit.rlim_cur) : -1LL);
    }
    // The reserve makes room to take the connection and close it at once:
    // its peer sees it end unread instead of waiting in the queue.
    bool bClosed = false;
    if (reserveFd != -1) {
        ::close(reserveFd);
        reserveFd = -1;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd != -1) {
            ::close(fd);
            bClosed = true;
        }
        reserveFd = OpenReserveDescriptor();
    }
    if (!bClosed) {
        // Nothing freed yet: wait a moment (or for a stop) before trying again.
        pollfd pfd = {wakeFd, POLLIN, 0};
        (void)::poll(&pfd, wakeFd == -1 ? 0 : 1, kOutOfDescriptorsPauseMs);
    }
}
