// The session refresh task, run by hand with its clock set: when it
// refreshes, when it waits, when it logs out, and what it tells clients;
// then against the fake service with the real session manager.

#include <gtest/gtest.h>

#include <deque>

#include "CoreErrorCodes.h"
#include "FcSessionTestSupport.h"
#include "GLoginTaskHandler.h"
#include "GTaskManager.h"
#include "GTressorySessionTaskHandler.h"

namespace
{
typedef GTressorySessionManager M;

// A session manager whose answers the test scripts.
class FcScriptedSessionManager : public GTressorySessionManager
{
public:
    TUInt32 GetIsLoggedIn(bool& bLoggedIn) override
    {
        bLoggedIn = loggedIn;
        return loggedInResult;
    }
    TUInt32 RefreshSession() override
    {
        ++refreshes;
        if (refreshResults.empty())
            return 0;
        const TUInt32 result = refreshResults.front();
        refreshResults.pop_front();
        return result;
    }
    TUInt32 GetSessionRefreshTime(GDateTime& time) override
    {
        time = refreshTime;
        return 0;
    }
    TUInt32 GetSessionRefreshRetryTime(GDateTime& time) override
    {
        time = retryTime;
        return 0;
    }
    TUInt32 Logout() override
    {
        ++logouts;
        loggedIn = false;
        return 0;
    }

    bool loggedIn = true;
    TUInt32 loggedInResult = 0;
    std::deque<TUInt32> refreshResults;
    GDateTime refreshTime{static_cast<TUInt64>(2000)};
    GDateTime retryTime{static_cast<TUInt64>(1300)};
    int refreshes = 0;
    int logouts = 0;
};

class FcClockedSessionTask : public GTressorySessionTaskHandler
{
public:
    TUInt64 clock = 1000;

protected:
    TUInt64 GetSecondsSince1970() override { return clock; }
};

class GTressorySessionTaskHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override { GTressorySessionManager::SetSharedInstance(mManager); }
    void TearDown() override { GTressorySessionManager::SetSharedInstance(nullptr); }

    // One run; the logout reasons it posted.
    std::vector<TUInt32> Run(size_t expected, TUInt32 result = 0)
    {
        return FcLogoutReasons([&] { EXPECT_EQ(result, mTask.RefreshSession()); }, expected);
    }

    std::shared_ptr<FcScriptedSessionManager> mManager = std::make_shared<FcScriptedSessionManager>();
    FcClockedSessionTask mTask;
};
}  // namespace

TEST_F(GTressorySessionTaskHandlerTest, ALoggedInUserIsRefreshedAtOnceThenAtTheServersDate)
{
    EXPECT_TRUE(Run(0).empty());
    EXPECT_EQ(1, mManager->refreshes);
    EXPECT_TRUE(mTask.GetWasLoggedIn());
    EXPECT_EQ(mManager->refreshTime, mTask.GetNextRefreshDate());

    mTask.clock = 1999;
    EXPECT_TRUE(Run(0).empty());
    mTask.clock = 2000;
    EXPECT_TRUE(Run(0).empty());
    EXPECT_EQ(1, mManager->refreshes);
    mTask.clock = 2001;
    EXPECT_TRUE(Run(0).empty());
    EXPECT_EQ(2, mManager->refreshes);
}

