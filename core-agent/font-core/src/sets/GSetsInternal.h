#pragma once

// What the set and library managers share: log levels, the recording mode
// of their transactions, the kinds of library, and the end of a task.
// Private to the sets layer.

#include <string>

#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GBroadcastHelpers.h"
#include "GFontWorkgroupTableDef.h"
#include "GLogger.h"
#include "GScopedOrchidraSqliteTransaction.h"

namespace OrchidraSets
{
inline constexpr GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
inline constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
inline constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
inline constexpr GScopedOrchidraSqliteTransaction::EChangeRecordingMode kRecord =
    GScopedOrchidraSqliteTransaction::kChangeRecordingMode_InheritOrRecord;

// Libraries that live on the font server as well.
inline bool IsServerWorkgroupType(EWorkgroupType type)
{
    return type == kWorkgroupType_FontServer || type == kWorkgroupType_Cohortia;
}

// A kind of library the enumeration names (not Unknown, not the retired 5).
inline bool IsNamedWorkgroupType(EWorkgroupType type)
{
    return type >= kWorkgroupType_AllServerFonts && type <= kWorkgroupType_Cohortia &&
           type != kWorkgroupType_MasterNimbra;
}

// Server answers that mean the server or the session cannot be used at
// all: an operation over several sets ends at the first of them.
inline bool IsServerUnusable(TUInt32 code)
{
    static const TUInt32 kCodes[] = {FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kNotLoggedIn),
                                     FM_REGISTERED_ERROR_CODE(GOrchidraServerFacade, kOffline),
                                     FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerConnectFailed),
                                     FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kAuthenticationFailed),
                                     FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kInsufficientPrivileges)};
    for (TUInt32 known : kCodes)
    {
        if (code == known)
            return true;
    }
    return false;
}

// The end of every task operation: the error, unless it is 0 or a stop,
// then the completion progress at the maximum. Returns the result.
inline TUInt32 FinishTask(TUInt32 result, const std::string& title, const std::string& completeMessage,
                          const std::string& errorMessage, TUInt32 maximum)
{
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, errorMessage);
    GBroadcastHelpers::ReportTaskThreadProgress(title, completeMessage, maximum, maximum);
    return result;
}
}  // namespace OrchidraSets
