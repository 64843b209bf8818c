#pragma once

// GUtils: bounded random integers, rounding up to an increment, the absolute
// deadline of every timed wait, the process environment, and appending one
// container to another. Static only.
// The random generator is the C library's, shared by all threads; it serves
// jitter such as retry delays, never identifiers or tokens (GUuid).

#include <algorithm>
#include <ctime>
#include <iterator>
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

    // Inserts every element of source, in its order, at the end of target: a
    // vector gets them appended, a set or map gains the ones it lacks (a map
    // keeps its own value of a key it has).
    template <typename TSource, typename TTarget>
    static void AppendContainer(const TSource& source, TTarget& target)
    {
        std::copy(source.begin(), source.end(), std::inserter(target, target.end()));
    }

private:
    static bool s_bSeeded;
};
