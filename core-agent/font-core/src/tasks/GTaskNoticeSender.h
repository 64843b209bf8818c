#pragma once

// GTaskNoticeSender: posts notices of running tasks (progress items, a
// face's error) from a thread of its own, one after another in the order
// they were handed over, so that a task goes on with its work while they
// are written to the clients. Not a kept thread of the pool: a task's reply
// waits for its notices, and must not wait behind the pool's other work
// (the intake's disk syncs). A task that hands notices over waits for
// the last one (its result) before it posts anything itself again and
// before it replies: the clients then see its notices, broadcasts and reply
// in the order the task made them.
//
// A notice runs on another thread than the task's: it names the task thread
// it reports for and must not look up the current one. One instance per
// process, never destroyed (its thread may still be sending when the process
// ends); any thread may hand notices over. Without a thread to be had, the
// thread that hands a notice over sends the queue itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

#include "GTypes.h"

class GTaskNoticeSender
{
public:
    static GTaskNoticeSender& GetSharedInstance();

    GTaskNoticeSender() = default;
    GTaskNoticeSender(const GTaskNoticeSender&) = delete;
    GTaskNoticeSender& operator=(const GTaskNoticeSender&) = delete;

    // Queues the notice after every one handed over before; its result
    // holds the notice's code once it has been posted.
    std::shared_future<TUInt32> Post(std::function<TUInt32()> notice);

private:
    // Runs the queued notices one at a time: on the sender's thread
    // (bWait) as they come, for ever; without it until none is left.
    void Send(bool bWait);

    std::mutex mLock;
    std::condition_variable mQueued;
    std::deque<std::packaged_task<TUInt32()>> mNotices;  // under mLock
    bool mThreadStarted = false;                         // under mLock
    bool mSending = false;  // a caller sends the queue; under mLock
};
