/*
 * Runs GFolderWatcher against real folders: each test makes a temporary root, starts a recording
 * subclass on it, changes the tree with mkdir and small writes, and waits for a matching report.
 * OnFolderChanged runs on the watcher's thread while the test thread reads, so a mutex guards the
 * recorded reports and a condition variable wakes the waiter. Reports are kept across Stop and
 * restart, so a wait can be met by one that came earlier. The overflow test also holds the
 * callback at a gate until the kernel queue is full.
 */
#include "GFolderWatcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GThread.h"

namespace {

struct SReport
{
    std::string folder;
    bool bRecursive;
};

class GRecordingWatcher : public GFolderWatcher
{
public:
    // The thread name is taken here because GetCurrentThreadName answers for the calling thread,
    // which during a report is the watcher's own.
    void OnFolderChanged(const GFileSystemSpec& folder, bool bRecursive) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReports.push_back({folder.GetFullPath(), bRecursive});
        mThreadName = GThread::GetCurrentThreadName();
        mChanged.notify_all();
    }
    std::string GetFolderWatcherThreadName() override { return "Test Watcher"; }

    // Waits until some report satisfies the predicate.
    template <class Pred>
    bool WaitFor(Pred pred, int seconds = 5)
    {
        // wait_for runs the check before it sleeps and again after each notify, so a report that
        // came before this call counts at once. On timeout the result is that of a last check. The
        // predicate runs with mLock held, so it must not call Reports() or ThreadName(), which
        // lock it too.
        std::unique_lock<std::mutex> guard(mLock);
        return mChanged.wait_for(guard, std::chrono::seconds(seconds), [&] {
            for (const SReport& r : mReports)
                if (pred(r))
                    return true;
            return false;
        });
    }

    // Returns a copy, so the caller can walk it without the lock while more reports are added.
    std::vector<SReport> Reports()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReports;
    }

    std::string ThreadName()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mThreadName;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<SReport> mReports;
    std::string mThreadName;
};

// The temporary stream closes at the end of the statement, so one call creates (or truncates),
// writes and closes the file.
void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

} // namespace

