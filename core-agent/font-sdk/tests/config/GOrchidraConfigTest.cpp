#include "GOrchidraConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GKeyValueDatabase.h"
#include "GOrchidraPreferences.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
typedef GOrchidraConfig C;

std::string Resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string EnvFolder(const char* name)
{
    const char* value = ::getenv(name);
    return value ? Resolved(value) : std::string();
}

std::string Uid()
{
    return std::to_string(::getuid());
}

// Replaces the settings in memory with those of a configuration file
// holding text (an empty file clears them).
void LoadConfig(const std::string& text)
{
    GFileSystemSpec file;
    ASSERT_EQ(0u, C::GetConfigFileSpec(file));
    {
        std::ofstream out(file.GetFullPath(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    ASSERT_EQ(0u, C::ReadConfigFile());
}

struct SModeNames
{
    C::EProductMode mode;
    const char* database;
    const char* product;
    const char* sdkLog;
    const char* logFolder;
    const char* configFile;
    const char* prefsFile;
    const char* vaultExtension;
    const char* defaultVaultName;
    const char* processName;
    bool defaultIsHomeVault;
};

const SModeNames kModeNames[] = {
    {C::eStandalone, "TressoryLumera.db", "Tressory Lumera", "TL-SDK.log", "Tressory Lumera Logs",
     "com.corvanta.TressoryLumera.conf", "com.corvanta.TressoryLumera.db", "lumeravault",
     "Tressory Lumera.lumeravault", "Typewarden", true},
    {C::eClientServer, "Veridane.db", "VDC", "VDC-SDK.log", "VDC Logs", "com.corvanta.VeridaneClient.conf",
     "com.corvanta.VeridaneClient.db", "vdcache", "Veridane.vdcache", "Typewarden", false},
    {C::eThinClient, "VuzivaClient.db", "Vuziva Client", "VuzivaClient-SDK.log", "Vuziva Client Logs",
     "com.corvanta.HalvernVuzivaClient.conf", "com.corvanta.VeridaneClient.db", "vdcache",
     "HalvernVuzivaClient.vdcache", "Typewarden", true},
};
}  // namespace

TEST(GOrchidraConfigTest, EveryPerModeNameAndFolderForTheThreeModes)
{
    const std::string data = EnvFolder("XDG_DATA_HOME");
    const std::string config = EnvFolder("XDG_CONFIG_HOME");
    const std::string state = EnvFolder("XDG_STATE_HOME");
    ASSERT_FALSE(data.empty());
    for (const SModeNames& row : kModeNames)
    {
        SCOPED_TRACE(C::ProductModeToString(row.mode));
        ASSERT_EQ(0u, C::SetProductMode(row.mode, true));
        EXPECT_EQ(row.database, C::GetDatabaseFileName());
        EXPECT_EQ(row.product, C::GetProductName(true));
        EXPECT_EQ(row.product, C::GetProductName(false));
        EXPECT_EQ(row.sdkLog, C::GetSdkDebugLogFileName());
        EXPECT_EQ(row.logFolder, C::GetDebugLogFolderName(row.mode));
        EXPECT_EQ(row.configFile, C::GetConfigFileName());
        EXPECT_EQ(row.prefsFile, C::GetPreferencesFileName());
        std::string extension;
        EXPECT_EQ(0u, C::GetVaultPathExtensionForProductMode(row.mode, extension));
        EXPECT_EQ(row.vaultExtension, extension);
        EXPECT_EQ(row.vaultExtension, C::GetVaultPathExtension());
        EXPECT_EQ(row.defaultVaultName, C::OSGetDefaultVaultFolderName());
        std::string processName;
        EXPECT_EQ(0u, C::GetProcessNameForProductMode(row.mode, processName));
        EXPECT_EQ(row.processName, processName);

        // Folders: per user, under the XDG folders.
        const std::string dataPath = row.mode == C::eStandalone ? std::string() : "/" + Uid();
        const std::string productFolder = data + "/corvanta/" + row.product;
        const std::string localVault = productFolder + dataPath + "/" + row.defaultVaultName;
        const std::string homeVault = productFolder + "/" + row.defaultVaultName;
        GFileSystemSpec folder;
        ASSERT_EQ(0u, C::GetAgentDataDirectory(folder));
        EXPECT_EQ(productFolder + dataPath, folder.GetFullPath());
        ASSERT_EQ(0u, C::GetLocalVaultDirectory(folder));
        EXPECT_EQ(localVault, folder.GetFullPath());
        ASSERT_EQ(0u, C::OSGetHomeVaultDirectory(folder));
        EXPECT_EQ(homeVault, folder.GetFullPath());
        ASSERT_EQ(0u, C::OSGetSharedVaultDirectory(folder));
        EXPECT_EQ(localVault, folder.GetFullPath());
        ASSERT_EQ(0u, C::GetDefaultVaultDirectory(folder));
        EXPECT_EQ(row.defaultIsHomeVault ? homeVault : localVault, folder.GetFullPath());
        ASSERT_EQ(0u, C::OSGetLogDirectory(row.mode, folder));
        EXPECT_EQ(state + "/corvanta/logs/" + row.logFolder, folder.GetFullPath());
        ASSERT_EQ(0u, C::GetPasteboardDirectory(folder));
        EXPECT_EQ(productFolder + "/preview-templates", folder.GetFullPath());
        ASSERT_EQ(0u, C::GetConfigFileSpec(folder));
        EXPECT_EQ(config + "/corvanta/" + row.configFile, folder.GetFullPath());
        ASSERT_EQ(0u, C::OSGetNameServerDatabaseFileSpec(folder));
        EXPECT_EQ(EnvFolder("XDG_RUNTIME_DIR") + "/corvanta/NameServer.db", folder.GetFullPath());
    }
    GFileSystemSpec logs;
    ASSERT_EQ(0u, C::OSGetLogDirectory(C::eVeridane, logs));
    EXPECT_EQ(state + "/corvanta/logs", logs.GetFullPath());
}

TEST(GOrchidraConfigTest, ModeWordsAndUnsetOrTestModeNames)
{
    for (TUInt32 value = 1; value <= 5; ++value)
    {
        const C::EProductMode mode = static_cast<C::EProductMode>(value);
        EXPECT_EQ(mode, C::StringToProductMode(C::ProductModeToString(mode)));
    }
    EXPECT_EQ("unknown", C::ProductModeToString(C::eUnknown));
    EXPECT_EQ("unknown", C::ProductModeToString(static_cast<C::EProductMode>(6)));
    EXPECT_EQ(C::eUnknown, C::StringToProductMode("Standalone"));
    EXPECT_EQ(C::eUnknown, C::StringToProductMode("unknown"));

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, C::SetProductMode(C::eUnknown, true));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, C::SetProductMode(static_cast<C::EProductMode>(6), true));

    ASSERT_EQ(0u, C::SetProductMode(C::eTest, false));  // no agent needed
    EXPECT_EQ("Veridane.db", C::GetDatabaseFileName());
    EXPECT_EQ("VDC", C::GetProductName(false));
    EXPECT_EQ("com.corvanta.VeridaneClient.conf", C::GetConfigFileName());
    EXPECT_EQ("Veridane.vdcache", C::OSGetDefaultVaultFolderName());
    std::string processName;
    EXPECT_EQ(0u, C::GetProcessNameForProductMode(C::eTest, processName));
    EXPECT_EQ("VERazu-rizo", processName);
    std::string extension = "x";
    EXPECT_EQ(CoreErrorCodes::kError, C::GetVaultPathExtensionForProductMode(C::eUnknown, extension));
    EXPECT_EQ("", extension);
    EXPECT_EQ(0u, C::GetVaultPathExtensionForProductMode(C::eVeridane, extension));
    EXPECT_EQ("vdcache", extension);
    EXPECT_EQ(CoreErrorCodes::kNotSupported,
              C::GetProcessNameForProductMode(static_cast<C::EProductMode>(9), processName));
}

