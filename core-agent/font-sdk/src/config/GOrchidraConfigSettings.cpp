// The configuration file: the in-memory settings map and its typed getters.

#include <cctype>
#include <limits>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GConfigurationFile.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GScopedLock.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Config";

// Guarded so that the command-line setter may run beside readers.
struct SConfigSettings
{
    GMutex mutex;
    GConfigurationFile::TConfigurationMap map;
};

// Made on first use and never freed: getters may run during process exit.
SConfigSettings& gConfigFileSettings()
{
    static SConfigSettings* sSettings = new SConfigSettings();
    return *sSettings;
}

const char* const kLoggingLevelPrefix = "diagnostics.logging-level.";

// A decimal number at the start of the trimmed text (reading stops at the
// first character that cannot continue it). False for a text that does not
// start with a digit or whose number exceeds maxValue.
bool ParseLeadingNumber(const std::string& text, TUInt64 maxValue, TUInt64& number)
{
    const std::string trimmed = GStringUtils::StripWhitespace(text);
    if (trimmed.empty() || !std::isdigit(static_cast<unsigned char>(trimmed[0])))
        return false;
    TUInt64 value = 0;
    for (char c : trimmed)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        const TUInt64 digit = static_cast<TUInt64>(c - '0');
        if (value > (maxValue - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    number = value;
    return true;
}

template <typename T>
TUInt32 GetNumberSetting(const std::string& key, T& value)
{
    std::string text;
    const TUInt32 err = GOrchidraConfig::GetConfigFileSetting(key, text);
    if (err != 0)
        return err;  // absent: already logged at Debug
    TUInt64 number = 0;
    if (!ParseLeadingNumber(text, std::numeric_limits<T>::max(), number))
    {
        GLogger::GetSharedInstance().LogWarning(
            kLogId, "Configuration value ('%s') of key ('%s') is not a number; using the default",
            text.c_str(), key.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
    }
    value = static_cast<T>(number);
    return CoreErrorCodes::kSuccess;
}

template <typename T>
T NumberOrDefault(const char* key, T defaultValue)
{
    T value = defaultValue;
    return GetNumberSetting(key, value) == 0 ? value : defaultValue;
}

bool BoolOrDefault(const char* key, bool defaultValue)
{
    bool value = defaultValue;
    return GOrchidraConfig::GetConfigFileSetting(key, value) == 0 ? value : defaultValue;
}

const char* const kDefaultCloudURLBase = "https://cloud.corvanta.com/api/";
const char* const kDefaultLustrelleURL = "https://inspiration.corvanta.com/lustrelle-panel.html";
}  // namespace

TUInt32 GOrchidraConfig::GetConfigFileSpec(GFileSystemSpec& fileSpec)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetConfigFileBaseFolder(folder));
    folder.AppendPathComponent(GetConfigFileName());
    if (!GFileSystem::OSDoesFileExist(folder))
    {
        // The machine-wide file, read-only, serves when the user has none.
        GFileSystemSpec machineFile("/etc/corvanta");
        machineFile.AppendPathComponent(GetConfigFileName());
        if (GFileSystem::OSDoesFileExist(machineFile))
        {
            fileSpec = machineFile;
            return CoreErrorCodes::kSuccess;
        }
    }
    fileSpec = folder;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::ReadConfigFile()
{
    GFileSystemSpec fileSpec;
    if (GetConfigFileSpec(fileSpec) != 0)
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Failed to get path to config file");
        return CoreErrorCodes::kSuccess;
    }
    // A folder at the file's name is no missing file: the user's settings
    // would be left out unnoticed.
    if (GFileSystem::OSDoesDirectoryExist(fileSpec))
    {
        GLogger::GetSharedInstance().LogError(kLogId, "A folder stands at the config file's path '%s'",
                                              fileSpec.GetFullPath().c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kInvalidPath);
    }
    if (!GFileSystem::OSDoesFileExist(fileSpec))
    {
        GLogger::GetSharedInstance().LogDebug(kLogId, "No config file at path '%s'", fileSpec.GetFullPath().c_str());
        return CoreErrorCodes::kSuccess;
    }
    GConfigurationFile::TConfigurationMap newSettings;
    const TUInt32 err = GConfigurationFile::ParseFile(fileSpec, newSettings);
    if (err != 0)
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Error loading config file at path '%s', err = %u",
                                                fileSpec.GetFullPath().c_str(), err);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    SConfigSettings& settings = gConfigFileSettings();
    GScopedLock lock(settings.mutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    settings.map.swap(newSettings);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetConfigFileSetting(const std::string& key, std::string& value)
{
    const std::string lowerKey = GStringUtils::OSToLowerCase(key);
    SConfigSettings& settings = gConfigFileSettings();
    {
        GScopedLock lock(settings.mutex, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        const auto it = settings.map.find(lowerKey);
        if (it != settings.map.end())
        {
            value = it->second;
            return CoreErrorCodes::kSuccess;
        }
    }
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kNotFound;
}

TUInt32 GOrchidraConfig::GetConfigFileSetting(const std::string& key, bool& value)
{
    std::string text;
    const TUInt32 err = GetConfigFileSetting(key, text);
    if (err != 0)
        return err;
    value = GStringUtils::UTF8StringToBool(text);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetConfigFileSetting(const std::string& key, TUInt32& value)
{
    return GetNumberSetting(key, value);
}

TUInt32 GOrchidraConfig::GetConfigFileSetting(const std::string& key, TUInt64& value)
{
    return GetNumberSetting(key, value);
}

void GOrchidraConfig::SetConfigFileSetting(const std::string& key, const std::string& value)
{
    SConfigSettings& settings = gConfigFileSettings();
    GScopedLock lock(settings.mutex, true, nullptr);
    if (!lock.IsLocked())
        return;
    settings.map[GStringUtils::OSToLowerCase(key)] = value;
}

void GOrchidraConfig::ApplyConfiguredLoggingLevels()
{
    GConfigurationFile::TConfigurationMap copy;
    {
        SConfigSettings& settings = gConfigFileSettings();
        GScopedLock lock(settings.mutex, true, nullptr);
        if (!lock.IsLocked())
            return;
        copy = settings.map;
    }
    GLogger& logger = GLogger::GetSharedInstance();
    for (const auto& entry : copy)
    {
        if (!GStringUtils::BeginsWith(entry.first, kLoggingLevelPrefix))
            continue;
        const std::string identifier =
            GStringUtils::OSToLowerCase(entry.first.substr(std::string(kLoggingLevelPrefix).size()));
        const GLogger::LoggingLevel level = GLogger::StringToLevel(entry.second);
        if (identifier == "default")
            logger.SetDefaultLoggingLevel(level);
        else
            logger.SetLoggingLevelForIdentifier(identifier, level);
    }
}

TUInt32 GOrchidraConfig::GetConfiguredServerSetting(std::string& address, TUInt16& port)
{
    address.clear();
    port = 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetConfigFileSetting(GetConfigFileKey_ServerAddress(), address));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, address.empty(), CoreErrorCodes::kNotFound);
    std::string portText;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GetConfigFileSetting(GetConfigFileKey_ServerPort(), portText));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, portText.empty(), CoreErrorCodes::kNotFound);
    TUInt64 number = 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !ParseLeadingNumber(portText, std::numeric_limits<TUInt16>::max(), number),
             CoreErrorCodes::kInvalidParam);
    port = static_cast<TUInt16>(number);
    return CoreErrorCodes::kSuccess;
}

