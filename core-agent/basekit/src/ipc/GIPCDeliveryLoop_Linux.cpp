// The delivery loop on Linux: one epoll set over non-blocking loopback
// connections, woken by an eventfd when a message comes.

#include "GIPCDeliveryLoop.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GIPCFrameCodec.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GThread.h"
#include "GWaitable.h"
#include "MIPCConnectionFactory.h"

namespace {

const char* const kLogId = "IPC";
// The loop looks at its deadlines at least this often.
const int kTickMs = 50;
// And the idle connections' age this often.
const int kIdleTickMs = 1000;
// Events beyond this many are not lost: epoll is level-triggered here, so a descriptor that is
// still ready is reported again in the next round.
const int kMaxEvents = 256;

} // namespace

// A limit of 0 is raised to 1, since CheckTimes compares with >= and 0 would make each waiting
// connection late at its first check. The thread starts last, after both descriptors exist,
// because Run uses them from its first wait.
GIPCDeliveryLoop::GIPCDeliveryLoop(TUInt32 waitLimitMs, TResolvePort resolvePort)
    : mWaitLimitMs(waitLimitMs == 0 ? 1 : waitLimitMs), mResolvePort(std::move(resolvePort))
{
    mEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    mWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mEpoll != -1 && mWake != -1) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = mWake;
        (void)::epoll_ctl(mEpoll, EPOLL_CTL_ADD, mWake, &event);
        try {
            mThread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
        }
    } else {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    // Without a thread nothing would take messages from mIncoming. Marked as stopping, the object
    // makes Deliver refuse at once, so callers still get their callback.
    if (!mThread.joinable())
        mStopping = true;
}

// Stop comes first: it joins the thread, and only then can the descriptors that thread waits on be
// closed.
GIPCDeliveryLoop::~GIPCDeliveryLoop()
{
    Stop();
    if (mWake != -1)
        ::close(mWake);
    if (mEpoll != -1)
        ::close(mEpoll);
}

// Takes a message from another thread, or from a completion callback on the loop's thread. An
// accepted message gets its result later from Run. A refused one gets it here, on the caller's
// thread and after mLock is released, so the callback may call back into this object.
void GIPCDeliveryLoop::Deliver(const std::string& receiver, TBytes bytes, bool bWaitForAck, TFinished finished)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mStopping && bytes && !bytes->empty() && bytes->size() <= GIPCFrame::kMaxPayloadBytes) {
            // The callback is moved away only on this path, which returns; the refusal below
            // therefore still finds it whole.
            mIncoming.emplace_back(receiver, SSend{std::move(bytes), bWaitForAck, std::move(finished)});
            (void)::eventfd_write(mWake, 1);
            return;
        }
    }
    if (finished)
        finished(bytes && !bytes->empty() ? CoreErrorCodes::kStopped : CoreErrorCodes::kInvalidParam);
}

// Other threads may ask this, so it reads mConnectedNames under its own lock and leaves
// mConnections, which has no lock, to the loop. Open adds the name before the connect has
// finished, so true can also mean a connection still in progress.
bool GIPCDeliveryLoop::HasConnection(const std::string& receiver) const
{
    std::lock_guard<std::mutex> guard(mNamesLock);
    return mConnectedNames.count(receiver) != 0;
}

void GIPCDeliveryLoop::Stop()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        mStopping = true;
        if (mWake != -1)
            (void)::eventfd_write(mWake, 1);
    }
    // A completion callback runs on the loop's thread and may call Stop; a thread can't join
    // itself, so the join is left out there. For other callers, the join also waits for the
    // callbacks of the messages that Run fails at its end.
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id())
        mThread.join();
}

