#include "GTressoryLoginSession.h"

#include <cstdint>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GJSONUtils.h"

namespace
{
const char* const kLogId = "TressoryServerFacade";

// The service writes its counters as signed JSON integers; an unsigned
// 64-bit field keeps the bit pattern, so -1 reads as 2^64 - 1.
TUInt32 GetUnsigned64(const GJSONUtils::Node& object, const char* key, TUInt64& out)
{
    std::int64_t number = 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, "Miscellaneous", GJSONUtils::GetValueForKey(object, key, number));
    out = static_cast<TUInt64>(number);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

GTressoryLoginSession::GTressoryLoginSession()
    : mSessionExpirationDate(GDateTime::kEmptyDateTime), mSessionRefreshDate(GDateTime::kEmptyDateTime),
      mRefreshRetryMinutes(0), mSyncIntervalSeconds(0)
{
    Clear();
}

void GTressoryLoginSession::Clear()
{
    mUsername.clear();
    mUserUUID.clear();
    mSessionID.clear();
    mSessionLink.clear();
    mSessionExpirationDate = GDateTime::kEmptyDateTime;
    mSessionRefreshDate = GDateTime::kEmptyDateTime;
    mRefreshRetryMinutes = 0;
    mSyncIntervalSeconds = 0;
}

TUInt32 GTressoryLoginSession::FromJSON(const std::string& json)
{
    GJSONUtils::Parser parser;
    GJSONUtils::Node root;
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", GJSONUtils::Parse(parser, json, root));
    CHK_COND(GLogger::kLoggingLevel_Error, "Miscellaneous", !root.is_object(), CoreErrorCodes::kError);

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::GetValueForKey(root, kUsernameKey, mUsername));
    mUserUUID.clear();
    if (GJSONUtils::HasValueForKey(root, kUserUUIDKey))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::GetValueForKey(root, kUserUUIDKey, mUserUUID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::GetValueForKey(root, kSessionIDKey, mSessionID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::GetValueForKey(root, kSessionLinkKey, mSessionLink));
    std::string expiration;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GJSONUtils::GetValueForKey(root, kSessionExpirationDateKey, expiration));
    std::string refresh;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GJSONUtils::GetValueForKey(root, kSessionRefreshDateKey, refresh));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetUnsigned64(root, kRefreshRetryMinutesKey, mRefreshRetryMinutes));
    if (GJSONUtils::HasValueForKey(root, kSyncIntervalSecondsKey))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GetUnsigned64(root, kSyncIntervalSecondsKey, mSyncIntervalSeconds));

    mSessionExpirationDate = GDateTime(expiration);
    mSessionRefreshDate = GDateTime(refresh);
    return CoreErrorCodes::kSuccess;
}

bool GTressoryLoginSession::operator==(const GTressoryLoginSession& other) const
{
    return mUsername == other.mUsername && mUserUUID == other.mUserUUID && mSessionID == other.mSessionID &&
           mSessionLink == other.mSessionLink && mSessionExpirationDate == other.mSessionExpirationDate &&
           mSessionRefreshDate == other.mSessionRefreshDate && mRefreshRetryMinutes == other.mRefreshRetryMinutes &&
           mSyncIntervalSeconds == other.mSyncIntervalSeconds;
}