const std::string& GOrchidraConfig::GetConfigFileKey_CloudURLBase()
{
    static const std::string s("font-manager.cloud-url-base");
    return s;
}

const std::string& GOrchidraConfig::GetConfigFileKey_ServerAddress()
{
    static const std::string s("server.address");
    return s;
}

const std::string& GOrchidraConfig::GetConfigFileKey_ServerPort()
{
    static const std::string s("server.port");
    return s;
}

bool GOrchidraConfig::IsHttpsURL(const std::string& url)
{
    return url.size() > 8 && GStringUtils::CompareStringsNoCase(url.substr(0, 8), "https://") == 0;
}

std::string GOrchidraConfig::GetBaseServiceURL()
{
    const std::string url =
        GetConfigFileSettingOrDefault<std::string>(GetConfigFileKey_CloudURLBase(), kDefaultCloudURLBase);
    // Logins travel to this service, so only a TLS URL is accepted.
    const bool isHttps = IsHttpsURL(url);
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, !isHttps, CoreErrorCodes::kInvalidParam);
    return isHttps ? url : kDefaultCloudURLBase;
}

bool GOrchidraConfig::IsCloudServiceConfigured()
{
    std::string url;
    if (GetConfigFileSetting(GetConfigFileKey_CloudURLBase(), url) != 0)
        return false;
    // A refused base would send the client to the built-in service instead.
    return IsHttpsURL(url);
}

std::string GOrchidraConfig::CreateEndpointURL(const std::string& baseURL, const std::string& endpoint)
{
    std::string url = baseURL;
    GStringUtils::EnsureEndsWith(url, "/");
    return url + endpoint;
}

