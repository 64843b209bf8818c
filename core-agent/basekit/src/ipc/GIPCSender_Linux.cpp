// The sending half of the IPC on Linux: a TCP socket whose reads and writes
// block for at most the acknowledgement timeout, one sendmsg per frame
// (length field and payload in place), the acknowledgement awaited in its
// read, MSG_NOSIGNAL.

#include "GIPCSender.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDeadline.h"
#include "GIPCClient.h"
#include "GIPCFrameCodec.h"
#include "GIPCReceiver.h"
#include "GIPCSettings.h"
#include "GLogger.h"
#include "GScopedLock.h"
#include "GSqliteDatabase.h"
#include "GSystem.h"
#include "MIPCConnectionFactory.h"

namespace {

const char* const kLogId = "IPC";

// Labels messages in debug lines; shared by every sender of the process.
std::atomic<TUInt32> sMsgID(1);

// The connection blocks in its reads and writes for at most this long, so
// the acknowledgement is awaited in the read itself, without a poll first.
void ApplyWaitLimit(int fd, TUInt32 milliseconds)
{
    const TUInt32 ms = milliseconds == 0 ? 1 : milliseconds;
    const timeval limit = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}

// 1 ready, 0 deadline passed, -1 poll failed (errno set).
int WaitFor(int fd, short events, GDeadlineClock::time_point deadline)
{
    for (;;) {
        pollfd pfd = {fd, events, 0};
        const int rc = ::poll(&pfd, 1, static_cast<int>(std::min<TUInt32>(GRemainingMs(deadline), INT_MAX)));
        if (rc == -1 && errno == EINTR)
            continue;
        if (rc == 0 && GRemainingMs(deadline) > 0)
            continue;
        return rc > 0 ? 1 : rc;
    }
}

} // namespace

TUInt32 GIPCSender::OSConnect()
{
    const TUInt32 ownAttempts = mOwnConnectAttempts.load();
    return Connect(ownAttempts != 0 ? ownAttempts : GIPCSettings::Get().connectAttempts);
}

bool GIPCSender::OSHasPeerEnded() const
{
    const int fd = mSocket.load();
    if (fd < 0)
        return false;
    // Acknowledgements still unread make the socket readable too: only the
    // peer's end of its stream (or a broken connection) counts.
    pollfd pfd = {fd, POLLRDHUP, 0};
    int ready;
    do {
        ready = ::poll(&pfd, 1, 0);
    } while (ready == -1 && errno == EINTR);
    return ready == 1 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

TUInt32 GIPCSender::Connect(TUInt32 nAttempts)
{
    const SIPCSettings settings = GIPCSettings::Get();
    MIPCConnectionFactory& factory = MIPCConnectionFactory::sharedInstance();
    // A receiver whose listening socket stands is there, only not taking
    // connections now (stopped, or its queue of connections full): the
    // attempts that fail on it do not count, and it is waited for as its
    // acknowledgement would be.
    const GDeadlineClock::time_point listenerWaitEnd = GDeadlineIn(AckWaitMs());
    int fd = -1;
    bool bListening = false;
    for (TUInt32 attempt = 0; attempt < nAttempts;) {
        TUInt32 waitMs = std::min(AckWaitMs(), MIPCConnectionFactory::kConnectWaitMs);
        if (bListening)
            waitMs = std::max<TUInt32>(1, std::min(waitMs, GRemainingMs(listenerWaitEnd)));
        TUInt16 port = 0;
        const TUInt32 err = factory.clientConnectionForName(mReceiverName, &fd, waitMs, &port);
        if (err == 0 && fd != -1) {
            GLogger::GetSharedInstance().LogDebug(kLogId, "************** New connection fd %d for receiver %s",
                                                  fd, mReceiverName.c_str());
            break;
        }
        if (err == GIPCClient::kMissingHost) {
            factory.cleanupResources();
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        }
        // The name-server file held past its wait by another process's
        // write: each further attempt would wait as long again.
        if (err == GSqliteDatabase::kDatabaseLocked) {
            factory.cleanupResources();
            CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, GIPCReceiver::kNameServerFileHeld);
        }
        fd = -1;
        bListening = MIPCConnectionFactory::OSIsListeningPortOfCurrentUser(port);
        if (bListening) {
            if (GRemainingMs(listenerWaitEnd) == 0)
                break;
            GSystem::OSSleep(std::min(std::max(settings.connectRetryIntervalMs, kListenerRetryIntervalMs),
                                      GRemainingMs(listenerWaitEnd)));
            continue;
        }
        if (++attempt < nAttempts)
            GSystem::OSSleep(settings.connectRetryIntervalMs);
    }
    factory.cleanupResources();
    if (fd == -1 && bListening)
        GLogger::GetSharedInstance().LogInfo(kLogId, "Receiver %s listens but took no connection within %u ms",
                                             mReceiverName.c_str(), AckWaitMs());
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, fd == -1 && bListening, GTimedWaitable::kWaitTimedOutErr);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, fd == -1, GIPCSender::kReceiverNotAvailable);
    // Blocking, with the acknowledgement timeout as the limit of every wait.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_NONBLOCK) != 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const TUInt32 waitMs = AckWaitMs();
    ApplyWaitLimit(fd, waitMs);
    // Two threads that found the sender unconnected at once keep one
    // connection; the other is closed rather than leaked.
    int expected = -1;
    if (!mSocket.compare_exchange_strong(expected, fd)) {
        ::close(fd);
        return 0;
    }
    mAppliedWaitMs.store(waitMs);
    sockaddr_in peer{};
    socklen_t peerLen = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0 && peer.sin_family == AF_INET)
        mConnectedPort.store(ntohs(peer.sin_port));
    return 0;
}

