#include "GUtils.h"

#include <sys/time.h>

#include <cstdlib>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GUtilsDeadline.h"

namespace
{
const char* const kLogId = "Miscellaneous";
}

void GUtils::FutureMillisecondsToAbsTime(unsigned int ms, timespec& absTime)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    GUtilsMillisecondsToAbsTime(ms, static_cast<long>(now.tv_sec), static_cast<long>(now.tv_usec),
                          absTime);
}

TUInt32 GUtils::OSSetEnv(const std::string& strName, const std::string& strValue,
                         bool bOverwriteExisting)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             0 != setenv(strName.c_str(), strValue.c_str(), bOverwriteExisting ? 1 : 0),
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GUtils::OSUnsetEnv(const std::string& strName)
{
    unsetenv(strName.c_str());
    return CoreErrorCodes::kSuccess;
}

std::string GUtils::OSGetEnv(const std::string& strName)
{
    const char* szValue = getenv(strName.c_str());
    return szValue ? std::string(szValue) : std::string();
}
