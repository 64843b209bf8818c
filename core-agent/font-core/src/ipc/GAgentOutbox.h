#pragma once

// GAgentOutbox: the agent's outgoing messages (replies, notifications),
// queued in lanes and written by delivery threads of its own, so that a
// client that does not take its messages (never reads, never accepts the
// agent's connection, or has gone) holds no task thread, no lock of the
// thread that queued them and no other client's messages.
//
// A lane is what one peer is owed: the caller names it (the agent's manager
// gives each client connection a lane for each receiver it is answered at).
// Lanes never borrow from one another: a message goes in the lane it is
// queued to, whatever other lanes hold for the same recipient, so that
// whoever fills a lane or makes it wait holds up that lane alone. Messages
// to one recipient from several lanes go in the order the delivery takes
// them. Each lane is kept in the order the messages were queued and
// written by at most one delivery at a time; a thread writes a few messages
// of one lane, then takes the next lane in turn. Threads are started as
// lanes wait and none is idle, up to kMaxDeliveryThreads, and end after
// kIdleThreadMs without work. With a synchronous delivery a lane whose
// recipient waits out its delivery bound holds one thread; with an
// asynchronous one (the agent's) it holds none. A delivery that fails (the
// recipient gone, or silent past its bound) fails every message still
// queued to that recipient in its lane with the same code: they would wait
// as long each, and nobody takes them.
//
// Memory is bounded per lane (kMaxQueuedMessages, kMaxQueuedBytes), per
// recipient (kMaxLanesPerRecipient) and as a whole (kMaxTotalQueuedMessages,
// kMaxTotalQueuedBytes, kMaxLanes): past a bound a message is refused
// (kQueueFull), but a lane's first message passes the whole's message and
// byte bounds, so that one client's flood never refuses another client's
// reply, and the lanes of one recipient never take all the lanes there are.
// Given the owner of each recipient (the process holding its receiver), the
// lanes, messages and bytes of one owner are bounded too (kMaxLanesPerOwner,
// kMaxOwnerQueuedMessages, kMaxOwnerQueuedBytes), and the last
// kReservedLanes lanes go only to owners with fewer than kFewLanes: one
// process leaving its receivers unread, however many it opens, leaves room
// for every other client.
//
// A delivery may also be asynchronous (SAsyncDelivery): it starts the
// write and says its code later from any thread, and the lane waits for it
// without a thread, so that however many recipients stop reading, the
// delivery threads stay free for the others. A synchronous delivery holds
// its thread until it returns.
//
// Each message may carry a completion, called once with the delivery's code
// on a delivery thread (never with the outbox's lock held, never for a
// message that Queue refused). Any thread may queue; Stop (or the
// destructor) ends the threads. Log lines go to "AgentKernelIPC".

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/noncopyable.hpp>

#include "CoreErrorCodes.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GTypes.h"

class GAgentOutbox : private boost::noncopyable
{
public:
    // A queue past its bound: the message is not queued, as one that could
    // not be written.
    static constexpr TUInt32 kQueueFull = GIPCSender::kSendDataFailed;
    // Threads that deliver at once: each lane takes at most one, so this
    // many lanes whose recipients have stopped reading slow the others by
    // one delivery bound at most. Twice the connections the agent's
    // receiver reads at once.
    static constexpr TUInt32 kMaxDeliveryThreads = 128;
    // A delivery thread without work for this long ends.
    static constexpr TUInt32 kIdleThreadMs = 10000;
    // A task's progress items come in bursts of thousands; a recipient that
    // takes nothing fails its first delivery long before its lane holds
    // this much.
    static constexpr size_t kMaxQueuedMessages = 20000;
    static constexpr size_t kMaxQueuedBytes = 64u * 1024 * 1024;
    // The whole outbox: a few lanes at their bounds.
    static constexpr size_t kMaxTotalQueuedMessages = 100000;
    static constexpr size_t kMaxTotalQueuedBytes = 256u * 1024 * 1024;
    static constexpr size_t kMaxLanes = 4096;
    // Lanes to one recipient at once: one for each connection the agent
    // reads at once, so that connections made one after another, each owed
    // a message to a receiver that never reads, take no more.
    static constexpr size_t kMaxLanesPerRecipient = 64;
    // Messages of one lane a thread writes before the next lane's turn.
    static constexpr size_t kMessagesPerTurn = 32;
    // One owner's share: a client process opens a handful of links, each
    // owed a few answers at a time.
    static constexpr size_t kMaxLanesPerOwner = 256;
    static constexpr size_t kMaxOwnerQueuedMessages = kMaxTotalQueuedMessages / 4;
    static constexpr size_t kMaxOwnerQueuedBytes = kMaxTotalQueuedBytes / 4;
    // Lanes kept for owners with fewer than kFewLanes, once the others have
    // taken the rest: 128 such clients at least.
    static constexpr size_t kReservedLanes = 1024;
    static constexpr size_t kFewLanes = 8;
    // The refusals of one kind written as warnings: one in this long.
    static constexpr TUInt32 kRefusalLogMs = 1000;

