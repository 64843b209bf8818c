// Data folders and the vault in use.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GOrchidraPreferences.h"
#include "GProcessInfo.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Config";

const std::string& GetConfigFileKey_VaultLocation()
{
    static const std::string s("vault.location");
    return s;
}

const std::string& GetConfigFileValue_VaultLocationDefault()
{
    static const std::string s("default");
    return s;
}
}  // namespace

TUInt32 GOrchidraConfig::GetVaultDirectory(GFileSystemSpec& vaultDir)
{
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    switch (mode)
    {
    case eClientServer:
    case eTest:
    case eThinClient:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetConfiguredVaultDirectory(vaultDir));
        return CoreErrorCodes::kSuccess;
    case eStandalone:
    {
        std::string storedPath;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraPreferences::GetSharedInstance().GetVaultPath(storedPath));
        if (!storedPath.empty())
        {
            GFileSystemSpec stored;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, stored.SetFullPath(storedPath));
            vaultDir = stored;
            // A vault on a disk that is not mounted must not be replaced by
            // a new empty one behind the user's back. The default place is
            // no such disk: a first start that failed before making the
            // vault there has recorded it all the same.
            GFileSystemSpec defaultDir;
            const bool isDefault = GetDefaultVaultDirectory(defaultDir) == CoreErrorCodes::kSuccess &&
                                   defaultDir.GetFullPath() == stored.GetFullPath();
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !isDefault && !GFileSystem::OSDoesDirectoryExist(stored),
                     GFileSystem::kDirectoryNotFound);
            return CoreErrorCodes::kSuccess;
        }
        GFileSystemSpec defaultDir;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDefaultVaultDirectory(defaultDir));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    GOrchidraPreferences::GetSharedInstance().SetVaultPath(defaultDir.GetFullPath()));
        vaultDir = defaultDir;
        return CoreErrorCodes::kSuccess;
    }
    default:
        break;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kNotSupported;
}

TUInt32 GOrchidraConfig::GetVaultDirectory(std::string& vaultDir)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetVaultDirectory(folder));
    vaultDir = folder.GetFullPath();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetConfiguredVaultDirectory(GFileSystemSpec& vaultDir)
{
    std::string location;
    (void)GetConfigFileSetting(GetConfigFileKey_VaultLocation(), location);  // absent: the default
    if (location.empty())
        location = GetConfigFileValue_VaultLocationDefault();
    location = GStringUtils::OSToLowerCase(location);

    if (location == "local")
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetLocalVaultDirectory(vaultDir));
    else if (location == "home")
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetHomeVaultDirectory(vaultDir));
    else if (location == "shared")
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetSharedVaultDirectory(vaultDir));
    else
    {
        if (location != GetConfigFileValue_VaultLocationDefault())
            GLogger::GetSharedInstance().LogWarning(
                kLogId, "Unsupported value ('%s') for configuration key ('%s').  Using default vault location",
                location.c_str(), GetConfigFileKey_VaultLocation().c_str());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDefaultVaultDirectory(vaultDir));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetDefaultVaultDirectory(GFileSystemSpec& vaultDir)
{
    EProductMode mode = eUnknown;
    (void)GetRawProductMode(mode);
    if (mode == eThinClient || mode == eStandalone)
    {
        // Standalone has no data path, so this is also its local vault.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetHomeVaultDirectory(vaultDir));
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetLocalVaultDirectory(vaultDir));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetAgentDataDirectory(GFileSystemSpec& dataDir)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetSystemAppDataDirectory(folder));
    folder.AppendPathComponent(GOrchidraConfigInternal::OSGetCompanyFolderName());
    folder.AppendPathComponent(GetProductName(false));
    folder.AppendPathComponent(OSGetDataPath());
    dataDir = folder;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetLocalVaultDirectory(GFileSystemSpec& vaultDir)
{
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAgentDataDirectory(folder));
    folder.AppendPathComponent(OSGetDefaultVaultFolderName());
    vaultDir = folder;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetPasteboardDirectory(GFileSystemSpec& folder)
{
    GFileSystemSpec result;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersAppSupportDirectory(result));
    result.AppendPathComponent(GOrchidraConfigInternal::OSGetCompanyFolderName());
    result.AppendPathComponent(GetProductName(false));
    result.AppendPathComponent(GetPreviewTemplatesFolder());
    folder = result;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetInPlaceFontsRestoreDirectory(GFileSystemSpec& folder)
{
    std::string configured;
    if (GetConfigFileSetting("restore.in-place-path", configured) == 0)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, "VaultArchiver", folder.SetFullPath(configured));
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, "VaultArchiver", GFileSystem::OSGetDocumentsDirectory(folder));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetRuntimeDataFolderSpec(GFileSystemSpec& folder)
{
    // The file layer makes it 0700 and checks that it is the user's own.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersRuntimeDirectory(folder));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetExclusionListFileSpec(GFileSystemSpec& fileSpec)
{
    GFileSystemSpec beside;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GProcessInfo::GetFileBesideCurrentProcess(OSGetExclusionListFileName(), beside));
    if (GFileSystem::OSDoesFileExist(beside))
    {
        fileSpec = beside;
        return CoreErrorCodes::kSuccess;
    }
    const TUInt32 err = OSGetExclusionListFileSpec(fileSpec);
    CHK_ERR(err == GFileSystem::kFileNotFound ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error, kLogId,
            err);
    return CoreErrorCodes::kSuccess;
}
