#include "GStartRefusal.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GConfigurationFile.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GIPCClient.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogger.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GOrchidraConfigInternal.h"
#include "GOrchidraPreferences.h"
#include "GSqliteDatabase.h"
#include "GWaitable.h"
#include "MIPCConnectionFactory.h"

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
    std::string role;  // "the runtime folder"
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
    // A file the start writes or locks, which must be the user's even
    // where it only reads it first.
    bool mustOwn = false;
    // A file the start cannot do without: missing, it is named.
    bool mustExist = false;
    // A folder above or below one of the places, checked as they are.
    bool chained = false;
};

// Builders for the places below, which differ from a plain one in a flag or two.
SPlace GuardedFolder(const std::string& role, const std::string& path, bool ownNoLinks = false, bool writes = true)
{
    SPlace place{role, path, true, ownNoLinks};
    place.writes = writes;
    place.guarded = true;
    return place;
}
SPlace ReadFile(const std::string& role, const std::string& path, bool ownNoLinks, TUInt64 maxBytes)
{
    SPlace place{role, path, false, ownNoLinks, false, false};
    place.maxBytes = maxBytes;
    return place;
}
SPlace DatabaseFile(const std::string& role, const std::string& path, bool ownNoLinks, bool writes = true)
{
    SPlace place{role, path, false, ownNoLinks, false, writes};
    place.database = true;
    place.mustOwn = true;
    return place;
}
// A file SQLite keeps beside a database: its own, never a link.
SPlace CompanionFile(const std::string& role, const std::string& path, bool keepsData = false)
{
    SPlace place{role, path, false, true, false, false, keepsData};
    place.mustOwn = true;
    return place;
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

// Whether the group holds a user besides this process's, as a member or by
// its primary group; root, who may write anywhere, aside. The user database
// is read once a group, at most kMaxUsersRead entries of it.
bool GroupHoldsAnotherUser(gid_t gid)
{
    const int kMaxUsersRead = 100000;
    static std::mutex sLock;
    static std::map<gid_t, bool> sKnown;
    std::lock_guard<std::mutex> guard(sLock);
    const std::map<gid_t, bool>::const_iterator known = sKnown.find(gid);
    if (known != sKnown.end())
        return known->second;
    const uid_t self = ::geteuid();
    const auto another = [self](uid_t uid) { return uid != self && uid != 0; };
    bool holds = false;
    std::vector<char> buffer(1 << 16);
    struct group gr;
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->gr_mem)
    {
        std::vector<char> userBuffer(16384);
        for (char** member = found->gr_mem; !holds && *member != nullptr; ++member)
        {
            struct passwd pw;
            struct passwd* user = nullptr;
            // A member name with no account may be anyone's to take.
            holds = ::getpwnam_r(*member, &pw, userBuffer.data(), userBuffer.size(), &user) != 0 || user == nullptr ||
                    another(user->pw_uid);
        }
    }
    if (!holds)
    {
        ::setpwent();
        std::vector<char> userBuffer(16384);
        struct passwd pw;
        struct passwd* user = nullptr;
        for (int i = 0; !holds && i < kMaxUsersRead &&
                        ::getpwent_r(&pw, userBuffer.data(), userBuffer.size(), &user) == 0 && user != nullptr;
             ++i)
            holds = user->pw_gid == gid && another(user->pw_uid);
        ::endpwent();
    }
    sKnown[gid] = holds;
    return holds;
}

std::string GroupName(gid_t gid)
{
    std::vector<char> buffer(1 << 16);
    struct group gr;
    struct group* found = nullptr;
    return ::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name
               ? std::string(found->gr_name)
               : "gid " + std::to_string(gid);
}

// An access list holds at most what one extended attribute does (64 KiB,
// 8 bytes an entry): more entries than that is no list the kernel made.
const int kMaxAclEntries = 8192;

