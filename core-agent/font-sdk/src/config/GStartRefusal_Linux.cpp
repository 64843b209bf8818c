#include "GStartRefusal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GConfigurationFile.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GOrchidraPreferences.h"
#include "GSqliteDatabase.h"

namespace
{
const char* const kLogId = "Config";
// A folder's parents are walked up to the root at most this far: a path
// from the environment is not trusted to be short.
const int kMaxParentsWalked = 64;
// Below this much free space a disk counts as full: a start writes the
// databases' shared-memory indexes (32 KB each), their write-ahead logs,
// the settings and the log, and with less left either it or the first
// changes after it fail.
const unsigned long long kFullDiskBytes = 1024 * 1024;

struct SPlace
{
    const char* role;  // "the runtime folder"
    std::string path;
    bool folder;         // a folder, else a file
    bool ownNoLinks;     // must be the user's own, and no link
    bool vault = false;  // a folder that must hold a font database or nothing
    bool writes = true;  // the start writes there, so a full disk stops it
    bool keepsData = false;  // holds changes of the user's that may be nowhere else
    // A folder of the user's data, settings, active links or vault: only
    // the user may own it and write in it, whatever else its mode allows.
    bool guarded = false;
    // A file read whole, refused past this many bytes (0: no cap).
    TUInt64 maxBytes = 0;
    bool database = false;  // an SQLite database file
};

// Builders for the places below, which differ from a plain one in a flag or two.
SPlace GuardedFolder(const char* role, const std::string& path, bool ownNoLinks = false, bool writes = true)
{
    SPlace place{role, path, true, ownNoLinks};
    place.writes = writes;
    place.guarded = true;
    return place;
}
SPlace ReadFile(const char* role, const std::string& path, bool ownNoLinks, TUInt64 maxBytes)
{
    SPlace place{role, path, false, ownNoLinks, false, false};
    place.maxBytes = maxBytes;
    return place;
}
SPlace DatabaseFile(const char* role, const std::string& path, bool ownNoLinks, bool writes = true)
{
    SPlace place{role, path, false, ownNoLinks, false, writes};
    place.database = true;
    return place;
}
// A file SQLite keeps beside a database: its own, never a link.
SPlace CompanionFile(const char* role, const std::string& path, bool keepsData = false)
{
    return SPlace{role, path, false, true, false, false, keepsData};
}

// What a database file at path holds that SQLite cannot open: "" when it is
// empty or begins as an SQLite database does.
std::string DatabaseContentProblem(const std::string& path)
{
    struct stat st;
    if (!GSqliteDatabase::IsForeignFile(path) || ::stat(path.c_str(), &st) != 0)
        return std::string();
    return "is not an SQLite database (" + std::to_string(st.st_size) + " bytes that do not begin as one does)";
}

std::string OwnerName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

std::string ModeText(mode_t mode)
{
    std::ostringstream text;
    text << std::setfill('0') << std::setw(4) << std::oct << (mode & 07777);
    return text.str();
}

std::string LinkTarget(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof(target) - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string("?");
}

// Checked with the process's effective ids, as the start opens its files.
bool HasAccess(const std::string& path, int how)
{
    return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0;
}

const char* const kReadOnlyDiskAction = "mount it read-write or move it to a disk you can write";

std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// What is wrong at a place that does not exist: the nearest thing above it
// that does is a file, or a folder the user cannot make folders in.
std::string MissingPlaceProblem(const SPlace& place, std::string& what)
{
    std::string above = Parent(place.path);
    struct stat st;
    for (int i = 0; i < kMaxParentsWalked && above != "/"; ++i, above = Parent(above))
    {
        if (::stat(above.c_str(), &st) != 0)
            continue;
        if (!S_ISDIR(st.st_mode))
        {
            what = "move the file away";
            return std::string(place.role) + " " + place.path + " cannot be made, because " + above +
                   " is a file, not a folder";
        }
        if (!HasAccess(above, W_OK | X_OK))
        {
            if (errno == EROFS)
            {
                what = kReadOnlyDiskAction;
                return std::string(place.role) + " " + place.path + " cannot be made, because " + above +
                       " is on a disk mounted read-only";
            }
            what = "give yourself access to " + above + " (chmod u+rwx)";
            return std::string(place.role) + " " + place.path + " cannot be made, because you may not write in " +
                   above + " (mode " + ModeText(st.st_mode) + ", owner " + OwnerName(st.st_uid) + ")";
        }
        return std::string();
    }
    return std::string();
}

// What is wrong at one place, or "" when nothing is; `what` says what the
// user can do about it.
std::string PlaceProblem(const SPlace& place, std::string& what)
{
    const std::string head = std::string(place.role) + " " + place.path;
    struct stat st;
    if (::lstat(place.path.c_str(), &st) != 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return MissingPlaceProblem(place, what);
        what = "give yourself access to the folders above it";
        return head + " cannot be looked at (" + std::strerror(errno) + ")";
    }
    if (S_ISLNK(st.st_mode))
    {
        if (place.ownNoLinks)
        {
            what = "remove the link";
            return head + " is a link to " + LinkTarget(place.path) + ", and it must be a " +
                   (place.folder ? "folder" : "file") + " of your own";
        }
        if (::stat(place.path.c_str(), &st) != 0)
        {
            what = "remove the link or make what it points to";
            return head + " is a link to " + LinkTarget(place.path) + ", which cannot be reached (" +
                   std::strerror(errno) + ")";
        }
    }
    if (place.folder && !S_ISDIR(st.st_mode))
    {
        what = "move the file away";
        return head + " is a file, not a folder";
    }
    if (!place.folder && !S_ISREG(st.st_mode))
    {
        what = "move it away";
        return head + " is not a plain file";
    }
    if (place.maxBytes != 0 && static_cast<TUInt64>(st.st_size) > place.maxBytes)
    {
        what = "move it away";
        return head + " holds " + std::to_string(st.st_size) + " bytes, more than such a file can (at most " +
               std::to_string(place.maxBytes) + ")";
    }
    if (place.database)
    {
        const std::string content = DatabaseContentProblem(place.path);
        if (!content.empty())
        {
            what = "move it away";
            return head + " " + content;
        }
    }
    // A file named for what stands at its name (not the disk it is on) may
    // be anyone's and read-only: the opening that failed says more.
    const bool readOnly = !place.folder && !place.writes;
    if (st.st_uid != ::geteuid() && !readOnly)
    {
        // Removed, a write-ahead log would take changes with it.
        what = place.keepsData ? "make it yours (chown), keeping it: it may hold your latest changes"
                               : "remove it or make it yours (chown)";
        return head + " belongs to " + OwnerName(st.st_uid) + ", not to you";
    }
    // Others who may write in it may plant, move or remove what it holds.
    if (place.guarded && (st.st_mode & S_IWOTH) != 0)
    {
        what = "make it writable by you alone (chmod go-w)";
        return head + " can be written by other users (mode " + ModeText(st.st_mode) + ")";
    }
    const int how = place.folder ? (R_OK | W_OK | X_OK) : (readOnly ? R_OK : (R_OK | W_OK));
    if (!HasAccess(place.path, how))
    {
        if (errno == EROFS)
        {
            what = kReadOnlyDiskAction;
            return head + " is on a disk mounted read-only";
        }
        what = place.folder ? "give yourself access to it (chmod u+rwx)" : "give yourself access to it (chmod u+rw)";
        return head + " cannot be read and written by you (mode " + ModeText(st.st_mode) + ")";
    }
    return std::string();
}

// What is wrong with the disk of a place the start writes to: no space or
// no room for another file, on the place or, while it is still to be made,
// on the nearest folder above it.
std::string DiskProblem(const SPlace& place, std::string& what)
{
    if (!place.writes)
        return std::string();
    std::string existing = place.path;
    struct statvfs fs;
    int walked = 0;
    while (::statvfs(existing.c_str(), &fs) != 0)
    {
        if (existing == "/" || ++walked > kMaxParentsWalked)
            return std::string();
        existing = Parent(existing);
    }
    const unsigned long long available = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    const bool noFiles = fs.f_files != 0 && fs.f_favail == 0;
    if (available >= kFullDiskBytes && !noFiles)
        return std::string();
    what = "free some space on it";
    const std::string head = std::string(place.role) + " " + place.path;
    if (noFiles)
        return head + " is on a disk that has room for no more files";
    return head + " is on a full disk (" + std::to_string(available / 1024) + " KB free)";
}

// A vault folder that holds files but no font database is someone's other
// folder: the start leaves it alone.
std::string VaultContentProblem(const std::string& vault, std::string& what)
{
    struct stat st;
    if (::stat(vault.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    // Whatever stands at the database's name (a link that leads nowhere
    // too) is the database place's to describe.
    const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
    if (::lstat(database.c_str(), &st) == 0)
        return std::string();
    GFileSystemSpec folder;
    std::vector<GFileSystemSpec> contents;
    if (folder.SetFullPath(vault) != 0 || GFileSystem::GetFolderContents(folder, false, contents) != 0 ||
        contents.empty())
        return std::string();
    what = "move its files (or the folder) away, or choose another vault";
    return "the vault folder " + vault + " holds files but no font database " + GOrchidraConfig::GetDatabaseFileName() +
           ", so it is not a font vault";
}

std::string VaultPath(const std::string& dataFolder)
{
    std::string stored;
    if (GOrchidraPreferences::GetSharedInstance().GetVaultPath(stored) == 0 && !stored.empty())
        return stored;
    return dataFolder + "/" + GOrchidraConfig::OSGetDefaultVaultFolderName();
}

// The runtime folder and the instance lock: looked at before anything
// that depends on the product mode, which a start refused there never set.
std::vector<SPlace> RuntimePlaces(const std::string& program, bool agentLock)
{
    std::vector<SPlace> places;
    const std::string runtime = GFileSystem::OSGetUsersRuntimeDirectoryPath();
    if (!runtime.empty())
    {
        places.push_back(GuardedFolder("the runtime folder", runtime, true));
        if (agentLock)
        {
            places.push_back({"the instance lock", runtime + "/" + program + "_agent", false, true});
            places.push_back(ReadFile("the pid file", runtime + "/" + program + ".pid", true,
                                      GConfigurationFile::kMaxFileBytes));
        }
        places.push_back({"the vault lock", runtime + "/vault.lock", false, true, false, false});
        const std::string nameServer = runtime + "/" + GNameServer::GetPreferredNameServerFileName();
        places.push_back(DatabaseFile("the name server file", nameServer, true, false));
        places.push_back(CompanionFile("the name server file's journal", nameServer + "-journal"));
    }
    return places;
}

// withVault false leaves out the vault and what lies in it: the vault's
// path is read from the preferences, which a check of the folders above it
// must not open first.
std::vector<SPlace> HomePlaces(bool withVault = true)
{
    std::vector<SPlace> places;
    const std::string company = GOrchidraConfigInternal::OSGetCompanyFolderName();
    const std::string config = GFileSystem::OSGetUsersConfigHomePath();
    if (!config.empty())
    {
        places.push_back(GuardedFolder("the settings folder", config + "/" + company));
        // The files in the folders: what stands at their names. A full disk
        // is the folder's to name.
        places.push_back(ReadFile("the settings file", config + "/" + company + "/" + GOrchidraConfig::GetConfigFileName(),
                                  false, GConfigurationFile::kMaxFileBytes));
        const std::string preferences = config + "/" + company + "/" + GOrchidraConfig::GetPreferencesFileName();
        places.push_back(DatabaseFile("the preferences database", preferences, false, false));
        places.push_back(CompanionFile("the preferences database's journal", preferences + "-journal", true));
        places.push_back(CompanionFile("the preferences database's write-ahead log", preferences + "-wal", true));
        places.push_back(CompanionFile("the preferences database's shared-memory index", preferences + "-shm"));
    }
    const std::string dataHome = GFileSystem::OSGetUsersDataHomePath();
    if (!dataHome.empty())
    {
        places.push_back(GuardedFolder("the data root folder", dataHome + "/" + company));
        const std::string data = dataHome + "/" + company + "/" + GOrchidraConfig::GetProductName(false);
        places.push_back(GuardedFolder("the data folder", data));
        if (!withVault)
            return places;
        const std::string vault = VaultPath(data);
        SPlace vaultPlace = GuardedFolder("the vault folder", vault);
        vaultPlace.vault = true;
        places.push_back(vaultPlace);
        // A link to a database of the user's own serves; the journal, log
        // and index beside it are SQLite's own files, where no link belongs.
        const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
        places.push_back(DatabaseFile("the font database", database, false));
        places.push_back(CompanionFile("the font database's journal", database + "-journal", true));
        places.push_back({"the font database's write-ahead log", database + "-wal", false, true, false, true, true});
        places.push_back({"the font database's shared-memory index", database + "-shm", false, true});
        places.push_back(ReadFile("the launch-info file",
                                  dataHome + "/" + company + "/" + GOrchidraConfig::GetAgentLaunchConfigFileName(),
                                  false, GConfigurationFile::kMaxFileBytes));
    }
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    // Without a log the agent still serves: a full disk there stops no start.
    if (!logs.empty())
        places.push_back({"the log folder", logs, true, false, false, false});
    return places;
}

SPlace OwnPlace(const GStartRefusal::SOwnFile& file)
{
    if (file.folder)
        return GuardedFolder(file.role.c_str(), file.path, false, false);
    return ReadFile(file.role.c_str(), file.path, false, file.maxBytes);
}

// 0 when each guarded folder of places that exists is the user's and not
// writable by others; else the first that is not is logged.
TUInt32 CheckGuarded(const std::vector<SPlace>& places)
{
    for (const SPlace& place : places)
    {
        struct stat st;
        if (!place.guarded || ::stat(place.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            (st.st_uid == ::geteuid() && (st.st_mode & S_IWOTH) == 0))
            continue;
        GLogger::GetSharedInstance().LogError(kLogId, "%s %s is not closed to other users (owner %s, mode %s)",
                                              place.role, place.path.c_str(), OwnerName(st.st_uid).c_str(),
                                              ModeText(st.st_mode).c_str());
        return GFileSystem::kInvalidPath;
    }
    return CoreErrorCodes::kSuccess;
}

// What is wrong at the first place that has a problem, or "".
std::string FirstProblem(const std::vector<SPlace>& places, std::string& what)
{
    for (const SPlace& place : places)
    {
        std::string problem = PlaceProblem(place, what);
        if (problem.empty() && place.vault)
            problem = VaultContentProblem(place.path, what);
        if (problem.empty())
            problem = DiskProblem(place, what);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}
}  // namespace

TUInt32 GStartRefusal::CheckGuardedFolders(const std::vector<SOwnFile>& ownFiles)
{
    std::vector<SPlace> places = RuntimePlaces(std::string(), false);
    const std::vector<SPlace> above = HomePlaces(false);
    places.insert(places.end(), above.begin(), above.end());
    for (const SOwnFile& file : ownFiles)
        places.push_back(OwnPlace(file));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckGuarded(places));
    // The vault once the folder that holds the preferences naming it is
    // known to be the user's.
    std::vector<SPlace> vault;
    for (const SPlace& place : HomePlaces(true))
        if (place.vault)
            vault.push_back(place);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckGuarded(vault));
    return CoreErrorCodes::kSuccess;
}

std::string GStartRefusal::DescribeEndedConnection(TUInt32 err)
{
    if (err != GIPCSender::kReceiverDisconnected && err != GIPCSender::kSendDataFailed)
        return std::string();
    return "the agent ended the connection before it took the request: it serves a limited number of "
           "connections at once and had that many; try again in a moment";
}

GStartRefusal::SReason GStartRefusal::Explain(const std::string& program, TUInt32 err, bool agentLock,
                                              const std::vector<SOwnFile>& ownFiles)
{
    SReason reason;
    // A running agent that turned the connection away: no folder of the
    // user's is at fault.
    const std::string ended = DescribeEndedConnection(err);
    if (!ended.empty())
    {
        reason.sentence = program + " cannot start: " + ended + ".";
        return reason;
    }
    std::string what;
    std::string problem = FirstProblem(RuntimePlaces(program, agentLock), what);
    if (problem.empty())
        problem = FirstProblem(HomePlaces(), what);
    if (problem.empty())
    {
        std::vector<SPlace> places;
        for (const SOwnFile& file : ownFiles)
            places.push_back(OwnPlace(file));
        problem = FirstProblem(places, what);
    }
    if (!problem.empty())
    {
        reason.sentence = program + " cannot start: " + problem + "; " + what + ", then start it again.";
        reason.userMustAct = true;
        return reason;
    }
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    reason.sentence = program + " cannot start: " + GetNameForErrorCode(err) + " (" + std::to_string(err) +
                      "); its log in " + (logs.empty() ? std::string("the log folder") : logs) + " says more.";
    return reason;
}

std::string GStartRefusal::ExplainWriteFailure(const std::string& role, const std::string& path, bool folder)
{
    const SPlace place{role.c_str(), path, folder, false};
    std::string what;
    std::string problem = PlaceProblem(place, what);
    if (problem.empty())
        problem = DiskProblem(place, what);
    return problem.empty() ? problem : problem + "; " + what;
}

std::string GStartRefusal::ExplainFullDisk()
{
    for (const SPlace& place : HomePlaces())
    {
        std::string what;
        const std::string problem = DiskProblem(place, what);
        if (!problem.empty())
            return problem + "; " + what;
    }
    return std::string();
}

GStartRefusal::SReason GStartRefusal::ExplainForProduct(GOrchidraConfig::EProductMode mode, TUInt32 err)
{
    return Explain(GOrchidraConfigInternal::GetProductNameForMode(mode), err, false);
}
