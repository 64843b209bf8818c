#pragma once

// GTressorySessionManager: the cloud-account session of the agent's user,
// which gates activation and intake. Until the session subsystem is built
// this is its small stand-in: in standalone mode the vault's owner, the user
// running the agent, always has a session; in the client modes a session is
// the font-server session recorded in the database.
//
// The stand-in holds no font-server session: GetLoggedInUserName,
// GetSessionID and Logout answer GOrchidraServerFacade::kNotLoggedIn, so the
// font-server client sends nothing until a session manager with a login is
// installed.
//
// One process-wide instance (replaceable in tests); any thread may ask.

#include <memory>
#include <string>

#include "GErrorCodeTable.h"
#include "GTypes.h"

class GTressorySessionManager
{
public:
    static constexpr TUInt32 kSignInFailed = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kSignInFailed);
    static constexpr TUInt32 kConnectionFailed = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kConnectionFailed);
    static constexpr TUInt32 kInternalServerError =
        FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kInternalServerError);
    static constexpr TUInt32 kUnknownError = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kUnknownError);
    static constexpr TUInt32 kSessionExpired = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kSessionExpired);
    static constexpr TUInt32 kServiceUnavailable =
        FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kServiceUnavailable);

    virtual ~GTressorySessionManager() = default;

    static GTressorySessionManager& GetSharedInstance();
    // Replaces the process's instance (tests); null goes back to the default.
    static void SetSharedInstance(const std::shared_ptr<GTressorySessionManager>& manager);

    // Whether a login session is open; false with 0 when there is none.
    virtual TUInt32 GetIsLoggedIn(bool& bLoggedIn);

    // The user name of the current font-server session; userName is left
    // unchanged on failure.
    virtual TUInt32 GetLoggedInUserName(std::string& userName);
    // Without forLogout the current session's id; with it the id of the
    // session cached in the database, unchecked for expiry.
    virtual TUInt32 GetSessionID(std::string& sessionID, bool forLogout);
    // Ends the current session at the server and forgets the cached one.
    virtual TUInt32 Logout();
};