TUInt32 GIPCSender::OSDisconnect()
{
    const int fd = mSocket.exchange(-1);
    const TUInt32 nOwed = mOwedAcks.exchange(0);
    if (fd >= 0) {
        // Acknowledgements left unread would turn the close into a reset.
        if (nOwed > 0) {
            unsigned char sink[kMaxOwedAcks];
            (void)::recv(fd, sink, std::min(nOwed, kMaxOwedAcks), MSG_DONTWAIT);
        }
        GLogger::GetSharedInstance().LogDebug(kLogId, "GIPCSender::OSDisconnect() called for %s: closing fd %d",
                                              mReceiverName.c_str(), fd);
        ::close(fd);
    }
    return 0;
}

TUInt32 GIPCSender::OSFindReceiver()
{
    MIPCConnectionFactory& factory = MIPCConnectionFactory::sharedInstance();
    const TUInt32 found = factory.findService(mReceiverName);
    factory.cleanupResources();
    return found;
}

TUInt32 GIPCSender::OSSendData(const void* pData, unsigned long nLength)
{
    return Deliver(pData, nLength, true);
}

TUInt32 GIPCSender::OSPostData(const void* pData, unsigned long nLength)
{
    return Deliver(pData, nLength, false);
}

TUInt32 GIPCSender::Deliver(const void* pData, unsigned long nLength, bool bWaitForAck)
{
    const TUInt32 nMsgID = sMsgID.load();
    TUInt32 result = 0;
    {
        GScopedLock lock(mSendLock, true, nullptr);
        if (!lock.IsLocked()) {
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
            result = GScopedLock::kFailedToAcquireLock;
        } else {
            result = bWaitForAck ? OSSendDataLocked(pData, nLength, nMsgID) : PostDataLocked(pData, nLength, nMsgID);
        }
    }
    sMsgID.fetch_add(1);
    return result;
}

TUInt32 GIPCSender::PostDataLocked(const void* pData, unsigned long nLength, TUInt32 nMsgID)
{
    const bool bDebug = GLogger::GetSharedInstance().ShouldLog(kLogId, GLogger::kLoggingLevel_Debug);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, CheckPayload(pData, nLength));
    // What has come in meanwhile, so that the count owed stays small and a
    // receiver that has gone is noticed at once.
    if (OSIsConnected() && mOwedAcks.load() > 0)
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadOwedAcks(mOwedAcks.load(), false, nMsgID, bDebug));
    if (!MayPostWithoutWaiting())
        return OSSendDataLocked(pData, nLength, nMsgID);
    const TUInt32 nOwed = mOwedAcks.load();
    if (nOwed >= kMaxOwedAcks)
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, ReadOwedAcks(nOwed - kMaxOwedAcks + 1, true, nMsgID, bDebug));
    bool bEndedUnread = false;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            WriteFrame(mSocket.load(), pData, nLength, nMsgID, bDebug, bEndedUnread));
    mOwedAcks.fetch_add(1);
    return 0;
}