// Results are gathered in a list during each round and handed out at its end, when no lock is held
// and no connection is being worked on. A callback may thus call Deliver or Stop without a
// deadlock and without changing a map that is being walked.
void GIPCDeliveryLoop::Run()
{
    GThread::SetCurrentThreadName("IPC delivery loop");
    std::vector<epoll_event> events(kMaxEvents);
    bool bStopping = false;
    while (!bStopping) {
        int ready;
        do {
            // Deadlines are looked at often only while a message waits; an
            // agent with no connection sleeps until a message comes.
            const int timeoutMs = mConnections.empty() ? -1 : (mAnyPending ? kTickMs : kIdleTickMs);
            ready = ::epoll_wait(mEpoll, events.data(), kMaxEvents, timeoutMs);
        } while (ready == -1 && errno == EINTR);
        TDone done;
        std::deque<std::pair<std::string, SSend>> incoming;
        {
            std::lock_guard<std::mutex> guard(mLock);
            incoming.swap(mIncoming);
            bStopping = mStopping;
        }
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.fd == mWake) {
                eventfd_t ignored = 0;
                (void)::eventfd_read(mWake, &ignored);
                continue;
            }
            OnEvent(events[i].data.fd, events[i].events, done);
        }
        // New messages come after the events. Attach may close one descriptor and open another
        // with the same number, and an event gathered earlier in this round would then reach the
        // wrong connection. Connections that have just ended are also already dropped or reopened
        // by now.
        for (auto& entry : incoming)
            Attach(entry.first, std::move(entry.second), done);
        CheckTimes(done);
        for (auto& completion : done) {
            if (completion.first)
                completion.first(completion.second);
        }
    }
    // What is left is failed: the owner stops.
    TDone done;
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (auto& entry : mIncoming)
            done.emplace_back(std::move(entry.second.finished), CoreErrorCodes::kStopped);
        mIncoming.clear();
    }
    while (!mConnections.empty()) {
        // Fail erases the entry that owns this name, so the name is copied and the loop begins
        // again at the front each time.
        const std::string receiver = mConnections.begin()->first;
        Fail(receiver, CoreErrorCodes::kStopped, done);
    }
    for (auto& completion : done) {
        if (completion.first)
            completion.first(completion.second);
    }
}

void GIPCDeliveryLoop::Attach(const std::string& receiver, SSend send, TDone& done)
{
    auto found = mConnections.find(receiver);
    if (found == mConnections.end()) {
        // Room is made before the new entry exists, so MakeRoom can't choose it. If each
        // connection is connecting or has a message queued, the new message is refused and the
        // others go on undisturbed.
        if (mConnections.size() >= kMaxConnections && !MakeRoom()) {
            GLogger::GetSharedInstance().LogWarning(kLogId, "%zu connections to clients wait: a message to %s refused",
                                                    mConnections.size(), receiver.c_str());
            done.emplace_back(std::move(send.finished), GIPCSender::kReceiverNotAvailable);
            return;
        }
        found = mConnections.emplace(receiver, SConnection()).first;
    }
    SConnection& connection = found->second;
    const TClock::time_point now = TClock::now();
    // Set here because CheckTimes may return early in this round; the next wait would otherwise
    // last kIdleTickMs, 1000 ms, instead of 50.
    mAnyPending = true;
    connection.lastUse = now;
    // The wait limit counts from this message and not from the last traffic. With a limit of 5000
    // ms, a connection idle for 8000 ms would otherwise be late at the next check, before its
    // receiver had a chance to answer.
    if (connection.sends.empty())
        connection.lastProgress = now;
    connection.sends.push_back(std::move(send));
    // A new entry has no descriptor yet. Open sends the queued message itself or leaves that to
    // the connect event, and on failure it erases the entry, so the reference must not be used
    // after it.
    if (connection.fd == -1) {
        Open(receiver, connection, done);
        return;
    }
    // With more than one message queued, an earlier one still waits for buffer space or an
    // acknowledgement, and that event calls Pump, which then goes on to this one.
    if (!connection.bConnecting && connection.sends.size() == 1)
        Pump(receiver, connection, done);
}

