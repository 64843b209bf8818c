#pragma once

// The two waiting interfaces behind GCondition, GSemaphore and GBarrier.
//
// Timed waits take a limit in milliseconds, turned once at entry into one
// absolute deadline on the monotonic clock (so a change of the system time
// neither shortens nor stretches a wait). A waiter that is woken spuriously
// keeps waiting until what it waits for has happened or the deadline passed.
// Any number of threads may wait on one object at once; which calls may wake
// them, and from where, each implementation states.

#include "GErrorCodeTable.h"
#include "GTypes.h"

#include <boost/noncopyable.hpp>

class GWaitable : private boost::noncopyable
{
public:
    virtual ~GWaitable() {}
    virtual TUInt32 Wait() = 0;
};

class GTimedWaitable : public GWaitable
{
public:
    // The time limit passed.
    static constexpr TUInt32 kWaitTimedOutErr = FM_REGISTERED_ERROR_CODE(GTimedWaitable, kWaitTimedOutErr);

    virtual TUInt32 TimedWait(unsigned int milliseconds) = 0;
};