bool GIPCSender::MayPostWithoutWaiting() const
{
    if (!OSIsConnected())
        return false;
    if (mOwedAcks.load() > 0)
        return true;
    const TUInt32 nWindowMs = std::min(kPostAfterAckMs, GIPCSettings::Get().idleConnectionMs / 4);
    return std::chrono::steady_clock::now() - mLastAckedWriteAt < std::chrono::milliseconds(nWindowMs);
}

TUInt32 GIPCSender::ReadOwedAcks(TUInt32 nCount, bool bWait, TUInt32 nMsgID, bool bDebug)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const int fd = mSocket.load();
    const int nMsg = static_cast<int>(nMsgID);
    const GDeadlineClock::time_point deadline = GDeadlineIn(AckWaitMs());
    TUInt32 nLeft = std::min(nCount, mOwedAcks.load());
    while (nLeft > 0) {
        unsigned char acks[kMaxOwedAcks];
        const ssize_t got = ::recv(fd, acks, std::min(nLeft, kMaxOwedAcks), bWait ? 0 : MSG_DONTWAIT);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (acks[i] == GIPCFrame::kAckByte)
                    continue;
                // The stream is out of step with the receiver: never reuse it.
                if (bDebug)
                    logger.LogDebug(kLogId, "SEND: Read a byte other than the ack from fd %d before msg #%d", fd, nMsg);
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kUnknownError);
                DisconnectAfterFailure(nMsgID);
                return CoreErrorCodes::kUnknownError;
            }
            nLeft -= static_cast<TUInt32>(got);
            // Acknowledgements may have waited unread for long: what tells
            // that the receiver still reads is when the frames they answer
            // were written, and with none owed that is the last write.
            if (mOwedAcks.fetch_sub(static_cast<TUInt32>(got)) == static_cast<TUInt32>(got))
                mLastAckedWriteAt = mLastWriteAt;
            continue;
        }
        if (got == -1 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!bWait)
                return 0;
            const int ready = GRemainingMs(deadline) > 0 ? WaitFor(fd, POLLIN, deadline) : 0;
            if (ready == 1)
                continue;
            if (ready == 0) {
                if (bDebug)
                    logger.LogDebug(kLogId, "SEND: %u acks still owed on fd %d before msg #%d", nLeft, fd, nMsg);
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GTimedWaitable::kWaitTimedOutErr);
                DisconnectAfterFailure(nMsgID);
                return GTimedWaitable::kWaitTimedOutErr;
            }
        }
        // The receiver ended, or the connection broke, before taking every
        // posted message.
        if (bDebug)
            logger.LogDebug(kLogId, "SEND: Receiver ended fd %d with %u acks owed, before msg #%d", fd, nLeft, nMsg);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GIPCSender::kReceiverDisconnected);
        DisconnectAfterFailure(nMsgID);
        return GIPCSender::kReceiverDisconnected;
    }
    return 0;
}

TUInt32 GIPCSender::CheckPayload(const void* pData, unsigned long nLength) const
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, pData, CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nLength == 0, CoreErrorCodes::kInvalidParam);
    // The length field has 32 bits.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nLength > GIPCFrame::kMaxPayloadBytes, CoreErrorCodes::kInvalidParam);
    return 0;
}

void GIPCSender::DisconnectAfterFailure(TUInt32 nMsgID)
{
    GLogger::GetSharedInstance().LogDebug(kLogId, "SEND: Disconnecting %d msg #%d", mSocket.load(),
                                          static_cast<int>(nMsgID));
    (void)OSDisconnect();
}

