#include "BoundedAgentCall.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "AgentAnswerCheck.h"
#include "PluginTraceLog.h"

namespace
{
struct SJob
{
    std::function<UInt32()> call;
    bool done = false;
    bool givenUp = false;
    bool runWhenGivenUp = false;
    UInt32 result = 0;
};

// The jobs and the thread that runs them; never destroyed, since a job of a
// hung agent may outlive the host's exit. One lock guards the queue and
// every job's flags.
struct SCallThread
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<SJob>> queue;
    bool started = false;
    bool shuttingDown = false;
    // A call of the quit was given up on.
    bool shutdownGivenUp = false;
};

SCallThread& CallThread()
{
    static SCallThread* const sThread = new SCallThread();
    return *sThread;
}

void RunJobs(SCallThread& thread)
{
    std::unique_lock<std::mutex> guard(thread.lock);
    for (;;)
    {
        thread.changed.wait(guard, [&thread] { return !thread.queue.empty(); });
        std::shared_ptr<SJob> job = std::move(thread.queue.front());
        thread.queue.pop_front();
        // A job given up on before it started is not made late, unless it
        // releases what an earlier one may still bring.
        if (job->givenUp && !job->runWhenGivenUp)
            continue;
        guard.unlock();
        const UInt32 result = job->call();
        guard.lock();
        job->result = result;
        job->done = true;
        thread.changed.notify_all();
    }
}
}  // namespace

bool BoundedAgentCall::Await(std::function<UInt32()> call, EGivenUp givenUp, UInt32& outResult)
{
    SCallThread& thread = CallThread();
    auto job = std::make_shared<SJob>();
    job->call = std::move(call);
    job->runWhenGivenUp = givenUp == kRunWhenGivenUp;
    std::unique_lock<std::mutex> guard(thread.lock);
    if (!thread.started)
    {
        std::thread([&thread] { RunJobs(thread); }).detach();
        thread.started = true;
    }
    thread.queue.push_back(job);
    thread.changed.notify_all();
    if (thread.shutdownGivenUp)
    {
        job->givenUp = true;
        return false;
    }
    uint32_t wait = kQuietMs;
    for (;;)
    {
        if (thread.changed.wait_for(guard, std::chrono::milliseconds(wait), [&job] { return job->done; }))
        {
            outResult = job->result;
            return true;
        }
        // Asked without the lock: the job may end meanwhile.
        guard.unlock();
        const AgentAnswerCheck::EAnswer answer = AgentAnswerCheck::AskNow();
        guard.lock();
        // A call to an agent that does not run waits, re-sending, for one
        // that starts again; the quit starts none, so it waits for nothing.
        const bool answers = answer == AgentAnswerCheck::EAnswer::kAnswers ||
                             (answer == AgentAnswerCheck::EAnswer::kNotRunning && !thread.shuttingDown);
        if (job->done)
        {
            outResult = job->result;
            return true;
        }
        if (!answers)
        {
            job->givenUp = true;
            thread.shutdownGivenUp = thread.shuttingDown;
            OutputIndentedAndFormattedString(0, answer == AgentAnswerCheck::EAnswer::kNotRunning
                                                    ? "A call to the agent is given up: the agent does not run"
                                                    : "A call to the agent is given up: the agent does not answer");
            return false;
        }
        wait = AgentAnswerCheck::kAnswerTimeoutMs;
    }
}

void BoundedAgentCall::BeginShutdown()
{
    SCallThread& thread = CallThread();
    std::lock_guard<std::mutex> guard(thread.lock);
    thread.shuttingDown = true;
}
