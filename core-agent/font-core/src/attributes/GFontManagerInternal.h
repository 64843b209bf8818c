#pragma once

// What the font manager's source files share: the log identifier, the log
// levels they use and the recording mode of their transactions.

#include "GFontManagerConstants.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"

namespace GFontManagerInternal
{
const char* const kLogId = "FontManager";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
// Every change reaches the listening clients.
constexpr GScopedSqliteTransaction::EChangeRecordingMode kRecord =
    GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord;

typedef GFontManagerConstants C;
typedef GOrchidraSql S;
}  // namespace GFontManagerInternal