// How another user may write in path by an entry of its access list (a
// named user, a named group holding another user, or the owning group's
// own entry, each under the mask), as the end of a sentence, or "" when
// none does or the path has no extended list (the mode then says it all).
// With an extended list the mode's group bits show the mask, not the group.
std::string OpenToOthersByAccessList(const std::string& path, const struct stat& st, bool& extended)
{
    extended = false;
    acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr)
        return std::string();
    struct SEntry
    {
        acl_tag_t tag;
        bool writes;
        id_t id;
    };
    std::vector<SEntry> entries;
    bool maskWrites = true;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY, count = 0;
         count < kMaxAclEntries && ::acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY, ++count)
    {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t permset = nullptr;
        if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &permset) != 0)
            continue;
        const bool writes = ::acl_get_perm(permset, ACL_WRITE) == 1;
        if (tag == ACL_MASK)
        {
            extended = true;
            maskWrites = writes;
            continue;
        }
        id_t id = 0;
        if (tag == ACL_USER || tag == ACL_GROUP)
        {
            void* qualifier = ::acl_get_qualifier(entry);
            if (qualifier == nullptr)
                continue;
            id = tag == ACL_USER ? *static_cast<uid_t*>(qualifier) : *static_cast<gid_t*>(qualifier);
            ::acl_free(qualifier);
        }
        entries.push_back({tag, writes, id});
    }
    ::acl_free(acl);
    if (!extended || !maskWrites)
        return std::string();
    const uid_t self = ::geteuid();
    for (const SEntry& e : entries)
    {
        if (!e.writes)
            continue;
        if (e.tag == ACL_USER && e.id != self && e.id != 0)
            return " can be written by " + OwnerName(e.id) + " through its access list (user:" +
                   std::to_string(e.id) + ":w under the mask)";
        if ((e.tag == ACL_GROUP || e.tag == ACL_GROUP_OBJ) &&
            GroupHoldsAnotherUser(e.tag == ACL_GROUP ? e.id : st.st_gid))
            return " can be written by the group " + GroupName(e.tag == ACL_GROUP ? e.id : st.st_gid) +
                   ", which holds other users, through its access list (" +
                   (e.tag == ACL_GROUP ? "group:" + std::to_string(e.id) : std::string("group:")) +
                   ":w under the mask)";
    }
    return std::string();
}

// How other users may write in a folder, as the end of a sentence, or "":
// by what the system grants, its access list included.
std::string OpenToOthers(const std::string& path, const struct stat& st)
{
    if ((st.st_mode & S_IWOTH) != 0)
        return " can be written by other users (mode " + ModeText(st.st_mode) + ")";
    bool extended = false;
    const std::string byList = OpenToOthersByAccessList(path, st, extended);
    if (!byList.empty() || extended)
        return byList;
    if ((st.st_mode & S_IWGRP) != 0 && GroupHoldsAnotherUser(st.st_gid))
        return " can be written by the group " + GroupName(st.st_gid) + ", which holds other users (mode " +
               ModeText(st.st_mode) + ")";
    return std::string();
}

// Whether path is base or lies in it, by their words.
bool IsAtOrBelow(const std::string& path, const std::string& base)
{
    return !base.empty() && path.compare(0, base.size(), base) == 0 &&
           (path.size() == base.size() || path[base.size()] == '/' || base == "/");
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The top of the user's own tree that path lies in: the home, or else the
// XDG base folder it is in; "" when it lies in neither (a folder of the
// system's, whose parents root keeps).
std::string TopOfOwnTree(const std::string& path)
{
    std::string top;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
    {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] != '/')
            continue;
        const std::string base = WithoutTrailingSlashes(value);
        if (base != "/" && IsAtOrBelow(path, base) && (top.empty() || base.size() < top.size()))
            top = base;
    }
    return top;
}

