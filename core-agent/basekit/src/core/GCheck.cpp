#include "GCheck.h"

#include "GErrorCodeRegistry.h"

void GCheckReportFailure(GLogger::LoggingLevel level, const std::string& identifier, TUInt32 code,
                         const char* file, int line, const char* expression)
{
    GLogger& logger = GLogger::GetSharedInstance();
    // Spare the name lookup when the line would be filtered out anyway.
    if (!logger.ShouldLog(identifier, level))
    {
        return;
    }
    const std::string name = GetNameForErrorCode(code);
    logger.Log(identifier, level, "Error='%s'  File='%s'  Line=%d  Expression='%s'  Code='%u'  ",
               name.c_str(), file, line, expression, static_cast<unsigned int>(code));
}
