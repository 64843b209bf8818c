#pragma once

// GOrchidraSdk: the entry point of the font-management library. Every
// process that uses the library calls Initialize before it touches the font
// database or the agent; it fixes the product mode, reads the configuration,
// finds (in standalone mode also creates or relocates) the vault and its
// database and registers that with the per-thread connection manager. It
// also gives the vault archiver its way to stop a running agent, so every
// client that archives or restores the vault stops the agent first.
// The standalone vault is found or made under a lock file in the runtime
// folder ("vault.lock"): processes that start together (the agent and a
// client polling for it) make it once, and none opens a vault or database
// another is still making.
// All operations are static and may run on any thread; failures log under
// "OrchidraSDK".

#include <string>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GOrchidraConfig.h"
#include "GTypes.h"

class GAgentIF;
class GFileSystemSpec;

class GOrchidraSdk
{
public:
    static constexpr TUInt32 kInvalidVault = FM_REGISTERED_ERROR_CODE(GOrchidraSdk, kInvalidVault);
    static constexpr TUInt32 kVaultInUse = FM_REGISTERED_ERROR_CODE(GOrchidraSdk, kVaultInUse);
    static constexpr TUInt32 kConfigFileInfoMissing =
        FM_REGISTERED_ERROR_CODE(GOrchidraSdk, kConfigFileInfoMissing);

    static constexpr TUInt32 kMegabyte = 1048576;
    static constexpr TUInt32 kMaxLogFileSize = 10 * kMegabyte;
    static const char* const kSdkAppFileLogAppenderID;  // "SdkAppFileLogging"

    enum EDatabaseUpgrade : TUInt32
    {
        kDatabaseUpgrade_None = 0,
        // Skips the standalone schema pre-check and upgrades the database.
        kDatabaseUpgrade_Upgrade = 1
    };

    // Which application hosts the library in this process.
    enum ESDKHostType : TSInt32
    {
        kSDKHostType_Generic = 0,
        // Passed by no process of this system; the preview activation skips
        // its OS notification for it.
        kSDKHostType_Silent = 1,
        kSDKHostType_Photoshop = 2,
        kSDKHostType_Illustrator = 3,
        kSDKHostType_InDesign = 4,
        kSDKHostType_InCopy = 5,
        kSDKHostType_QuarkXPress = 6,
        kSDKHostType_Quillo = 7,
        kSDKHostType_First = kSDKHostType_Generic,
        kSDKHostType_Last = kSDKHostType_Quillo
    };

    // 0 once every step has succeeded (later calls return 0 at once, until
    // ReleaseDatabase), or the failing step's code; what earlier steps did
    // stays done and a later call runs every step again.
    static TUInt32 Initialize(GOrchidraConfig::EProductMode desiredProductMode, EDatabaseUpgrade upgrade,
                              bool skipAgentAvailableCheck, ESDKHostType hostType,
                              TUInt32 hostMajorVersion);
    // The database's integrity check at start-up. A full check of a large
    // library takes seconds, so by default a process skips it when the
    // database files are unchanged since the last good check in this login
    // session (recorded in the runtime folder); the agent, which owns the
    // database, asks for the full check at every start.
    static void SetFullIntegrityCheckAtStart(bool always);
    // Drops every database connection of the process; a later Initialize
    // registers and opens the database again.
    static TUInt32 ReleaseDatabase();
    // Installs the library's own log file (replacing one installed before).
    // An empty subpath names the file after the process: "<name>_SDK.log".
    static TUInt32 InitializeDebugLog(GOrchidraConfig::EProductMode productMode, const std::string& logFileSubpath,
                                      TUInt32 maxFileSize, const std::string& version = std::string());
    // A link connected to the running agent; up to 10 attempts, 100 ms apart,
    // except when the agent is plainly not there.
    static TUInt32 CreateAgentIF(boost::shared_ptr<GAgentIF>& agentIF, TUInt32 nPingTimeout = 15000);

    static ESDKHostType GetSDKHostType();
    static TUInt32 GetHostMajorVersion();
    static TUInt32 GetIsRunningWrongAgent(bool& isWrongAgent, GFileSystemSpec& runningAgent);

private:
    GOrchidraSdk() = delete;
};
