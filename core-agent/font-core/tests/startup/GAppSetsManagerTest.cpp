#include "GAppSetsManager.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "FcFakeStartupActivation.h"
#include "FmProcessFiles.h"
#include "FmTestWait.h"
#include "GTaskManager.h"

extern char** environ;

namespace
{
class FcAppSetsManager : public GAppSetsManager
{
public:
    FcAppSetsManager() = default;
};

// A child that runs until killed, with extra environment entries.
class FcChild
{
public:
    FcChild(const char* shellCommand, const std::vector<std::string>& extraEnv)
    {
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e != nullptr; ++e)
            env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const char* argv[] = {"/bin/sh", "-c", shellCommand, nullptr};
        // A group of its own, so that its children go with it.
        const FmOwnGroupSpawnAttributes group;
        if (::posix_spawn(&mPid, "/bin/sh", nullptr, group.Get(), const_cast<char* const*>(argv), envp.data()) != 0)
            mPid = -1;
    }
    ~FcChild()
    {
        if (mPid > 0)
        {
            ::kill(-mPid, SIGKILL);
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    pid_t mPid = -1;
};

size_t CountOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<size_t>(std::count(list.begin(), list.end(), item));
}

// An application identifier of this test process's own: the watcher sees
// every program of the user, the same tests of other checkouts among them.
std::string AppId(const std::string& name)
{
    return "org.example.t" + std::to_string(::getpid()) + "." + name;
}
std::string DesktopOf(const std::string& name)
{
    return "GIO_LAUNCHED_DESKTOP_FILE=/x/" + AppId(name) + ".desktop";
}
}  // namespace