TUInt32 GIPCSender::OSSendDataLocked(const void* pData, unsigned long nLength, TUInt32 nMsgID)
{
    GLogger& logger = GLogger::GetSharedInstance();
    // Once per message, not per log line.
    const bool bDebug = logger.ShouldLog(kLogId, GLogger::kLoggingLevel_Debug);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, CheckPayload(pData, nLength));
    // The messages posted before this one are taken first.
    bool bMadeAnew = false;
    if (OSIsConnected() && mOwedAcks.load() > 0) {
        const TUInt32 nOwed = mOwedAcks.load();
        const TUInt32 owed = ReadOwedAcks(nOwed, true, nMsgID, bDebug);
        // A receiver that ended the connection lost the posts it had not
        // taken; this message was not written yet, so it goes, like one on a
        // kept connection ended unread, once on a new connection: a receiver
        // that has gone fails as quickly as before. One that stopped reading
        // fails the send as a wait for its own acknowledgement would.
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, owed != 0 && owed != GIPCSender::kReceiverDisconnected, owed);
        if (owed != 0) {
            logger.LogWarning(kLogId, "SEND: %u posted messages to %s were not taken before msg #%d", nOwed,
                              mReceiverName.c_str(), static_cast<int>(nMsgID));
            CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, Connect(1) != 0 || !OSIsConnected(), owed);
            bMadeAnew = true;
        }
    }

    const bool bKept = OSIsConnected() && !bMadeAnew;
    if (!OSIsConnected()) {
        // Dropped after a failure, or never made: connecting again is the
        // normal next step (a warning), and a receiver that has gone is the
        // caller's to judge.
        logger.LogWarning(kLogId, "SEND: Invalid Port - Attempting to reconnect in OSSendData()");
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, OSConnect());
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, OSIsConnected(), CoreErrorCodes::kNotInitialized);
    }
    bool bEndedUnread = false;
    const std::chrono::steady_clock::time_point previousWrite = mLastWriteAt;
    const TUInt32 result = SendFrame(pData, nLength, nMsgID, bDebug, bEndedUnread);
    if (result == 0 || !bKept || !bEndedUnread)
        return result;
    // The receiver's idle close comes at least idleConnectionMs after it read
    // the frame written last; an end sooner is the receiver's own.
    if (mDropWhenReceiverHasGone && std::chrono::steady_clock::now() - previousWrite <
                                        std::chrono::milliseconds(GIPCSettings::Get().idleConnectionMs))
    {
        if (bDebug)
            logger.LogDebug(kLogId, "SEND: Receiver %s has gone, msg #%d dropped", mReceiverName.c_str(),
                            static_cast<int>(nMsgID));
        return result;
    }
    // Receivers close connections left idle (SIPCSettings::idleConnectionMs);
    // one that did so as this message went out never read it, so it goes
    // once more on a new connection. One attempt: a receiver that has gone
    // fails as quickly as before.
    if (bDebug)
        logger.LogDebug(kLogId, "SEND: Kept connection ended by receiver %s, sending msg #%d again",
                        mReceiverName.c_str(), static_cast<int>(nMsgID));
    if (Connect(1) != 0 || !OSIsConnected())
        return result;
    return SendFrame(pData, nLength, nMsgID, bDebug, bEndedUnread);
}