// The folders from top down to path's parent, each once.
void AddFoldersAbove(const std::string& path, const std::string& top, std::vector<std::string>& folders)
{
    if (top.empty() || path.size() <= top.size())
        return;
    folders.push_back(top);
    for (size_t slash = path.find('/', top.size() + 1);
         slash != std::string::npos && folders.size() < static_cast<size_t>(kMaxParentsWalked);
         slash = path.find('/', slash + 1))
        folders.push_back(path.substr(0, slash));
}

// A folder above or below one of the places, checked as they are.
SPlace ChainedFolder(const std::string& path)
{
    SPlace place{"the folder", path, true, false};
    place.writes = false;
    place.guarded = true;
    place.chained = true;
    return place;
}

// The folders below folder, down to kMaxTreeDepth levels and at most
// kMaxTreeFolders of them; links are not followed.
void AddFoldersBelow(const std::string& folder, int depth, std::vector<SPlace>& places, size_t& count)
{
    const int kMaxTreeDepth = 3;
    const size_t kMaxTreeFolders = 4096;
    if (depth >= kMaxTreeDepth)
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> below;
    while (struct dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        struct stat st;
        if (name == "." || name == ".." || count >= kMaxTreeFolders)
            continue;
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        {
            below.push_back(path);
            ++count;
        }
    }
    ::closedir(dir);
    for (const std::string& path : below)
    {
        places.push_back(ChainedFolder(path));
        AddFoldersBelow(path, depth + 1, places, count);
    }
}

