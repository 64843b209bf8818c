#pragma once

// GOrchidraConfig: where everything of a process lives and how it is tuned.
//
// Product mode. Each process serves one edition of the product; the mode is
// set once during start-up (before other threads read it) and decides every
// per-edition name: database, log, preferences and configuration files, the
// vault folder name and the agent process name.
//
// Folders. On Linux every folder comes from the XDG folders of the user
// (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR),
// so that a test sandboxes all of them through the environment. Data and
// vaults live under $XDG_DATA_HOME/corvanta/<product>, logs under
// $XDG_STATE_HOME/corvanta/logs, runtime files in the user's 0700 runtime
// folder. Nothing here is shared between users.
//
// Configuration. One optional "key = value" file per mode, read into memory
// at SDK start-up; every key has a default and a getter never fails for a
// missing key. A number key whose text is not a number keeps its default (and
// the bad value is logged) rather than silently becoming 0.
//
// Agent control. The running agent is found through its pid file in the
// runtime folder, checked against /proc/<pid>/exe and the process start time
// (never by name or pid alone). It is started through its systemd user unit
// when one is installed and a user manager runs, else spawned from the
// installed executable next to the running program. The launch-info file is
// per user, and trusted only when owned by the user and writable by nobody
// else.
//
// All operations are static; all may run on any thread. Failures are logged
// under "Config" unless a comment says otherwise.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GOrchidraAgentLink.h"
#include "GTypes.h"

class GProcessManager;

class GOrchidraConfig
{
public:
    enum EProductMode : TUInt32
    {
        eUnknown = 0,
        eStandalone = 1,
        eClientServer = 2,
        eVeridane = 3,
        eTest = 4,
        eThinClient = 5
    };

    static const TUInt32 kLoginSessionRequired =
        FM_REGISTERED_ERROR_CODE(GOrchidraConfig, kLoginSessionRequired);
    static const TUInt32 kAgentNotFound = FM_REGISTERED_ERROR_CODE(GOrchidraConfig, kAgentNotFound);
    static const TUInt32 kAgentRunningInWrongMode =
        FM_REGISTERED_ERROR_CODE(GOrchidraConfig, kAgentRunningInWrongMode);
    // An agent that a client started ended before it wrote its pid file:
    // a start it refused, whose reason its log holds.
    static const TUInt32 kAgentEndedAtStart = FM_REGISTERED_ERROR_CODE(GOrchidraConfig, kAgentEndedAtStart);

    GOrchidraConfig() = delete;

    // ---- Product mode ---------------------------------------------------------
    // eVeridane is resolved to eStandalone or eClientServer (standalone first)
    // and never stored. The previous mode stays on failure.
    static TUInt32 SetProductMode(EProductMode productMode, bool skipAgentAvailableCheck);
    // The effective mode; the test mode is resolved from the login state.
    static TUInt32 GetProductMode(EProductMode& productMode);
    static TUInt32 GetRawProductMode(EProductMode& productMode);
    static TUInt32 GetIsClient(bool& isClient);
    static TUInt32 GetIsProductModeAvailable(EProductMode productMode, bool& isAvailable);
    static EProductMode GetAgentClientProductMode();
    static std::string ProductModeToString(EProductMode productMode);
    static EProductMode StringToProductMode(const std::string& text);

    // The login state of the font database, for resolving the test mode:
    // loggedIn, and the logged-in server's type when logged in. Installed by
    // the SQL layer; without one the test mode cannot be resolved
    // (CoreErrorCodes::kNotSupported).
    typedef TUInt32 (*TLoginStateReader)(bool& loggedIn, TSInt32& serverType);
    static void SetLoginStateReader(TLoginStateReader reader);

    static const std::string& GetStandaloneModeCmdLineOption();    // "-standalone"
    static const std::string& GetClientServerModeCmdLineOption();  // "-clientserver"
    static const std::string& GetThinClientModeCmdLineOption();    // "-thinclient"
    static const std::string& GetNoLoginAtLaunchCmdLineOption();   // "-nologinatlaunch"
    static const std::string& GetLaunchUIIfNoLoginCmdLineOption(); // "-launch-ui-if-no-login"