    typedef std::function<void(TUInt32)> TDone;
    // Writes one message to the recipient: waiting for its acknowledgement
    // with bWaitForAck, else posted; the code.
    typedef std::function<TUInt32(const std::string& recipient, const std::vector<char>& bytes, bool bWaitForAck)>
        TDeliver;

    typedef std::function<void(TUInt32)> TFinished;
    typedef std::shared_ptr<const std::vector<char>> TBytes;
    // Starts writing one message to the recipient; finished is called once
    // with its code, on any thread (inside the call too), with no lock of
    // the outbox held by the caller.
    typedef std::function<void(const std::string& recipient, TBytes bytes, bool bWaitForAck, TFinished finished)>
        TDeliverAsync;
    struct SAsyncDelivery
    {
    };

    // The owner of a recipient's lanes (the process holding its receiver,
    // 0 for those whose holder is not known, counted as one owner).
    typedef std::function<TUInt32(const std::string& recipient)> TOwnerOf;

    explicit GAgentOutbox(TDeliver deliver);
    // Without ownerOf, no owner's bound applies.
    GAgentOutbox(SAsyncDelivery, TDeliverAsync deliver, TOwnerOf ownerOf = TOwnerOf());
    ~GAgentOutbox();

    // 0 once queued in the lane, kQueueFull, or kStopped after Stop began.
    // With bFirst the lane takes its turn before every lane waiting, on a
    // thread of its own when none is idle, past kMaxDeliveryThreads, and a
    // new lane passes the bounds of lanes: for the few messages the agent's
    // own stop waits for.
    TUInt32 Queue(const std::string& lane, const std::string& recipient, std::vector<char> bytes, bool bWaitForAck,
                  TDone done, bool bFirst = false);
    // The same in the recipient's own lane.
    TUInt32 Queue(const std::string& recipient, std::vector<char> bytes, bool bWaitForAck, TDone done)
    {
        return Queue(recipient, recipient, std::move(bytes), bWaitForAck, std::move(done));
    }
    // Ends the delivery threads after their current message and fails what
    // is still queued with CoreErrorCodes::kStopped; later messages are
    // refused. Once; from a thread that is no delivery thread.
    void Stop();
    // Waits until every lane is empty and no delivery runs, at most
    // milliseconds; 0, or GTimedWaitable::kWaitTimedOutErr.
    TUInt32 WaitUntilDelivered(TUInt32 milliseconds);
    // Delivery threads running now (idle ones included).
    TUInt32 GetThreadCount();

private:
    struct SMessage
    {
        std::string recipient;
        TBytes bytes;
        bool bWaitForAck;
        TDone done;
    };
    struct SLane
    {
        std::deque<SMessage> messages;
        size_t bytes = 0;
        bool bBeingDelivered = false;
        // Takes its turns before the others until it is empty (bFirst).
        bool bFirst = false;
        // The recipient of its first message, whose lanes it counts among,
        // and that recipient's owner.
        std::string recipient;
        TUInt32 owner = 0;
        // The message whose delivery was started and has not ended, its
        // code once it came, and whether no thread waits for it (the lane
        // is then put back in turn when it comes).
        SMessage inFlight;
        bool bHasInFlight = false;
        bool bResultReady = false;
        TUInt32 result = 0;
        bool bAwaiting = false;
    };
    typedef std::vector<std::pair<TDone, TUInt32>> TCompletions;

