// The main thread's queue, hand-overs, delayed and idle calls; the serial
// work queue; the notification center's main-thread delivery.
#include <gtest/gtest.h>

#include <pthread.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FmTestWait.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GSerialWorkQueue.h"
#include "UiTestSupport.h"

TEST(GMainThreadTest, CallsFromSeveralKindsRunInTheirOrder)
{
    // Time moves here by Advance alone, so the checks on delays need no sleeping and do not depend
    // on the machine's speed.
    GManualMainThread main;
    std::vector<std::string> ran;
    // Two idle calls under one name become one, and the first is kept: "idle again" is missing
    // from the expected list.
    main.PostWhenIdle("idle", [&] { ran.push_back("idle"); });
    main.PostWhenIdle("idle", [&] { ran.push_back("idle again"); });
    main.PostDelayed(50, &main, [&] { ran.push_back("delayed"); });
    main.Post([&] { ran.push_back("first"); });
    main.Post(
        [&]
        {
            ran.push_back("second");
            // Queued from inside a call: runs after what was queued before it.
            main.Post([&] { ran.push_back("fourth"); });
        });
    main.Post([&] { ran.push_back("third"); });

    // Five calls are the four posted ones and one idle call. "fourth" was queued during this very
    // run and still belongs to it, ahead of the idle call; the delayed one is not due yet.
    EXPECT_EQ(5u, main.RunPending());
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third", "fourth", "idle"}), ran);
    EXPECT_EQ(50, main.GetMsUntilNextDelayed());
    // At 49 of 50 the call is still one step short; the next single step makes it due.
    main.Advance(49);
    EXPECT_EQ(0u, main.RunPending());
    main.Advance(1);
    EXPECT_EQ(1u, main.RunPending());
    EXPECT_EQ("delayed", ran.back());
    // With no delayed call left, the answer is -1 rather than 0, which could be taken for one due
    // now.
    EXPECT_EQ(-1, main.GetMsUntilNextDelayed());
}

TEST(GMainThreadTest, DelayedCallsOfATargetAreCancelledTogether)
{
    GManualMainThread main;
    // Both variables lend their addresses alone, as the tags by which delayed calls are cancelled.
    int target = 0;
    int other = 0;
    std::vector<int> ran;
    main.PostDelayed(10, &target, [&] { ran.push_back(1); });
    main.PostDelayed(20, &other, [&] { ran.push_back(2); });
    main.PostDelayed(30, &target, [&] { ran.push_back(3); });
    main.CancelDelayed(&target);
    // 100 is past all three delays, so calls 1 and 3 would run here had the cancel missed either
    // of them.
    main.Advance(100);
    main.RunPending();
    EXPECT_EQ((std::vector<int>{2}), ran);
}

TEST(GMainThreadTest, HandOverRunsOnTheMainThreadWhileTheWorkerWaits)
{
    GManualMainThread main;
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread worker(
        [&]
        {
            EXPECT_TRUE(main.PerformAndWait([&] { ranOn = std::this_thread::get_id(); }));
            returned = true;
        });
    // This thread has to turn the queue before it joins: the worker is blocked until its call has
    // run, so joining first would hang both. The call writes ranOn on this thread, which lets the
    // condition read it without a lock.
    EXPECT_TRUE(main.RunUntil([&] { return ranOn != std::thread::id(); }, 5000));
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
    // On the main thread itself it runs at once.
    bool ranHere = false;
    // Nobody else turns this queue, so a call that was queued and waited for here would hang the
    // test.
    EXPECT_TRUE(main.PerformAndWait([&] { ranHere = true; }));
    EXPECT_TRUE(ranHere);
}

TEST(GMainThreadTest, TeardownReleasesAWaitingWorkerWithItsCallUnrun)
{
    GManualMainThread main;
    std::atomic<bool> ran{false};
    // -1 stands for no answer yet, 0 for a refused or dropped call and 1 for one that ran.
    std::atomic<int> result{-1};
    std::thread worker([&] { result = main.PerformAndWait([&] { ran = true; }) ? 1 : 0; });
    // The worker may be waiting or about to wait: either way teardown
    // releases it.
    main.Teardown();
    worker.join();
    EXPECT_EQ(0, result.load());
    EXPECT_FALSE(ran);
    // After teardown new calls are refused, even a PerformAndWait from the main thread, which
    // would otherwise run at once. A second teardown does no harm.
    EXPECT_FALSE(main.Post([] {}));
    EXPECT_FALSE(main.PerformAndWait([] {}));
    main.Teardown();
    EXPECT_EQ(0u, main.RunPending());
}

TEST(GSerialWorkQueueTest, RunsInOrderOnItsNamedThreadAndTeardownDropsTheRest)
{
    // Plain variables written on the queue's thread: they are declared outside the block so that
    // they outlive the queue, and are read after the queue is destroyed.
    std::vector<int> ran;
    std::string name;
    {
        GSerialWorkQueue queue("AsyncBackground");
        EXPECT_TRUE(queue.Post(
            [&]
            {
                // "AsyncBackground" has 15 characters, which with the closing null fill the 16
                // bytes Linux allows a thread name.
                char buffer[16] = {};
                ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
                name = buffer;
            }));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(queue.Post([&ran, i] { ran.push_back(i); }));
        // Torn down from its own running call: what was queued behind it
        // never runs, later posts are refused.
        std::atomic<bool> queuedBehind{false};
        EXPECT_TRUE(queue.Post(
            [&]
            {
                // Holds the queue's thread until the call adding 99 is queued. Without the wait,
                // teardown could come first and that post would be refused instead of dropped.
                EXPECT_TRUE(EventuallyTrue([&] { return queuedBehind.load(); }));
                queue.Teardown();
            }));
        EXPECT_TRUE(queue.Post([&ran] { ran.push_back(99); }));
        queuedBehind = true;
        // Teardown runs on the other thread some time after the flag is set, so posts are tried
        // until one is refused. Those accepted before that do nothing.
        EXPECT_TRUE(EventuallyTrue([&] { return !queue.Post([] {}); }));
    }
    EXPECT_EQ("AsyncBackground", name);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ran);
}

