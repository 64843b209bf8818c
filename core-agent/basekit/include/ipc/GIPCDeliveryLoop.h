#pragma once

// GIPCDeliveryLoop: delivers messages to many named receivers (GIPCReceiver)
// from one thread, without a thread for each delivery that waits: every
// connection is non-blocking and waited for in one epoll set, so that a
// receiver that takes its connection and never reads, or never takes it,
// holds its own messages only. The wire format is GIPCSender's.
//
// Each receiver name has one connection, made on its first message to the
// port the name server (or the owner's resolver) gives (one connect
// attempt: a name registered nowhere fails at once) and closed when
// its receiver ends it or after kIdleCloseMs without a message. A message
// sent (bWaitForAck) is finished once its acknowledgement, and those owed
// before it, came; a message posted is finished once written whole, its
// acknowledgement read later (at most GIPCSender::kMaxOwedAcks are owed).
// The wait limit is each receiver's own: a connect, a write or an
// acknowledgement that makes no progress for that long fails every message
// to that receiver (GTimedWaitable::kWaitTimedOutErr) and closes its
// connection. The other codes are GIPCSender's: kReceiverNotAvailable (no
// connection could be made, or it belongs to another user),
// kSendDataFailed (the write failed), kReceiverDisconnected (the receiver
// ended the connection before acknowledging: it may have ended once it had
// its answer, and whoever holds the name now is not sent it again),
// CoreErrorCodes::kUnknownError (a byte other than the acknowledgement).
//
// Any thread may Deliver. Completions are called on the loop's thread,
// never with its lock held and never inside Deliver (but after Stop, when
// Deliver fails the message at once with CoreErrorCodes::kStopped); a
// completion must not wait for a delivery. Stop (or the destructor) ends the
// thread and fails what is left with kStopped. Log lines go to "IPC".

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GTypes.h"

class GIPCDeliveryLoop
{
public:
    typedef std::function<void(TUInt32)> TFinished;
    typedef std::shared_ptr<const std::vector<char>> TBytes;

    // A connection without a message for this long is closed.
    static constexpr TUInt32 kIdleCloseMs = 10000;
    // Connections held at once; past it the one idle longest is closed, and
    // without an idle one a message to a new receiver fails
    // (kReceiverNotAvailable).
    static constexpr size_t kMaxConnections = 4096;

    // The port a receiver's connection is made to: 0 and the port, or the
    // code that fails its messages. Called on the loop's thread for each
    // connection it makes; it must not wait.
    typedef std::function<TUInt32(const std::string& receiver, TUInt16& port)> TResolvePort;

    // Receivers' ports are those of the name server's rows unless
    // resolvePort is given.
    explicit GIPCDeliveryLoop(TUInt32 waitLimitMs, TResolvePort resolvePort = TResolvePort());
    ~GIPCDeliveryLoop();

    // Queues the message (at least one byte) to the receiver; finished is
    // called once with the delivery's code. The messages to one receiver go
    // in the order they were given.
    void Deliver(const std::string& receiver, TBytes bytes, bool bWaitForAck, TFinished finished);
    // Once; from a thread that is not the loop's.
    void Stop();
    // Connections open now.
    size_t GetConnectionCount() const { return mConnectionCount.load(); }
    // Whether a connection to the receiver is open now (any thread): its
    // name was registered when it was made.
    bool HasConnection(const std::string& receiver) const;

private:
    GIPCDeliveryLoop(const GIPCDeliveryLoop&) = delete;
    GIPCDeliveryLoop& operator=(const GIPCDeliveryLoop&) = delete;

    typedef std::chrono::steady_clock TClock;
    struct SSend
    {
        TBytes bytes;
        bool bWaitForAck;
        TFinished finished;
    };
    struct SConnection
    {
        int fd = -1;
        bool bConnecting = false;
        // Whether a message went whole on this connection: one that the
        // receiver ended before any did is not made again.
        bool bUsed = false;
        // The front one is being written, or waits for its acknowledgement.
        std::deque<SSend> sends;
        // Bytes of the front's frame written, its length field included.
        size_t written = 0;
        bool bFrontWritten = false;
        TUInt32 owedAcks = 0;
        TClock::time_point lastProgress;
        TClock::time_point lastUse;
        TUInt32 events = 0;
    };
    typedef std::vector<std::pair<TFinished, TUInt32>> TDone;

    void Run();
    void Attach(const std::string& receiver, SSend send, TDone& done);
    void Open(const std::string& receiver, SConnection& connection, TDone& done);
    void Connected(const std::string& receiver, SConnection& connection, TDone& done);
    void OnEvent(int fd, TUInt32 events, TDone& done);
    void ReadAcks(const std::string& receiver, SConnection& connection, TDone& done);
    void Pump(const std::string& receiver, SConnection& connection, TDone& done);
    void Watch(SConnection& connection);
    void CheckTimes(TDone& done);
    // Fails every message to the receiver with err and forgets its connection.
    void Fail(const std::string& receiver, TUInt32 err, TDone& done);
    void CloseDescriptor(SConnection& connection);
    bool MakeRoom();

    const TUInt32 mWaitLimitMs;
    const TResolvePort mResolvePort;
    int mEpoll = -1;
    int mWake = -1;
    std::mutex mLock;
    std::deque<std::pair<std::string, SSend>> mIncoming;
    bool mStopping = false;
    std::thread mThread;
    std::atomic<size_t> mConnectionCount{0};
    // The names of the connections open, for HasConnection.
    mutable std::mutex mNamesLock;
    std::unordered_map<std::string, int> mConnectedNames;
    // The loop thread's own.
    std::map<std::string, SConnection> mConnections;
    std::unordered_map<int, std::string> mByDescriptor;
    TClock::time_point mLastTimeCheck;
    // Whether a connect or a message waited at the last look.
    bool mAnyPending = false;
};
