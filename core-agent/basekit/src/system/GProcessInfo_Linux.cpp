#include "GProcessInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GPropertyList.h"
#include "GScopedManagedMemory.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Miscellaneous";
const char* const kFileSystemLogID = "FileSystem";

// The kernel's comm field holds at most this many characters.
const size_t kMaxCommLength = 15;

std::string ProcPath(TUInt32 pid, const char* szEntry)
{
    return "/proc/" + std::to_string(pid) + "/" + szEntry;
}

// The target of an exe link, and whether the kernel marked it removed: it
// appends " (deleted)" once the file was removed or replaced, which a real
// name may also end with, so such a name counts as removed only when it
// leads to another file than the one the process runs. "" when unreadable.
std::string ReadExeLink(const std::string& strLink, bool& replaced)
{
    replaced = false;
    char buffer[PATH_MAX + 1];
    const ssize_t length = readlink(strLink.c_str(), buffer, PATH_MAX);
    if (length <= 0)
        return std::string();
    std::string path(buffer, static_cast<size_t>(length));
    const std::string kDeleted = " (deleted)";
    if (path.size() <= kDeleted.size() ||
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) != 0)
        return path;
    struct stat running;
    struct stat named;
    if (stat(strLink.c_str(), &running) != 0)
        return std::string();
    if (stat(path.c_str(), &named) == 0 && named.st_dev == running.st_dev && named.st_ino == running.st_ino)
        return path;
    replaced = true;
    path.erase(path.size() - kDeleted.size());
    return path;
}

std::string ReadExeLink(const std::string& strLink)
{
    bool replaced = false;
    return ReadExeLink(strLink, replaced);
}

std::string LastComponent(const std::string& strPath)
{
    const std::vector<std::string> tokens =
        GStringUtils::TokenizeString(strPath, GFileSystem::OSGetPathSeparator());
    return tokens.empty() ? std::string() : tokens.back();
}

bool IsNumeric(const char* szName)
{
    if (*szName == '\0')
        return false;
    for (const char* p = szName; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
    }
    return true;
}

struct SProcStat
{
    char state = '?';
    std::string comm;
};

// /proc/<pid>/stat: "pid (comm) state ..."; the name may itself hold ")".
bool ReadStat(TUInt32 pid, SProcStat& stat)
{
    std::ifstream in(ProcPath(pid, "stat"));
    std::string text;
    if (!std::getline(in, text))
        return false;
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 >= text.size())
        return false;
    stat.comm = text.substr(open + 1, close - open - 1);
    stat.state = text[close + 2];
    return true;
}

bool ReadRealUid(TUInt32 pid, uid_t& uid)
{
    std::ifstream in(ProcPath(pid, "status"));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.compare(0, 4, "Uid:") == 0)
        {
            std::istringstream fields(line.substr(4));
            unsigned long value = 0;
            if (!(fields >> value))
                return false;
            uid = static_cast<uid_t>(value);
            return true;
        }
    }
    return false;
}

// The executable path of a process: its exe link, else its first argument.
std::string ReadExecutablePath(TUInt32 pid)
{
    std::string path = ReadExeLink(ProcPath(pid, "exe"));
    if (!path.empty())
        return path;
    std::ifstream in(ProcPath(pid, "cmdline"), std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    return first;
}

} // namespace