// Gives up the connection whose last message was queued longest ago, among those with nothing
// queued and no connect in progress. No callback is lost, as an empty queue has none left to call.
bool GIPCDeliveryLoop::MakeRoom()
{
    auto oldest = mConnections.end();
    for (auto it = mConnections.begin(); it != mConnections.end(); ++it) {
        if (it->second.sends.empty() && !it->second.bConnecting &&
            (oldest == mConnections.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    }
    if (oldest == mConnections.end())
        return false;
    CloseDescriptor(oldest->second);
    mConnections.erase(oldest);
    return true;
}

// Used for new entries and by ReadAcks for an ended idle connection, whose queue is kept. After it
// returns the entry may be gone, since a failure here, in Connected or in Pump goes through Fail.
void GIPCDeliveryLoop::Open(const std::string& receiver, SConnection& connection, TDone& done)
{
    MIPCConnectionFactory& factory = MIPCConnectionFactory::sharedInstance();
    int fd = -1;
    bool bInProgress = false;
    TUInt32 err = 0;
    if (mResolvePort) {
        TUInt16 port = 0;
        err = mResolvePort(receiver, port);
        if (err == 0)
            err = factory.startClientConnectionToPort(receiver, port, &fd, bInProgress);
    } else {
        err = factory.startClientConnectionForName(receiver, &fd, bInProgress);
        factory.cleanupResources();
    }
    if (err != 0) {
        // Clients register their receiver before they ask: a name
        // registered nowhere is no one's, and nobody waits for it.
        Fail(receiver, GIPCSender::kReceiverNotAvailable, done);
        return;
    }
    connection.fd = fd;
    connection.bConnecting = bInProgress;
    connection.bUsed = false;
    // A frame can't continue on another connection, so the front message starts again from its
    // length field. The event mask of 0 below tells Watch that this descriptor must be added to
    // the epoll set, not modified.
    connection.written = 0;
    connection.bFrontWritten = false;
    connection.owedAcks = 0;
    connection.events = 0;
    connection.lastProgress = TClock::now();
    mByDescriptor[fd] = receiver;
    mConnectionCount.store(mByDescriptor.size());
    {
        std::lock_guard<std::mutex> guard(mNamesLock);
        mConnectedNames[receiver] = fd;
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "DELIVER: New connection fd %d for receiver %s", fd,
                                          receiver.c_str());
    if (bInProgress) {
        Watch(connection);
        return;
    }
    Connected(receiver, connection, done);
}

void GIPCDeliveryLoop::Connected(const std::string& receiver, SConnection& connection, TDone& done)
{
    connection.bConnecting = false;
    if (MIPCConnectionFactory::sharedInstance().finishClientConnection(receiver, connection.fd) != 0) {
        Fail(receiver, GIPCSender::kReceiverNotAvailable, done);
        return;
    }
    connection.lastProgress = TClock::now();
    Pump(receiver, connection, done);
}

// Asks for EPOLLOUT only while a connect is in progress or Pump could write. A socket with free
// buffer space is nearly always writable, so asking for it without need would wake the loop again
// and again.
void GIPCDeliveryLoop::Watch(SConnection& connection)
{
    TUInt32 wanted = EPOLLIN | EPOLLRDHUP;
    if (connection.bConnecting ||
        (!connection.sends.empty() && !connection.bFrontWritten && connection.owedAcks < GIPCSender::kMaxOwedAcks))
        wanted |= EPOLLOUT;
    if (wanted == connection.events)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.fd = connection.fd;
    const int op = connection.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    // The mask is recorded only after success, so a failed call is tried again the next time Watch
    // runs.
    if (::epoll_ctl(mEpoll, op, connection.fd, &event) == 0)
        connection.events = wanted;
    else
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
}

void GIPCDeliveryLoop::OnEvent(int fd, TUInt32 events, TDone& done)
{
    auto name = mByDescriptor.find(fd);
    if (name == mByDescriptor.end())
        return;
    // A copy, because CloseDescriptor erases the map entry that holds the name while the methods
    // called below still use it.
    const std::string receiver = name->second;
    auto found = mConnections.find(receiver);
    if (found == mConnections.end() || found->second.fd != fd)
        return;
    SConnection& connection = found->second;
    if (connection.bConnecting) {
        if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0)
            return;
        int soError = 0;
        socklen_t soLen = sizeof(soError);
        // Writable means only that the connect has ended, not that it succeeded; SO_ERROR holds
        // its result.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLen) != 0 || soError != 0) {
            GLogger::GetSharedInstance().LogDebug(kLogId, "DELIVER: Could not connect to %s: %s", receiver.c_str(),
                                                  std::strerror(soError));
            Fail(receiver, GIPCSender::kReceiverNotAvailable, done);
            return;
        }
        Connected(receiver, connection, done);
        return;
    }
    // Reading comes before writing: it frees room under kMaxOwedAcks, and it shows that a receiver
    // has closed before any byte of the next message is written. Once a byte is written, that
    // message can no longer move to a new connection.
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
        ReadAcks(receiver, connection, done);
        // Ended or failed: the entry may be gone.
        found = mConnections.find(receiver);
        if (found == mConnections.end() || found->second.fd != fd)
            return;
    }
    if ((events & EPOLLOUT) != 0)
        Pump(receiver, found->second, done);
}

