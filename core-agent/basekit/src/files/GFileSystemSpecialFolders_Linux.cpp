// Special folders on Linux: the macOS folders map to the XDG folders, all
// taken from the environment so that a test sandboxes them through HOME and
// XDG_*:
//
//   temporary folder               $TMPDIR, else /tmp
//   Library (user and machine),    $XDG_DATA_HOME (~/.local/share); machine-wide
//   Application Support            data stays per user, never world-writable
//   Logs                           $XDG_STATE_HOME/corvanta/logs
//   home                           $HOME, else the password database
//   Desktop, Documents, shared     see GFileSystem_Mac.h
//
// Relative XDG values are ignored, as the XDG rules ask. The cached folders
// are made (0700) when missing, since their macOS counterparts always exist.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"
#include "GLogger.h"
#include "GMutex.h"
#include "GScopedLock.h"

namespace {

const char* const kLogId = "FileSystem";

// An environment value that is an absolute path; relative values are
// ignored, as the XDG rules ask.
std::string AbsoluteEnv(const char* szName)
{
    const char* szValue = std::getenv(szName);
    if (szValue == nullptr || szValue[0] != '/')
        return std::string();
    return szValue;
}

// $HOME, else the password database's home folder; empty when neither.
std::string HomeFolder()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* pResult = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &pResult) == 0 &&
        pResult != nullptr && pResult->pw_dir != nullptr && pResult->pw_dir[0] == '/')
        return pResult->pw_dir;
    return std::string();
}

// An XDG base folder: the variable when set, else home + the default.
std::string XdgFolder(const char* szVariable, const char* szHomeDefault)
{
    std::string folder = AbsoluteEnv(szVariable);
    if (!folder.empty())
        return folder;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + szHomeDefault;
}

std::string DataHome()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string ConfigHome()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string StateHome()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

// The user-dirs value of XDG_<name>_DIR ("$HOME/..." or an absolute path),
// read from $XDG_CONFIG_HOME/user-dirs.dirs; else home + the fallback.
std::string UserDir(const std::string& strName, const char* szFallback)
{
    const std::string home = HomeFolder();
    const std::string config = ConfigHome();
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        const std::string key = "XDG_" + strName + "_DIR=";
        std::string line;
        std::string found;
        while (std::getline(in, line)) {
            if (line.compare(0, key.size(), key) != 0)
                continue;
            std::string value = line.substr(key.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (value.compare(0, 5, "$HOME") == 0 && !home.empty())
                value = home + value.substr(5);
            if (!value.empty() && value[0] == '/')
                found = value; // the file's last line for a key wins, as in the shell
        }
        if (!found.empty())
            return found;
    }
    return home.empty() ? std::string() : home + "/" + szFallback;
}

GFileSystemSpec MakeSpec(const std::string& strPath)
{
    GFileSystemSpec spec;
    (void)spec.SetFullPath(strPath);
    return spec;
}

// Folders that a fresh account may not have yet; macOS always has its
// Library, so the XDG base folder is made (0700) as the XDG rules ask.
bool EnsureFolder(const std::string& strFolder)
{
    return !strFolder.empty() && GFileSystem::EnsureDirectory(MakeSpec(strFolder)) == 0;
}

// Every link of every component resolved; empty when a component or a
// link's target is missing, or links loop (the kernel bounds the chain).
std::string ResolveLinks(const std::string& strPath)
{
    char resolved[PATH_MAX];
    if (strPath.empty() || ::realpath(strPath.c_str(), resolved) == nullptr)
        return std::string();
    return resolved;
}

// The cached lookups share one procedure; each has its own cache and lock.
// A cache holds its folder for one generation of the environment: forgetting
// the folders starts a new one.
std::atomic<unsigned> gFolderGeneration{0};

struct SFolderCache
{
    GMutex mutex;
    GFileSystemSpec folder;
    unsigned generation = 0;
};

TUInt32 CachedLookup(SFolderCache& cache, const std::string& strBase, const char* szAppend,
                     GFileSystemSpec& outDir)
{
    GScopedLock lock(cache.mutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    const unsigned generation = gFolderGeneration.load();
    if (cache.generation == generation && cache.folder != GFileSystemSpec::GetEmptyFileSpec()) {
        outDir = cache.folder;
        return 0;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strBase.empty(), CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !EnsureFolder(strBase),
             GFileSystem::kDirectoryNotFound);
    std::string dir = ResolveLinks(strBase);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, dir.empty(), GFileSystem::kDirectoryNotFound);
    if (szAppend != nullptr) {
        // macOS always has its Logs folder; ours is made (0700) like the base.
        dir += std::string("/") + szAppend;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !EnsureFolder(dir), GFileSystem::kDirectoryNotFound);
    }
    GFileSystemSpec found;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found.SetFullPath(dir));
    cache.folder = found;
    cache.generation = generation;
    outDir = cache.folder;
    return 0;
}

} // namespace

const TSInt16 GFileSystem_Mac::kOnSystemDisk;
const TSInt16 GFileSystem_Mac::kOnAppropriateDisk;
const TSInt16 GFileSystem_Mac::kSystemDomain;
const TSInt16 GFileSystem_Mac::kLocalDomain;
const TSInt16 GFileSystem_Mac::kNetworkDomain;
const TSInt16 GFileSystem_Mac::kUserDomain;
const TUInt32 GFileSystem_Mac::kDesktopFolderType;
const TUInt32 GFileSystem_Mac::kDocumentsFolderType;
const TUInt32 GFileSystem_Mac::kSharedUserDataFolderType;
const TUInt32 GFileSystem_Mac::kPreferencesFolderType;
const TUInt32 GFileSystem_Mac::kFontsFolderType;
const bool GFileSystem_Mac::kCreateFolder;
const bool GFileSystem_Mac::kDontCreateFolder;