TEST_F(GTressorySessionTaskHandlerTest, EachRefreshResultWaitsRetriesOrEndsTheSession)
{
    const struct
    {
        const char* name;
        TUInt32 result;
        bool logsOut;
        // The next date after the run: 0 the retry time, 1 unchanged (past).
        int next;
    } cases[] = {
        {"no connection", M::kConnectionFailed, false, 0},
        {"server error", M::kInternalServerError, false, 0},
        {"service unavailable", M::kServiceUnavailable, false, 0},
        {"sign-in refused", M::kSignInFailed, false, 1},
        {"something else", CoreErrorCodes::kError, false, 1},
        {"envelope no longer opens", M::kDecryptionFailed, true, 1},
        {"expired", M::kSessionExpired, true, 1},
        {"deleted", M::kSessionDeleted, true, 1},
        {"not found", CoreErrorCodes::kNotFound, true, 1},
        {"client too old", GTressoryServerFacade::kIncompatibleClient, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mTask.Reset();
        mManager->loggedIn = true;
        mManager->logouts = 0;
        mManager->refreshes = 0;
        mManager->refreshResults = {c.result};
        const std::vector<TUInt32> reasons = Run(c.logsOut ? 1 : 0);
        EXPECT_EQ(c.logsOut ? 1 : 0, mManager->logouts);
        EXPECT_EQ(c.logsOut ? std::vector<TUInt32>{c.result} : std::vector<TUInt32>{}, reasons);
        if (c.logsOut)
        {
            EXPECT_FALSE(mTask.GetWasLoggedIn());
            continue;
        }
        EXPECT_EQ(c.next == 0 ? mManager->retryTime : GDateTime::kEmptyDateTime, mTask.GetNextRefreshDate());
        // A transient failure waits for the retry time, the others try again
        // at the next run.
        mManager->loggedIn = true;
        Run(0);
        EXPECT_EQ(c.next == 0 ? 1 : 2, mManager->refreshes);
        mTask.clock = 1301;
        Run(0);
        EXPECT_EQ(2, mManager->refreshes);
        mTask.clock = 1000;
    }
}

TEST_F(GTressorySessionTaskHandlerTest, NobodyLoggedInIsToldEveryRunAndALostSessionOnce)
{
    mManager->loggedIn = false;
    EXPECT_EQ((std::vector<TUInt32>{0}), Run(1));
    EXPECT_EQ((std::vector<TUInt32>{0}), Run(1));
    EXPECT_EQ(0, mManager->logouts);
    EXPECT_EQ(0, mManager->refreshes);

    mManager->loggedIn = true;
    EXPECT_TRUE(Run(0).empty());
    mManager->loggedIn = false;
    EXPECT_EQ((std::vector<TUInt32>{M::kSessionDeleted}), Run(1));
    EXPECT_EQ(1, mManager->logouts);
    EXPECT_EQ((std::vector<TUInt32>{0}), Run(1));

    // An expiry found by the login state ends that run; the next one sees
    // the login gone.
    mManager->loggedIn = true;
    EXPECT_TRUE(Run(0).empty());
    mManager->loggedIn = false;
    mManager->loggedInResult = M::kSessionExpired;
    EXPECT_TRUE(Run(0, M::kSessionExpired).empty());
    mManager->loggedInResult = 0;
    EXPECT_EQ((std::vector<TUInt32>{M::kSessionDeleted}), Run(1));
}

TEST_F(GTressorySessionTaskHandlerTest, TheTasksRegisterOnceAndTheLoginTaskNeedsNothingToStop)
{
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    EXPECT_EQ(0u, GTressorySessionTaskHandler::RegisterTasks());
    EXPECT_TRUE(tasks.IsTaskScheduled("TressorySession"));
    EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, GTressorySessionTaskHandler::RegisterTasks());
    EXPECT_EQ(0u, tasks.UnscheduleTask("TressorySession"));
    // Neither the login task nor the start-up activation is there to stop.
    EXPECT_EQ(0u, GLoginTaskHandler::ExecuteNow());
    EXPECT_TRUE(tasks.IsTaskScheduled("Login"));
    EXPECT_EQ(0u, tasks.UnscheduleTask("Login"));
}

namespace
{
class FcClockedSessionTaskWithServer : public FcAccountSessionTest
{
protected:
    FcClockedSessionTask mTask;
};
}  // namespace

// The real manager and the fake service: a refresh the server cannot serve
// waits the session's retry minutes on the manager's clock, then goes out
// again; one the server no longer knows ends the session.
TEST_F(FcClockedSessionTaskWithServer, ARefreshRetryWaitsTheSessionsMinutes)
{
    ASSERT_EQ(0u, Login(kAnn));
    const std::string sessionID = mServer->GetLiveSessionIDs()[0];
    const TUInt64 now = Now();
    mManager->clock = now;
    mTask.clock = now;
    mServer->InjectFault(FcFault("GET", "sessions/*", EFakeServerFault::kStatus, 503));
    mServer->ClearRequests();
    EXPECT_TRUE(FcLogoutReasons([&] { EXPECT_EQ(0u, mTask.RefreshSession()); }, 0).empty());
    EXPECT_EQ((std::vector<std::string>{"GET sessions/" + sessionID}), Log());
    EXPECT_EQ(GDateTime(now + 5 * 60), mTask.GetNextRefreshDate());

    mServer->ClearFaults();
    mTask.clock = now + 5 * 60;
    EXPECT_EQ(0u, mTask.RefreshSession());
    EXPECT_EQ(1u, Log().size());
    mTask.clock = now + 5 * 60 + 1;
    EXPECT_EQ(0u, mTask.RefreshSession());
    EXPECT_EQ(2u, Log().size());
    TUInt64 next = 0;
    ASSERT_EQ(0u, mTask.GetNextRefreshDate().GetSecondsSince1970(next));
    EXPECT_GE(next, now + 1800);

    // The server has forgotten the session: it ends here too.
    mServer->InjectFault(FcFault("GET", "sessions/*", EFakeServerFault::kStatus, 404));
    mTask.clock = next + 1;
    EXPECT_EQ((std::vector<TUInt32>{M::kSessionExpired}),
              FcLogoutReasons([&] { EXPECT_EQ(0u, mTask.RefreshSession()); }));
    EXPECT_EQ("{none}", StoredEnvelope());
    EXPECT_FALSE(LoggedIn());
}
