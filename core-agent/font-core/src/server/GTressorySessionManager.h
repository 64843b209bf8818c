#pragma once

// GTressorySessionManager: the cloud-account session of the agent's user,
// which gates activation and intake. Until the session subsystem is built
// this is its small stand-in: in standalone mode the vault's owner, the user
// running the agent, always has a session; in the client modes a session is
// the font-server session recorded in the database.
//
// One process-wide instance (replaceable in tests); any thread may ask.

#include <memory>

#include "GErrorCodeTable.h"
#include "GTypes.h"

class GTressorySessionManager
{
public:
    static constexpr TUInt32 kSessionExpired = FM_REGISTERED_ERROR_CODE(GTressorySessionManager, kSessionExpired);

    virtual ~GTressorySessionManager() = default;

    static GTressorySessionManager& GetSharedInstance();
    // Replaces the process's instance (tests); null goes back to the default.
    static void SetSharedInstance(const std::shared_ptr<GTressorySessionManager>& manager);

    // Whether a login session is open; false with 0 when there is none.
    virtual TUInt32 GetIsLoggedIn(bool& bLoggedIn);
};