// The places with, before each, every folder of the user's above it (see
// TopOfOwnTree), highest first, and where one of those or the place is a
// link, the folders above what it leads to inside the home: whoever may
// change any of them may put a tree of theirs where the place is.
std::vector<SPlace> WithFoldersAbove(const std::vector<SPlace>& places)
{
    const char* home = std::getenv("HOME");
    char resolved[PATH_MAX];
    const std::string realHome =
        home != nullptr && ::realpath(home, resolved) != nullptr ? std::string(resolved) : std::string();
    std::set<std::string> seen;
    for (const SPlace& place : places)
        seen.insert(place.path);
    std::vector<SPlace> chained;
    for (const SPlace& place : places)
    {
        const std::string path = WithoutTrailingSlashes(place.path);
        // A file's folder is checked as a folder place is.
        const std::string lowest = place.folder ? path : Parent(path);
        const std::string top = TopOfOwnTree(lowest);
        std::vector<std::string> above;
        AddFoldersAbove(lowest, top, above);
        if (place.folder || !top.empty())
            above.push_back(lowest);
        for (const std::string& folder : above)
        {
            if (folder != path && seen.insert(folder).second)
                chained.push_back(ChainedFolder(folder));
            struct stat st;
            if (::lstat(folder.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
                ::realpath(folder.c_str(), resolved) == nullptr)
                continue;
            std::vector<std::string> target;
            AddFoldersAbove(resolved, IsAtOrBelow(resolved, realHome) ? realHome : std::string(), target);
            target.push_back(resolved);
            for (const std::string& reached : target)
                if (seen.insert(reached).second)
                    chained.push_back(ChainedFolder(reached));
        }
        chained.push_back(place);
    }
    return chained;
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
        if ((errno == ENOENT || errno == ENOTDIR) && place.mustExist)
        {
            what = "make it, or name a file that exists";
            return head + " does not exist";
        }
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
    if (st.st_uid != ::geteuid() && (!readOnly || place.mustOwn))
    {
        // Removed, a write-ahead log would take changes with it.
        what = place.keepsData ? "make it yours (chown), keeping it: it may hold your latest changes"
               : place.chained ? "make it yours (chown)"
                               : "remove it or make it yours (chown)";
        return head + " belongs to " + OwnerName(st.st_uid) + ", not to you";
    }
    // Others who may write in it may plant, move or remove what it holds.
    if (place.guarded)
    {
        const std::string open = OpenToOthers(place.path, st);
        if (!open.empty())
        {
            what = open.find("access list") != std::string::npos
                       ? "take the entry that lets others write out of its access list (setfacl -x, or setfacl -b)"
                       : "make it writable by you alone (chmod go-w)";
            return head + open;
        }
    }
    // A folder above or below the places is the user's to arrange: only who
    // may change it matters here.
    if (place.chained)
        return std::string();
    const int how = place.folder ? (R_OK | W_OK | X_OK) : (readOnly ? R_OK : (R_OK | W_OK));
    if (!HasAccess(place.path, how))
    {
        if (errno == EROFS)
        {
            what = kReadOnlyDiskAction;
            return head + " is on a disk mounted read-only";
        }
        if (readOnly)
        {
            what = "give yourself access to it (chmod u+r)";
            return head + " cannot be read by you (mode " + ModeText(st.st_mode) + ")";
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
            SPlace pidFile =
                ReadFile("the pid file", runtime + "/" + program + ".pid", true, GConfigurationFile::kMaxFileBytes);
            pidFile.mustOwn = true;
            places.push_back(pidFile);
        }
        SPlace vaultLock{"the vault lock", runtime + "/vault.lock", false, true, false, false};
        vaultLock.mustOwn = true;
        places.push_back(vaultLock);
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
        places.push_back(DatabaseFile("the preferences database", preferences, true, false));
        places.push_back(CompanionFile("the preferences database's journal", preferences + "-journal", true));
        places.push_back(CompanionFile("the preferences database's write-ahead log", preferences + "-wal", true));
        places.push_back(CompanionFile("the preferences database's shared-memory index", preferences + "-shm"));
        // Whoever may write there may list fonts of theirs as the user's.
        places.push_back(GuardedFolder("the fontconfig folder",
                                       config + "/" + GOrchidraConfig::kFontconfigFragmentsFolder, false, false));
    }
    const std::string dataHome = GFileSystem::OSGetUsersDataHomePath();
    if (!dataHome.empty())
    {
        places.push_back(GuardedFolder("the data root folder", dataHome + "/" + company));
        const std::string data = dataHome + "/" + company + "/" + GOrchidraConfig::GetProductName(false);
        places.push_back(GuardedFolder("the data folder", data));
        // Its scopes, shards and added folders are where the links are made.
        const std::string active = data + "/" + GOrchidraConfig::kActiveFolderName;
        places.push_back(GuardedFolder("the active fonts folder", active, false, false));
        size_t count = 0;
        AddFoldersBelow(active, 0, places, count);
    }
    if (!dataHome.empty() && withVault)
    {
        const std::string data = dataHome + "/" + company + "/" + GOrchidraConfig::GetProductName(false);
        const std::string vault = VaultPath(data);
        SPlace vaultPlace = GuardedFolder("the vault folder", vault);
        vaultPlace.vault = true;
        places.push_back(vaultPlace);
        // SQLite opens no link at a database's name, nor at the journal,
        // log and index beside it.
        const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
        places.push_back(DatabaseFile("the font database", database, true));
        places.push_back(DatabaseFile("the family names database", GOrchidraConfig::GetFamilyNamesPathBeside(database), true));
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
    {
        places.push_back(GuardedFolder("the log folder", logs, false, false));
        size_t count = 0;
        AddFoldersBelow(logs, 2, places, count);
    }
    return places;
}

std::vector<SPlace> OwnPlaces(const std::vector<GStartRefusal::SOwnFile>& files)
{
    std::vector<SPlace> places;
    for (const GStartRefusal::SOwnFile& file : files)
    {
        if (file.folder)
        {
            places.push_back(GuardedFolder(file.role, file.path, false, false));
            continue;
        }
        SPlace place = ReadFile(file.role, file.path, false, file.maxBytes);
        place.mustExist = file.mustExist;
        places.push_back(place);
    }
    return places;
}

// 0 when each guarded folder of places, and each folder above them, that
// exists is the user's and closed to other users' writes; else the first
// that is not is logged.
TUInt32 CheckGuarded(const std::vector<SPlace>& places)
{
    for (const SPlace& place : WithFoldersAbove(places))
    {
        struct stat st;
        // A file the start writes or locks, another user's: SQLite would
        // roll back a journal of theirs, the lock would be theirs to hold.
        if (!place.folder && place.mustOwn &&
            (place.ownNoLinks ? ::lstat(place.path.c_str(), &st) : ::stat(place.path.c_str(), &st)) == 0 &&
            st.st_uid != ::geteuid())
        {
            GLogger::GetSharedInstance().LogError(kLogId, "%s %s is another user's (owner %s)", place.role.c_str(),
                                                  place.path.c_str(), OwnerName(st.st_uid).c_str());
            return GFileSystem::kInvalidPath;
        }
        // A link at a database's name: SQLite would refuse to open it, maybe
        // only once the agent serves (a database opened on demand).
        if (place.database && place.ownNoLinks && ::lstat(place.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        {
            GLogger::GetSharedInstance().LogError(kLogId, "%s %s is a link", place.role.c_str(), place.path.c_str());
            return GFileSystem::kInvalidPath;
        }
        if (!place.guarded || ::stat(place.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            (st.st_uid == ::geteuid() && OpenToOthers(place.path, st).empty()))
            continue;
        GLogger::GetSharedInstance().LogError(kLogId, "%s %s is not closed to other users (owner %s, mode %s)",
                                              place.role.c_str(), place.path.c_str(), OwnerName(st.st_uid).c_str(),
                                              ModeText(st.st_mode).c_str());
        return GFileSystem::kInvalidPath;
    }
    return CoreErrorCodes::kSuccess;
}

// What is wrong at the first place that has a problem, or "".
std::string FirstProblem(const std::vector<SPlace>& places, std::string& what)
{
    for (const SPlace& place : WithFoldersAbove(places))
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
    const std::vector<SPlace> own = OwnPlaces(ownFiles);
    places.insert(places.end(), own.begin(), own.end());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckGuarded(places));
    // The vault and its databases once the folder that holds the
    // preferences naming it is known to be the user's.
    std::vector<SPlace> vault;
    for (const SPlace& place : HomePlaces(true))
        if (place.vault || place.database)
            vault.push_back(place);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckGuarded(vault));
    return CoreErrorCodes::kSuccess;
}

bool GStartRefusal::IsInOwnTree(const std::string& path)
{
    return !TopOfOwnTree(WithoutTrailingSlashes(path)).empty();
}

bool GStartRefusal::IsLogFolderClosedToOthers()
{
    const std::string folder = GFileSystem::OSGetUsersLogDirectoryPath();
    std::vector<SPlace> logs;
    for (const SPlace& place : HomePlaces(false))
        if (IsAtOrBelow(place.path, folder))
            logs.push_back(place);
    return CheckGuarded(logs) == CoreErrorCodes::kSuccess;
}

namespace
{
// The running agent's process, by its pid file and process alone: asking an
// agent that does not answer would only fail again.
bool FindRunningAgent(TUInt32& processID)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    std::string processName;
    processID = 0;
    return GOrchidraConfig::GetRawProductMode(mode) == CoreErrorCodes::kSuccess &&
           GOrchidraConfig::GetProcessNameForProductMode(mode, processName) == CoreErrorCodes::kSuccess &&
           GOrchidraConfig::OSGetRunningAgentProcessID(processName, processID) == CoreErrorCodes::kSuccess;
}

// Whether the agent still takes connections: its receiver's name is in the
// name server and its port listens. A stopping agent takes both away before
// it ends the connections it has. A name-server file that another write
// holds tells nothing, and the receiver is taken to be there.
bool AgentTakesConnections()
{
    TUInt16 port = 0;
    const TUInt32 err =
        GNameServer::GetSharedInstance().GetPortByKey(GOrchidraConfig::GetAgentIPCReceiverName(), port);
    return err == GSqliteDatabase::kDatabaseLocked ||
           (err == CoreErrorCodes::kSuccess && MIPCConnectionFactory::OSIsListeningPortOfCurrentUser(port));
}
}  // namespace

std::string GStartRefusal::DescribeEndedConnection(TUInt32 err)
{
    const bool ended = err == GIPCSender::kReceiverDisconnected || err == GIPCSender::kSendDataFailed;
    const bool unreached = err == GIPCSender::kReceiverNotAvailable || err == GIPCSender::kConnectFailed;
    if (!ended && !unreached)
        return std::string();
    TUInt32 processID = 0;
    if (!FindRunningAgent(processID))
        return ended ? "the agent ended before it took the request and is not running now; start it again"
                     : "the agent ended before the request reached it and is not running now; start it again";
    if (!AgentTakesConnections())
        return ended ? "the agent is stopping and closed the connection before it read the request; start it again "
                       "once it has ended"
                     : "the agent is stopping and takes no new connection; start it again once it has ended";
    if (unreached)
        return "the request did not reach the agent, which runs and listens; try again in a moment";
    return "the agent ended the connection before it took the request: it serves a limited number of "
           "connections at once and had that many; try again in a moment";
}

std::string GStartRefusal::DescribeUnansweredAgent(TUInt32 err)
{
    TUInt32 processID = 0;
    if (err != GIPCClient::kServiceUnavailable || !FindRunningAgent(processID))
        return std::string();
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    return GetWordsForErrorCode(GTimedWaitable::kWaitTimedOutErr) + "; its pid is " + std::to_string(processID) +
           ", and its log in " + (logs.empty() ? std::string("the log folder") : logs) + " says what it was doing";
}

namespace
{
// The registration of the start's receiver gave up on a name-server file
// that another process's write holds: that process is named by what it does,
// since any of the user's processes may hold the file. "" for any other code.
std::string DescribeHeldNameServer(TUInt32 err)
{
    if (err != GIPCReceiver::kNameServerFileHeld)
        return std::string();
    GFileSystemSpec file;
    const std::string path = GNameServer::GetSharedInstance().GetKeyValueDatabaseFileSpec(file) == 0
                                 ? file.GetFullPath()
                                 : GNameServer::GetPreferredNameServerFileName();
    return "the name-server file " + path +
           " is held by another process in the middle of a write (a stopped Typewarden or client holds it until "
           "it goes on after 'kill -CONT' or ends); let that process go on or end it";
}
} // namespace

GStartRefusal::SReason GStartRefusal::Explain(const std::string& program, TUInt32 err, bool agentLock,
                                              const std::vector<SOwnFile>& ownFiles)
{
    SReason reason;
    const std::string held = DescribeHeldNameServer(err);
    if (!held.empty())
    {
        reason.sentence = program + " cannot start: " + held + ", then start it again.";
        reason.userMustAct = true;
        return reason;
    }
    // A running agent that turned the connection away: no folder of the
    // user's is at fault.
    std::string ended = DescribeEndedConnection(err);
    if (ended.empty())
        ended = DescribeUnansweredAgent(err);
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
        problem = FirstProblem(OwnPlaces(ownFiles), what);
    if (!problem.empty())
    {
        reason.sentence = program + " cannot start: " + problem + "; " + what + ", then start it again.";
        reason.userMustAct = true;
        return reason;
    }
    // A code with words of its own is said in them, its name beside them.
    const std::string words = GetWordsForErrorCode(err);
    const std::string logs = GFileSystem::OSGetUsersLogDirectoryPath();
    reason.sentence = program + " cannot start: " +
                      (words.empty() ? GetNameForErrorCode(err) + " (" + std::to_string(err)
                                     : words + " (" + GetNameForErrorCode(err)) +
                      "); its log in " + (logs.empty() ? std::string("the log folder") : logs) + " says more.";
    return reason;
}

std::string GStartRefusal::OthersMayWrite(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? OpenToOthers(path, st) : std::string();
}

std::string GStartRefusal::ExplainWriteFailure(const std::string& role, const std::string& path, bool folder)
{
    const SPlace place{role, path, folder, false};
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
