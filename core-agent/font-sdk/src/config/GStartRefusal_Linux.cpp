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

#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GIPCSender.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GOrchidraPreferences.h"

namespace
{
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
};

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
        places.push_back({"the runtime folder", runtime, true, true});
        if (agentLock)
        {
            places.push_back({"the instance lock", runtime + "/" + program + "_agent", false, true});
            places.push_back({"the pid file", runtime + "/" + program + ".pid", false, true, false, false});
        }
        places.push_back({"the name server file", runtime + "/" + GNameServer::GetPreferredNameServerFileName(),
                          false, true, false, false});
    }
    return places;
}

std::vector<SPlace> HomePlaces()
{
    std::vector<SPlace> places;
    const std::string company = GOrchidraConfigInternal::OSGetCompanyFolderName();
    const std::string config = GFileSystem::OSGetUsersConfigHomePath();
    if (!config.empty())
    {
        places.push_back({"the settings folder", config + "/" + company, true, false});
        // The files in the folders: what stands at their names. A full disk
        // is the folder's to name.
        places.push_back({"the settings file", config + "/" + company + "/" + GOrchidraConfig::GetConfigFileName(),
                          false, false, false, false});
        places.push_back({"the preferences database",
                          config + "/" + company + "/" + GOrchidraConfig::GetPreferencesFileName(), false, false,
                          false, false});
    }
    const std::string dataHome = GFileSystem::OSGetUsersDataHomePath();
    if (!dataHome.empty())
    {
        const std::string data = dataHome + "/" + company + "/" + GOrchidraConfig::GetProductName(false);
        places.push_back({"the data folder", data, true, false});
        const std::string vault = VaultPath(data);
        places.push_back({"the vault folder", vault, true, false, true});
        // A link to a database of the user's own serves; the log and index
        // beside it are SQLite's own files, where no link belongs.
        const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
        places.push_back({"the font database", database, false, false});
        places.push_back({"the font database's write-ahead log", database + "-wal", false, true, false, true, true});
        places.push_back({"the font database's shared-memory index", database + "-shm", false, true});
        places.push_back({"the launch-info file",
                          dataHome + "/" + company + "/" + GOrchidraConfig::GetAgentLaunchConfigFileName(), false,
                          false, false, false});
    }
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    // Without a log the agent still serves: a full disk there stops no start.
    if (!logs.empty())
        places.push_back({"the log folder", logs, true, false, false, false});
    return places;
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
            places.push_back({file.role.c_str(), file.path, false, false, false, false});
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
