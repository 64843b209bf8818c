#pragma once

// What every step of the replication engine logs under, and how its
// transactions record their changes.

#include "GFontServerReplicationEngine.h"
#include "GLogger.h"
#include "GScopedSqliteTransaction.h"

namespace FontServerReplication
{
inline constexpr const char* kLogId = "FontServerReplicationManager";
inline constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
inline constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
inline constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
inline constexpr auto kRecord = GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord;
typedef GFontServerReplicationEngine::TDatabasePtr TDatabasePtr;
}  // namespace FontServerReplication
