#pragma once

// GIPCClient: the endpoint of a process that talks to one IPC service. It
// owns a sender bound to the service's name and a receiver of its own,
// registered under the client identifier, to which the service sends its
// replies and notifications (replies never come back on the request's
// connection). Every message that arrives is queued, in arrival order, by the
// accumulator GIPCMTDataAccumulator.
//
// Nothing starts at construction. The first send or ping starts the receiver
// thread ("IPCClient rcvr: " and the identifier), waits until the receiver
// accepts connections, and connects the sender. When the receiver thread has
// ended (its socket could not be made, or its wait loop failed) every later
// call fails at once with the thread's code; the thread is not restarted.
//
// A synchronous request returns a message that arrived after the request went
// out and that the caller's matcher accepts (by default any): messages that
// were queued before the request, and those the matcher turns down, are
// dropped, so a late reply to an earlier request is never taken for the
// answer to this one. A client used for synchronous requests is therefore
// not drained by another thread at the same time. EndRequests, for a service
// that will answer nothing more, ends the request that waits and every later
// one at once instead of at its timeout.
//
// Threads: any thread may send, request or ping; requests and pings of one
// client run one after another. The destructor waits for a request or ping
// in progress. Log lines go to "IPC"; a send or connect that finds the
// service gone (GIPCSender::IsReceiverGone) is logged at Debug only, for its
// caller to judge (a helper told to quit may have ended already).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "GCondition.h"
#include "GErrorCodeTable.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GMutex.h"
#include "GThread.h"
#include "GTypes.h"

class GIPCClient
{
public:
    static constexpr TUInt32 kReplyTimeout = FM_REGISTERED_ERROR_CODE(GIPCClient, kReplyTimeout);
    static constexpr TUInt32 kServiceUnavailable = FM_REGISTERED_ERROR_CODE(GIPCClient, kServiceUnavailable);
    static constexpr TUInt32 kMissingHost = FM_REGISTERED_ERROR_CODE(GIPCClient, kMissingHost);

    // How long the start waits for the receiver to accept connections.
    static constexpr TUInt32 kTimeout = 5000;
    // A ping's timeout must be larger; also the slice of the ping's wait.
    static constexpr TUInt32 kPingReplyTimeout = 500;
    static const char* const kPingIdentifier;
    static const char* const kPingReturn;

    // Accepts a received message as the reply to the request in progress.
    typedef std::function<bool(const std::vector<char>& vMessage)> FReplyMatcher;

    // The receiver's data handler: queues every message, signals ping replies.
    class GIPCMTDataAccumulator : public GIPCDataHandler
    {
    public:
        // ownName: the receiver's name; a ping reply naming another receiver
        // is dropped (any is taken without a name).
        explicit GIPCMTDataAccumulator(const std::string& ownName = std::string());
        ~GIPCMTDataAccumulator() override;

        // Called on the receiver's reader threads, once per message it did
        // not take before acknowledging it.
        void HandleData(const void* pData, unsigned long nLength) override;
        // Queues a message that HandleData would queue, up to
        // kMostBytesTakenBeforeAcknowledging; a ping answer, a message the
        // direct handler would be offered and a longer one are left to it.
        bool TakeBeforeAcknowledging(const void* pData, unsigned long nLength) override;
        static constexpr unsigned long kMostBytesTakenBeforeAcknowledging = 1024 * 1024;
        // Off: every message is acknowledged before it is queued. For a link
        // whose either end may end its process on a message: an owner that
        // ends on one it takes (its sender must have the acknowledgement, or
        // takes the message for unread), and an owner whose peer ends once its
        // last message is acknowledged (seen earlier, it could be answered by
        // a send the ending peer never acknowledges).
        void SetTakesBeforeAcknowledging(bool bTakes) { mTakesBeforeAcknowledging.store(bTakes); }
        // Waits up to the timeout for a message; with bTake the oldest one is
        // moved into vOut (emptied first). GTimedWaitable::kWaitTimedOutErr
        // leaves vOut untouched.
        // After EndWaits a wait that finds the queue empty returns
        // CoreErrorCodes::kStopped at once.
        TUInt32 WaitForData(TUInt32 nTimeout, std::vector<char>& vOut, bool bTake);
        // Wakes every wait in progress; from any thread, once for good.
        void EndWaits();
        bool AreWaitsEnded();
        // Drops every queued message; returns how many.
        TUInt32 DiscardQueuedData();

        GCondition& GetPingCondition() { return mPingCondition; }

        // Takes a message on the reader's thread instead of the queue; true
        // when it did. The reader waits for it: nothing more is read from
        // that connection (and acknowledged) until it returns.
        typedef std::function<bool(const char* pData, unsigned long nLength)> FDirectHandler;
        // From now on a message that arrives while a taking wait is under way
        // on an empty queue is first offered to the handler, on the reader's
        // thread: one message at a time, and a wait takes nothing while the
        // handler runs, so every message is still handled in arrival order.
        // Messages the handler declines are queued as before. An empty
        // handler turns it off; a change waits for a call under way to end.
        void SetDirectHandler(FDirectHandler handler);

    private:
        // Under mQueueLock.
        bool OffersDirectlyLocked(const char* pBytes, unsigned long nLength) const;
        void QueueLocked(const char* pBytes, unsigned long nLength);

