/*
 * Runs a callback until its status code lands in the registered success set, sleeping between
 * attempts. Codes must be registered before Execute, since an empty success set lets no attempt
 * succeed.
 */
#include "GExponentialBackoff.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GSystem.h"

GExponentialBackoff::GExponentialBackoff() : mSleeper(&GSystem::OSSleep) {}

void GExponentialBackoff::AddSuccessStatusCode(TUInt32 code)
{
    mSuccessStatusCodes.insert(code);
}

void GExponentialBackoff::AddRetryStatusCode(TUInt32 code)
{
    mRetryStatusCodes.insert(code);
}

// An empty sleeper restores the system sleep, so Execute can call mSleeper unchecked.
void GExponentialBackoff::SetSleeper(TSleeper sleeper)
{
    mSleeper = sleeper ? std::move(sleeper) : TSleeper(&GSystem::OSSleep);
}

TUInt32 GExponentialBackoff::Execute(Callback& callback, const char* logIdentifier)
{
    const std::string logID = logIdentifier ? logIdentifier : "";
    TUInt32 pauseMs = kInitialPauseMs;
    for (TUInt32 attempt = 0; attempt < kMaxAttempts; ++attempt)
    {
        TUInt32 status = 1;
        if (attempt > 0)
        {
            // Attempt 0 runs at once; attempt 1 waits kInitialPauseMs, attempt 2 twice that.
            mSleeper(pauseMs);
            pauseMs *= 2;
        }
        const TUInt32 err = callback.PerformAttempt(attempt, kMaxAttempts, status);
        // The status is judged before err: a listed code succeeds or retries whatever error came
        // with it.
        if (mSuccessStatusCodes.count(status) != 0)
            return 0;
        if (mRetryStatusCodes.count(status) != 0)
        {
            GLogger::GetSharedInstance().LogWarning(logID, "Operation failed. Retrying.");
            continue;
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, logID, err);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, logID, CoreErrorCodes::kError);
    return CoreErrorCodes::kError;
}