TUInt32 GProcessInfo::OSGetCurrentProcessName(std::string& strName)
{
    GScopedManagedMemory managedMemory;
    std::string processName = LastComponent(ReadExeLink("/proc/self/exe"));
    if (processName.empty())
    {
        std::ifstream in("/proc/self/comm");
        std::getline(in, processName);
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, processName.empty(),
             CoreErrorCodes::kNullPointer);
    strName = processName;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetCurrentProcessVersionString(std::string& strVersion)
{
    GScopedManagedMemory managedMemory;
    strVersion = "0.0.0.0";
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetCurrentProcessPath(GFileSystemSpec& fileSpec)
{
    GScopedManagedMemory managedMemory;
    std::string path;
    if (char* szResolved = realpath("/proc/self/exe", nullptr))
    {
        path = szResolved;
        free(szResolved);
    }
    else
    {
        // A program file replaced while it runs (an upgrade) resolves to
        // nothing: it is still the path it was started from, beside the
        // files it uses.
        bool replaced = false;
        path = ReadExeLink("/proc/self/exe", replaced);
        if (!replaced)
            path.clear();
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, path.empty(), CoreErrorCodes::kNullPointer);
    GFileSystemSpec spec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, spec.SetFullPath(path));
    fileSpec = spec;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetProcessFileSpec(TUInt32 processID, GFileSystemSpec& fileSpec)
{
    const std::string path = ReadExeLink(ProcPath(processID, "exe"));
    const int retCode = path.empty() ? 0 : 1;
    CHK_COND(GLogger::kLoggingLevel_Error, kFileSystemLogID, retCode <= 0, CoreErrorCodes::kError);
    GFileSystemSpec spec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kFileSystemLogID, spec.SetFullPath(path));
    fileSpec = spec;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetProcessExecutable(TUInt32 processID, std::string& path, bool& replaced)
{
    bool removed = false;
    const std::string target = ReadExeLink(ProcPath(processID, "exe"), removed);
    // Unlogged: walks over every process meet ended ones and kernel threads.
    if (target.empty())
        return CoreErrorCodes::kNotFound;
    path = target;
    replaced = removed;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetAllProcessIDs(std::set<TUInt32>& sProcessIDs)
{
    sProcessIDs.clear();
    DIR* dir = opendir("/proc");
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, dir, CoreErrorCodes::kFatalError);
    while (struct dirent* entry = readdir(dir))
    {
        if (IsNumeric(entry->d_name))
            sProcessIDs.insert(static_cast<TUInt32>(strtoul(entry->d_name, nullptr, 10)));
    }
    closedir(dir);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetRunningProcessIDsByName(const std::string& processName,
                                                   std::vector<TUInt32>& vProcessIDs)
{
    DIR* dir = opendir("/proc");
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, dir, CoreErrorCodes::kError);
    std::vector<TUInt32> vPids;
    while (struct dirent* entry = readdir(dir))
    {
        if (IsNumeric(entry->d_name))
            vPids.push_back(static_cast<TUInt32>(strtoul(entry->d_name, nullptr, 10)));
    }
    closedir(dir);

    const uid_t ownUid = getuid();
    for (TUInt32 pid : vPids)
    {
        if (pid == 0)
            continue;
        SProcStat stat;
        uid_t uid = 0;
        // A process that ended meanwhile simply drops out.
        if (!ReadStat(pid, stat) || !ReadRealUid(pid, uid))
            continue;
        if (stat.state == 'Z' || stat.state == 'X' || uid != ownUid)
            continue;
        std::string name = stat.comm;
        if (name.size() >= kMaxCommLength)
        {
            name = LastComponent(ReadExecutablePath(pid));
            if (name.empty())
                continue;
        }
        if (GStringUtils::CompareStringsNoCase(name, processName) == 0)
            vProcessIDs.push_back(pid);
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, vProcessIDs.empty(), CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetRunningProcessIDByName(const std::string& processName,
                                                  TUInt32& processID)
{
    std::vector<TUInt32> vProcessIDs;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kFileSystemLogID,
            OSGetRunningProcessIDsByName(processName, vProcessIDs));
    processID = vProcessIDs.front();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessInfo::OSGetStringValueFromVersionResource(const GFileSystemSpec& bundleSpec,
                                                          EProcessInfoField field,
                                                          std::string& strValue)
{
    strValue.clear();
    GFileSystemSpec plist(bundleSpec);
    plist.AppendPathComponent("Contents/Info.plist");
    const bool bundle = !bundleSpec.GetFullPath().empty() && GFileSystem::OSDoesFileExist(plist);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !bundle, CoreErrorCodes::kNullPointer);
    std::string key;
    switch (field)
    {
    case kProcessInfoVersion:
        key = "CFBundleShortVersionString";
        break;
    case kProcessInfoDisplayName:
        key = "CFBundleDisplayName";
        break;
    default:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    }
    std::string value;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GPropertyList::ReadRootString(plist.GetFullPath(), key, value),
             CoreErrorCodes::kNotFound);
    strValue = value;
    return CoreErrorCodes::kSuccess;
}

namespace
{
// Reads the descriptor links of the process, at most budget of them (which
// it lowers by those read), until each of the sockets is found; held[i]
// (as long as links) tells links[i] found. An empty link is never found.
void ScanDescriptorsForSockets(TUInt32 pid, const std::vector<std::string>& links, std::vector<bool>& held,
                               size_t& budget)
{
    const std::string folder = ProcPath(pid, "fd");
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    size_t missing = static_cast<size_t>(
        std::count_if(links.begin(), links.end(), [](const std::string& link) { return !link.empty(); }));
    char target[64];
    while (missing > 0 && budget > 0)
    {
        struct dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        if (!IsNumeric(entry->d_name))
            continue;
        --budget;
        const ssize_t length = readlinkat(dirfd(dir), entry->d_name, target, sizeof(target));
        for (size_t i = 0; i < links.size(); ++i)
        {
            if (!held[i] && length == static_cast<ssize_t>(links[i].size()) &&
                std::memcmp(target, links[i].data(), links[i].size()) == 0)
            {
                held[i] = true;
                --missing;
            }
        }
    }
    closedir(dir);
}

std::string SocketLink(TUInt64 socketInode)
{
    return "socket:[" + std::to_string(socketInode) + "]";
}

bool HoldsSocketLink(TUInt32 pid, const std::string& socketLink, size_t& budget)
{
    std::vector<bool> held(1, false);
    ScanDescriptorsForSockets(pid, {socketLink}, held, budget);
    return held[0];
}

// The CPU time the calling thread has used.
std::chrono::nanoseconds ThreadCpuTime()
{
    struct timespec now = {};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Whether /proc/<pid> belongs to the caller's effective uid: another user's
// descriptors are not readable, and are no client of this user's.
bool IsOwnProcess(TUInt32 pid)
{
    struct stat info;
    return stat(ProcPath(pid, "").c_str(), &info) == 0 && info.st_uid == geteuid();
}
}  // namespace

std::vector<bool> GProcessInfo::OSProcessHoldsSockets(TUInt32 processID, const std::vector<TUInt64>& socketInodes,
                                                      size_t maxDescriptors)
{
    std::vector<bool> held(socketInodes.size(), false);
    if (processID == 0 || !IsOwnProcess(processID))
        return held;
    std::vector<std::string> links;
    for (const TUInt64 inode : socketInodes)
        // No socket has inode 0: nothing to look for.
        links.push_back(inode == 0 ? std::string() : SocketLink(inode));
    ScanDescriptorsForSockets(processID, links, held, maxDescriptors);
    return held;
}

TUInt32 GProcessInfo::OSFindSocketHolders(TUInt64 socketInode, const std::vector<TUInt32>& candidateIDs,
                                          const SSocketSearchLimits& limits, size_t maxHolders,
                                          std::vector<TUInt32>& processIDs)
{
    processIDs.clear();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, socketInode == 0 || maxHolders == 0, CoreErrorCodes::kInvalidParam);
    const std::string socketLink = SocketLink(socketInode);
    size_t descriptorBudget = limits.maxDescriptors;
    for (TUInt32 candidateID : candidateIDs)
    {
        if (processIDs.size() < maxHolders && candidateID != 0 &&
            std::find(processIDs.begin(), processIDs.end(), candidateID) == processIDs.end() &&
            IsOwnProcess(candidateID) && HoldsSocketLink(candidateID, socketLink, descriptorBudget))
            processIDs.push_back(candidateID);
    }
    if (processIDs.size() < maxHolders)
    {
        std::set<TUInt32> pids;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetAllProcessIDs(pids));
        const std::chrono::nanoseconds deadline = ThreadCpuTime() + std::chrono::milliseconds(limits.maxMilliseconds);
        size_t processesRead = 0;
        // A socket just made is most likely a process's just started.
        for (auto it = pids.rbegin(); it != pids.rend() && processIDs.size() < maxHolders; ++it)
        {
            const TUInt32 pid = *it;
            if (std::find(candidateIDs.begin(), candidateIDs.end(), pid) != candidateIDs.end() || !IsOwnProcess(pid))
                continue;
            if (++processesRead > limits.maxProcesses || descriptorBudget == 0 ||
                ThreadCpuTime() > deadline)
            {
                // Holders found already answer the search well enough.
                GLogger::GetSharedInstance().Log(
                    kLogId, processIDs.empty() ? GLogger::kLoggingLevel_Warning : GLogger::kLoggingLevel_Debug,
                    "Gave up looking for the holders of socket %llu after %zu processes",
                    static_cast<unsigned long long>(socketInode), processesRead - 1);
                break;
            }
            if (HoldsSocketLink(pid, socketLink, descriptorBudget))
                processIDs.push_back(pid);
        }
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, processIDs.empty(), CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kSuccess;
}