TUInt32 GIPCSender::SendFrame(const void* pData, unsigned long nLength, TUInt32 nMsgID, bool bDebug,
                              bool& bEndedUnread)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const int fd = mSocket.load();
    const int nMsg = static_cast<int>(nMsgID);
    const TUInt32 ackTimeoutMs = AckWaitMs();
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, WriteFrame(fd, pData, nLength, nMsgID, bDebug, bEndedUnread));

    if (bDebug)
        logger.LogDebug(kLogId, "SEND: Waiting for ack byte on fd %d for msg #%d", fd, nMsg);
    const GDeadlineClock::time_point deadline = GDeadlineIn(ackTimeoutMs);
    for (;;) {
        char ackByte = 0;
        // Waits in the read, up to the wait limit.
        const ssize_t got = ::recv(fd, &ackByte, 1, 0);
        if (got == -1 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Woken early (a signal): the rest of the time in a poll.
            const int ready = GRemainingMs(deadline) > 0 ? WaitFor(fd, POLLIN, deadline) : 0;
            if (ready == 0) {
                if (bDebug)
                    logger.LogDebug(kLogId, "SEND: IPC READ ERROR - on fd %d (msg #%d): %s", fd, nMsg,
                                    std::strerror(ETIMEDOUT));
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GTimedWaitable::kWaitTimedOutErr);
                DisconnectAfterFailure(nMsgID);
                return GTimedWaitable::kWaitTimedOutErr;
            }
            if (ready == 1)
                continue;
        }
        if (got == 1) {
            if (static_cast<unsigned char>(ackByte) == GIPCFrame::kAckByte) {
                if (bDebug)
                    logger.LogDebug(kLogId, "SEND: Got ackByte == %c from fd %d", ackByte, fd);
                mLastAckedWriteAt = mLastWriteAt;
                return 0;
            }
            // The stream is out of step with the receiver: never reuse it.
            if (bDebug)
                logger.LogDebug(kLogId, "SEND: Read from %d size: %d ackByte == %c", fd, 1, ackByte);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kUnknownError);
            DisconnectAfterFailure(nMsgID);
            return CoreErrorCodes::kUnknownError;
        }
        // The receiver acknowledges a message before anything else is done
        // with it but queueing, and an owner that ends its process on a
        // message it takes has its messages acknowledged first: an end before
        // the acknowledgement means it never took this one.
        bEndedUnread = got == 0 || errno == ECONNRESET;
        if (got == 0) {
            if (bDebug)
                logger.LogDebug(kLogId, "SEND: Receiver closed socket %d msg #%d", fd, nMsg);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GIPCSender::kReceiverDisconnected);
            DisconnectAfterFailure(nMsgID);
            return GIPCSender::kReceiverDisconnected;
        }
        if (bDebug)
            logger.LogDebug(kLogId, "SEND: IPC READ ERROR - on fd %d (msg #%d): %s", fd, nMsg, std::strerror(errno));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GIPCSender::kReceiverDisconnected);
        DisconnectAfterFailure(nMsgID);
        return GIPCSender::kReceiverDisconnected;
    }
}

TUInt32 GIPCSender::WriteFrame(int fd, const void* pData, unsigned long nLength, TUInt32 nMsgID, bool bDebug,
                               bool& bEndedUnread)
{
    GLogger& logger = GLogger::GetSharedInstance();
    bEndedUnread = false;
    const TUInt32 ackTimeoutMs = AckWaitMs();
    if (mAppliedWaitMs.exchange(ackTimeoutMs) != ackTimeoutMs)
        ApplyWaitLimit(fd, ackTimeoutMs);

    // The length field and the payload go out together, from where they are;
    // the kernel takes what fits and the rest follows where it stopped.
    unsigned char field[GIPCFrame::kLengthFieldBytes];
    GIPCFrame::EncodeLength(static_cast<TUInt32>(nLength), field);
    iovec pieces[2] = {{field, sizeof(field)}, {const_cast<void*>(pData), nLength}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    while (message.msg_iovlen > 0) {
        const ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (written > 0) {
            size_t n = static_cast<size_t>(written);
            while (message.msg_iovlen > 0 && n >= message.msg_iov[0].iov_len) {
                n -= message.msg_iov[0].iov_len;
                ++message.msg_iov;
                --message.msg_iovlen;
            }
            if (message.msg_iovlen > 0) {
                message.msg_iov[0].iov_base = static_cast<char*>(message.msg_iov[0].iov_base) + n;
                message.msg_iov[0].iov_len -= n;
            }
            continue;
        }
        if (written == -1 && errno == EINTR)
            continue;
        // The wait limit passed without a byte taken: a receiver that takes
        // nothing for this long is as good as gone.
        if (written == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
            errno = ETIMEDOUT;
        bEndedUnread = written == -1 && (errno == EPIPE || errno == ECONNRESET);
        if (bDebug)
            logger.LogDebug(kLogId, "SEND: write failed on filedes %d: %s", fd, std::strerror(errno));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GIPCSender::kSendDataFailed);
        DisconnectAfterFailure(nMsgID);
        return GIPCSender::kSendDataFailed;
    }
    mLastWriteAt = std::chrono::steady_clock::now();
    return 0;
}