TEST(GAppSetsManagerTest, UnitNamesGiveTheApplicationId)
{
    const std::pair<const char*, const char*> cases[] = {
        {"app-gnome-org.gnome.gedit-1234.scope", "org.gnome.gedit"},
        {"app-org.example.Writer-77.scope", "org.example.Writer"},
        {"app-flatpak-org.gimp.GIMP@1234.service", "org.gimp.GIMP"},
        {"app-gnome-firefox-99.scope", "firefox"},
        {"app-org.example.foo\\x2dbar-5.scope", "org.example.foo-bar"},
        {"session-2.scope", ""},
        {"user@1000.service", ""},
        {"init.scope", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GAppSetsManager::AppIdentifierFromUnitName(c.first)) << c.first;
}

TEST(GAppSetsManagerTest, NewProcessesAreLaunchesButTheirOwnChildrenAreNot)
{
    FcAppSetsManager manager;
    (void)manager.OSFindLaunchedApplications();  // learns what runs

    const std::string desktop = "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/" + AppId("Writer") + ".desktop";
    FcChild first("exec sleep 30", {desktop});
    // A shell whose own child inherits the identifier: one launch.
    FcChild second("sleep 30 & sleep 30; wait", {desktop});
    FcChild other("exec sleep 30", {DesktopOf("Paint")});
    ASSERT_GT(first.mPid, 0);
    ASSERT_GT(second.mPid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::vector<std::string> launched = manager.OSFindLaunchedApplications();
    EXPECT_EQ(2u, CountOf(launched, AppId("Writer")));
    EXPECT_EQ(1u, CountOf(launched, AppId("Paint")));
    // Seen once only.
    const std::vector<std::string> again = manager.OSFindLaunchedApplications();
    EXPECT_EQ(0u, CountOf(again, AppId("Writer")));
}

TEST(GAppSetsManagerTest, EachLaunchRunsATaskOfItsOwn)
{
    auto activation = std::make_shared<FcFakeStartupActivation>();
    GStartupActivation::SetShared(activation);
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    ASSERT_EQ(0u, tasks.Start());

    FcAppSetsManager manager;
    EXPECT_EQ(0u, manager.HandleApplicationLaunch("org.example.Writer"));
    EXPECT_EQ(0u, manager.HandleApplicationLaunch("org.example.Writer"));
    EXPECT_EQ(0u, manager.HandleApplicationLaunch(""));
    EXPECT_TRUE(EventuallyTrue([&] { return activation->Calls().size() == 2; }));

    // Watching: a launch seen by the watcher reaches the engine.
    EXPECT_EQ(0u, manager.StartAsyncProcessingAppSetNotifications());
    EXPECT_NE(0u, manager.StartAsyncProcessingAppSetNotifications());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        FcChild launched("exec sleep 30", {DesktopOf("Viewer")});
        EXPECT_TRUE(EventuallyTrue([&] { return CountOf(activation->Calls(), "app:" + AppId("Viewer")) == 1; }));
    }
    EXPECT_EQ(0u, manager.StopProcessingAppSetNotifications());
    EXPECT_EQ(0u, manager.StopProcessingAppSetNotifications());
    {
        FcChild unseen("exec sleep 30", {DesktopOf("Unseen")});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    EXPECT_EQ(0u, CountOf(activation->Calls(), "app:" + AppId("Unseen")));
    EXPECT_EQ(2u, CountOf(activation->Calls(), "app:org.example.Writer"));
    tasks.Stop();
    GStartupActivation::SetShared(nullptr);
}

namespace
{
// An engine whose app-set activations wait for a gate, counting how many run
// at once.
class FcGatedStartupActivation : public FcFakeStartupActivation
{
public:
    TUInt32 ActivateAppSetsByAppIdentifer(const std::string& appIdentifier) override
    {
        const int now = ++mRunning;
        for (int seen = mMaxRunning.load(); now > seen && !mMaxRunning.compare_exchange_weak(seen, now);)
        {
        }
        {
            std::unique_lock<std::mutex> guard(mGateLock);
            mGateChanged.wait(guard, [this] { return mOpen; });
        }
        --mRunning;
        return FcFakeStartupActivation::ActivateAppSetsByAppIdentifer(appIdentifier);
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(mGateLock);
        mOpen = true;
        mGateChanged.notify_all();
    }

    std::atomic<int> mRunning{0};
    std::atomic<int> mMaxRunning{0};

private:
    std::mutex mGateLock;
    std::condition_variable mGateChanged;
    bool mOpen = false;
};
}  // namespace

// A script that starts many programs at once: every launch still gets a
// task of its own, but they do not each take a new thread of the pool.
TEST(GAppSetsManagerTest, ABurstOfLaunchesRunsOnAFewThreadsAndEveryOneRuns)
{
    constexpr int kLaunches = 24;
    auto activation = std::make_shared<FcGatedStartupActivation>();
    GStartupActivation::SetShared(activation);
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    ASSERT_EQ(0u, tasks.Start());
    FcAppSetsManager manager;
    ASSERT_EQ(0u, manager.StartAsyncProcessingAppSetNotifications());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::vector<std::unique_ptr<FcChild>> children;
        for (int i = 0; i < kLaunches; ++i)
            children.push_back(std::make_unique<FcChild>(
                "exec sleep 30", std::vector<std::string>{DesktopOf("Burst" + std::to_string(i))}));
        // Held at the gate: as many as may run at once, and the pool has no
        // thread more than they and the one it started with.
        const int atOnce = static_cast<int>(GAppSetsManager::kMaxLaunchTasksAtOnce);
        EXPECT_TRUE(EventuallyTrue([&] { return activation->mRunning.load() >= atOnce; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(atOnce, activation->mMaxRunning.load());
        EXPECT_LE(tasks.GetNumTaskManagerThreads(), GAppSetsManager::kMaxLaunchTasksAtOnce + 1);

        activation->Open();
        EXPECT_TRUE(EventuallyTrue([&] {
            const std::vector<std::string> calls = activation->Calls();
            for (int i = 0; i < kLaunches; ++i)
                if (CountOf(calls, "app:" + AppId("Burst" + std::to_string(i))) != 1)
                    return false;
            return true;
        }));
    }
    EXPECT_EQ(0u, manager.StopProcessingAppSetNotifications());
    tasks.Stop();
    GStartupActivation::SetShared(nullptr);
}
