#pragma once

// GTressorySessionManager: the cloud-account session of the agent's user,
// which gates activation and intake, gives the font-server client its
// session headers and tells the session tasks when to refresh.
//
// This class is the interface every layer asks through GetSharedInstance,
// and its own answers are those of an agent without an account:
//  - standalone: the user running the agent owns the vault and may use it,
//    so GetIsLoggedIn is true unless the vault folder exists and belongs to
//    someone else; nothing is stored and there is no account, so the
//    account's name, session id and dates answer
//    GOrchidraServerFacade::kNotLoggedIn, Login and ForceLogout answer
//    kConnectionFailed without sending anything, and Logout has nothing to
//    end (kNotLoggedIn), leaving the gate open;
//  - client modes: a session is the font-server session recorded in the
//    database (its logged-in user).
// When the configuration names a cloud service the agent installs the
// account's session manager with SetSharedInstance; it overrides these
// operations with a real login.
//
// One process-wide instance (replaceable in tests); any thread may ask. The
// operations return 0 or an error code and fill their out-parameters as
// each says.

#include <memory>
#include <string>

#include "GDateTime.h"
#include "GErrorCodeTable.h"
#include "GTypes.h"

class GTressorySessionManager
{
public:
    static constexpr TUInt32 kDecryptionFailed = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kDecryptionFailed);
    static constexpr TUInt32 kSignInFailed = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kSignInFailed);
    static constexpr TUInt32 kConnectionFailed = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kConnectionFailed);
    static constexpr TUInt32 kInternalServerError =
        FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kInternalServerError);
    static constexpr TUInt32 kUnknownError = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kUnknownError);
    static constexpr TUInt32 kSessionExpired = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kSessionExpired);
    static constexpr TUInt32 kSessionDeleted = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kSessionDeleted);
    static constexpr TUInt32 kServiceUnavailable =
        FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kServiceUnavailable);
    static constexpr TUInt32 kDatabaseSessionMismatch =
        FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kDatabaseSessionMismatch);

    GTressorySessionManager() = default;
    virtual ~GTressorySessionManager() = default;
    GTressorySessionManager(const GTressorySessionManager&) = delete;
    GTressorySessionManager& operator=(const GTressorySessionManager&) = delete;

    static GTressorySessionManager& GetSharedInstance();
    // Replaces the process's instance; null goes back to this class.
    static void SetSharedInstance(const std::shared_ptr<GTressorySessionManager>& manager);

    // Logs in with a password, or refreshes the current session with an
    // empty one. storedUUID: the vault owner's UUID (empty before the first
    // login); serverUUID: the new session's user. Both are left empty when
    // no session was received.
    virtual TUInt32 Login(const std::string& userName, const std::string& password, std::string& storedUUID,
                          std::string& serverUUID);
    // Ends the current session at the server and forgets the stored one.
    virtual TUInt32 Logout();
    // Ends every session of the account at the server; nothing local changes.
    virtual TUInt32 ForceLogout(const std::string& userName, const std::string& password);
    // Whether a session is open; false on every failure.
    virtual TUInt32 GetIsLoggedIn(bool& bLoggedIn);
    // The user name of the current session; left unchanged on failure.
    virtual TUInt32 GetLoggedInUserName(std::string& userName);
    // Asks the server for a new session in place of the current one.
    virtual TUInt32 RefreshSession();
    // When the current session is next to be refreshed; the empty date on
    // failure.
    virtual TUInt32 GetSessionRefreshTime(GDateTime& refreshTime);
    // Now plus the session's retry wait; the empty date without a session.
    virtual TUInt32 GetSessionRefreshRetryTime(GDateTime& retryTime);
    // The session's replication interval; 0 on failure.
    virtual TUInt32 GetSyncIntervalSeconds(TUInt64& seconds);
    // Without forLogout the current session's id; with it the id of the
    // stored session, unchecked for expiry. Empty on failure.
    virtual TUInt32 GetSessionID(std::string& sessionID, bool forLogout);

    // The answer of an agent without an account (see above), which the
    // account's manager gives in the client modes.
    static TUInt32 GetIsLoggedInWithoutAccount(bool& bLoggedIn);
};
