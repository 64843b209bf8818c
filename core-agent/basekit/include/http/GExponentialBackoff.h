#pragma once

// GExponentialBackoff runs one operation again and again, with growing
// pauses, until it reports a status the caller counts as success, fails in a
// way not worth retrying, or has been tried kMaxAttempts times. The caller
// fills the two status sets; for each attempt, in this order:
//   status in the success set         -> 0, whatever the operation's code;
//   status in the retry set           -> Warning "Operation failed. Retrying.", next attempt;
//   non-zero code                     -> that code, at once;
//   code 0, status in neither set     -> next attempt, silently.
// After the last attempt the result is CoreErrorCodes::kError. The pauses
// come before attempts 2 to 8: 25 ms, doubled each time (at most 3175 ms in
// all), spent on the calling thread in the sleeper (GSystem::OSSleep unless
// another is set, so that tests need not wait).
//
// One object serves one Execute at a time; the sets and the sleeper must not
// change while it runs.
#include <functional>
#include <set>

#include "GTypes.h"

class GExponentialBackoff
{
public:
    static const TUInt32 kMaxAttempts = 8;
    static const TUInt32 kInitialPauseMs = 25;

    class Callback
    {
    public:
        virtual ~Callback() {}
        // attempt is 0-based, attemptCount always kMaxAttempts; status is
        // preset to 1 before every attempt.
        virtual TUInt32 PerformAttempt(TUInt32 attempt, TUInt32 attemptCount, TUInt32& status) = 0;
    };

    typedef std::function<void(TUInt32 ms)> TSleeper;

    GExponentialBackoff();

    void AddSuccessStatusCode(TUInt32 code);
    void AddRetryStatusCode(TUInt32 code);
    // An empty sleeper restores GSystem::OSSleep.
    void SetSleeper(TSleeper sleeper);

    // Logs under logIdentifier (the caller's identifier).
    TUInt32 Execute(Callback& callback, const char* logIdentifier);

private:
    std::set<TUInt32> mSuccessStatusCodes;
    std::set<TUInt32> mRetryStatusCodes;
    TSleeper mSleeper;
};