    // ---- Names by mode ----------------------------------------------------------
    static std::string GetDatabaseFileName();
    // The family names database beside the font database at databasePath:
    // its name without ".db", and ".familynames" (not a ".db" of its own:
    // the vault's one database is the font database).
    static std::string GetFamilyNamesPathBeside(const std::string& databasePath);
    static std::string GetProductName(bool bShort);
    static std::string GetSdkDebugLogFileName();
    static std::string GetDebugLogFolderName(EProductMode productMode);
    static std::string GetConfigFileName();
    static std::string GetPreferencesFileName();
    static TUInt32 GetVaultPathExtensionForProductMode(EProductMode productMode, std::string& extension);
    static std::string GetVaultPathExtension();
    static std::string OSGetDefaultVaultFolderName();
    static TUInt32 GetProcessNameForProductMode(EProductMode productMode, std::string& processName);
    static const std::string& GetStandaloneDatabaseName();
    static const std::string& GetStandaloneVaultName();
    static std::string GetCompanyName();
    static std::string GetDebugLogFileName();
    static std::set<std::string> GetClientProcessNames();
    static std::string GetAgentIPCReceiverBaseName();
    // The agent's receiver for the stem, "<stem>.<uid>": the stem is the
    // receiver base name unless a test's agent has one of its own.
    static std::string GetAgentIPCReceiverName(const std::string& stem = GetAgentIPCReceiverBaseName());
    static std::string GetClientIPCIdentifier();
    static const std::string& GetPreviewTemplatesFolder();

    // ---- Folders ------------------------------------------------------------------
    // The vault in use. Standalone: the stored preference "vault.path" (the
    // default is computed and stored the first time); a stored folder that no
    // longer exists gives GFileSystem::kDirectoryNotFound with vaultDir set to
    // it, so the caller can tell the user instead of starting an empty vault.
    // Client and test modes: the folder chosen by "vault.location".
    static TUInt32 GetVaultDirectory(GFileSystemSpec& vaultDir);
    static TUInt32 GetVaultDirectory(std::string& vaultDir);
    static TUInt32 GetConfiguredVaultDirectory(GFileSystemSpec& vaultDir);
    static TUInt32 GetDefaultVaultDirectory(GFileSystemSpec& vaultDir);
    static TUInt32 GetLocalVaultDirectory(GFileSystemSpec& vaultDir);
    static TUInt32 OSGetHomeVaultDirectory(GFileSystemSpec& vaultDir);
    static TUInt32 OSGetSharedVaultDirectory(GFileSystemSpec& vaultDir);
    static TUInt32 GetAgentDataDirectory(GFileSystemSpec& dataDir);
    // The folder of the activation links in the agent's data folder.
    static constexpr const char* kActiveFolderName = "active";
    // The folder in $XDG_CONFIG_HOME where fontconfig reads the user's
    // fragments, among them the one listing the active folders.
    static constexpr const char* kFontconfigFragmentsFolder = "fontconfig/conf.d";
    static TUInt32 GetDesignFontsDirectory(const std::string& vaultRoot, std::string& designFontsDir);
    static TUInt32 GetPasteboardDirectory(GFileSystemSpec& folder);
    static TUInt32 GetInPlaceFontsRestoreDirectory(GFileSystemSpec& folder);
    // The user's runtime folder (0700, owner checked), created when missing.
    static TUInt32 GetRuntimeDataFolderSpec(GFileSystemSpec& folder);
    static TUInt32 OSGetNameServerDatabaseFileSpec(GFileSystemSpec& fileSpec);
    // The product's log folder; on failure folder still names it when the
    // user's state folder is known.
    static TUInt32 OSGetLogDirectory(EProductMode productMode, GFileSystemSpec& folder);
    static TUInt32 GetExclusionListFileSpec(GFileSystemSpec& fileSpec);
    static TUInt32 OSGetExclusionListFileSpec(GFileSystemSpec& fileSpec);
    static TUInt32 OSGetTypekitFontsFolderSpec(GFileSystemSpec& folder);
    // Adds the PostScript names of the system fonts the desktop relies on
    // (the library's resource "ProtectedSystemFonts.plist", beside the
    // library file) to the set; kNullPointer when the resource is missing,
    // kIndexOutOfRange when it names none.
    static TUInt32 OSGetProtectedSystemFonts(std::set<std::string>& postscriptNames);
    // The decimal user id outside standalone mode, else empty.
    static std::string OSGetDataPath();
    static std::string OSGetExclusionListFileName();

