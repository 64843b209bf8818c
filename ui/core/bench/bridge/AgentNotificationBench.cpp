// 10,000 data-change batches of 99 font-update records from the agent
// link's thread to the agent controller on the main thread: through the
// notification handler (dictionaries built on the link thread, one queued
// controller call per record, the item cache asked and the panes'
// notification posted) against a plain hand-off of the same batches
// through a mutex and a deque to the main thread, which reads each
// record's id. The two run in alternating pairs; "ratio" is the median
// of the per-pair ratios, the goal within 2x.
//
// The argument is the number of distinct batches the 10,000 cycle through.
// 10,000 distinct ones (1.1 GB of records) leave every record cold, so both
// paths wait on memory for each value read, and the handler reads four
// values of a record where the anchor reads one. One batch sent 10,000
// times stays in the caches, as a batch the SDK's link has just parsed
// does: that figure is the per-record work alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <time.h>

#include "CoreAgentController.h"
#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFakeAgent.h"
#include "GMacOrchidraNotificationHandler.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSdk.h"
#include "IProxyCache.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
const size_t kBatches = 10000;
const size_t kRecordsPerBatch = 99;

// Answers that each updated font is cached, so every record is posted.
class AnsweringCache : public IProxyCache
{
public:
    void prepareToBeDeallocated() override {}
    void flushFontCaches(const std::vector<TUInt32>&) override {}
    void flushFamilyCache(TUInt32) override {}
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32) override { return nullptr; }
    void pauseFillingInProxies() override {}
    void resumeFillingInProxies() override {}
    std::vector<std::shared_ptr<FontProxy>> buildFontProxiesWithResultSet(const GSqliteResultset&, TUInt32, bool,
                                                                          const GDictionary&, TError*) override
    {
        return {};
    }
    std::vector<std::shared_ptr<FamilyProxy>> buildFamilyProxiesWithResultSet(const GSqliteResultset&, TUInt32,
                                                                              TError*) override
    {
        return {};
    }
    TError fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>&) override { return std::nullopt; }
    void fillInFontProxies() override {}
    bool fillingInFontProxies() override { return false; }
    bool fontUpdated(const GDictionaryPtr&) override { return true; }
};

// The calling thread's CPU time so far.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

typedef std::vector<std::vector<GOrchidraDataChangeInfo>> TBatches;

TBatches MakeBatches(size_t distinct)
{
    typedef GOrchidraFacadeConstants F;
    TBatches made(distinct);
    for (size_t b = 0; b < distinct; ++b)
        for (size_t r = 0; r < kRecordsPerBatch; ++r)
        {
            boost::shared_ptr<GKVTree> record(new GKVTree());
            record->SetValueForKey(GValue(std::string("FontFace")), F::GetDataChangeNameKey());
            record->SetValueForKey(GValue(std::string("update")), F::GetDataChangeTypeKey());
            // The agent writes ids as signed numbers; unsigned ones fail
            // every id read, each logging its check line, on both paths.
            record->SetValueForKey(GValue(static_cast<int>(b * kRecordsPerBatch + r + 1)),
                                   F::GetDataChangePrimaryKey());
            record->SetValueForKey(GValue(static_cast<int>(r + 1)), F::GetDataChangeSecondaryKey());
            made[b].push_back(GOrchidraDataChangeInfo(record));
        }
    return made;
}

// The kBatches batches in the order sent, cycling through the distinct ones.
std::vector<const std::vector<GOrchidraDataChangeInfo>*> Batches(int64_t distinct)
{
    static std::map<int64_t, TBatches> made;
    TBatches& batches = made[distinct];
    if (batches.empty())
        batches = MakeBatches(static_cast<size_t>(distinct));
    std::vector<const std::vector<GOrchidraDataChangeInfo>*> sent;
    for (size_t b = 0; b < kBatches; ++b)
        sent.push_back(&batches[b % batches.size()]);
    return sent;
}

struct SBench
{
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<CoreAgentController> controller;
};

SBench& Bench()
{
    static SBench bench = []
    {
        SBench b;
        FmTestSandboxInstall();
        if (GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0) != 0)
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        CoreAgentController::setProxyCacheFactory([](const std::shared_ptr<CoreAgentController>&)
                                                  { return std::make_shared<AnsweringCache>(); });
        b.controller = CoreAgentController::create();
        return b;
    }();
    return bench;
}

// One run of the project path: the 10,000 batches through the handler on
// a link thread, until the main thread has posted every record. False when
// records were lost. linkSeconds: the link thread's own CPU time.
bool RunThroughHandler(const std::vector<const std::vector<GOrchidraDataChangeInfo>*>& batches,
                       GOrchidraNotificationHandler& handler, GManualMainThread& mainThread, const size_t& posted,
                       double& seconds, double& linkSeconds)
{
    const size_t expected = kBatches * kRecordsPerBatch;
    const auto start = std::chrono::steady_clock::now();
    std::thread link(
        [&]
        {
            for (const auto* batch : batches)
                handler.HandleDataChanged(*batch);
            linkSeconds = ThreadSeconds();
        });
    mainThread.RunUntil([&] { return posted == expected; }, 600000);
    link.join();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return posted == expected;
}