TEST(GOrchidraConfigTest, ClientModeNeedsAnAgentUnlessTheCheckIsSkipped)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    // No agent runs in the sandbox; whether one is installed next to the
    // test program depends on the agent tests' stand-in.
    GFileSystemSpec installed;
    const bool haveAgent = C::OSGetPathToInstalledAgent(C::eClientServer, installed) == 0;
    const TUInt32 err = C::SetProductMode(C::eClientServer, false);
    if (!haveAgent)
    {
        EXPECT_EQ(C::kAgentNotFound, err);
        C::EProductMode unchanged = C::eUnknown;
        EXPECT_EQ(0u, C::GetRawProductMode(unchanged));
        EXPECT_EQ(C::eStandalone, unchanged);
    }
    C::EProductMode mode = C::eUnknown;
    EXPECT_EQ(0u, C::GetRawProductMode(mode));
    EXPECT_NE(C::eVeridane, mode);
    ASSERT_EQ(0u, C::SetProductMode(C::eClientServer, true));
    EXPECT_EQ(0u, C::GetRawProductMode(mode));
    EXPECT_EQ(C::eClientServer, mode);
    bool isClient = false;
    EXPECT_EQ(0u, C::GetIsClient(isClient));
    EXPECT_TRUE(isClient);
}

TEST(GOrchidraConfigTest, ReadsKeysWithDefaultsCommentsAndBadValues)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    LoadConfig("");
    // No settings: every getter gives its default.
    EXPECT_EQ(5u, C::GetNumOfflineDownloadThreads());
    EXPECT_EQ(10485760u, C::GetAgentMaxLogFileSize());
    EXPECT_EQ(900u, C::GetFontServerReplicationInterval());
    EXPECT_TRUE(C::StripLocalSubnetQualifier());
    EXPECT_FALSE(C::IsWizardHidden());
    EXPECT_EQ(25u, C::GetFavoriteBatchSize(true));
    EXPECT_EQ(100u, C::GetFavoriteBatchSize(false));
    EXPECT_EQ("Typewarden.log", C::GetDebugLogFileName());
    EXPECT_EQ("com.corvanta.tressory.v4.r1", C::GetProductID());
    EXPECT_EQ("", C::GetPNGDownloadsURLBase());
    EXPECT_EQ(GFileSystemSpec::GetEmptyFileSpec(), C::GetSwiftLoomDatabaseDownloadFolderSpec());
    std::string address = "x";
    TUInt16 port = 7;
    EXPECT_EQ(CoreErrorCodes::kNotFound, C::GetConfiguredServerSetting(address, port));
    EXPECT_EQ("", address);
    EXPECT_EQ(0u, port);
    bool enabled = false;
    unsigned int count = 0;
    EXPECT_EQ(0u, C::GetIsKinseekerEnabled(enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(0u, C::GetKinseekerNumFontsToRender(count));
    EXPECT_EQ(5u, count);

    LoadConfig("# settings\r\n"
               "Kinseeker.Enabled = NO\r\n"
               "\r\n"
               "ui.skip-wizard=Yes   \n"
               "kinseeker.renderer.font-count = 8 # eight\n"
               "fonts.downloads.threads = many\r"
               "font-adder.fonts-per-transaction = 12 per batch\n"
               "font-adder.face-separator-threads = 99999999999\n"
               "diagnostics.agent-max-log-size =\n"
               "no equals sign here\n"
               "server.address = fonts.example.com\n"
               "server.port = 8443\n"
               "client.product-id = a=b=c\n"
               "client.product-id = later\n"
               "kinseeker.search.zero-percent-score = 0\n"
               "kinseeker.search.max-codepoints = lots\n"
               "replication-manager.swiftloom.download-path = /srv/swift\n");
    EXPECT_EQ(0u, C::GetIsKinseekerEnabled(enabled));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(C::IsWizardHidden());
    EXPECT_EQ(0u, C::GetKinseekerNumFontsToRender(count));
    EXPECT_EQ(8u, count);
    EXPECT_EQ(0u, C::GetKinseekerMaxSearchCodepoints(count));
    EXPECT_EQ(10u, count);
    // Not a number, or too large: the key's default, never 0 threads.
    EXPECT_EQ(5u, C::GetNumOfflineDownloadThreads());
    EXPECT_EQ(2u, C::GetFaceSeparatorThreads());
    TUInt32 raw = 1;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, C::GetConfigFileSetting("fonts.downloads.threads", raw));
    EXPECT_EQ(1u, raw);
    EXPECT_EQ(12u, C::GetAddFontsPerTransaction());
    EXPECT_EQ(10485760u, C::GetAgentMaxLogFileSize());  // empty value: illegal line
    EXPECT_EQ("later", C::GetProductID());
    double score = 0;
    C::GetKinseekerZeroPercentScore(score);
    EXPECT_EQ(50000000.0, score);
    EXPECT_EQ("/srv/swift", C::GetSwiftLoomDatabaseDownloadFolderSpec().GetFullPath());
    EXPECT_EQ(0u, C::GetConfiguredServerSetting(address, port));
    EXPECT_EQ("fonts.example.com", address);
    EXPECT_EQ(8443u, port);

    C::SetConfigFileSetting("Client.Product-ID", "set");
    EXPECT_EQ("set", C::GetProductID());
    LoadConfig("client.product-id = a=b=c\n");
    EXPECT_EQ("a=b=c", C::GetProductID());
    LoadConfig("");
}

