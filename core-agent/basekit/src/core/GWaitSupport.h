#pragma once

// Shared by the wait objects: monotonic-clock condition variables, absolute
// deadlines, and the fatal check for OS objects that cannot be made.

#include <pthread.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#define G_WAIT_FATAL_ASSERT(condition, function)                                                          \
    do                                                                                                    \
    {                                                                                                     \
        if (!(condition))                                                                                 \
        {                                                                                                 \
            std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", __FILE__, __LINE__, function, \
                         #condition);                                                                     \
            std::abort();                                                                                 \
        }                                                                                                 \
    } while (0)

// A condition variable whose timed waits measure on CLOCK_MONOTONIC.
inline int GWaitInitMonotonicCondition(pthread_cond_t* condition)
{
    pthread_condattr_t attributes;
    int result = pthread_condattr_init(&attributes);
    if (result != 0)
        return result;
    result = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (result == 0)
        result = pthread_cond_init(condition, &attributes);
    pthread_condattr_destroy(&attributes);
    return result;
}

// Now plus the limit, on the monotonic clock.
inline struct timespec GWaitDeadline(unsigned int milliseconds)
{
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}
