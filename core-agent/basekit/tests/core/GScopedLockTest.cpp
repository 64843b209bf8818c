/*
 * Checks a lock holder tied to a scope: when it takes the lock, when it gives it back, and what it
 * does with the strategy object that carries out both steps. The state is looked at from two
 * sides, through IsLocked() on the scope and through a second thread that tries the mutex itself.
 * A counting strategy shows the calls made and that the scope deletes it. Failures are read from
 * the log lines caught by GSharedLogCapture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "GErrorCodeRegistry.h"
#include "GLogCapture.h"
#include "GScopedLock.h"

namespace
{
// Counts lifetimes and calls of a strategy.
struct SStrategyCounts
{
    int locks = 0;
    int unlocks = 0;
    int deletions = 0;
};

// Passes each call on to the blocking strategy, so the mutex is really taken while the calls are
// counted. The counts live outside because the scope deletes the strategy before they are read.
class GCountingStrategy : public GBlockingLockStrategy
{
public:
    explicit GCountingStrategy(SStrategyCounts& counts) : mCounts(counts) {}
    ~GCountingStrategy() override { ++mCounts.deletions; }
    TUInt32 Lock(GLockable& lockable) override
    {
        ++mCounts.locks;
        return GBlockingLockStrategy::Lock(lockable);
    }
    TUInt32 Unlock(GLockable& lockable) override
    {
        ++mCounts.unlocks;
        return GBlockingLockStrategy::Unlock(lockable);
    }

private:
    SStrategyCounts& mCounts;
};

// True when a new thread finds the mutex busy, whoever holds it, the caller included. Any other
// error gives false.
bool HeldByOtherThread(GMutex& mutex)
{
    TUInt32 result = 0;
    std::thread other([&]() {
        result = mutex.TryLock();
        if (result == 0)
            mutex.Unlock();
    });
    other.join();
    return result == GLockable::kLockBusyErr;
}
} // namespace

TEST(GScopedLockTest, LocksAtOnceAndReleasesAtScopeEnd)
{
    GMutex mutex;
    {
        // Without a strategy of its own the scope still locks, and it can be released and locked
        // again by hand. The last Lock is left for the destructor to undo.
        GScopedLock lock(mutex, true, nullptr);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(HeldByOtherThread(mutex));
        lock.Unlock();
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_FALSE(HeldByOtherThread(mutex));
        EXPECT_TRUE(lock.Lock());
    }
    EXPECT_FALSE(HeldByOtherThread(mutex));
    EXPECT_EQ(GetErrorCodeForName("GScopedLock::kFailedToAcquireLock"), GScopedLock::kFailedToAcquireLock);
}

TEST(GScopedLockTest, NotLockingAtOnceLeavesLockAloneAndDeletesStrategy)
{
    GMutex mutex;
    SStrategyCounts counts;
    {
        GScopedLock lock(mutex, false, new GCountingStrategy(counts));
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_FALSE(HeldByOtherThread(mutex));
    }
    // The strategy was never called but is deleted all the same: ownership passes on construction,
    // not on the first lock.
    EXPECT_EQ(counts.locks, 0);
    EXPECT_EQ(counts.unlocks, 0);
    EXPECT_EQ(counts.deletions, 1);
    {
        GScopedLock lock(mutex, false, nullptr);
        EXPECT_FALSE(lock.IsLocked());
    }
    EXPECT_FALSE(HeldByOtherThread(mutex));
}

TEST(GScopedLockTest, SecondLockOnHeldScopeDoesNotLockAgain)
{
    // A recursive mutex would accept a second lock. Had the scope taken it twice and released it
    // once, the mutex would still be held at the end.
    GRecursiveMutex mutex;
    SStrategyCounts counts;
    {
        GScopedLock lock(mutex, true, new GCountingStrategy(counts));
        EXPECT_TRUE(lock.Lock());
        EXPECT_EQ(counts.locks, 1);
    }
    EXPECT_EQ(counts.unlocks, 1);
    EXPECT_FALSE(HeldByOtherThread(mutex));
}

TEST(GScopedLockTest, TryStrategyOnBusyLockLogsOneDebugLine)
{
    GSharedLogCapture capture;
    // The busy result is logged at Debug, which the default level would drop.
    GLogger::GetSharedInstance().SetLoggingLevelForIdentifier("Lockable", GLogger::kLoggingLevel_Debug);
    GMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0u);
    // Starts as true so that the false below must come from the scope in the other thread.
    bool locked = true;
    std::thread other([&]() {
        GScopedLock lock(mutex, true, new GTryAcquireLockStrategy());
        locked = lock.IsLocked();
    });
    other.join();
    EXPECT_FALSE(locked);
    EXPECT_EQ(mutex.Unlock(), 0u);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string body = StripTimeStamp(lines[0]);
    // rfind from position 0 compares the start of the line only, leaving the rest of the text
    // free.
    EXPECT_EQ(body.rfind("[Lockable]\t[Debug]\tError='GLockable::kLockBusyErr'", 0), 0u) << body;
    EXPECT_NE(body.find("Expression='mLockStrategy->Lock(mLockable)'  Code='16781324'"), std::string::npos);
}

TEST(GScopedLockTest, TimeoutStrategyWaitsForRelease)
{
    GMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0u);
    bool locked = false;
    std::thread other([&]() {
        // Far longer than the 30 ms until the release, so a slow machine doesn't turn the wait
        // into a timeout.
        GScopedLock lock(mutex, true, new GTryAcquireLockWithTimeoutStrategy(2000));
        locked = lock.IsLocked();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(mutex.Unlock(), 0u);
    other.join();
    EXPECT_TRUE(locked);

    // The mutex stays held until the late thread is joined, so its 20 ms must run out. The
    // variable is still true from the first round, so false can only come from this second scope.
    ASSERT_EQ(mutex.Lock(), 0u);
    std::thread late([&]() {
        GScopedLock lock(mutex, true, new GTryAcquireLockWithTimeoutStrategy(20));
        locked = lock.IsLocked();
    });
    late.join();
    EXPECT_FALSE(locked);
    EXPECT_EQ(mutex.Unlock(), 0u);
}

TEST(GScopedLockTest, FailedUnlockKeepsScopeHoldingAndLogsError)
{
    GSharedLogCapture capture;
    GMutex mutex;
    {
        GScopedLock lock(mutex, true, nullptr);
        ASSERT_TRUE(lock.IsLocked());
        // Releasing behind the scope's back makes its own release fail.
        ASSERT_EQ(mutex.Unlock(), 0u);
        // The release fails, so the scope goes on counting itself as the holder, and for that
        // reason its destructor tries once more.
        lock.Unlock();
        EXPECT_TRUE(lock.IsLocked());
    }
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u); // the explicit Unlock and the destructor's retry
    EXPECT_NE(lines[0].find("[Lockable]\t[Error]\tError='GMutex::kMutexDeadlockErr'"), std::string::npos);
    EXPECT_NE(lines[0].find("Expression='mLockStrategy->Unlock(mLockable)'"), std::string::npos);
}