// Reads until the socket is empty, then lets Pump go on with the queue. If the connection has
// ended, it is reopened, dropped or failed, so the caller must look the entry up again.
void GIPCDeliveryLoop::ReadAcks(const std::string& receiver, SConnection& connection, TDone& done)
{
    for (;;) {
        unsigned char acks[GIPCSender::kMaxOwedAcks];
        const ssize_t got = ::recv(connection.fd, acks, sizeof(acks), MSG_DONTWAIT);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (acks[i] != GIPCFrame::kAckByte) {
                    // The stream is out of step with the receiver: never reused.
                    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kUnknownError);
                    Fail(receiver, CoreErrorCodes::kUnknownError, done);
                    return;
                }
            }
            // Checked before the subtraction, which is unsigned: 2 bytes against 1 owed would wrap
            // to 4294967295.
            if (static_cast<TUInt32>(got) > connection.owedAcks) {
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kUnknownError);
                Fail(receiver, CoreErrorCodes::kUnknownError, done);
                return;
            }
            connection.owedAcks -= static_cast<TUInt32>(got);
            connection.lastProgress = TClock::now();
            // The bytes don't name a message, so the front is acknowledged only when nothing is
            // owed. If two messages sent without waiting come before it, 3 are owed; a read of 2
            // leaves 1 and finishes nothing, and the next byte finishes the front.
            if (connection.bFrontWritten && connection.owedAcks == 0) {
                // The front was sent and is now acknowledged.
                done.emplace_back(std::move(connection.sends.front().finished), CoreErrorCodes::kSuccess);
                connection.sends.pop_front();
                connection.written = 0;
                connection.bFrontWritten = false;
            }
            continue;
        }
        if (got == -1 && errno == EINTR)
            continue;
        if (got == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Pump(receiver, connection, done);
            return;
        }
        break;
    }
    // The receiver ended the connection, or it broke.
    const bool bOwed = connection.owedAcks > 0 || connection.written > 0;
    // If bytes were written or acknowledgements are owed, the message is not sent again, as the
    // receiver may already have handled it. Open clears bUsed and only a fully written frame sets
    // it, so a receiver that closes each new connection at once gets one more try, not an endless
    // loop.
    if (!connection.sends.empty() && !bOwed && connection.bUsed) {
        // An idle connection the receiver closed before the next message
        // began: that one goes on a new connection.
        GLogger::GetSharedInstance().LogDebug(kLogId, "DELIVER: %s ended its idle connection: connecting again",
                                              receiver.c_str());
        CloseDescriptor(connection);
        Open(receiver, connection, done);
        return;
    }
    if (connection.sends.empty()) {
        // Nothing waits for it: a client that has gone costs no descriptor.
        CloseDescriptor(connection);
        mConnections.erase(receiver);
        return;
    }
    GLogger::GetSharedInstance().LogDebug(kLogId, "DELIVER: %s ended the connection with a message unacknowledged",
                                          receiver.c_str());
    Fail(receiver, GIPCSender::kReceiverDisconnected, done);
}

