// Platform half of GDateTime: the realtime clock broken down in UTC.

#include "GDateTime.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

#include <time.h>

GDateTime GDateTime::OSGetCurrentDateTime()
{
    TUInt32 CHK_ERR_VAR = CoreErrorCodes::kSuccess;
    struct timespec now = {};
    struct tm broken = {};
    SDateTime dateTime = {};

    CHK_COND_EXIT(GLogger::kLoggingLevel_Error, "Miscellaneous", clock_gettime(CLOCK_REALTIME, &now) != 0,
                  CoreErrorCodes::kError);
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Error, "Miscellaneous", gmtime_r(&now.tv_sec, &broken),
                  CoreErrorCodes::kError);

    dateTime.nYear = static_cast<TSInt16>(broken.tm_year + 1900);
    dateTime.nMonth = static_cast<TSInt16>(broken.tm_mon + 1);
    dateTime.nDay = static_cast<TSInt16>(broken.tm_mday);
    dateTime.nHour = static_cast<TSInt16>(broken.tm_hour);
    dateTime.nMinute = static_cast<TSInt16>(broken.tm_min);
    // A leap second is shown as the last ordinary second of its minute.
    dateTime.nSecond = static_cast<TSInt16>(broken.tm_sec > 59 ? 59 : broken.tm_sec);
    dateTime.nMillisecond = static_cast<TSInt16>(now.tv_nsec / 1000000);
    // Monday = 1 .. Sunday = 7.
    dateTime.nDayOfWeek = static_cast<TSInt16>(broken.tm_wday == 0 ? 7 : broken.tm_wday);
    return GDateTime(dateTime);

CHK_EXIT:
    (void)CHK_ERR_VAR;
    return GDateTime(SDateTime{});
}
