#include "GKeptThreads.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{
struct SKept
{
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    unsigned int threads = 0;
    unsigned int idle = 0;
};

// Never destroyed: kept threads may still wait on it while the process ends.
SKept& Kept()
{
    static SKept* sKept = new SKept();
    return *sKept;
}

void RunKeptThread()
{
    SKept& kept = Kept();
    std::unique_lock<std::mutex> lock(kept.lock);
    for (;;)
    {
        ++kept.idle;
        kept.wake.wait(lock, [&] { return !kept.queue.empty(); });
        --kept.idle;
        std::function<void()> work = std::move(kept.queue.front());
        kept.queue.pop_front();
        lock.unlock();
        work();
        work = nullptr;
        lock.lock();
    }
}
}  // namespace

void GKeptThreads::Post(std::function<void()> work)
{
    SKept& kept = Kept();
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        kept.queue.push_back(std::move(work));
        // Each idle thread takes one piece of work that is queued.
        if (kept.idle >= kept.queue.size() || kept.threads >= kMaxThreads)
        {
            kept.wake.notify_one();
            return;
        }
        try
        {
            std::thread(RunKeptThread).detach();
            ++kept.threads;
            return;
        }
        catch (const std::system_error&)
        {
            if (kept.threads > 0)
            {
                kept.wake.notify_one();
                return;
            }
            work = std::move(kept.queue.back());
            kept.queue.pop_back();
        }
    }
    // No thread at all: the caller does it.
    work();
}

void GKeptThreads::RunParts(size_t count, size_t helpers, const std::function<void(size_t)>& part)
{
    // Outlives the call: a helper may start after it has returned.
    struct SParts
    {
        std::mutex lock;
        std::condition_variable allDone;
        size_t next = 0;
        size_t begun = 0;
        size_t done = 0;
        std::exception_ptr failure;
    };
    const std::shared_ptr<SParts> shared = std::make_shared<SParts>();
    const std::function<void(size_t)>* const run = &part;
    const auto work = [shared, run, count]
    {
        for (;;)
        {
            size_t i = 0;
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                if (shared->next >= count)
                    return;
                i = shared->next++;
                ++shared->begun;
            }
            // A part that throws ends the handing out; the caller rethrows
            // once every begun part is over, as they all use its `part`.
            std::exception_ptr failure;
            try
            {
                (*run)(i);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> guard(shared->lock);
            if (failure)
            {
                if (!shared->failure)
                    shared->failure = failure;
                shared->next = count;
            }
            if (++shared->done == shared->begun && shared->next >= count)
                shared->allDone.notify_all();
        }
    };
    for (size_t helper = 0; helper < helpers && helper + 1 < count; ++helper)
        Post(work);
    work();
    std::unique_lock<std::mutex> lock(shared->lock);
    shared->allDone.wait(lock, [&] { return shared->next >= count && shared->done == shared->begun; });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}