std::string GOrchidraConfig::GetAuthServiceURL()
{
    return CreateEndpointURL(GetBaseServiceURL(), "sessions");
}

TUInt32 GOrchidraConfig::GetSessionVerificationKey(std::string& key)
{
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            GetConfigFileSetting("font-manager.session-verification-key", key));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetAgentMaxLogFileSize() { return NumberOrDefault<TUInt32>("diagnostics.agent-max-log-size", 10485760); }
bool GOrchidraConfig::IsWizardHidden() { return BoolOrDefault("ui.skip-wizard", false); }
std::string GOrchidraConfig::GetProductID()
{
    return GetConfigFileSettingOrDefault<std::string>("client.product-id", "com.corvanta.tressory.v4.r1");
}
TUInt64 GOrchidraConfig::GetFontServerReplicationInterval() { return NumberOrDefault<TUInt64>("font-server.replication-interval", 900); }
TUInt32 GOrchidraConfig::GetWebFontDataReplicationInterval() { return NumberOrDefault<TUInt32>("webfonts.replication-interval", 86400); }
TUInt32 GOrchidraConfig::GetNumOfflineDownloadThreads() { return NumberOrDefault<TUInt32>("fonts.downloads.threads", 5); }
bool GOrchidraConfig::StripLocalSubnetQualifier() { return BoolOrDefault("serverIF.strip-local-subnet-qualifier", true); }
TUInt32 GOrchidraConfig::GetShouldLogoutWhenOSSessionEnds(bool& value)
{
    value = BoolOrDefault("login.logout-at-os-session-ends", false);
    return CoreErrorCodes::kSuccess;
}
TUInt32 GOrchidraConfig::GetFontFaceReplicationPageSize() { return NumberOrDefault<TUInt32>("replication-manager.font-face-page-size", 100); }
bool GOrchidraConfig::GetFontFaceReplicationBatchFontFiles() { return BoolOrDefault("replication-manager.font-face-batch-files", true); }
bool GOrchidraConfig::GetFontFaceReplicationBatchFamilyGroups() { return BoolOrDefault("replication-manager.font-face-batch-family-groups", true); }
TUInt32 GOrchidraConfig::GetBulkReplicationThreshold() { return NumberOrDefault<TUInt32>("replication-manager.bulk-replication-threshold", 10000); }
TUInt32 GOrchidraConfig::GetReplicationInterval() { return NumberOrDefault<TUInt32>("replication-manager.replication-interval", 0); }
bool GOrchidraConfig::RecordReplicationMetrics() { return BoolOrDefault("replication-manager.record-metrics", false); }
TUInt32 GOrchidraConfig::GetIncrementalReplicationMaxFontAddBatchSize()
{
    return NumberOrDefault<TUInt32>("replication-manager.incremental-replication-max-font-add-batch-size", 100);
}
bool GOrchidraConfig::GetIsSwiftLoomReplicationEnabled() { return BoolOrDefault("replication-manager.swiftloom.enabled", true); }
GFileSystemSpec GOrchidraConfig::GetSwiftLoomDatabaseDownloadFolderSpec()
{
    std::string text;
    GFileSystemSpec folder;
    if (GetConfigFileSetting("replication-manager.swiftloom.download-path", text) == 0 && !text.empty())
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, folder.SetFullPath(text));
    return folder;
}
TUInt32 GOrchidraConfig::GetAddFontsPerTransaction() { return NumberOrDefault<TUInt32>("font-adder.fonts-per-transaction", 25); }
TUInt32 GOrchidraConfig::GetFaceSeparatorThreads() { return NumberOrDefault<TUInt32>("font-adder.face-separator-threads", 2); }
TUInt32 GOrchidraConfig::GetMaxQueuedFaceSeparatedFonts() { return NumberOrDefault<TUInt32>("font-adder.max-queued-face-separated-fonts", 50); }
TUInt32 GOrchidraConfig::GetSleepTimeWhenMaxQueuedFonts() { return NumberOrDefault<TUInt32>("font-adder.sleep-time-when-max-queued-fonts", 150); }
TUInt32 GOrchidraConfig::GetSleepTimeAfterAddingFonts() { return NumberOrDefault<TUInt32>("font-adder.sleep-time-after-adding-fonts", 50); }
TUInt32 GOrchidraConfig::GetSleepTimeWhileNothingToAdd() { return NumberOrDefault<TUInt32>("font-adder.sleep-time-while-nothing-to-add", 50); }
TUInt32 GOrchidraConfig::GetShouldDeactivateFontsAtShutdown(bool& value)
{
    value = BoolOrDefault("font.deactivate-at-shutdown", false);
    return CoreErrorCodes::kSuccess;
}
bool GOrchidraConfig::GetIsLicenseComplianceCheckingEnabled() { return BoolOrDefault("font.license-compliance.enabled", true); }
TUInt32 GOrchidraConfig::GetMaxFontsToPreviewDeactivate() { return NumberOrDefault<TUInt32>("font-activation.max-fonts-to-preview-deactivate", 25); }
TUInt32 GOrchidraConfig::GetSleepTimeAfterPreviewDeactivate() { return NumberOrDefault<TUInt32>("font-activation.sleep-time-after-preview-deactivation", 50); }
TUInt32 GOrchidraConfig::GetSleepTimeAfterGlobalFontDeactivation() { return NumberOrDefault<TUInt32>("font-activation.sleep-time-after-global-deactivation", 200); }
TUInt32 GOrchidraConfig::GetSleepTimeAfterGlobalFontActivation() { return NumberOrDefault<TUInt32>("font-activation.sleep-time-after-global-activation", 0); }
bool GOrchidraConfig::GetPNGFileCachingEnabled() { return BoolOrDefault("font-manager.cache-png-files", true); }
std::string GOrchidraConfig::GetPNGDownloadsURLBase()
{
    return GetConfigFileSettingOrDefault<std::string>("font-manager.png-url-base", std::string());
}
TUInt32 GOrchidraConfig::GetRemoveFontsFromSetsServerBatchSize() { return NumberOrDefault<TUInt32>("set-manager.remove-fonts-from-sets-batch-size", 25); }
TUInt32 GOrchidraConfig::GetDeleteAllTemporaryFontsBatchSize() { return NumberOrDefault<TUInt32>("font-manager.delete-all-temporary-fonts-batch-size", 10); }
TUInt32 GOrchidraConfig::GetAddFontsToSetsServerBatchSize() { return NumberOrDefault<TUInt32>("set-manager.add-fonts-to-sets-batch-size", 25); }
TUInt32 GOrchidraConfig::GetDeleteSetsServerBatchSize() { return NumberOrDefault<TUInt32>("set-manager.delete-sets-batch-size", 1); }
TUInt32 GOrchidraConfig::GetRemoveFontsFromWGServerBatchSize() { return NumberOrDefault<TUInt32>("workgroup-manager.remove-fonts-from-wg-batch-size", 25); }
TUInt32 GOrchidraConfig::GetFavoriteBatchSize(bool adding)
{
    return adding ? NumberOrDefault<TUInt32>("font-manager.add-favorites-batch-size", 25)
                  : NumberOrDefault<TUInt32>("font-manager.remove-favorites-batch-size", 100);
}
TUInt32 GOrchidraConfig::GetMoveFontsBatchSize() { return NumberOrDefault<TUInt32>("font-manager.move-fonts-batch-size", 25); }
bool GOrchidraConfig::EnableWindowsAppSetHooking() { return BoolOrDefault("font-manager.enable-win-app-sets", true); }

