#pragma once

// The deadline rule behind GUtils::FutureMillisecondsToAbsTime, from a given
// wall-clock time (seconds and microseconds), so that it can be checked
// without the clock.

#include <ctime>

void GUtilsMillisecondsToAbsTime(unsigned int ms, long nowSeconds, long nowMicroseconds,
                                 timespec& absTime);