TUInt32 GFileSystem::OSGetTempDirectory(GFileSystemSpec& outDir)
{
    std::string tmp = AbsoluteEnv("TMPDIR");
    if (tmp.empty())
        tmp = "/tmp";
    outDir = tmp; // assigned as a text, so a trailing separator goes
    return 0;
}

TUInt32 GFileSystem::OSGetSystemAppDataDirectory(GFileSystemSpec& outDir)
{
    // Machine-wide data stays in the user's data folder: nothing here is
    // shared between users, and no folder of ours is world-writable.
    static SFolderCache sSystemAppData;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CachedLookup(sSystemAppData, DataHome(), nullptr, outDir));
    return 0;
}

void GFileSystem::OSForgetSpecialFolders()
{
    gFolderGeneration.fetch_add(1);
}

TUInt32 GFileSystem::OSGetUsersAppDataDirectory(GFileSystemSpec& outDir)
{
    static SFolderCache sUserAppData;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CachedLookup(sUserAppData, DataHome(), nullptr, outDir));
    return 0;
}

TUInt32 GFileSystem::OSGetUsersAppSupportDirectory(GFileSystemSpec& outDir)
{
    static SFolderCache sUserAppData;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CachedLookup(sUserAppData, DataHome(), nullptr, outDir));
    return 0;
}

TUInt32 GFileSystem::OSGetUsersRoamingAppDataDirectory(GFileSystemSpec&)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GFileSystem::OSGetUsersLogDirectory(GFileSystemSpec& outDir)
{
    static SFolderCache sUsersLogDir;
    const TUInt32 err = CachedLookup(sUsersLogDir, StateHome(), "corvanta/logs", outDir);
    // Named all the same, so that a caller can say which folder it lacks.
    if (err != 0 && !StateHome().empty())
        (void)outDir.SetFullPath(StateHome() + "/corvanta/logs");
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

std::string GFileSystem::OSGetUsersDataHomePath()
{
    return DataHome();
}

std::string GFileSystem::OSGetUsersConfigHomePath()
{
    return ConfigHome();
}

std::string GFileSystem::OSGetUsersLogDirectoryPath()
{
    const std::string state = StateHome();
    return state.empty() ? std::string() : state + "/corvanta/logs";
}

TUInt32 GFileSystem::OSGetUsersRootDirectory(GFileSystemSpec& outDir)
{
    const std::string dir = HomeFolder();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, dir.empty(), CoreErrorCodes::kNullPointer);
    (void)outDir.SetFullPath(dir);
    return 0;
}

TUInt32 GFileSystem::OSGetDesktopDirectory(GFileSystemSpec& outDir)
{
    return GFileSystem_Mac::FSFindFolderToFileSystemSpec(
        GFileSystem_Mac::kUserDomain, GFileSystem_Mac::kDesktopFolderType,
        GFileSystem_Mac::kCreateFolder, outDir);
}

TUInt32 GFileSystem::OSGetDocumentsDirectory(GFileSystemSpec& outDir)
{
    return GFileSystem_Mac::FSFindFolderToFileSystemSpec(
        GFileSystem_Mac::kUserDomain, GFileSystem_Mac::kDocumentsFolderType,
        GFileSystem_Mac::kCreateFolder, outDir);
}

TUInt32 GFileSystem::OSGetSharedUserDirectory(GFileSystemSpec& outDir)
{
    return GFileSystem_Mac::FSFindFolderToFileSystemSpec(
        GFileSystem_Mac::kUserDomain, GFileSystem_Mac::kSharedUserDataFolderType,
        GFileSystem_Mac::kCreateFolder, outDir);
}

TUInt32 GFileSystem_Mac::FSFindFolderToFileSystemSpec(TSInt16 nDomain, TUInt32 nFolderType,
                                                      bool bCreate, GFileSystemSpec& outFolder)
{
    outFolder = GFileSystemSpec::GetEmptyFileSpec();

    std::string folder;
    const bool bUser = nDomain == kUserDomain;
    switch (nFolderType) {
    case kDesktopFolderType:
        if (bUser)
            folder = UserDir("DESKTOP", "Desktop");
        break;
    case kDocumentsFolderType:
        if (bUser)
            folder = UserDir("DOCUMENTS", "Documents");
        break;
    case kSharedUserDataFolderType:
        if (bUser)
            folder = DataHome();
        break;
    case kPreferencesFolderType:
        if (bUser)
            folder = ConfigHome().empty() ? std::string() : ConfigHome() + "/corvanta";
        else if (nDomain == kLocalDomain)
            folder = "/etc/corvanta";
        break;
    case kFontsFolderType:
        if (bUser)
            folder = DataHome().empty() ? std::string() : DataHome() + "/fonts";
        else if (nDomain == kLocalDomain)
            folder = "/usr/local/share/fonts";
        else if (nDomain == kSystemDomain)
            folder = "/usr/share/fonts";
        break;
    default:
        break;
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, folder.empty(), CoreErrorCodes::kError);

    const GFileSystemSpec folderSpec = MakeSpec(folder);
    if (!GFileSystem::OSDoesDirectoryExist(folderSpec)) {
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !bCreate, GFileSystem::kFileNotFound);
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
                 GFileSystem::EnsureDirectory(folderSpec) != 0, CoreErrorCodes::kError);
    }

    const std::string resolved = ResolveLinks(folder);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, resolved.empty(), CoreErrorCodes::kError);
    (void)outFolder.SetFullPath(resolved);
    return 0;
}