    // What one owner has queued.
    struct SOwnerUse
    {
        size_t lanes = 0;
        size_t messages = 0;
        size_t bytes = 0;
    };

    // The refusal of a message of size bytes to the lane and recipient, or 0.
    TUInt32 CheckBounds(const std::string& lane, const SLane* entry, const std::string& recipient, TUInt32 owner,
                        size_t bytes, bool bFirst);
    // The refusal of a new lane to the recipient, or 0.
    TUInt32 CheckNewLane(const std::string& lane, const std::string& recipient, TUInt32 owner);
    enum ERefusal
    {
        kRefusal_RecipientLanes,
        kRefusal_OwnerLanes,
        kRefusal_Lanes,
        kRefusal_LaneMessages,
        kRefusal_OwnerMessages,
        kRefusal_Messages,
        kRefusalKinds
    };
    // Warning for the first refusal of its kind in kRefusalLogMs, Debug for
    // the others: a flood's refusals would each push a line of the user's
    // log out.
    GLogger::LoggingLevel RefusalLevel(ERefusal kind);
    // The use of the lane's owner, when owners are counted.
    SOwnerUse* OwnerUseOf(const SLane& entry);
    // Counts a message of size bytes in or out of the lane's owner.
    void CountOwned(const SLane& entry, size_t bytes, bool bIn);
    void StartThreadIfNeeded(bool bPastBound = false);
    void RunDeliveryThread();
    // Delivers up to kMessagesPerTurn of the lane's messages; called with
    // the lock held, released while each is written.
    void DeliverTurn(std::unique_lock<std::mutex>& guard, const std::string& lane);
    // Takes the lane's messages to the recipient out (every message when
    // recipient is null), to be failed with err.
    void FailQueued(SLane& entry, const std::string* recipient, TUInt32 err, TCompletions& failed);
    static void Complete(TCompletions& completions);
    // The code of the lane's delivery started last has come.
    void OnDelivered(const std::string& lane, TUInt32 err);
    // Completes the lane's message in flight; called with the lock held,
    // released while completions run.
    void FinishInFlight(std::unique_lock<std::mutex>& guard, const std::string& lane);
    // Completes the lane's message in flight if its code came; false (the
    // lane then waits for it without a thread) when it has not.
    bool SettleInFlight(std::unique_lock<std::mutex>& guard, const std::string& lane);
    // The lane's turn is over: put back in turn, or gone when empty.
    void EndTurn(const std::string& lane);

    const TDeliverAsync mDeliver;
    const TOwnerOf mOwnerOf;
    std::mutex mLock;
    std::condition_variable mWork;
    std::condition_variable mDelivered;
    std::condition_variable mThreadsEnded;
    std::map<std::string, SLane> mLanes;
    // Lanes with messages and no thread on them, in turn order.
    std::deque<std::string> mWaiting;
    // Recipient -> how many lanes were made for a message to it.
    std::map<std::string, size_t> mRecipientLaneCounts;
    std::chrono::steady_clock::time_point mRefusalToldAt[kRefusalKinds];
    // Owner -> its use, for the owners with a lane.
    std::map<TUInt32, SOwnerUse> mOwnerUse;
    size_t mTotalMessages = 0;
    size_t mTotalBytes = 0;
    // The threads are detached: each ends on its own when idle, and Stop
    // waits until the count is 0.
    TUInt32 mThreadCount = 0;
    TUInt32 mIdleThreads = 0;
    TUInt32 mActiveDeliveries = 0;
    bool mStopping = false;
};
