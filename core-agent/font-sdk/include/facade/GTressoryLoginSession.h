#pragma once

// GTressoryLoginSession: one login session at the cloud font-sync service,
// as the service describes it in the JSON inside its session answer: the
// account, the session's id and link, when it expires and is to be
// refreshed, the retry wait after a failed refresh and the replication
// interval. A plain value; the agent's session manager clears one, fills it
// with FromJSON and discards it when that fails.

#include <string>

#include "GDateTime.h"
#include "GTypes.h"

class GTressoryLoginSession
{
public:
    static constexpr const char* kUsernameKey = "username";
    static constexpr const char* kUserUUIDKey = "userUUID";
    static constexpr const char* kSessionIDKey = "sessionID";
    static constexpr const char* kSessionLinkKey = "sessionLink";
    static constexpr const char* kSessionExpirationDateKey = "expirationDate";
    static constexpr const char* kSessionRefreshDateKey = "refreshDate";
    static constexpr const char* kRefreshRetryMinutesKey = "refreshRetryMinutes";
    static constexpr const char* kSyncIntervalSecondsKey = "syncIntervalSeconds";

    GTressoryLoginSession();

    void Clear();

    // Fills the record from the service's JSON object. Each field is written
    // as it is read, so a failure part-way leaves the earlier fields new and
    // the later ones (both dates among them) as they were. "userUUID" absent
    // empties the UUID; "syncIntervalSeconds" absent keeps the interval. A
    // date that is not ISO 8601 is no failure: that date becomes empty.
    TUInt32 FromJSON(const std::string& json);

    std::string GetUsername() const { return mUsername; }
    void SetUsername(const std::string& value) { mUsername = value; }
    std::string GetUserUUID() const { return mUserUUID; }
    void SetUserUUID(const std::string& value) { mUserUUID = value; }
    std::string GetSessionID() const { return mSessionID; }
    void SetSessionID(const std::string& value) { mSessionID = value; }
    std::string GetSessionLink() const { return mSessionLink; }
    void SetSessionLink(const std::string& value) { mSessionLink = value; }
    GDateTime GetSessionExpirationDate() const { return mSessionExpirationDate; }
    void SetSessionExpirationDate(const GDateTime& value) { mSessionExpirationDate = value; }
    GDateTime GetSessionRefreshDate() const { return mSessionRefreshDate; }
    void SetSessionRefreshDate(const GDateTime& value) { mSessionRefreshDate = value; }
    TUInt64 GetSyncIntervalSeconds() const { return mSyncIntervalSeconds; }
    void SetSyncIntervalSeconds(TUInt64 value) { mSyncIntervalSeconds = value; }
    TUInt64 GetRefreshRetryMinutes() const { return mRefreshRetryMinutes; }
    void SetRefreshRetryMinutes(TUInt64 value) { mRefreshRetryMinutes = value; }

    bool operator==(const GTressoryLoginSession& other) const;

private:
    std::string mUsername;
    std::string mUserUUID;
    std::string mSessionID;
    std::string mSessionLink;
    GDateTime mSessionExpirationDate;
    GDateTime mSessionRefreshDate;
    TUInt64 mRefreshRetryMinutes;
    TUInt64 mSyncIntervalSeconds;
};