class GNotificationCenterTest : public UiServicesTest
{
};

TEST_F(GNotificationCenterTest, ViewObserversGetPostsOnTheMainThreadOthersOnThePostingThread)
{
    // Its address stands for the observer in both registrations, so the one removal at the end
    // takes both away.
    int token = 0;
    std::thread::id viewThread;
    std::thread::id plainThread;
    std::thread::id poster;
    GNotificationCenter::Default().AddObserver(
        &token, "Notification_OnlineOfflineChange", nullptr,
        [&](const GNotification&) { viewThread = std::this_thread::get_id(); },
        GNotificationCenter::kDelivery_MainThread);
    GNotificationCenter::Default().AddObserver(&token, "Notification_OnlineOfflineChange", nullptr,
                                               [&](const GNotification&) { plainThread = std::this_thread::get_id(); });
    std::thread worker(
        [&]
        {
            poster = std::this_thread::get_id();
            GNotification n;
            n.name = "Notification_OnlineOfflineChange";
            GNotificationCenter::Default().Post(n);
        });
    worker.join();
    // The plain observer was called inside Post on the worker. The main-thread one is still
    // waiting after the join, since nothing has turned the main queue yet.
    EXPECT_EQ(poster, plainThread);
    EXPECT_EQ(std::thread::id(), viewThread);
    EXPECT_TRUE(TurnUntil([&] { return viewThread != std::thread::id(); }));
    EXPECT_EQ(std::this_thread::get_id(), viewThread);
    GNotificationCenter::Default().RemoveObserver(&token);
}

TEST_F(GNotificationCenterTest, SenderFilterIdlePostsAndRemovalDuringDelivery)
{
    int observer = 0;
    int senderA = 0;
    int senderB = 0;
    int fromA = 0;
    int total = 0;
    GNotificationCenter::Default().AddObserver(&observer, "Done", &senderA, [&](const GNotification&) { ++fromA; });
    GNotificationCenter::Default().AddObserver(&observer, "Done", nullptr,
                                               [&](const GNotification&)
                                               {
                                                   ++total;
                                                   // Removing every registration inside a delivery stops later ones.
                                                   GNotificationCenter::Default().RemoveObserver(&observer);
                                               });
    GNotification a;
    a.name = "Done";
    a.sender = &senderA;
    GNotification b = a;
    b.sender = &senderB;
    // Sender B passes the unfiltered registration alone, which counts 1 and removes both. The post
    // from A then finds no observer, so fromA stays 0 and total stays 1.
    GNotificationCenter::Default().Post(b);
    GNotificationCenter::Default().Post(a);
    EXPECT_EQ(0, fromA);
    EXPECT_EQ(1, total);

    int idle = 0;
    GNotificationCenter::Default().AddObserver(&observer, "Idle", nullptr, [&](const GNotification&) { ++idle; });
    GNotification i;
    i.name = "Idle";
    // Two idle posts of the same notification merge into one delivery, made when the main queue is
    // next run and not before.
    GNotificationCenter::Default().PostWhenIdle(i);
    GNotificationCenter::Default().PostWhenIdle(i);
    EXPECT_EQ(0, idle);
    mMainThread->RunPending();
    EXPECT_EQ(1, idle);
    GNotificationCenter::Default().RemoveObserver(&observer);
}

namespace
{
int sExitSaid = -1;
// Used for its address alone; being static, it is still valid while the exit handlers run.
const int sExitObserver = 0;

// Writes straight to the pipe, with no stream or buffer that might already be gone this late in
// the exit.
void SayAtExit(char what)
{
    (void)::write(sExitSaid, &what, 1);
}

struct SHeldAtExit
{
    // Marks the moment the last owner of the object lets go.
    ~SHeldAtExit() { SayAtExit('x'); }
};
}  // namespace

// The shared objects of a process (the operation queue, the controllers)
// remove their observers as they go at its exit, some after every static of
// the library that holds the center: the center is still there for them,
// and the removal is what lets go of what the observer's callback held.
TEST(GNotificationCenterExitTest, AnObserverRemovedAtTheProcesssExitFindsTheCenter)
{
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    // The exit under test has to be a real one, so a child process goes through it and reports
    // over the pipe.
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        ::close(ends[0]);
        sExitSaid = ends[1];
        // Registered before the center is first used: the exit calls it
        // after the center's end, were the center to end.
        std::atexit(
            []
            {
                SayAtExit('<');
                GNotificationCenter::Default().RemoveObserver(&sExitObserver);
                SayAtExit('>');
            });
        // The callback holds the object, so the 'x' is written when the center drops the callback.
        GNotificationCenter::Default().AddObserver(&sExitObserver, "exit", nullptr,
                                                   [held = std::make_shared<SHeldAtExit>()](const GNotification&) {});
        // std::exit runs the registered handlers and static destructors, which _exit would skip.
        std::exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[16];
    // read gives 0 once every writing end is closed, which is why the parent closed its own first;
    // otherwise this loop would not end with the child.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The 'x' between the marks shows that the removal itself released the object. "x<>" would
    // mean it went before the handler ran, "<>x" or "<>" that the removal left it held.
    EXPECT_EQ("<x>", said);
}