// One run of the anchor: the same batches through a mutex and a deque to
// this thread, which reads each record's id. False when ids were not read.
bool RunPlainHandOff(const std::vector<const std::vector<GOrchidraDataChangeInfo>*>& batches, double& seconds)
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<const std::vector<GOrchidraDataChangeInfo>*> queue;
    size_t read = 0;
    const auto start = std::chrono::steady_clock::now();
    std::thread link(
        [&]
        {
            for (const auto* batch : batches)
            {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    queue.push_back(batch);
                }
                changed.notify_one();
            }
        });
    for (size_t b = 0; b < kBatches; ++b)
    {
        const std::vector<GOrchidraDataChangeInfo>* batch = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return !queue.empty(); });
            batch = queue.front();
            queue.pop_front();
        }
        for (const GOrchidraDataChangeInfo& record : *batch)
        {
            TUInt32 id = 0;
            if (record.GetDataChangePrimaryID(id) == 0)
                ++read;
        }
    }
    link.join();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return read == kBatches * kRecordsPerBatch;
}

// Pairs of one run of each path (FmBenchRunPair); "ratio" is the median of
// the per-pair ratios.
void BM_BatchesThroughHandlerAgainstPlainHandOff(benchmark::State& state)
{
    const auto batches = Batches(state.range(0));
    if (!Bench().controller)
    {
        state.SkipWithError("no controller");
        return;
    }
    auto mainThread = std::make_shared<GManualMainThread>();
    GMainThread::SetShared(mainThread);
    size_t posted = 0;
    const int observer = 0;
    GNotificationCenter::Default().AddObserver(&observer, "Notification_FontInformationChanged", nullptr,
                                               [&](const GNotification&) { ++posted; });
    GOrchidraNotificationHandler& handler = *Bench().controller->facadeWrapper()->notificationHander;
    std::vector<double> handlerMs, anchorMs, linkMs, ratios;
    int pair = 0;
    for (auto _ : state)
    {
        double handlerSeconds = 0, anchorSeconds = 0, linkSeconds = 0;
        const auto handlerRun = [&]
        {
            posted = 0;
            if (RunThroughHandler(batches, handler, *mainThread, posted, handlerSeconds, linkSeconds))
                return true;
            state.SkipWithError("records lost");
            return false;
        };
        const auto anchorRun = [&]
        {
            if (RunPlainHandOff(batches, anchorSeconds))
                return true;
            state.SkipWithError("ids not read");
            return false;
        };
        if (!FmBenchRunPair(pair, handlerRun, anchorRun))
            break;
        ++pair;
        handlerMs.push_back(handlerSeconds * 1000);
        anchorMs.push_back(anchorSeconds * 1000);
        linkMs.push_back(linkSeconds * 1000);
        if (anchorSeconds > 0)
            ratios.push_back(handlerSeconds / anchorSeconds);
    }
    GNotificationCenter::Default().RemoveObserver(&observer);
    mainThread->Teardown();
    GMainThread::SetShared(nullptr);
    state.counters["records"] = static_cast<double>(kBatches * kRecordsPerBatch);
    state.counters["handler_ms"] = FmBenchPercentile(handlerMs, 50);
    state.counters["anchor_ms"] = FmBenchPercentile(anchorMs, 50);
    // The link thread's own CPU time: the path's wall time follows the
    // busier of the two threads.
    state.counters["link_cpu_ms"] = FmBenchPercentile(linkMs, 50);
    state.counters["ratio"] = FmBenchPercentile(ratios, 50);
    state.counters["ratio_max"] = FmBenchPercentile(ratios, 100);
}
}  // namespace

BENCHMARK(BM_BatchesThroughHandlerAgainstPlainHandOff)
    ->Arg(static_cast<int64_t>(kBatches))
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseRealTime();

namespace
{
// The link thread's part alone: the handler reads the records and makes
// the dictionaries and calls, with no main thread to queue them for, so
// each batch is freed at once. The handler path's time above it is the
// hand-over: the main thread's work, its wake-ups and the caches the two
// threads share.
void BM_BatchesThroughHandlerWithoutMainThread(benchmark::State& state)
{
    const auto batches = Batches(state.range(0));
    if (!Bench().controller)
    {
        state.SkipWithError("no controller");
        return;
    }
    GMainThread::SetShared(nullptr);
    GOrchidraNotificationHandler& handler = *Bench().controller->facadeWrapper()->notificationHander;
    for (auto _ : state)
        for (const auto* batch : batches)
            handler.HandleDataChanged(*batch);
    state.counters["records"] = static_cast<double>(kBatches * kRecordsPerBatch);
}
}  // namespace

BENCHMARK(BM_BatchesThroughHandlerWithoutMainThread)
    ->Arg(static_cast<int64_t>(kBatches))
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
