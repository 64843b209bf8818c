// The library-set refresh against a counting query: requests for one
// library collapse, a request during its query is served after it without
// spinning, and closing mid-query hands nothing over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <thread>

#include "FmHoldClock.h"
#include "LibraryProxies.h"
#include "UiTestSupport.h"
#include "WorkgroupSetsRefreshController.h"

namespace
{
typedef std::chrono::steady_clock TClock;

class GPane : public ISetRefreshReceiver
{
public:
    // Appends each result it is handed, so the size of results is the number of deliveries. The
    // vector has no lock, and the tests read it from their own thread.
    void newStaticSetsAppSetsAvailable(const GDictionaryPtr& result) override { results.push_back(result); }
    std::vector<GDictionaryPtr> results;
};

class SetsRefreshTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mPane = std::make_shared<GPane>();
        mLibrary = std::make_shared<WorkgroupProxy>();
        mLibrary->setWorkgroupID(4);
    }
    void TearDown() override
    {
        // A query still waiting in Query() would keep the worker inside it, so the hold is lifted
        // before the controller is told to stop. This also covers a test that ended early at a
        // failed ASSERT while holding.
        Release();
        if (mRefresh)
            mRefresh->prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }
    // A query that counts and, while held, waits.
    WorkgroupSetsRefreshController::FSetsQuery Query()
    {
        // The lambda captures this and uses the fixture's lock and counters, so the fixture has to
        // outlive each call the worker makes.
        return [this](TUInt32, CoreAgentController::TSetList& sets, CoreAgentController::TSetList&,
                      CoreAgentController::TError*)
        {
            std::unique_lock<std::mutex> guard(mLock);
            // Counted before the wait, so WaitQueries(1) can return while the first query is still
            // held open.
            ++mQueries;
            mChanged.notify_all();
            // Waiting gives up mLock, which lets Hold, Release and Queries take it while a query
            // is held.
            mChanged.wait(guard, [this] { return !mHeld; });
            sets.push_back(std::make_shared<SetProxy>());
            return true;
        };
    }
    // Call it before the request that is to be held; a query already past its wait is not stopped.
    void Hold()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mHeld = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mHeld = false;
        }
        mChanged.notify_all();
    }
    // Waits for at least count queries to have started, not finished. Gives false after three
    // seconds, so a lost request fails the test rather than hanging it.
    bool WaitQueries(int count)
    {
        std::unique_lock<std::mutex> guard(mLock);
        return mChanged.wait_for(guard, std::chrono::seconds(3), [&] { return mQueries >= count; });
    }
    int Queries()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mQueries;
    }

    std::shared_ptr<GPane> mPane;
    std::shared_ptr<WorkgroupProxy> mLibrary;
    std::unique_ptr<WorkgroupSetsRefreshController> mRefresh;
    std::mutex mLock;
    std::condition_variable mChanged;
    int mQueries = 0;
    bool mHeld = false;
};
}  // namespace

TEST_F(SetsRefreshTest, RequestsBeforeTheWorkerWakesCostOneQuery)
{
    // With false as the last argument the test calls start() itself, so all the requests are
    // queued before a worker can take the first.
    mRefresh = std::make_unique<WorkgroupSetsRefreshController>(mPane, nullptr, Query(), false);
    for (int i = 0; i < 3; ++i)
        mRefresh->refreshSetDataForWorkgroupProxy(mLibrary);
    // A null library is mixed in and must add neither a query nor a result to the counts below.
    mRefresh->refreshSetDataForWorkgroupProxy(nullptr);
    mRefresh->start();
    ASSERT_TRUE(TurnUntil([&] { return !mPane->results.empty(); }));
    // The condition is never true, so the loop turns for its whole limit and a late second result
    // would still be caught.
    TurnUntil([] { return false; }, 300);
    EXPECT_EQ(1, Queries());
    ASSERT_EQ(1u, mPane->results.size());
    const auto* library = mPane->results[0]
                              ->Get(WorkgroupSetsRefreshController::kWorkgroupProxyKey)
                              ->GetObjectAs<std::shared_ptr<WorkgroupProxy>>();
    ASSERT_NE(nullptr, library);
    // Compares the shared pointers: the result carries the very proxy that was requested, not an
    // equal one.
    EXPECT_EQ(mLibrary, *library);
}

TEST_F(SetsRefreshTest, ARequestDuringItsQueryIsServedAfterItWithoutSpinning)
{
    mRefresh = std::make_unique<WorkgroupSetsRefreshController>(mPane, nullptr, Query());
    Hold();
    mRefresh->refreshSetDataForWorkgroupProxy(mLibrary);
    ASSERT_TRUE(WaitQueries(1));
    mRefresh->refreshSetDataForWorkgroupProxy(mLibrary);
    // The waiting request neither runs beside its query nor busies the worker.
    const auto cpuBefore = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // std::clock counts processor time, which sleeping hardly adds to. A worker looping through
    // the 700 ms would use about 0.7 s, well over the 0.2 s allowed.
    EXPECT_LT(static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC, 0.2);
    EXPECT_EQ(1, Queries());
    EXPECT_TRUE(mRefresh->isWorkgroupInflight(*mLibrary));
    const auto released = TClock::now();
    Release();
    ASSERT_TRUE(WaitQueries(2));
    // The end of the first query has to set off the second one promptly; a worker that looked
    // again only at long intervals would miss the 400 ms.
    EXPECT_LT(TClock::now() - released, std::chrono::milliseconds(400));
    EXPECT_TRUE(TurnUntil([&] { return mPane->results.size() == 2; }));
}

TEST_F(SetsRefreshTest, ClosingMidQueryHandsNothingOver)
{
    mRefresh = std::make_unique<WorkgroupSetsRefreshController>(mPane, nullptr, Query());
    Hold();
    mRefresh->refreshSetDataForWorkgroupProxy(mLibrary);
    ASSERT_TRUE(WaitQueries(1));
    const FmHoldClock held;
    mRefresh->prepareToBeDeallocated();
    // The query is still held here, so a close that waited for it could not return before
    // Release() below.
    EXPECT_LT(held.ElapsedMs(), 1000);
    EXPECT_TRUE(mRefresh->isClosing());
    Release();
    // Gives the released query time to finish and queue a result; RunPending then runs whatever
    // was queued for the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mMainThread->RunPending();
    EXPECT_TRUE(mPane->results.empty());
    // A request after closing is dropped: the count stays at the one query from before.
    mRefresh->refreshSetDataForWorkgroupProxy(mLibrary);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, Queries());
}