TEST(GOrchidraConfigTest, ServiceURLsAndLoggingLevels)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    LoadConfig("");
    const std::string defaultBase = C::GetBaseServiceURL();
    EXPECT_EQ(0u, defaultBase.rfind("https://", 0));
    EXPECT_EQ(defaultBase + "sessions", C::GetAuthServiceURL());
    EXPECT_EQ("https://h/a/x", C::CreateEndpointURL("https://h/a", "x"));
    EXPECT_EQ("https://h/a/x", C::CreateEndpointURL("https://h/a/", "x"));
    EXPECT_EQ("https://h/a//x", C::CreateEndpointURL("https://h/a/", "/x"));

    EXPECT_FALSE(C::IsCloudServiceConfigured());

    // Logins go to this service: a plain http base is refused, and then no
    // service counts as configured.
    LoadConfig("font-manager.cloud-url-base = http://cloud.example.com/api/\n");
    EXPECT_EQ(defaultBase, C::GetBaseServiceURL());
    EXPECT_FALSE(C::IsCloudServiceConfigured());
    LoadConfig("font-manager.cloud-url-base = " + defaultBase + "\n");
    EXPECT_TRUE(C::IsCloudServiceConfigured());
    LoadConfig("font-manager.cloud-url-base = https://cloud.example.com/v2\n"
               "diagnostics.logging-level.Config = Debug\n"
               "diagnostics.logging-level.default = Info\n");
    EXPECT_EQ("https://cloud.example.com/v2/sessions", C::GetAuthServiceURL());
    EXPECT_TRUE(C::IsCloudServiceConfigured());
    C::ApplyConfiguredLoggingLevels();
    EXPECT_TRUE(GLogger::GetSharedInstance().ShouldLog("config", GLogger::kLoggingLevel_Debug));
    EXPECT_TRUE(GLogger::GetSharedInstance().ShouldLog("elsewhere", GLogger::kLoggingLevel_Info));
    GLogger::GetSharedInstance().ResetAllLoggingLevels();
    LoadConfig("");
}