    // ---- Configuration file ----------------------------------------------------------
    // $XDG_CONFIG_HOME/corvanta/<name> when that file exists, else
    // /etc/corvanta/<name> when that one does, else the per-user path.
    static TUInt32 GetConfigFileSpec(GFileSystemSpec& fileSpec);
    static TUInt32 OSGetConfigFileBaseFolder(GFileSystemSpec& folder);
    // Reads the settings file; 0 also when there is none. GFileSystem::
    // kInvalidPath for a folder, a FIFO or a device at its name.
    static TUInt32 ReadConfigFile();
    // CoreErrorCodes::kNotFound (logged at Debug) for a key that is absent;
    // the numeric forms give CoreErrorCodes::kInvalidParam (logged) for a
    // text that is not a number of the type. The out value is set only on
    // success.
    static TUInt32 GetConfigFileSetting(const std::string& key, std::string& value);
    static TUInt32 GetConfigFileSetting(const std::string& key, bool& value);
    static TUInt32 GetConfigFileSetting(const std::string& key, TUInt32& value);
    static TUInt32 GetConfigFileSetting(const std::string& key, TUInt64& value);
    template <typename T>
    static T GetConfigFileSettingOrDefault(const std::string& key, const T& defaultValue)
    {
        T value = defaultValue;
        return GetConfigFileSetting(key, value) == 0 ? value : defaultValue;
    }
    // In memory only; the next ReadConfigFile replaces it.
    static void SetConfigFileSetting(const std::string& key, const std::string& value);
    static void ApplyConfiguredLoggingLevels();
    static TUInt32 GetConfiguredServerSetting(std::string& address, TUInt16& port);

    static const std::string& GetConfigFileKey_CloudURLBase();
    static const std::string& GetConfigFileKey_ServerAddress();
    static const std::string& GetConfigFileKey_ServerPort();
    // The cloud service carries logins: a configured base that is not https
    // is refused (logged) and the built-in one used.
    static std::string GetBaseServiceURL();
    // Whether the configuration names a service of its own (an accepted
    // "font-manager.cloud-url-base"); the built-in default never counts.
    static bool IsCloudServiceConfigured();
    // Whether the URL's scheme is https (any case) and something follows it.
    static bool IsHttpsURL(const std::string& url);
    static std::string CreateEndpointURL(const std::string& baseURL, const std::string& endpoint);
    static std::string GetAuthServiceURL();
    // The Base64 text of the PEM public key that verifies the service's
    // sessions ("font-manager.session-verification-key"). No key is built
    // in: kNotFound (Debug) when the setting is absent.
    static TUInt32 GetSessionVerificationKey(std::string& key);

    static TUInt32 GetAgentMaxLogFileSize();
    static bool IsWizardHidden();
    static bool GetAgentShouldAttemptAutoLogin();
    static std::string GetProductID();
    static TUInt64 GetFontServerReplicationInterval();
    static TUInt32 GetWebFontDataReplicationInterval();
    static TUInt32 GetNumOfflineDownloadThreads();
    static bool StripLocalSubnetQualifier();
    static TUInt32 GetShouldLogoutWhenOSSessionEnds(bool& value);
    static TUInt32 GetFontFaceReplicationPageSize();
    static bool GetFontFaceReplicationBatchFontFiles();
    static bool GetFontFaceReplicationBatchFamilyGroups();
    static TUInt32 GetBulkReplicationThreshold();
    static TUInt32 GetReplicationInterval();
    static bool RecordReplicationMetrics();
    static TUInt32 GetIncrementalReplicationMaxFontAddBatchSize();
    static bool GetIsSwiftLoomReplicationEnabled();
    static GFileSystemSpec GetSwiftLoomDatabaseDownloadFolderSpec();
    static TUInt32 GetAddFontsPerTransaction();
    static TUInt32 GetFaceSeparatorThreads();
    static TUInt32 GetMaxQueuedFaceSeparatedFonts();
    static TUInt32 GetSleepTimeWhenMaxQueuedFonts();
    static TUInt32 GetSleepTimeAfterAddingFonts();
    static TUInt32 GetSleepTimeWhileNothingToAdd();
    static TUInt32 GetShouldDeactivateFontsAtShutdown(bool& value);
    static bool GetIsLicenseComplianceCheckingEnabled();
    static TUInt32 GetMaxFontsToPreviewDeactivate();
    static TUInt32 GetSleepTimeAfterPreviewDeactivate();
    static TUInt32 GetSleepTimeAfterGlobalFontDeactivation();
    static TUInt32 GetSleepTimeAfterGlobalFontActivation();
    static bool GetPNGFileCachingEnabled();
    static std::string GetPNGDownloadsURLBase();
    static TUInt32 GetRemoveFontsFromSetsServerBatchSize();
    static TUInt32 GetDeleteAllTemporaryFontsBatchSize();
    static TUInt32 GetAddFontsToSetsServerBatchSize();
    static TUInt32 GetDeleteSetsServerBatchSize();
    static TUInt32 GetRemoveFontsFromWGServerBatchSize();
    static TUInt32 GetFavoriteBatchSize(bool adding);
    static TUInt32 GetMoveFontsBatchSize();
    static bool EnableWindowsAppSetHooking();
    static TUInt32 GetIsKinseekerEnabled(bool& value);
    static TUInt32 GetKinseekerNumFontsToRender(unsigned int& value);
    static TUInt32 GetKinseekerMaxSearchCodepoints(unsigned int& value);
    static void GetKinseekerZeroPercentScore(double& value);
    static bool GetIsLustrelleEnabled();
    static std::string GetLustrelleBaseURL();

