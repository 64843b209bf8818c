#pragma once

// GUtils: bounded random integers, rounding up to an increment, the absolute
// deadline of every timed wait, and the process environment. Static only.
// The random generator is the C library's, shared by all threads; it serves
// jitter such as retry delays, never identifiers or tokens (GUuid).

#include <ctime>
#include <string>

#include "GTypes.h"

class GUtils
{
public:
    // A number in minimum..maximum inclusive (minimum..minimum+maximum when
    // the arguments are the wrong way round); the raw generator value when
    // maximum is above 2147483646. Seeds from the clock on first use.
    static unsigned int RandomInteger(unsigned int maximum, unsigned int minimum);
    // Seeds the generator; 0 seeds from the current time.
    static void SeedRandomGenerator(unsigned int seed);

    // The wall-clock time ms milliseconds from now, for timed waits.
    static void FutureMillisecondsToAbsTime(unsigned int ms, timespec& absTime);

    // value + 1 when increment is 0; else the smallest multiple of increment
    // above value.
    static unsigned long long CalcNextIncrement(unsigned long long value,
                                                unsigned long long increment);

    static TUInt32 OSSetEnv(const std::string& strName, const std::string& strValue,
                            bool bOverwriteExisting);
    static TUInt32 OSUnsetEnv(const std::string& strName);
    // The value, or "" when the variable is not set.
    static std::string OSGetEnv(const std::string& strName);

private:
    static bool s_bSeeded;
};