// Writes queued messages in order until the queue is empty, the front waits for its
// acknowledgement, kMaxOwedAcks is reached or the socket is full. The position in the front frame,
// length field included, is kept in written, so a later call continues at the exact byte.
void GIPCDeliveryLoop::Pump(const std::string& receiver, SConnection& connection, TDone& done)
{
    while (!connection.sends.empty() && !connection.bFrontWritten &&
           connection.owedAcks < GIPCSender::kMaxOwedAcks) {
        const SSend& front = connection.sends.front();
        const std::vector<char>& payload = *front.bytes;
        unsigned char field[GIPCFrame::kLengthFieldBytes];
        GIPCFrame::EncodeLength(static_cast<TUInt32>(payload.size()), field);
        const size_t total = sizeof(field) + payload.size();
        iovec pieces[2];
        int nPieces = 0;
        // With a payload of 10 bytes the frame has 14. After 3 written bytes two pieces remain, 1
        // byte of the field and all 10 of the payload; after 6 only one remains, the payload from
        // offset 2, 8 bytes long.
        if (connection.written < sizeof(field))
            pieces[nPieces++] = {field + connection.written, sizeof(field) - connection.written};
        const size_t payloadDone = connection.written < sizeof(field) ? 0 : connection.written - sizeof(field);
        pieces[nPieces++] = {const_cast<char*>(payload.data()) + payloadDone, payload.size() - payloadDone};
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = static_cast<size_t>(nPieces);
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
        // action of SIGPIPE would end the process.
        const ssize_t written = ::sendmsg(connection.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            connection.written += static_cast<size_t>(written);
            connection.lastProgress = TClock::now();
            if (connection.written < total)
                continue;
            // Counted even if the sender doesn't wait, since the receiver answers each message.
            // Otherwise ReadAcks would take that byte for one too many and fail the connection.
            ++connection.owedAcks;
            connection.bUsed = true;
            if (front.bWaitForAck) {
                connection.bFrontWritten = true;
                break;
            }
            // Success here means that the kernel took the whole frame, not that the receiver has
            // read it.
            done.emplace_back(std::move(connection.sends.front().finished), CoreErrorCodes::kSuccess);
            connection.sends.pop_front();
            connection.written = 0;
            continue;
        }
        if (written == -1 && errno == EINTR)
            continue;
        if (written == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        GLogger::GetSharedInstance().LogDebug(kLogId, "DELIVER: write to %s failed: %s", receiver.c_str(),
                                              std::strerror(errno));
        Fail(receiver, GIPCSender::kSendDataFailed, done);
        return;
    }
    Watch(connection);
}

void GIPCDeliveryLoop::CheckTimes(TDone& done)
{
    const TClock::time_point now = TClock::now();
    // Events can wake the loop far more often than each 50 ms; this spares a walk over all
    // connections each time.
    if (now - mLastTimeCheck < std::chrono::milliseconds(kTickMs))
        return;
    mLastTimeCheck = now;
    mAnyPending = false;
    // Names are gathered first, because Fail and the idle close erase entries from the map being
    // walked.
    std::vector<std::string> late;
    std::vector<std::string> idle;
    for (const auto& entry : mConnections) {
        const SConnection& connection = entry.second;
        if (connection.bConnecting || !connection.sends.empty()) {
            mAnyPending = true;
            // Each written byte or acknowledgement renews lastProgress, so a long message isn't
            // late while it moves. With a limit of 5000 ms, progress at 4000 and 8000 ms keeps it
            // alive, though it takes longer than 5000 in all.
            if (now - connection.lastProgress >= std::chrono::milliseconds(mWaitLimitMs))
                late.push_back(entry.first);
        } else if (now - connection.lastUse >= std::chrono::milliseconds(kIdleCloseMs)) {
            idle.push_back(entry.first);
        }
    }
    for (const std::string& receiver : late) {
        // One that takes nothing for this long has stopped reading.
        GLogger::GetSharedInstance().LogInfo(kLogId, "DELIVER: %s took nothing for %u ms: its messages are dropped",
                                             receiver.c_str(), mWaitLimitMs);
        Fail(receiver, GTimedWaitable::kWaitTimedOutErr, done);
    }
    for (const std::string& receiver : idle) {
        auto found = mConnections.find(receiver);
        if (found == mConnections.end())
            continue;
        CloseDescriptor(found->second);
        mConnections.erase(found);
    }
}

// Ends the connection and gives all its queued messages the same error, not just the front one.
// The callbacks are only moved to the list. The entry is erased, so callers must not use their
// SConnection reference afterwards.
void GIPCDeliveryLoop::Fail(const std::string& receiver, TUInt32 err, TDone& done)
{
    auto found = mConnections.find(receiver);
    if (found == mConnections.end())
        return;
    CloseDescriptor(found->second);
    for (SSend& send : found->second.sends)
        done.emplace_back(std::move(send.finished), err);
    mConnections.erase(found);
}

// Closes the descriptor and removes it from the lookup maps but leaves the entry and its queue, so
// that ReadAcks can open it again. A second call finds -1 and does nothing.
void GIPCDeliveryLoop::CloseDescriptor(SConnection& connection)
{
    if (connection.fd == -1)
        return;
    if (connection.events != 0)
        (void)::epoll_ctl(mEpoll, EPOLL_CTL_DEL, connection.fd, nullptr);
    // Acknowledgements left unread would turn the close into a reset.
    if (connection.owedAcks > 0) {
        // No more than kMaxOwedAcks can be owed, so one read of this size has room for all of
        // them.
        unsigned char sink[GIPCSender::kMaxOwedAcks];
        (void)::recv(connection.fd, sink, sizeof(sink), MSG_DONTWAIT);
    }
    auto name = mByDescriptor.find(connection.fd);
    if (name != mByDescriptor.end()) {
        std::lock_guard<std::mutex> guard(mNamesLock);
        mConnectedNames.erase(name->second);
        mByDescriptor.erase(name);
    }
    ::close(connection.fd);
    connection.fd = -1;
    connection.events = 0;
    connection.bConnecting = false;
    mConnectionCount.store(mByDescriptor.size());
}