    // ---- Agent control and launch-info file ----------------------------------------------
    static const std::string& GetAgentLaunchConfigFileName(); // "com.corvanta.Typewarden-LaunchInfo.conf"
    static TUInt32 WriteAgentLaunchConfigFile();
    static TUInt32 WriteAgentLaunchConfigFile(const GFileSystemSpec& agentPath, EProductMode productMode);
    static TUInt32 ReadAgentLaunchConfigFile(GFileSystemSpec& agentPath, std::string& agentArgs);
    // Linux keeps one copy per user: systemFolder is always empty.
    static TUInt32 OSGetAgentLaunchConfigBaseFolders(GFileSystemSpec& systemFolder, GFileSystemSpec& userFolder);
    // The agent next to the running program, else under its install prefix
    // (libexec/corvanta). kAgentNotFound when neither is an executable file.
    static TUInt32 OSGetPathToInstalledAgent(EProductMode productMode, GFileSystemSpec& agentPath);
    // Starts the agent unless one runs. launched, when given, gets the
    // process this call spawned, or null when it spawned none (an agent ran,
    // or the user unit started it): a caller waiting for the agent sees
    // there a start that ended at once.
    static TUInt32 LaunchCoreAgentProcess(const std::vector<std::string>& extraArgs,
                                          std::shared_ptr<GProcessManager>* launched = nullptr);
    static TUInt32 GetIsAgentRunningByProductMode(EProductMode productMode, bool& isRunning);
    static TUInt32 GetIsCoreAgentProcessRunning(bool& isRunning);
    static TUInt32 GetRunningAgentProductMode(EProductMode& productMode);
    static TUInt32 GetIsRunningWrongAgent(bool& isWrong, GFileSystemSpec& runningAgentPath);
    static TUInt32 LaunchUI();
    static TUInt32 OSLaunchUI();
    static bool OSShouldUseCTFontAPIForFontActivation();

    // The agent's pid file, in the runtime folder: the agent writes it once
    // it runs and removes it when it ends. OSGetRunningAgentProcessID gives
    // the id of the live process that wrote the file for processName, after
    // checking the file's owner and mode, the process's start time and its
    // executable (the file it was started from, also when that file has
    // since been replaced); CoreErrorCodes::kNotFound when there is none.
    static TUInt32 OSWriteAgentPidFile();
    static TUInt32 OSRemoveAgentPidFile();
    static TUInt32 OSGetRunningAgentProcessID(const std::string& processName, TUInt32& processID);
    // Whether that agent has ended (OSGetRunningAgentProcessID finds none)
    // within timeoutMs (0: now), looked at every pollMs.
    static bool OSWaitForAgentProcessEnd(const std::string& processName, TUInt32 timeoutMs, TUInt32 pollMs);
    // Where the agent named processName keeps that pid file.
    static TUInt32 OSGetAgentPidFileSpec(const std::string& processName, GFileSystemSpec& pidFile);

    // Installs the SDK's agent link (see GOrchidraAgentLink.h).
    static void SetAgentLinkFactory(const TOrchidraAgentLinkFactory& factory);
};