TEST(GFolderWatcherTest, ReportsFileAddedTwoFoldersDownAndStopsCleanly)
{
    const std::string root = FmTestMakeTempFolder("watch");
    ASSERT_EQ(0, ::mkdir((root + "/a").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir((root + "/a/b").c_str(), 0700));
    Touch(root + "/a/b/before.txt"); // before Start: never reported

    GRecordingWatcher watcher;
    // Nothing waits between Start and the first write, so the test relies on the watches of root,
    // a and a/b being in place when Start returns.
    ASSERT_EQ(0u, watcher.Start({GFileSystemSpec(root)}));
    ASSERT_EQ(1u, watcher.GetWatchedFolders().size());

    // Taken before the first write, so the measured time cannot be shorter than the delay of the
    // report itself.
    const auto started = std::chrono::steady_clock::now();
    Touch(root + "/a/b/one.txt");
    Touch(root + "/a/b/two.txt");
    Touch(root + "/a/b/three.txt");
    ASSERT_TRUE(watcher.WaitFor([&](const SReport& r) { return r.folder == root + "/a/b"; }));
    // Reports wait out the latency, so the three files come as one report.
    EXPECT_GE(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(GFolderWatcher::kLatencyMilliseconds - 50));
    // One more latency and 300 ms: had the three writes been split, the second report would be
    // recorded by now and forB would reach 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(GFolderWatcher::kLatencyMilliseconds + 300));

    EXPECT_EQ(0u, watcher.Stop());
    EXPECT_TRUE(watcher.GetWatchedFolders().empty());
    // Taken after Stop, so its size is the baseline for the check at the end that nothing more
    // arrives.
    const std::vector<SReport> reports = watcher.Reports();
    int forB = 0;
    for (const SReport& r : reports)
    {
        EXPECT_NE(root, r.folder); // nothing changed directly in the root
        if (r.folder == root + "/a/b")
        {
            ++forB;
            // Only files were added in b, so the report covers that folder alone and not its
            // subtree.
            EXPECT_FALSE(r.bRecursive);
        }
    }
    EXPECT_EQ(1, forB);
    EXPECT_EQ("Test Watcher", watcher.ThreadName());

    // Stopped means stopped: later changes are not reported.
    Touch(root + "/a/b/after.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reports.size(), watcher.Reports().size());
}

TEST(GFolderWatcherTest, WatchesFoldersMadeAfterStartAndReportsThemRecursively)
{
    const std::string root = FmTestMakeTempFolder("watch");
    GRecordingWatcher watcher;
    ASSERT_EQ(0u, watcher.Start({GFileSystemSpec(root)}));

    ASSERT_EQ(0, ::mkdir((root + "/new").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir((root + "/new/deep").c_str(), 0700));
    // The folder deep may exist before the watcher has put a watch on new, and then its creation
    // gives no event of its own. The recursive flag covers this: it tells the receiver to look
    // through the whole subtree.
    EXPECT_TRUE(watcher.WaitFor([&](const SReport& r) { return r.folder == root + "/new" && r.bRecursive; }));

    // By now the new folders are watched themselves.
    Touch(root + "/new/deep/font.ttf");
    EXPECT_TRUE(watcher.WaitFor([&](const SReport& r) { return r.folder == root + "/new/deep"; }));
    EXPECT_EQ(0u, watcher.Stop());
}

TEST(GFolderWatcherTest, StartAndStopRefusalsAndRestart)
{
    const std::string root = FmTestMakeTempFolder("watch");
    const std::string other = FmTestMakeTempFolder("watch");
    GRecordingWatcher watcher;

    EXPECT_EQ(CoreErrorCodes::kNotInitialized, watcher.Stop());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, watcher.Start({}));
    // One missing folder refuses the whole list; the valid root is not left watched, as the empty
    // list below shows.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              watcher.Start({GFileSystemSpec(root), GFileSystemSpec(root + "/missing")}));
    EXPECT_TRUE(watcher.GetWatchedFolders().empty());

    ASSERT_EQ(0u, watcher.Start({GFileSystemSpec(root)}));
    // A refused second Start must not disturb the running watch: the list still holds root and not
    // other.
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, watcher.Start({GFileSystemSpec(other)}));
    ASSERT_EQ(1u, watcher.GetWatchedFolders().size());
    EXPECT_EQ(GFileSystemSpec(root), watcher.GetWatchedFolders()[0]);
    EXPECT_EQ(0u, watcher.Stop());

    // A new start with a new list works.
    ASSERT_EQ(0u, watcher.Start({GFileSystemSpec(other)}));
    Touch(other + "/x.txt");
    // Reports of the first run stay recorded, but none of them can name other, so only the second
    // run can meet this wait.
    EXPECT_TRUE(watcher.WaitFor([&](const SReport& r) { return r.folder == other; }));
    EXPECT_EQ(0u, watcher.Stop());
}

TEST(GFolderWatcherTest, StartReportsFailureWhenTheWatchCannotBeSetUp)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer runtime needs descriptors of its own while they are all taken.
    GTEST_SKIP() << "descriptor exhaustion is not testable under AddressSanitizer";
#endif
    const std::string root = FmTestMakeTempFolder("watch");
    GRecordingWatcher watcher;

    // Leave one descriptor free: the stop signal takes it and the watcher
    // thread cannot get an inotify instance.
    struct rlimit saved;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
    struct rlimit low = saved;
    // At most 512 keeps the fill loop short. Only the soft limit is lowered; the hard one stays,
    // so the saved value can be set again without privileges.
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &low));
    std::vector<int> fillers;
    // Opens until the process has no descriptor left, when open returns -1 and ends the loop.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    ASSERT_FALSE(fillers.empty());
    ::close(fillers.back());
    fillers.pop_back();
    // The result is only stored here. The fillers are closed and the limit restored before it is
    // checked, so that a failed check cannot leave the process short of descriptors.
    const TUInt32 result = watcher.Start({GFileSystemSpec(root)});
    for (int fd : fillers)
        ::close(fd);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &saved));

    // The failure happens on the watcher's thread, yet Start returns it, so Start has to wait
    // until that thread has finished its setup.
    EXPECT_EQ(CoreErrorCodes::kError, result);
    EXPECT_TRUE(watcher.GetWatchedFolders().empty());
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, watcher.Stop());
    // Idle again, so it can be started.
    EXPECT_EQ(0u, watcher.Start({GFileSystemSpec(root)}));
    EXPECT_EQ(0u, watcher.Stop());
}

