#pragma once

// GAgentOutbox: the agent's outgoing messages (replies, notifications),
// queued per recipient and written by a few delivery threads of its own, so
// that a client that does not take its messages (never reads, never
// accepts the agent's connection, or has gone) holds no task thread, no lock
// of the thread that queued them and no other client's messages.
//
// Each recipient has one queue, kept in the order the messages were queued
// and written by at most one delivery thread at a time; a thread writes a
// few messages of one recipient, then takes the next recipient in turn, so
// a recipient that waits out its delivery bound holds one thread, never the
// others' turns. A delivery that fails (the recipient gone, or silent past
// the sender's bound) fails every message still queued to that recipient
// with the same code: they would wait as long each, and nobody takes them.
// A queue that holds kMaxQueuedMessages or kMaxQueuedBytes refuses more
// (kQueueFull) until it empties.
//
// Each message may carry a completion, called once with the delivery's code
// on a delivery thread (never with the outbox's lock held, never for a
// message that Queue refused). Any thread may queue; Stop (or the
// destructor) ends the threads. Log lines go to "AgentKernelIPC".

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/noncopyable.hpp>

#include "CoreErrorCodes.h"
#include "GIPCSender.h"
#include "GTypes.h"

class GAgentOutbox : private boost::noncopyable
{
public:
    // A queue past its bound: the message is not queued, as one that could
    // not be written.
    static constexpr TUInt32 kQueueFull = GIPCSender::kSendDataFailed;
    // Threads that deliver at once: each recipient takes at most one, so
    // this many recipients that have stopped reading slow the others by one
    // delivery bound at most, and only while the others are as many.
    static constexpr TUInt32 kMaxDeliveryThreads = 16;
    // A task's progress items come in bursts of thousands; a recipient that
    // takes nothing fails its first delivery long before its queue holds
    // this much.
    static constexpr size_t kMaxQueuedMessages = 20000;
    static constexpr size_t kMaxQueuedBytes = 64u * 1024 * 1024;
    // Messages of one recipient a thread writes before the next recipient's
    // turn.
    static constexpr size_t kMessagesPerTurn = 32;

    typedef std::function<void(TUInt32)> TDone;
    // Writes one message to the recipient: waiting for its acknowledgement
    // with bWaitForAck, else posted; the code.
    typedef std::function<TUInt32(const std::string& recipient, const std::vector<char>& bytes, bool bWaitForAck)>
        TDeliver;

    explicit GAgentOutbox(TDeliver deliver);
    ~GAgentOutbox();

    // 0 once queued, kQueueFull, or kStopped after the destructor began.
    TUInt32 Queue(const std::string& recipient, std::vector<char> bytes, bool bWaitForAck, TDone done);
    // Ends the delivery threads after their current message and fails what
    // is still queued with CoreErrorCodes::kStopped; later messages are
    // refused. Once; from a thread that is no delivery thread.
    void Stop();
    // Waits until every queue is empty and no delivery runs, at most
    // milliseconds; 0, or GTimedWaitable::kWaitTimedOutErr.
    TUInt32 WaitUntilDelivered(TUInt32 milliseconds);

private:
    struct SMessage
    {
        std::vector<char> bytes;
        bool bWaitForAck;
        TDone done;
    };
    struct SRecipient
    {
        std::deque<SMessage> messages;
        size_t bytes = 0;
        bool bBeingDelivered = false;
    };
    typedef std::vector<std::pair<TDone, TUInt32>> TCompletions;

    void RunDeliveryThread();
    // Delivers up to kMessagesPerTurn of the recipient's messages; called
    // with the lock held, released while each is written.
    void DeliverTurn(std::unique_lock<std::mutex>& guard, const std::string& recipient);
    // Takes every message of the recipient out, to be failed with err.
    void FailQueued(SRecipient& entry, TUInt32 err, TCompletions& failed);
    static void Complete(TCompletions& completions);

    const TDeliver mDeliver;
    std::mutex mLock;
    std::condition_variable mWork;
    std::condition_variable mDelivered;
    std::map<std::string, SRecipient> mRecipients;
    // Recipients with messages and no thread on them, in turn order.
    std::deque<std::string> mWaiting;
    std::vector<std::thread> mThreads;
    TUInt32 mIdleThreads = 0;
    TUInt32 mActiveDeliveries = 0;
    bool mStopping = false;
};
