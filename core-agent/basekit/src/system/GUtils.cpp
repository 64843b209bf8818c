#include "GUtils.h"
#include "GUtilsDeadline.h"

#include <cstdlib>
#include <ctime>

bool GUtils::s_bSeeded = false;

unsigned int GUtils::RandomInteger(unsigned int maximum, unsigned int minimum)
{
    if (!s_bSeeded)
        SeedRandomGenerator(0);
    const unsigned int r = static_cast<unsigned int>(rand());
    if (maximum > 2147483646u)
        return r;
    const unsigned int range = (minimum <= maximum) ? maximum + 1 - minimum : maximum + 1;
    return minimum + (r % range);
}

void GUtils::SeedRandomGenerator(unsigned int seed)
{
    srand(seed != 0 ? seed : static_cast<unsigned int>(time(nullptr)));
    s_bSeeded = true;
}

unsigned long long GUtils::CalcNextIncrement(unsigned long long value, unsigned long long increment)
{
    if (increment == 0)
        return value + 1;
    return increment * (value / increment + 1);
}

void GUtilsMillisecondsToAbsTime(unsigned int ms, long nowSeconds, long nowMicroseconds,
                                 timespec& absTime)
{
    absTime.tv_sec = static_cast<time_t>(nowSeconds) + static_cast<time_t>(ms / 1000);
    long nanoseconds = nowMicroseconds * 1000L + static_cast<long>(ms % 1000) * 1000000L;
    if (nanoseconds > 999999999L)
    {
        nanoseconds -= 1000000000L;
        absTime.tv_sec += 1;
    }
    absTime.tv_nsec = nanoseconds;
}