namespace {

// Holds the watcher thread in its first report, so the kernel queue fills.
class GBlockingWatcher : public GRecordingWatcher
{
public:
    // The gate has its own mutex, let go before the base class records the report, so the two
    // locks are never held together. Once released, mbReleased stays true and later reports pass
    // straight through.
    void OnFolderChanged(const GFileSystemSpec& folder, bool bRecursive) override
    {
        {
            std::unique_lock<std::mutex> guard(mGate);
            mbBlocked = true;
            mGateChanged.notify_all();
            mGateChanged.wait(guard, [&] { return mbReleased; });
        }
        GRecordingWatcher::OnFolderChanged(folder, bRecursive);
    }
    bool WaitUntilBlocked()
    {
        std::unique_lock<std::mutex> guard(mGate);
        // False means that five seconds passed without the thread reaching the gate.
        return mGateChanged.wait_for(guard, std::chrono::seconds(5), [&] { return mbBlocked; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(mGate);
        mbReleased = true;
        mGateChanged.notify_all();
    }

private:
    std::mutex mGate;
    std::condition_variable mGateChanged;
    // Both flags are guarded by mGate and only go from false to true, so a wait that begins after
    // the change returns at once.
    bool mbBlocked = false;
    bool mbReleased = false;
};

} // namespace

TEST(GFolderWatcherTest, QueueOverflowIsReportedAsRecursiveRescanAndRewatches)
{
    int maxQueued = 0;
    // If the file cannot be read, maxQueued is 0 and the test is skipped. A limit of 16384 gives
    // 16384 / 2 + 100 = 8292 files below, so at least 16584 events.
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> maxQueued;
    if (maxQueued <= 0 || maxQueued > 100000)
        GTEST_SKIP() << "inotify queue too large to overflow quickly";

    const std::string root = FmTestMakeTempFolder("watch");
    // Made before Start, so it is watched from the beginning and its events go into the queue.
    ASSERT_EQ(0, ::mkdir((root + "/busy").c_str(), 0700));
    GBlockingWatcher watcher;
    ASSERT_EQ(0u, watcher.Start({GFileSystemSpec(root)}));
    // This file directly in the root brings the first report, in which the thread is held and
    // reads no more events.
    Touch(root + "/first.txt");
    ASSERT_TRUE(watcher.WaitUntilBlocked());

    // Each file gives at least two events (create, close).
    for (int i = 0; i < maxQueued / 2 + 100; ++i)
        Touch(root + "/busy/" + std::to_string(i));
    // Made while events are being lost: only the rescan can find it.
    ASSERT_EQ(0, ::mkdir((root + "/busy/late").c_str(), 0700));
    watcher.Release();

    // An overflow does not say which folders lost events, so the report names the whole root. The
    // bRecursive check is needed because first.txt gives a report for the root too.
    EXPECT_TRUE(watcher.WaitFor([&](const SReport& r) { return r.folder == root && r.bRecursive; }));
    Touch(root + "/busy/late/font.ttf");
    // The creation event of late was lost, so a report naming it depends on the rescan having put
    // a watch on it.
    EXPECT_TRUE(watcher.WaitFor([&](const SReport& r) { return r.folder == root + "/busy/late"; }));
    EXPECT_EQ(0u, watcher.Stop());
}