TEST(GOrchidraConfigTest, ConfiguredVaultLocationInClientModes)
{
    const std::string product = EnvFolder("XDG_DATA_HOME") + "/corvanta/VDC";
    const std::string local = product + "/" + Uid() + "/Veridane.vdcache";
    const std::string home = product + "/Veridane.vdcache";
    struct
    {
        const char* config;
        std::string expected;
    } rows[] = {
        {"", local},
        {"vault.location = HOME\n", home},
        {"vault.location = shared\n", local},
        {"vault.location = Default\n", local},
        {"vault.location = moon\n", local},
    };
    ASSERT_EQ(0u, C::SetProductMode(C::eClientServer, true));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.config);
        LoadConfig(row.config);
        GFileSystemSpec vault;
        ASSERT_EQ(0u, C::GetVaultDirectory(vault));
        EXPECT_EQ(row.expected, vault.GetFullPath());
    }
    ASSERT_EQ(0u, C::SetProductMode(C::eThinClient, true));
    LoadConfig("vault.location = local\n");
    GFileSystemSpec vault;
    ASSERT_EQ(0u, C::GetVaultDirectory(vault));
    EXPECT_EQ(EnvFolder("XDG_DATA_HOME") + "/corvanta/Vuziva Client/" + Uid() + "/HalvernVuzivaClient.vdcache",
              vault.GetFullPath());
    LoadConfig("restore.in-place-path = /srv/restored\n");
    ASSERT_EQ(0u, C::GetInPlaceFontsRestoreDirectory(vault));
    EXPECT_EQ("/srv/restored", vault.GetFullPath());
    LoadConfig("");
    std::string design;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, C::GetDesignFontsDirectory("", design));
    const std::string root = FmTestMakeTempFolder("vault");
    EXPECT_EQ(0u, C::GetDesignFontsDirectory(root, design));
    EXPECT_EQ(root + "/P", design);
}

