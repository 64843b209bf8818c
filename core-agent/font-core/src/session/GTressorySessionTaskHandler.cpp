/*
 * Keeps the stored login session fresh and tells clients when there is none. HandleTask calls
 * RefreshSession, which reads the login state, asks ShouldRefreshWithServer whether the date has
 * passed, and lets HandleRefresh turn the server's code into a new date or a logout. mWasLoggedIn
 * and mNextRefreshDate carry over from run to run, and Reset clears both at a logout, so the first
 * run that sees a new login refreshes it.
 */
#include "GTressorySessionTaskHandler.h"

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GSystem.h"
#include "GTaskManager.h"
#include "GTressoryServerFacade.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogId = "Task Handler";
const char* const kFacadeLogId = "TressoryServerFacade";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

typedef GTressorySessionManager M;
}  // namespace

const std::string& GTressorySessionTaskHandler::GetTaskIDString()
{
    static const std::string id("TressorySession");
    return id;
}

GTressorySessionTaskHandler::GTressorySessionTaskHandler()
    : GTaskHandler(GetTaskIDString()), mWasLoggedIn(false), mNextRefreshDate(GDateTime::kEmptyDateTime)
{
}

GTressorySessionTaskHandler::~GTressorySessionTaskHandler() = default;

TUInt32 GTressorySessionTaskHandler::RegisterTasks()
{
    CHK_ERR(kError, kLogId,
            GTaskManager::GetSharedInstance().ScheduleTask(std::make_shared<GTressorySessionTaskHandler>(),
                                                           GTaskManager::kExecutionTime_Now, kTaskRefresh));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressorySessionTaskHandler::HandleTask()
{
    // The failure ends in the log: the task manager is told success for each run.
    CHK_ERR_LOG(kError, kLogId, RefreshSession());
    return CoreErrorCodes::kSuccess;
}

void GTressorySessionTaskHandler::Reset()
{
    mWasLoggedIn = false;
    mNextRefreshDate = GDateTime::kEmptyDateTime;
}

TUInt64 GTressorySessionTaskHandler::GetSecondsSince1970()
{
    return GSystem::OSGetSecondsSince1970();
}

TUInt32 GTressorySessionTaskHandler::RefreshSession()
{
    M& manager = M::GetSharedInstance();
    bool bLoggedIn = false;
    CHK_ERR(kError, kLogId, manager.GetIsLoggedIn(bLoggedIn));
    if (bLoggedIn)
    {
        // Set before the refresh, so that a session which later disappears is noticed even when
        // this refresh fails.
        mWasLoggedIn = true;
        if (!ShouldRefreshWithServer())
            return CoreErrorCodes::kSuccess;
        TUInt32 reason = 0;
        bool logout = false;
        CHK_ERR(kError, kLogId, HandleRefresh(reason, logout));
        return logout ? LogoutWithReason(reason) : CoreErrorCodes::kSuccess;
    }
    // The session ended since the last run: the stored one went away.
    if (mWasLoggedIn)
        return LogoutWithReason(M::kSessionDeleted);
    Reset();
    CHK_ERR(kError, kLogId, GBroadcastHelpers::BroadcastTressoryLogout(0));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressorySessionTaskHandler::LogoutWithReason(TUInt32 reason)
{
    // A failed logout is only logged, so the state is still cleared and clients are still told.
    // Reset precedes the broadcast because a failed broadcast returns early; with mWasLoggedIn
    // still set, the next run would log out again.
    CHK_ERR_LOG(kError, kLogId, M::GetSharedInstance().Logout());
    Reset();
    CHK_ERR(kError, kLogId, GBroadcastHelpers::BroadcastTressoryLogout(reason));
    return CoreErrorCodes::kSuccess;
}

bool GTressorySessionTaskHandler::ShouldRefreshWithServer()
{
    if (mNextRefreshDate == GDateTime::kEmptyDateTime)
        return true;
    TUInt64 seconds = 0;
    const TUInt32 err = mNextRefreshDate.GetSecondsSince1970(seconds);
    if (err != 0)
    {
        CHK_ERR_LOG(kError, kFacadeLogId, err);
        // A date that cannot be converted counts as due, so it cannot block refreshing for good.
        return true;
    }
    // Strictly later: for a refresh date of 1000, a clock of 1000 gives false and 1001 gives true.
    return seconds < GetSecondsSince1970();
}

TUInt32 GTressorySessionTaskHandler::HandleRefresh(TUInt32& outReason, bool& outLogout)
{
    M& manager = M::GetSharedInstance();
    const TUInt32 refreshErr = manager.RefreshSession();
    outReason = refreshErr;
    outLogout = false;
    switch (refreshErr)
    {
    case CoreErrorCodes::kSuccess:
        // If the time cannot be read, the error returns with outLogout still false, so the user
        // stays logged in.
        CHK_ERR(kError, kLogId, manager.GetSessionRefreshTime(mNextRefreshDate));
        break;
    // The server cannot serve the refresh now: wait the session's retry time.
    case M::kConnectionFailed:
    case M::kInternalServerError:
    case M::kServiceUnavailable:
        CHK_ERR(kError, kLogId, manager.GetSessionRefreshRetryTime(mNextRefreshDate));
        break;
    // The session is over.
    case M::kDecryptionFailed:
    case M::kSessionExpired:
    case M::kSessionDeleted:
    case CoreErrorCodes::kNotFound:
    case GTressoryServerFacade::kIncompatibleClient:
        outLogout = true;
        break;
    // Anything else (a refused sign-in among them) is tried at the next run.
    default:
    {
        // mNextRefreshDate is left as it was, due or empty, which is what makes the next run try
        // again.
        const TUInt32 outLogoutError = refreshErr;
        CHK_ERR_LOG(kError, kLogId, outLogoutError);
        break;
    }
    }
    return CoreErrorCodes::kSuccess;
}
