#pragma once

// GSerialWorkQueue: one named thread that runs the calls queued for it one
// at a time in the order they came (FIFO), from any thread. Teardown drops
// the calls not yet started, lets the running one end and joins the thread;
// later posts are refused. The destructor tears down.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class GSerialWorkQueue
{
public:
    typedef std::function<void()> FCall;

    // The thread starts at once under the name (cut to 15 bytes).
    explicit GSerialWorkQueue(const std::string& name);
    ~GSerialWorkQueue();
    GSerialWorkQueue(const GSerialWorkQueue&) = delete;
    GSerialWorkQueue& operator=(const GSerialWorkQueue&) = delete;

    // False when refused after teardown.
    bool Post(FCall call);
    bool IsQueueThread() const { return std::this_thread::get_id() == mThread.get_id(); }
    // From any thread but the queue's own.
    void Teardown();

private:
    void Run();

    const std::string mName;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<FCall> mQueue;
    bool mStopping = false;
    std::thread mThread;
};