        const std::string mOwnName;
        std::atomic<bool> mTakesBeforeAcknowledging{true};
        GCondition mPingCondition;
        FDirectHandler mDirectHandler;
        // Taking waits under way, and whether the direct handler runs.
        size_t mTakingWaits = 0;
        bool mDirectRunning = false;
        // The queue and its count of messages not yet waited for (a wait
        // that does not take its message leaves it queued); a waiter is woken
        // after the lock is released, so it never blocks on it straight away.
        std::mutex mQueueLock;
        std::condition_variable mQueueChanged;
        std::deque<std::vector<char> > mQueue;
        size_t mCount = 0;
        bool mEnded = false;
        // The queue's length, readable without the lock: the common empty
        // queue costs DiscardQueuedData no lock.
        std::atomic<size_t> mQueued{0};
    };

    // Builds everything; opens no socket and starts no thread.
    GIPCClient(const std::string& clientIdentifier, const std::string& serviceIdentifier);
    virtual ~GIPCClient();

    // Starts the client if needed: 0, the receiver thread's code when it has
    // ended, kWaitTimedOutErr when the receiver does not accept within
    // kTimeout, or the sender's connect code.
    TUInt32 EnsureInitialized();
    // Only the receiving half: the receiver runs (its name answers pings)
    // once this returns 0; the sender connects with the first send. A
    // service started by its peer uses it, since the peer's own receiver
    // may not be up yet. Codes as for EnsureInitialized, without the connect.
    TUInt32 StartReceiving();

    std::string GetIdentifier() const;
    std::string GetServiceIdentifier() const;
    const GIPCSender& GetSender() const { return mSender; }
    const GIPCReceiver& GetReceiver() const { return mReceiver; }
    GIPCSender& GetWritableSender() { return mSender; }
    GIPCReceiver& GetWritableReceiver() { return mReceiver; }
    // The owner may wait on it directly (when it makes no synchronous
    // requests on this client).
    GIPCMTDataAccumulator& GetDataAccumulator() { return m_dataAccumulator; }

    // Sends one message; returns once the service acknowledged it. Starts
    // the client first, or connects again when another send failed and
    // dropped the connection: codes as EnsureInitialized's, then the
    // sender's (GIPCSender::OSSendData).
    TUInt32 SendRequestAsync(const void* pBytes, TUInt32 nLength);
    // Sends one message and waits up to nTimeout ms for its reply (see the
    // top of this file); kReplyTimeout leaves vOutReplyBytes untouched.
    // CoreErrorCodes::kStopped, sending nothing, after EndRequests. Once the
    // service acknowledged the request, only its reply, the timeout, an
    // EndRequests or the service's end ends the wait: a service whose
    // receiver no longer listens (looked at every few hundredths of a
    // second) gives GIPCSender::kReceiverDisconnected, after every message
    // it had acknowledged is queued and none of them is the reply.
    TUInt32 SendRequestSync(const void* pBytes, TUInt32 nLength, TUInt32 nTimeout,
                            std::vector<char>& vOutReplyBytes,
                            const FReplyMatcher& isReply = FReplyMatcher());
    // The request waiting for its reply, and every later synchronous one,
    // ends at once with CoreErrorCodes::kStopped: for a service that will
    // answer nothing more, such as one told to quit without an answer. From
    // any thread, also while a request waits; sends, pings and the queue stay
    // as they are.
    void EndRequests();
    // 0 when the service answered a ping within nTimeout ms (which must be
    // above kPingReplyTimeout, else kInvalidParam). The service's name must
    // appear in the name server within nTimeout - 500 ms, and the answer
    // come within nTimeout ms of sending, or within kPingReplyTimeout of the
    // service's acknowledgement when that came later (a service stopped and
    // resumed meanwhile); else kServiceUnavailable.
    // GIPCReceiver::kNameServerFileHeld at once when another process's write
    // holds the name-server file past a look-up's or the start's wait.
    // hasEnded, when given, is asked while the name or the answer is waited
    // for: true (the service has ended and none is coming) ends the ping at
    // once with kServiceUnavailable.
    TUInt32 PingService(const TUInt32& nTimeout, const std::function<bool()>& hasEnded = {});

    // The trace of sent and received messages; null (the default) for none.
    // The stream is not owned and must outlive its use.
    void SetLogStream(std::ostream* pStream) { mLogStream = pStream; }
    void LogSentData(const void* pBytes, TUInt32 nLength);
    void LogReceivedData(const void* pBytes, TUInt32 nLength);

    static unsigned int ReceiverThreadProc(GThread* pThread);

private:
    TUInt32 StartReceiverLocked();  // mInitMutex held
    // SendRequestAsync; nServicePort is the port of the receiver that
    // acknowledged the message.
    TUInt32 Send(const void* pBytes, TUInt32 nLength, TUInt16& nServicePort);
    // Whether the receiver that listened on the port has gone (nothing, or
    // another socket, listens there now); nListenerInode is set at the first
    // look. A look that cannot tell says no.
    static bool HasServiceGone(TUInt16 nServicePort, TUInt64& nListenerInode);
    GIPCClient(const GIPCClient&) = delete;
    GIPCClient& operator=(const GIPCClient&) = delete;

    void LogData(const char* szTitle, const void* pBytes, TUInt32 nLength);

    GIPCMTDataAccumulator m_dataAccumulator;
    GMutex mRequestMutex;
    GMutex mInitMutex;
    GMutex mSendMutex;
    GIPCSender mSender;
    GIPCReceiver mReceiver;
    GThread mReceiverThread;
    std::atomic<std::ostream*> mLogStream;
    // Set once the receiver took connections and the sender connected: later
    // requests then skip the start's locks and waits while the receiver
    // thread runs and the sender stays connected.
    std::atomic<bool> mbStarted{false};
};
