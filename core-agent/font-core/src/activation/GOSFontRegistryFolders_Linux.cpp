// The system's font folders: fontconfig's own list with the user's folders
// and the classic per-domain ones.

#include "GOSFontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <atomic>
#include <cstdlib>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFileSystem_Mac.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GScopedLock.h"

namespace
{
// Logged with the intake of fonts, which classifies its files by these folders.
const char* const kLogId = "FontAdderHandler";

enum ESlot
{
    kSlotUser = 0,
    kSlotLocal = 1,
    kSlotNetwork = 2,
    kSlotSystem = 3,
    kSlotCount = 4
};

// One list of folders per kind: here a user has two font folders, and
// fontconfig may name further system ones.
std::array<std::vector<std::string>, kSlotCount> sSystemPaths;
// The same as specs, made once: a scan asks where each of thousands of
// files lies.
std::array<std::vector<GFileSystemSpec>, kSlotCount> sSystemFolders;
std::atomic<bool> sSystemPathsFilled(false);
GMutex sSystemPathsMutex;

// The domain's font folder, resolved; nothing when it does not exist.
TUInt32 FindSystemFontFolder(TSInt16 domain, std::vector<std::string>& folders)
{
    GFileSystemSpec folder;
    const TUInt32 err = GFileSystem_Mac::FSFindFolderToFileSystemSpec(domain, GFileSystem_Mac::kFontsFolderType,
                                                                      GFileSystem_Mac::kDontCreateFolder, folder);
    if (err == GFileSystem::kFileNotFound)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, err);
    folders.push_back(folder.GetFullPath());
    return 0;
}

bool IsListed(const std::array<std::vector<std::string>, kSlotCount>& table, const GFileSystemSpec& folder)
{
    for (const std::vector<std::string>& slot : table)
        for (const std::string& listed : slot)
            if (GFileSystemSpec(listed).GetFullPath() == folder.GetFullPath() || GFileSystemSpec(listed).IsSubpath(folder))
                return true;
    return false;
}

// Further folders fontconfig reads fonts from, outside the home folder
// (where the user's folders and our own activation links live).
void AddFontconfigSystemFolders(std::array<std::vector<std::string>, kSlotCount>& table)
{
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return;
    const char* home = std::getenv("HOME");
    const GFileSystemSpec homeFolder(home ? home : "");
    if (FcStrList* dirs = FcConfigGetFontDirs(config))
    {
        while (FcChar8* dir = FcStrListNext(dirs))
        {
            const GFileSystemSpec folder(reinterpret_cast<const char*>(dir));
            if (folder.GetFullPath().empty() || (home && (homeFolder.IsSubpath(folder) ||
                                                          homeFolder.GetFullPath() == folder.GetFullPath())))
                continue;
            if (GFileSystem::OSDoesDirectoryExist(folder) && !IsListed(table, folder))
                table[kSlotSystem].push_back(folder.GetFullPath());
        }
        FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
}

TUInt32 InitializeFontFolderPaths()
{
    if (sSystemPathsFilled.load(std::memory_order_acquire))
        return 0;
    GScopedLock lock(sSystemPathsMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (sSystemPathsFilled.load(std::memory_order_relaxed))
        return 0;

    std::array<std::vector<std::string>, kSlotCount> table;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindSystemFontFolder(GFileSystem_Mac::kUserDomain, table[kSlotUser]));
    // The older per-user folder fontconfig still reads.
    if (const char* home = std::getenv("HOME"))
    {
        GFileSystemSpec dotFonts(home);
        dotFonts.AppendPathComponent(".fonts");
        if (GFileSystem::OSDoesDirectoryExist(dotFonts))
            table[kSlotUser].push_back(dotFonts.GetFullPath());
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindSystemFontFolder(GFileSystem_Mac::kLocalDomain, table[kSlotLocal]));
    // No network font folders on this system: that slot stays empty.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            FindSystemFontFolder(GFileSystem_Mac::kSystemDomain, table[kSlotSystem]));
    AddFontconfigSystemFolders(table);

    sSystemPaths = table;
    for (size_t slot = 0; slot < kSlotCount; ++slot)
        sSystemFolders[slot].assign(table[slot].begin(), table[slot].end());
    sSystemPathsFilled.store(true, std::memory_order_release);
    return 0;
}
// Whether path lies inside the folder; no folder holds nothing.
bool IsInFolder(const GFileSystemSpec& folder, const std::string& path)
{
    return !folder.GetFullPath().empty() && folder.IsSubpath(GFileSystemSpec(path));
}
}  // namespace

TUInt32 GOSFontRegistry::OSGetSystemFontPaths(std::vector<std::string>& paths)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, InitializeFontFolderPaths());
    paths.clear();
    for (const std::vector<std::string>& slot : sSystemPaths)
        paths.insert(paths.end(), slot.begin(), slot.end());
    return 0;
}

TUInt32 GOSFontRegistry::OSGetSystemFontLocation(const std::string& path, EFontLocationType& location)
{
    location = kLocationType_Invalid;
    const GFileSystemSpec file(path);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, InitializeFontFolderPaths());

    static const std::array<EFontLocationType, kSlotCount> kKinds = {
        kLocationType_SystemUser, kLocationType_SystemLocal, kLocationType_SystemNetwork, kLocationType_System};
    for (size_t slot = 0; slot < kSlotCount; ++slot)
    {
        // Component by component: a file of "fontsOld" is not in "fonts".
        for (const GFileSystemSpec& folder : sSystemFolders[slot])
        {
            if (folder.IsSubpath(file))
            {
                location = kKinds[slot];
                return 0;
            }
        }
    }
    location = kLocationType_SystemUnknown;
    return 0;
}

TUInt32 GOSFontRegistry::GetSystemFontLocation(const std::string& path, EFontLocationType& location)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetSystemFontLocation(path, location));
    if (location == kLocationType_SystemUnknown && IsTypekitFont(path))
        location = kLocationType_Typekit;
    return 0;
}

TUInt32 GOSFontRegistry::GetSystemFontLocation(const std::string& path, const GFileSystemSpec& typekitFolder,
                                               EFontLocationType& location)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetSystemFontLocation(path, location));
    if (location == kLocationType_SystemUnknown && IsInFolder(typekitFolder, path))
        location = kLocationType_Typekit;
    return 0;
}

bool GOSFontRegistry::IsTypekitFont(const std::string& path)
{
    return IsInFolder(GetTypekitFontsFolder(), path);
}

GFileSystemSpec GOSFontRegistry::GetTypekitFontsFolder()
{
    GFileSystemSpec folder;
    const TUInt32 err = GOrchidraConfig::OSGetTypekitFontsFolderSpec(folder);
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        return GFileSystemSpec::GetEmptyFileSpec();
    }
    return folder;
}
