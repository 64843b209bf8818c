/*
 * Takes GThread objects through start, stop, wait, restart and destruction, and checks the state,
 * result, names and registry count they report. The entry functions run on the workers and
 * exchange data with the tests through the argument pointer, so what it points to must outlive the
 * run. Workers are held in a known phase by a condition or a loop, and progress is polled instead
 * of assumed after a fixed sleep. The registry is shared by the whole process, so counts are
 * compared with an earlier reading, except in the death test, which has a process to itself.
 */
#include "GCondition.h"
#include "GThread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "FmTestWait.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::string OSThreadName()
{
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// What a worker saw of itself from inside its entry function.
struct SObservation
{
    GThread* currentObject = nullptr;
    bool shouldContinue = false;
    std::string currentName;
    std::string osName;
    // Raised only after the plain fields above are written, so a test that reads 1 here may read
    // them without a lock.
    std::atomic<int> runs{0};
    GCondition release;
};

unsigned int ObservingEntry(GThread* thread)
{
    SObservation* seen = static_cast<SObservation*>(thread->GetArgumentPtr());
    seen->currentObject = GThread::GetCurrentThreadObject();
    seen->shouldContinue = thread->ShouldContinueRunning();
    seen->currentName = GThread::GetCurrentThreadName();
    seen->osName = OSThreadName();
    ++seen->runs;
    // Holds the worker in the running state while the test inspects it and calls StartThread a
    // second time.
    seen->release.Wait();
    return 3;
}

// Leaves the loop only on a stop request, so a result of 11 shows that the request arrived.
unsigned int LoopUntilStopped(GThread* thread)
{
    while (thread->ShouldContinueRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 11;
}

unsigned int ReturnSeven(GThread* thread)
{
    // Needs a non-null counter. The death test passes null, but never starts its worker.
    static_cast<std::atomic<int>*>(thread->GetArgumentPtr())->fetch_add(1);
    return 7;
}

unsigned int RenameTo(GThread* thread)
{
    // The argument carries data both ways: the wanted name goes in, and the name the system really
    // stored comes back.
    GThread::SetCurrentThreadName(*static_cast<std::string*>(thread->GetArgumentPtr()));
    *static_cast<std::string*>(thread->GetArgumentPtr()) = OSThreadName();
    return 0;
}
}  // namespace

// Run in a fresh process so that this test is the first to touch the registry.
TEST(GThreadDeathTest, FirstUseRegistersTheCallerAsMainThread)
{
    // The threadsafe style runs the test binary again for the child, so registry use by earlier
    // tests is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Creating the worker registers the calling thread first, hence a count of 2 and the name
    // "Thread 2" for the worker. The child exits with 0 only if every condition holds.
    EXPECT_EXIT(
        {
            GThread worker(&ReturnSeven, nullptr);
            GThread* main = GThread::GetCurrentThreadObject();
            const bool ok = GThread::ThreadCount() == 2 && worker.GetName() == "Thread 2" && main != nullptr &&
                            main->GetName() == "Main Thread" && main->GetThreadState() == kThreadState_Running &&
                            GThread::GetCurrentThreadName() == "Main Thread" &&
                            worker.GetThreadState() == kThreadState_NotYetStarted;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GThreadTest, EntryRunsOnItsOwnNamedThreadAndSeesItsObject)
{
    SObservation seen;
    GThread worker(&ObservingEntry, &seen);
    worker.SetName("Observer");
    worker.StartThread();
    ASSERT_TRUE(EventuallyTrue([&] { return seen.runs.load() == 1; }));
    EXPECT_EQ(kThreadState_Running, worker.GetThreadState());

    // Starting a running thread neither waits nor runs the entry again.
    const auto start = Clock::now();
    worker.StartThread();
    EXPECT_LT(MsSince(start), 500);

    // Must come before the waiting stop: the entry does not look at the stop flag while it waits,
    // so StopThread(true) would have nothing to end it.
    seen.release.Broadcast();
    worker.StopThread(true);
    EXPECT_EQ(&worker, seen.currentObject);
    EXPECT_TRUE(seen.shouldContinue);
    EXPECT_EQ("Observer", seen.currentName);
    EXPECT_EQ("Observer", seen.osName);
    EXPECT_EQ(1, seen.runs.load());
    EXPECT_EQ(kThreadState_Finished, worker.GetThreadState());
    EXPECT_EQ(3u, worker.GetResult());
    EXPECT_EQ(nullptr, worker.GetOSData());
}

TEST(GThreadTest, StopWithoutWaitAsksTheLoopToEnd)
{
    GThread worker(&LoopUntilStopped, nullptr);
    worker.StartThread();
    EXPECT_TRUE(worker.ShouldContinueRunning());
    worker.StopThread(false);
    const EThreadState state = worker.GetThreadState();
    // The worker may see the request and finish before the state is read, so both states are
    // right.
    EXPECT_TRUE(state == kThreadState_RequestingStop || state == kThreadState_Finished);
    EXPECT_FALSE(worker.ShouldContinueRunning());
    EXPECT_TRUE(EventuallyTrue([&] { return worker.GetThreadState() == kThreadState_Finished; }));
    EXPECT_EQ(11u, worker.GetResult());
}

TEST(GThreadTest, StopAndWaitReturnsOnceTheThreadHasFinished)
{
    GThread worker(&LoopUntilStopped, nullptr);
    worker.StartThread();
    // The request may come before the entry has made its first check; the entry still runs and
    // gives its result.
    worker.StopThread(true);
    EXPECT_EQ(kThreadState_Finished, worker.GetThreadState());
    EXPECT_EQ(11u, worker.GetResult());
}

TEST(GThreadTest, StoppingANeverStartedThreadChangesNothing)
{
    GThread worker(&LoopUntilStopped, nullptr);
    worker.StopThread(false);
    EXPECT_EQ(kThreadState_NotYetStarted, worker.GetThreadState());
    // The waiting form must return too, though no run exists whose end it could wait for.
    worker.StopThread(true);
    EXPECT_EQ(kThreadState_NotYetStarted, worker.GetThreadState());
}

TEST(GThreadTest, RunSynchronouslyReturnsTheResultAndCanRunAgain)
{
    std::atomic<int> runs{0};
    GThread worker(&ReturnSeven, &runs);
    EXPECT_EQ(7u, worker.RunSynchronously());
    EXPECT_EQ(7u, worker.GetResult());
    EXPECT_EQ(kThreadState_Finished, worker.GetThreadState());
    EXPECT_EQ(7u, worker.RunSynchronously());
    EXPECT_EQ(2, runs.load());
}

TEST(GThreadTest, RepeatedRestartsNeverSeeThePreviousRunsCompletion)
{
    std::atomic<int> runs{0};
    GThread worker(&ReturnSeven, &runs);
    for (int i = 0; i < 200; ++i)
    {
        worker.StartThread();
        // ReturnSeven ignores stop requests, so each start adds exactly one. If the completion of
        // the previous run were still visible, this call could return early and the counter would
        // read i instead of i + 1.
        worker.StopThread(true);
        ASSERT_EQ(kThreadState_Finished, worker.GetThreadState());
        ASSERT_EQ(i + 1, runs.load());
    }
}

TEST(GThreadTest, SeveralWaitersForOneStopAreAllReleased)
{
    GThread worker(&LoopUntilStopped, nullptr);
    worker.StartThread();
    std::vector<std::thread> stoppers;
    std::atomic<int> returned{0};
    for (int i = 0; i < 3; ++i)
        stoppers.emplace_back([&] {
            // All three wait for the same finish. Waking just one of them would leave returned at
            // 1.
            worker.StopThread(true);
            ++returned;
        });
    EXPECT_TRUE(EventuallyTrue([&] { return returned.load() == 3; }));
    for (auto& stopper : stoppers)
        stopper.join();
    EXPECT_EQ(kThreadState_Finished, worker.GetThreadState());
}

TEST(GThreadTest, DestroyingAThreadRemovesItFromTheRegistry)
{
    // This call also registers the calling thread if nothing has yet, so the worker alone accounts
    // for the + 1 below.
    const size_t before = GThread::ThreadCount();
    {
        // Declared before the worker and so destroyed after it; the entry never touches a dead
        // counter.
        std::atomic<int> runs{0};
        GThread worker(&ReturnSeven, &runs);
        EXPECT_EQ(before + 1, GThread::ThreadCount());
        worker.RunSynchronously();
    }
    EXPECT_EQ(before, GThread::ThreadCount());
}

TEST(GThreadTest, ObjectsDestroyedRightAfterStartingAreSafe)
{
    std::atomic<int> runs{0};
    for (int i = 0; i < 100; ++i)
    {
        GThread* worker = new GThread(&ReturnSeven, &runs);
        worker->StartThread();
        delete worker;
    }
    // Read without polling: deleting the object has to wait for its entry, or some of the 100
    // increments could be missing here.
    EXPECT_EQ(100, runs.load());
}

TEST(GThreadTest, OSNamesAreCutTo15BytesAtACharacterBoundary)
{
    struct SCase
    {
        std::string name;
        std::string osName;
    };
    // Linux keeps 16 bytes with the terminating null, so 15 are usable. In the last case 14
    // letters are followed by a character in bytes 15 and 16, and the cut falls back to 14.
    const SCase cases[] = {
        {"Short", "Short"},
        {"Exactly15Bytes!", "Exactly15Bytes!"},
        {"Agent IF Message Handler", "Agent IF Messag"},
        // A two-byte character straddling byte 15 is left out whole.
        {"ABCDEFGHIJKLMN\xC3\xA9XYZ", "ABCDEFGHIJKLMN"},
    };
    for (const SCase& c : cases)
    {
        // A fresh copy, because RenameTo overwrites its argument.
        std::string argument = c.name;
        GThread worker(&RenameTo, &argument);
        worker.RunSynchronously();
        EXPECT_EQ(c.osName, argument) << c.name;
        // Only the system's copy is shortened; the object keeps the full name.
        EXPECT_EQ(c.name, worker.GetName());
    }
}

TEST(GThreadTest, ForeignThreadHasNoObjectButCanBeNamed)
{
    // The first thread to use the registry becomes "Main Thread": make sure
    // that is this one, not the foreign thread.
    GThread::ThreadCount();
    std::string name;
    bool hadObject = true;
    std::thread foreign([&] {
        hadObject = GThread::GetCurrentThreadObject() != nullptr;
        name = GThread::GetCurrentThreadName();
        GThread::SetCurrentThreadName("foreign worker");
        name += "|" + OSThreadName() + "|" + GThread::GetCurrentThreadName();
    });
    foreign.join();
    EXPECT_FALSE(hadObject);
    // The parts are the object name before, the system name, and the object name after. Both
    // object names stay empty because a foreign thread has no object to store one in.
    EXPECT_EQ("|foreign worker|", name);
}

TEST(GThreadTest, ThreadIdentifiersAreEqualOnlyForTheSameThread)
{
    EXPECT_TRUE(GThread::AreThreadsEqual(nullptr, nullptr));
    EXPECT_FALSE(GThread::AreThreadsEqual(GThread::GetCurrentThread(), nullptr));
    EXPECT_TRUE(GThread::AreThreadsEqual(GThread::GetCurrentThread(), GThread::OSGetCurrentThread()));
    TUInt64 other = 0;
    void* otherHandle = nullptr;
    std::thread t([&] {
        other = GThread::OSGetCurrentThreadIdentifier();
        otherHandle = GThread::GetCurrentThread();
    });
    t.join();
    // The calling thread lived through the whole life of t, so the system could not give both the
    // same identifier, even though t has ended.
    EXPECT_NE(GThread::OSGetCurrentThreadIdentifier(), other);
    EXPECT_FALSE(GThread::AreThreadsEqual(GThread::GetCurrentThread(), otherHandle));
}
