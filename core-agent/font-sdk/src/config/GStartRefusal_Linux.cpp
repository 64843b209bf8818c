#include "GStartRefusal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GOrchidraPreferences.h"

namespace
{
// A folder's parents are walked up to the root at most this far: a path
// from the environment is not trusted to be short.
const int kMaxParentsWalked = 64;

struct SPlace
{
    const char* role;  // "the runtime folder"
    std::string path;
    bool folder;         // a folder, else a file
    bool ownNoLinks;     // must be the user's own, and no link
    bool vault = false;  // a folder that must hold a font database or nothing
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
    if (st.st_uid != ::geteuid())
    {
        what = "remove it or make it yours (chown)";
        return head + " belongs to " + OwnerName(st.st_uid) + ", not to you";
    }
    const int how = place.folder ? (R_OK | W_OK | X_OK) : (R_OK | W_OK);
    if (!HasAccess(place.path, how))
    {
        what = place.folder ? "give yourself access to it (chmod u+rwx)" : "give yourself access to it (chmod u+rw)";
        return head + " cannot be read and written by you (mode " + ModeText(st.st_mode) + ")";
    }
    return std::string();
}

// A vault folder that holds files but no font database is someone's other
// folder: the start leaves it alone.
std::string VaultContentProblem(const std::string& vault, std::string& what)
{
    struct stat st;
    if (::stat(vault.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
    if (::stat(database.c_str(), &st) == 0)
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

std::vector<SPlace> StartPlaces(const std::string& program, bool agentLock)
{
    std::vector<SPlace> places;
    const std::string runtime = GFileSystem::OSGetUsersRuntimeDirectoryPath();
    if (!runtime.empty())
    {
        places.push_back({"the runtime folder", runtime, true, true});
        if (agentLock)
            places.push_back({"the instance lock", runtime + "/" + program + "_agent", false, true});
    }
    const std::string company = GOrchidraConfigInternal::OSGetCompanyFolderName();
    const std::string config = GFileSystem::OSGetUsersConfigHomePath();
    if (!config.empty())
        places.push_back({"the settings folder", config + "/" + company, true, false});
    const std::string dataHome = GFileSystem::OSGetUsersDataHomePath();
    if (!dataHome.empty())
    {
        const std::string data = dataHome + "/" + company + "/" + GOrchidraConfig::GetProductName(false);
        places.push_back({"the data folder", data, true, false});
        places.push_back({"the vault folder", VaultPath(data), true, false, true});
    }
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    if (!logs.empty())
        places.push_back({"the log folder", logs, true, false});
    return places;
}
}  // namespace

GStartRefusal::SReason GStartRefusal::Explain(const std::string& program, TUInt32 err, bool agentLock)
{
    SReason reason;
    for (const SPlace& place : StartPlaces(program, agentLock))
    {
        std::string what;
        std::string problem = PlaceProblem(place, what);
        if (problem.empty() && place.vault)
            problem = VaultContentProblem(place.path, what);
        if (!problem.empty())
        {
            reason.sentence = program + " cannot start: " + problem + "; " + what + ", then start it again.";
            reason.userMustAct = true;
            return reason;
        }
    }
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    reason.sentence = program + " cannot start: " + GetNameForErrorCode(err) + " (" + std::to_string(err) +
                      "); its log in " + (logs.empty() ? std::string("the log folder") : logs) + " says more.";
    return reason;
}
