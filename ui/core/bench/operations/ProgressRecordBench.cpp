// 100,000 progress records from the agent link's thread to an operation on
// the main thread: through the task proxy (converted on the link thread,
// queued for the main thread, delivered to the operation's hook) against
// the same records converted the same way and passed through a plain mutex
// and deque to the same hook. The project path's figure carries its ratio
// to the anchor's last run ("ratio"); the goal is within 2x.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "CoreAgentUtils.h"
#include "GMacOrchidraTaskProxy.h"
#include "GMainThread.h"
#include "GProgressInfo.h"
#include "Operation.h"

namespace
{
// Both the number of records sent and the count each consumer waits for, so the sending loops and
// the waits must keep using this one constant. It is also the maximum set on the records, whose
// values run from 0 to 99999.
const size_t kRecords = 100000;
// Mean seconds per iteration of the anchor. Zero means the anchor has not run yet, and then no
// ratio is reported.
double sAnchorSeconds = 0;

class CountingOperation : public Operation
{
public:
    // The base class does its work first, so both paths pay for it before the count goes up.
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override
    {
        Operation::taskContinuesWithCurrentValues(values);
        ++delivered;
    }
    // A plain counter without atomics: the hook has to run on the same thread that tests the
    // count.
    size_t delivered = 0;
};

const std::vector<GProgressInfo>& Records()
{
    // Built once, on the first call, and asked for ahead of the timed loops, so neither path is
    // charged for making the records.
    static const std::vector<GProgressInfo> records = []
    {
        std::vector<GProgressInfo> made;
        made.reserve(kRecords);
        for (size_t i = 0; i < kRecords; ++i)
        {
            GProgressInfo progress;
            progress.SetMinimum(0);
            progress.SetMaximum(kRecords);
            progress.SetValue(static_cast<unsigned int>(i));
            progress.SetIndeterminate(false);
            progress.SetTitle("ProgressTitle_AddFontsProcessing");
            progress.SetMessage("ProgressMsg_AddFontsProcessingFile");
            GKVTree data;
            data.SetValueForKey(GValue(static_cast<unsigned int>(i)), "fontID");
            progress.SetData(data);
            made.push_back(progress);
        }
        return made;
    }();
    return records;
}

void BM_ProgressThroughProxyAndOperation(benchmark::State& state)
{
    const std::vector<GProgressInfo>& records = Records();
    auto mainThread = std::make_shared<GManualMainThread>();
    // Installed before the proxy is made, so that work meant for the main thread waits for this
    // function to pump it.
    GMainThread::SetShared(mainThread);
    double seconds = 0;
    for (auto _ : state)
    {
        // A new operation for each iteration starts the count at 0 again. It and the proxy are
        // made before the clock is read.
        auto operation = std::make_shared<CountingOperation>();
        auto proxy = boost::make_shared<GMacOrchidraTaskProxy>(operation, std::weak_ptr<IOperationHost>());
        const auto start = std::chrono::steady_clock::now();
        std::thread link(
            [&]
            {
                for (const GProgressInfo& record : records)
                    proxy->HandleProgressNotification(record);
            });
        // Pump first, join after: this thread is the consumer, and records are delivered while the
        // link thread is still converting later ones.
        mainThread->RunUntil([&] { return operation->delivered == kRecords; }, 600000);
        link.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A run that ends short of the full count is reported as an error and not as a fast time.
        if (operation->delivered != kRecords)
            state.SkipWithError("records lost");
    }
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    state.counters["records"] = kRecords;
    if (sAnchorSeconds > 0 && state.iterations() > 0)
        state.counters["ratio"] = (seconds / state.iterations()) / sAnchorSeconds;
}

void BM_ProgressThroughMutexAndDeque_Anchor(benchmark::State& state)
{
    const std::vector<GProgressInfo>& records = Records();
    double seconds = 0;
    for (auto _ : state)
    {
        auto operation = std::make_shared<CountingOperation>();
        std::mutex lock;
        std::condition_variable changed;
        std::deque<GDictionaryPtr> queue;
        const auto start = std::chrono::steady_clock::now();
        std::thread link(
            [&]
            {
                for (const GProgressInfo& record : records)
                {
                    // Converted before the lock is taken, so the mutex covers the push alone.
                    GDictionaryPtr values = CoreAgentUtils::dictionaryWithGProgressInfo(record);
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        queue.push_back(std::move(values));
                    }
                    // Notified after the guard is gone, so the woken consumer does not run
                    // straight into a held mutex.
                    changed.notify_one();
                }
            });
        while (operation->delivered < kRecords)
        {
            GDictionaryPtr values;
            {
                std::unique_lock<std::mutex> guard(lock);
                // The predicate covers a push that came before the wait as well as a spurious
                // wake-up.
                changed.wait(guard, [&] { return !queue.empty(); });
                values = std::move(queue.front());
                queue.pop_front();
            }
            // Called with the lock released, so the link thread can go on queueing while the hook
            // runs.
            operation->taskContinuesWithCurrentValues(values);
        }
        link.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["records"] = kRecords;
    if (state.iterations() > 0)
        sAnchorSeconds = seconds / state.iterations();
}
}  // namespace

// Registered first because benchmarks run in this order and the ratio needs the anchor's figure.
BENCHMARK(BM_ProgressThroughMutexAndDeque_Anchor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ProgressThroughProxyAndOperation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