TUInt32 GOrchidraConfig::GetIsKinseekerEnabled(bool& value)
{
    value = true;
    const TUInt32 err = GetConfigFileSetting("kinseeker.enabled", value);
    if (err == CoreErrorCodes::kNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetKinseekerNumFontsToRender(unsigned int& value)
{
    value = 5;
    const TUInt32 err = GetNumberSetting<TUInt32>("kinseeker.renderer.font-count", value);
    // Absent, or not a number (already logged): the default stands.
    if (err == CoreErrorCodes::kNotFound || err == CoreErrorCodes::kInvalidParam)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetKinseekerMaxSearchCodepoints(unsigned int& value)
{
    value = 10;
    const TUInt32 err = GetNumberSetting<TUInt32>("kinseeker.search.max-codepoints", value);
    if (err == CoreErrorCodes::kNotFound || err == CoreErrorCodes::kInvalidParam)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

void GOrchidraConfig::GetKinseekerZeroPercentScore(double& value)
{
    value = 50000000.0;
    TUInt64 number = 0;
    if (GetNumberSetting<TUInt64>("kinseeker.search.zero-percent-score", number) == 0 && number != 0)
        value = static_cast<double>(number);
}

bool GOrchidraConfig::GetIsLustrelleEnabled() { return BoolOrDefault("lustrelle.enabled", true); }
std::string GOrchidraConfig::GetLustrelleBaseURL()
{
    return GetConfigFileSettingOrDefault<std::string>("lustrelle.url", kDefaultLustrelleURL);
}
