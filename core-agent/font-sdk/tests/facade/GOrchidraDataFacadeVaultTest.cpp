/*
 * Tests how the data facade keeps a vault archiver in its single slot, for runs with and without a
 * task proxy. A test facade overrides CreateVaultArchiverObject to supply an archiver that touches
 * no vault: its run waits until the test lets it go and then reports a chosen result. Test,
 * archivers and worker threads share one SArchiverLog, whose condition variable signals both the
 * release and the destruction. A test that needs a run in progress clears the release flag before
 * starting it and calls Release afterwards.
 */
#include "GOrchidraDataFacade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GFileSystemSpec.h"
#include "GOrchidraFacade.h"
#include "GVaultArchiver.h"

namespace
{
// What the test archivers did, shared with the test.
struct SArchiverLog
{
    std::mutex lock;
    std::condition_variable changed;
    // True by default, so a run passes straight through unless the test clears the flag before
    // starting it.
    bool release = true;
    int runs = 0;
    int destroyed = 0;
    std::thread::id destroyedOn;
    std::thread::id ranOn;

    void Release()
    {
        // The flag changes under the lock, so a worker cannot test it, miss the notification and
        // then sleep on.
        std::lock_guard<std::mutex> guard(lock);
        release = true;
        changed.notify_all();
    }
};

// An archiver whose run only waits to be released and reports its result.
class GTestArchiver : public GVaultArchiver
{
public:
    GTestArchiver(const GFileSystemSpec& spec, const std::shared_ptr<SArchiverLog>& log, TUInt32 result)
        : GVaultArchiver(spec), mLog(log), mResult(result)
    {
    }
    ~GTestArchiver() override
    {
        // The base waits for the worker; count the destruction afterwards.
        std::lock_guard<std::mutex> guard(mLog->lock);
        ++mLog->destroyed;
        mLog->destroyedOn = std::this_thread::get_id();
        mLog->changed.notify_all();
    }
    TUInt32 ArchiveVaultInternal() override { return Run(); }
    TUInt32 UnarchiveVaultInternal() override { return Run(); }

private:
    // Serves both directions. The run is counted before the wait, so a blocked run already shows
    // in runs.
    TUInt32 Run()
    {
        {
            std::unique_lock<std::mutex> guard(mLog->lock);
            ++mLog->runs;
            mLog->ranOn = std::this_thread::get_id();
            // The predicate is tested before the first sleep, so an already set flag costs no
            // wait, and spurious wake-ups are ignored.
            mLog->changed.wait(guard, [this] { return mLog->release; });
        }
        // Reported after the lock is given up, because the report can lead to code that drops the
        // archiver, and the destructor takes the same lock.
        ReportFinished(mResult);
        return mResult;
    }

    std::shared_ptr<SArchiverLog> mLog;
    TUInt32 mResult;
};

class GTestDataFacade : public GOrchidraDataFacade
{
public:
    GTestDataFacade(const boost::shared_ptr<GOrchidraFacade>& facade, const std::shared_ptr<SArchiverLog>& log)
        : GOrchidraDataFacade(facade), mLog(log)
    {
    }
    boost::shared_ptr<GVaultArchiver> CreateVaultArchiverObject(const GFileSystemSpec& spec) override
    {
        return boost::make_shared<GTestArchiver>(spec, mLog, mResult);
    }
    // Read when an archiver is created, so set it before the call whose result it should decide.
    // An existing archiver keeps its own copy.
    TUInt32 mResult = 0;

private:
    std::shared_ptr<SArchiverLog> mLog;
};

// Calls back when the task ends.
class GFinishProxy : public GTaskProxy
{
public:
    explicit GFinishProxy(std::function<void()> onFinished) : mOnFinished(std::move(onFinished)) {}
    void HandleTaskFinished(const GErrorInfo&) override { mOnFinished(); }

private:
    std::function<void()> mOnFinished;
};

class DataFacadeVaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mOwner));
        mData = boost::make_shared<GTestDataFacade>(mOwner, mLog);
    }
    void TearDown() override
    {
        // Comes before the reset: dropping the facade may destroy an archiver, which waits for its
        // worker, and a worker still held in Run would never end.
        mLog->Release();
        mData.reset();
        GOrchidraFacade::DeleteInstance(mOwner);
    }

    // Returns false if the count is not reached within ten seconds, so a destruction that never
    // happens fails the test instead of hanging it.
    bool WaitForDestroyed(int count)
    {
        std::unique_lock<std::mutex> guard(mLog->lock);
        return mLog->changed.wait_for(guard, std::chrono::seconds(10), [&] { return mLog->destroyed >= count; });
    }

    std::shared_ptr<SArchiverLog> mLog = std::make_shared<SArchiverLog>();
    boost::shared_ptr<GOrchidraFacade> mOwner;
    boost::shared_ptr<GTestDataFacade> mData;
    // The file need not exist, because the test archiver only hands the path to its base class.
    const GFileSystemSpec mZip = GFileSystemSpec("/nonexistent/vault.zip");
};
}  // namespace

