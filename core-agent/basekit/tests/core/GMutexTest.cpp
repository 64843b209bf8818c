/*
 * Checks the results of locking, trying, timed waiting and unlocking, both from the thread that
 * owns a mutex and from others. A second thread is needed for most cases, because a plain mutex
 * answers its owner with the deadlock error and other threads with the busy error. Results pass
 * back through variables read after the join, or through atomics where the test looks while the
 * thread still runs. Time limits are loose on purpose to allow for scheduling delays.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GErrorCodeRegistry.h"
#include "GMutex.h"

namespace
{
typedef std::chrono::steady_clock TClock;

// Gives the lock back at once when the try succeeds, and from the thread that took it, because
// only the owner may unlock. The mutex is thus left as it was found.
TUInt32 TryLockFromOtherThread(GLockable& lock)
{
    TUInt32 result = 0;
    std::thread other([&]() {
        result = lock.TryLock();
        if (result == 0)
            lock.Unlock();
    });
    other.join();
    return result;
}

// A lockable that is always busy (or always fails) and counts its tries.
class GStubLockable : public GLockable
{
public:
    explicit GStubLockable(TUInt32 answer) : mAnswer(answer) {}
    TUInt32 Lock() override { return mAnswer; }
    TUInt32 TryLock() override
    {
        // Each entry is the time of one try, in milliseconds since the stub was built, so the size
        // of the vector is also the number of tries.
        mTries.push_back(MsSince(mStart));
        return mAnswer;
    }
    TUInt32 Unlock() override { return 0; }
    std::vector<long> mTries;
    TClock::time_point mStart = TClock::now();

private:
    TUInt32 mAnswer;
};
} // namespace

TEST(GMutexTest, CodesMatchTheRegistry)
{
    EXPECT_EQ(GetErrorCodeForName("GMutex::kMutexDeadlockErr"), GMutex::kMutexDeadlockErr);
    EXPECT_EQ(GetErrorCodeForName("GMutex::kMutexInvalidErr"), GMutex::kMutexInvalidErr);
    EXPECT_EQ(GetErrorCodeForName("GLockable::kLockBusyErr"), GLockable::kLockBusyErr);
}

TEST(GMutexTest, PlainMutexRefusesSecondLockByOwner)
{
    GMutex mutex;
    EXPECT_EQ(mutex.Lock(), 0u);
    EXPECT_EQ(mutex.Lock(), GMutex::kMutexDeadlockErr);
    EXPECT_EQ(mutex.TryLock(), GMutex::kMutexDeadlockErr);
    // The owner could never be woken by its own release, so the call has to report the deadlock
    // instead of busy.
    EXPECT_EQ(mutex.TryLockWithTimeout(50), GMutex::kMutexDeadlockErr);
    EXPECT_EQ(TryLockFromOtherThread(mutex), GLockable::kLockBusyErr);
    EXPECT_EQ(mutex.Unlock(), 0u);
    EXPECT_EQ(TryLockFromOtherThread(mutex), 0u);
    // Unlocking a mutex that nobody holds gives the same code as a second lock by the owner.
    EXPECT_EQ(mutex.Unlock(), GMutex::kMutexDeadlockErr);
}

TEST(GMutexTest, RecursiveMutexNeedsOneUnlockPerLock)
{
    GRecursiveMutex mutex;
    EXPECT_EQ(mutex.Lock(), 0u);
    EXPECT_EQ(mutex.Lock(), 0u);
    EXPECT_EQ(mutex.Unlock(), 0u);
    // Two locks and one unlock leave it held, so another thread still finds it busy.
    EXPECT_EQ(TryLockFromOtherThread(mutex), GLockable::kLockBusyErr);
    EXPECT_EQ(mutex.Unlock(), 0u);
    EXPECT_EQ(TryLockFromOtherThread(mutex), 0u);
}

TEST(GMutexTest, OnlyTheOwnerMayUnlock)
{
    GMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0u);
    TUInt32 result = 0;
    std::thread other([&]() { result = mutex.Unlock(); });
    other.join();
    EXPECT_EQ(result, GMutex::kMutexDeadlockErr);
    // The refused unlock must not have released the mutex on its way to the error.
    EXPECT_EQ(TryLockFromOtherThread(mutex), GLockable::kLockBusyErr);
    EXPECT_EQ(mutex.Unlock(), 0u);
}

TEST(GMutexTest, TimedLockGetsLockReleasedDuringTheWait)
{
    GMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0u);
    // 99 is only a start value, replaced once the call returns.
    std::atomic<TUInt32> result{99};
    std::atomic<long> tookMs{0};
    std::thread waiter([&]() {
        const TClock::time_point start = TClock::now();
        result = mutex.TryLockWithTimeout(500);
        tookMs = MsSince(start);
        if (result == 0)
            mutex.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mutex.Unlock(), 0u);
    waiter.join();
    EXPECT_EQ(result, 0u);
    // The release comes about 100 ms after the waiter is started. The lower bound lets the waiter
    // begin a little late, and the upper one, well under the 500 ms timeout, shows that the
    // release ended the wait.
    EXPECT_GE(tookMs, 80);
    EXPECT_LT(tookMs, 400);
}

TEST(GMutexTest, TimedLockGivesBusyWhenHeldThroughout)
{
    GMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0u);
    TUInt32 result = 0;
    long tookMs = 0;
    std::thread waiter([&]() {
        const TClock::time_point start = TClock::now();
        result = mutex.TryLockWithTimeout(300);
        tookMs = MsSince(start);
    });
    waiter.join();
    EXPECT_EQ(result, GLockable::kLockBusyErr);
    // A busy answer must come only after the full 300 ms, with 5 ms allowed for rounding.
    EXPECT_GE(tookMs, 295);
    EXPECT_LT(tookMs, 1000);
    mutex.Unlock();
}

TEST(GMutexTest, ZeroAndInfiniteTimeouts)
{
    GMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0u);
    TUInt32 zero = 0;
    // A timeout of zero means one try without waiting.
    std::thread tryer([&]() { zero = mutex.TryLockWithTimeout(0); });
    tryer.join();
    EXPECT_EQ(zero, GLockable::kLockBusyErr);

    std::atomic<TUInt32> infinite{99};
    std::thread waiter([&]() {
        infinite = mutex.TryLockWithTimeout(GLockable::kInfiniteTimeout);
        if (infinite == 0)
            mutex.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Still the start value: the waiter has not returned, neither with the lock nor with an error.
    EXPECT_EQ(infinite, 99u);
    mutex.Unlock();
    waiter.join();
    EXPECT_EQ(infinite, 0u);
}

TEST(GMutexTest, ContendedCounterStaysExact)
{
    GMutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&]() {
            for (int i = 0; i < 5000; ++i)
            {
                // Every third turn uses the timed path, so timed and plain waiters compete for the
                // same mutex.
                const TUInt32 result = (i % 3 == 0) ? mutex.TryLockWithTimeout(1000) : mutex.Lock();
                ASSERT_EQ(result, 0u);
                // A plain long, so two threads inside the lock at once could lose a count. 8
                // threads of 5000 turns must give exactly 40000.
                ++counter;
                ASSERT_EQ(mutex.Unlock(), 0u);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}

TEST(GMutexTest, ExpiringTimedWaiterDoesNotSwallowTheWakeUp)
{
    // Many short timed waiters and one blocked waiter compete for releases;
    // the blocked waiter must always get the lock in the end.
    for (int round = 0; round < 20; ++round)
    {
        GMutex mutex;
        ASSERT_EQ(mutex.Lock(), 0u);
        std::atomic<bool> blockedGotIt{false};
        std::vector<std::thread> timed;
        for (int t = 0; t < 4; ++t)
            timed.emplace_back([&]() {
                // The timeout is as long as the sleep before the release, so waits tend to run out
                // just as the wake-up is sent. If an expiring waiter used it up, the blocked
                // thread would sleep on and its join would never return.
                if (mutex.TryLockWithTimeout(5) == 0)
                    mutex.Unlock();
            });
        std::thread blocked([&]() {
            if (mutex.Lock() == 0)
            {
                blockedGotIt = true;
                mutex.Unlock();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mutex.Unlock();
        for (std::thread& thread : timed)
            thread.join();
        blocked.join();
        EXPECT_TRUE(blockedGotIt);
    }
}

TEST(GMutexTest, DefaultTimedLockPollsInFiftyMillisecondSteps)
{
    GStubLockable busy(GLockable::kLockBusyErr);
    const TClock::time_point start = TClock::now();
    // The qualified name calls the base class version directly, whatever a derived class
    // overrides.
    EXPECT_EQ(busy.GLockable::TryLockWithTimeout(120), GLockable::kLockBusyErr);
    const long took = MsSince(start);
    // With 120 ms the tries fall at about 0, 50 and 100 ms. The rest of the time is waited out,
    // and busy is returned without a fourth try.
    ASSERT_EQ(busy.mTries.size(), 3u);
    EXPECT_LT(busy.mTries[0], 20);
    EXPECT_GE(busy.mTries[1], 45);
    EXPECT_GE(busy.mTries[2], 95);
    EXPECT_GE(took, 115);
    EXPECT_LT(took, 400);

    // Any answer other than busy ends the polling, so the error comes back after a single try.
    GStubLockable broken(CoreErrorCodes::kError);
    EXPECT_EQ(broken.GLockable::TryLockWithTimeout(120), CoreErrorCodes::kError);
    EXPECT_EQ(broken.mTries.size(), 1u);

    GStubLockable zero(GLockable::kLockBusyErr);
    EXPECT_EQ(zero.GLockable::TryLockWithTimeout(0), GLockable::kLockBusyErr);
    EXPECT_EQ(zero.mTries.size(), 1u);
}
