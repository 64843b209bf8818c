#pragma once

// GKeptThreads: a few threads kept for the life of the process for short
// blocking work, such as waiting for a file's data to reach the disk. A
// thread's end gives its stack back to the kernel, and in a process that
// runs on many CPUs each of them must then flush its address cache; the
// intake's writer started and ended nine threads per batch for its flushes,
// and those ends cost it as much as its database writes.
//
// Post never waits for the work: it runs on an idle kept thread, on a new
// one while fewer than kMaxThreads run, else when one is free. Work posted
// must never wait for other posted work (it may be queued behind it). The
// threads are never joined; the process may end with them idle. Any thread.

#include <functional>
#include <future>
#include <memory>

class GKeptThreads
{
public:
    static constexpr unsigned int kMaxThreads = 16;

    GKeptThreads() = delete;

    // Runs work on a kept thread; without any thread to be had, on the
    // caller's.
    static void Post(std::function<void()> work);

    // Post for work with a result, given through the future.
    template <typename TWork>
    static auto Async(TWork work) -> std::future<decltype(work())>
    {
        typedef decltype(work()) TResult;
        auto task = std::make_shared<std::packaged_task<TResult()>>(std::move(work));
        std::future<TResult> result = task->get_future();
        Post([task] { (*task)(); });
        return result;
    }

    // Runs part(0) to part(count - 1), each once, on the caller's thread with
    // up to `helpers` kept threads helping, and returns when all have run.
    // The caller waits only for parts a helper has begun: a helper queued
    // behind other work does nothing once it starts late, so the caller never
    // waits for that work. `part` is called only before this returns. A part
    // that throws stops the parts not yet begun; the first exception is
    // rethrown here once the begun ones are over.
    static void RunParts(size_t count, size_t helpers, const std::function<void(size_t)>& part);
};