TEST_F(DataFacadeVaultTest, TheSlotHoldsOneArchiverAtATime)
{
    EXPECT_FALSE(mData->GetVaultArchiver());
    // Nothing to cancel or forget: only a warning.
    mData->CancelVaultArchiver();
    mData->DestroyVaultArchiver();

    boost::shared_ptr<GVaultArchiver> first;
    ASSERT_EQ(0u, mData->InitVaultArchiver(mZip, first));
    EXPECT_EQ(first, mData->GetVaultArchiver());
    boost::shared_ptr<GVaultArchiver> second;
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, mData->InitVaultArchiver(mZip, second));
    EXPECT_FALSE(second);
    EXPECT_EQ(first, mData->GetVaultArchiver());

    // The caller's reference keeps the archiver alive past the slot.
    mData->DestroyVaultArchiver();
    EXPECT_FALSE(mData->GetVaultArchiver());
    EXPECT_EQ(0, mLog->destroyed);
    // The last reference goes here and no run was started, so the destructor runs inside reset and
    // the count can be read at once.
    first.reset();
    EXPECT_EQ(1, mLog->destroyed);
}

TEST_F(DataFacadeVaultTest, WithoutAProxyTheArchiveRunsHereAndTheSlotEmpties)
{
    ASSERT_EQ(0u, mData->ArchiveVault(mZip, true, GTaskProxy::TProxyPtr()));
    EXPECT_EQ(1, mLog->runs);
    EXPECT_FALSE(mData->GetVaultArchiver());
    EXPECT_EQ(1, mLog->destroyed);

    // A failing run has to hand back its own code and empty the slot just as a successful one
    // does.
    mData->mResult = CoreErrorCodes::kStopped;
    EXPECT_EQ(CoreErrorCodes::kStopped, mData->UnArchiveVault(mZip, GTaskProxy::TProxyPtr()));
    EXPECT_FALSE(mData->GetVaultArchiver());
}

TEST_F(DataFacadeVaultTest, AnAsynchronousArchiveKeepsItsArchiverUntilDestroyed)
{
    // Holds the worker inside Run, so the archive is certain to be in progress while the second
    // runs are tried.
    mLog->release = false;
    // Atomic because the callback may set it on a thread other than the one polling it below.
    std::atomic<bool> finished(false);
    ASSERT_EQ(0u, mData->ArchiveVault(mZip, false, boost::make_shared<GFinishProxy>([&] { finished = true; })));
    ASSERT_TRUE(mData->GetVaultArchiver());
    // A second run is refused and leaves the running one in place, with or
    // without a proxy.
    const boost::shared_ptr<GVaultArchiver> running = mData->GetVaultArchiver();
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, mData->ArchiveVault(mZip, false, GTaskProxy::TProxyPtr()));
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized,
              mData->UnArchiveVault(mZip, boost::make_shared<GFinishProxy>([] {})));
    EXPECT_EQ(running, mData->GetVaultArchiver());

    mLog->Release();
    EXPECT_TRUE(EventuallyTrue([&] { return finished.load(); }, 10000));
    mData->DestroyVaultArchiver();
    EXPECT_FALSE(mData->GetVaultArchiver());
}

TEST_F(DataFacadeVaultTest, TheCompletionReportMayForgetTheArchiver)
{
    // The callback owns this reference, so the facade exists when the report arrives, whatever
    // happens to mData.
    boost::shared_ptr<GTestDataFacade> data = mData;
    // Keeps the report from arriving before ArchiveVault has returned to the test.
    mLog->release = false;
    ASSERT_EQ(0u, mData->ArchiveVault(mZip, false,
                                      boost::make_shared<GFinishProxy>([data] { data->DestroyVaultArchiver(); })));
    // Forgotten on the worker's own report, where the slot held the last
    // reference: it goes on another thread, which waits for the worker.
    mLog->Release();
    ASSERT_TRUE(WaitForDestroyed(1));
    EXPECT_FALSE(mData->GetVaultArchiver());
    // A thread cannot wait for its own end, so the destroying thread must not be the one that ran
    // the archive. It must not be the test's thread either, which would otherwise have been the
    // one to wait.
    EXPECT_NE(mLog->ranOn, mLog->destroyedOn);
    EXPECT_NE(std::this_thread::get_id(), mLog->destroyedOn);
}
