#pragma once

// The agent's start-up of the font-management library: product mode,
// configuration and logging levels, the name-server file, the vault and its
// font database, registered with the per-thread connection manager and
// checked. It has the shape of the SDK's own start-up (GOrchidraSdk), which
// replaces it once the SDK provides one. The agent calls it once, on the
// main thread, before any thread of its own exists. Checks log under
// "OrchidraSDK".

#include "GOrchidraConfig.h"
#include "GTypes.h"

class GAgentSdkStartup
{
public:
    enum EDatabaseUpgrade : TUInt32
    {
        kDatabaseUpgrade_None = 0,
        kDatabaseUpgrade_Upgrade = 1
    };

    // A vault folder holds something else than a vault.
    static constexpr TUInt32 kInvalidVault = 0x01002008;
    // Thin-client mode without a configured server.
    static constexpr TUInt32 kConfigFileInfoMissing = 0x03002008;

    // 0 once every step has succeeded (later calls return 0 at once), or the
    // failing step's code; what earlier steps did stays done.
    static TUInt32 Initialize(GOrchidraConfig::EProductMode mode, EDatabaseUpgrade upgrade,
                              bool skipAgentAvailableCheck);
    // Drops every connection to the database.
    static TUInt32 ReleaseDatabase();

private:
    GAgentSdkStartup() = delete;
};