// Standalone remembers the vault in the preferences; a remembered vault that
// has gone (an unmounted disk) is reported, not replaced by a new one.
TEST(GOrchidraConfigTest, StandaloneVaultComesFromThePreferences)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    LoadConfig("vault.location = shared\n");  // not looked at in standalone
    GOrchidraPreferences& prefs = GOrchidraPreferences::GetSharedInstance();
    ASSERT_EQ(0u, prefs.SetVaultPath(""));
    GFileSystemSpec vault;
    ASSERT_EQ(0u, C::GetVaultDirectory(vault));
    const std::string expected =
        EnvFolder("XDG_DATA_HOME") + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
    EXPECT_EQ(expected, vault.GetFullPath());
    std::string stored;
    ASSERT_EQ(0u, prefs.GetVaultPath(stored));
    EXPECT_EQ(expected, stored);

    const std::string elsewhere = FmTestMakeTempFolder("elsewhere");
    ASSERT_EQ(0u, prefs.SetVaultPath(elsewhere));
    ASSERT_EQ(0u, C::GetVaultDirectory(vault));
    EXPECT_EQ(elsewhere, vault.GetFullPath());

    ASSERT_EQ(0u, prefs.SetVaultPath("/media/unplugged/My.lumeravault"));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound, C::GetVaultDirectory(vault));
    EXPECT_EQ("/media/unplugged/My.lumeravault", vault.GetFullPath());
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec("/media/unplugged/My.lumeravault")));

    // The default place, recorded by a first start that failed before it
    // made the vault there, is no unmounted disk: it stays the vault's place.
    ASSERT_EQ(0u, prefs.SetVaultPath(expected));
    ASSERT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(expected)));
    EXPECT_EQ(0u, C::GetVaultDirectory(vault));
    EXPECT_EQ(expected, vault.GetFullPath());
    ASSERT_EQ(0u, prefs.SetVaultPath(""));
    LoadConfig("");
}

namespace
{
bool gLoggedIn = false;
TSInt32 gServerType = 1;
TUInt32 FakeLoginState(bool& loggedIn, TSInt32& serverType)
{
    loggedIn = gLoggedIn;
    if (gLoggedIn)
        serverType = gServerType;
    return 0;
}
}  // namespace

TEST(GOrchidraConfigTest, TestModeFollowsTheLoginState)
{
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(
                      GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                      GKeyValueDatabase::CreateKeyValueSchema(false)));
    C::SetLoginStateReader(&FakeLoginState);
    ASSERT_EQ(0u, C::SetProductMode(C::eTest, true));
    struct
    {
        bool loggedIn;
        TSInt32 serverType;
        const char* config;
        C::EProductMode expected;
    } rows[] = {
        {false, 1, "", C::eStandalone},
        {true, 3, "", C::eStandalone},
        {true, 1, "test.client-product-mode = ThinClient\n", C::eThinClient},
        {true, 1, "", C::eClientServer},
        {true, 1, "test.client-product-mode = moon\n", C::eClientServer},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.config);
        gLoggedIn = row.loggedIn;
        gServerType = row.serverType;
        LoadConfig(row.config);
        C::EProductMode mode = C::eUnknown;
        ASSERT_EQ(0u, C::GetProductMode(mode));
        EXPECT_EQ(row.expected, mode);
        bool isClient = true;
        ASSERT_EQ(0u, C::GetIsClient(isClient));
        EXPECT_EQ(row.expected != C::eStandalone, isClient);
        C::EProductMode raw = C::eUnknown;
        ASSERT_EQ(0u, C::GetRawProductMode(raw));
        EXPECT_EQ(C::eTest, raw);
        EXPECT_EQ("Veridane.db", C::GetDatabaseFileName());
        EXPECT_EQ(row.expected == C::eStandalone ? "com.corvanta.TressoryLumera.db" : "com.corvanta.VeridaneClient.db",
                  C::GetPreferencesFileName());
    }
    LoadConfig("");
    C::SetLoginStateReader(nullptr);
    C::EProductMode mode = C::eClientServer;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, C::GetProductMode(mode));
    EXPECT_EQ(C::eClientServer, mode);
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
}

TEST(GOrchidraConfigTest, RuntimeFolderIsPrivateAndExclusionListMayBeMissing)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    GFileSystemSpec runtime;
    ASSERT_EQ(0u, C::GetRuntimeDataFolderSpec(runtime));
    struct stat st;
    ASSERT_EQ(0, ::stat(runtime.GetFullPath().c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777u);

    GFileSystemSpec exclusionList;
    EXPECT_EQ(GFileSystem::kFileNotFound, C::GetExclusionListFileSpec(exclusionList));
    GFileSystemSpec typekit;
    ASSERT_EQ(0u, C::OSGetTypekitFontsFolderSpec(typekit));
    EXPECT_EQ(EnvFolder("XDG_DATA_HOME") + "/Adobe/CoreSync/plugins/livetype/.r", typekit.GetFullPath());
}
