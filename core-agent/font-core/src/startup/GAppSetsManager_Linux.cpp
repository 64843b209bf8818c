#include "GAppSetsManager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GProcessInfo.h"
#include "GThread.h"

namespace
{
const char* const kLogId = "AppSetsManager";
const int kLookIntervalMs = 1000;
const char* const kDesktopFileVariable = "GIO_LAUNCHED_DESKTOP_FILE=";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The desktop-file id: the file's name without ".desktop".
std::string DesktopFileIdentifier(const std::string& environ)
{
    const size_t length = std::char_traits<char>::length(kDesktopFileVariable);
    for (size_t at = 0; at < environ.size();)
    {
        const size_t end = environ.find('\0', at);
        const std::string entry = environ.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.compare(0, length, kDesktopFileVariable) == 0)
        {
            std::string name = BaseName(entry.substr(length));
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
                name.erase(name.size() - 8);
            return name;
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return std::string();
}

// The parent from /proc/<pid>/stat. The command name may hold spaces and
// parentheses: the fields follow the last ")"; the parent is field 4 of the line.
bool ReadParent(int pid, int& parentPid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 1));
    std::vector<std::string> values;
    for (std::string field; fields >> field && values.size() < 2;)
        values.push_back(field);
    if (values.size() < 2)
        return false;
    parentPid = std::atoi(values[1].c_str());
    return true;
}

std::string CgroupIdentifier(const std::string& cgroup)
{
    std::istringstream lines(cgroup);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::string unit = BaseName(line);
        const std::string identifier = GAppSetsManager::AppIdentifierFromUnitName(unit);
        if (!identifier.empty())
            return identifier;
    }
    return std::string();
}
}  // namespace

bool GAppSetsManager::OSReadProcess(int pid, SProcess& process)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    process.pid = pid;
    if (!ReadParent(pid, process.parentPid))
        return false;
    process.identifier = DesktopFileIdentifier(ReadFile(folder + "/environ"));
    if (process.identifier.empty())
        process.identifier = CgroupIdentifier(ReadFile(folder + "/cgroup"));
    if (process.identifier.empty())
    {
        std::string program;
        bool replaced = false;
        if (GProcessInfo::OSGetProcessExecutable(static_cast<TUInt32>(pid), program, replaced) == 0)
            process.identifier = BaseName(program);
    }
    return true;
}

std::vector<std::string> GAppSetsManager::OSFindLaunchedApplications()
{
    std::map<int, SProcess> seen;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return std::vector<std::string>();
    while (dirent* entry = ::readdir(proc))
    {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const int pid = std::atoi(entry->d_name);
        const auto known = mKnown.find(pid);
        SProcess process;
        // A process seen a second ago is the same one: for its id to be
        // reused in between, the kernel would have to run through its whole
        // range of ids (millions) within that second. New ids alone are
        // read, so a look costs little more than the listing.
        if (known != mKnown.end())
        {
            seen[pid] = known->second;
            continue;
        }
        if (OSReadProcess(pid, process))
            seen[pid] = process;
    }
    ::closedir(proc);

    std::vector<std::string> launched;
    if (!mFirstLook)
    {
        for (const auto& entry : seen)
        {
            if (mKnown.count(entry.first) != 0)
                continue;
            const auto parent = seen.find(entry.second.parentPid);
            if (parent != seen.end() && parent->second.identifier == entry.second.identifier)
                continue;
            launched.push_back(entry.second.identifier);
        }
    }
    mFirstLook = false;
    mKnown.swap(seen);
    return launched;
}

TUInt32 GAppSetsManager::OSStartAsyncProcessingAppSetNotifications()
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mWatching.load(), CoreErrorCodes::kAlreadyInitialized);
    mFirstLook = true;
    mKnown.clear();
    // A watcher of its own: tasks of an earlier watch give their places
    // back to that one.
    mSlots = std::make_shared<SLaunchSlots>();
    mWatching.store(true);
    mWatcher = std::thread(&GAppSetsManager::OSWatchLaunches, this, mSlots);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAppSetsManager::OSStopProcessingAppSetNotifications()
{
    if (!mWatching.exchange(false))
        return CoreErrorCodes::kSuccess;
    {
        std::lock_guard<std::mutex> guard(mSlots->lock);
        mSlots->stopping = true;
        mSlots->changed.notify_all();
    }
    if (mWatcher.joinable())
        mWatcher.join();
    mSlots.reset();
    return CoreErrorCodes::kSuccess;
}

void GAppSetsManager::OSWatchLaunches(std::shared_ptr<SLaunchSlots> slots)
{
    GThread::SetCurrentThreadName("App Set Launches");
    std::deque<std::string> waiting;
    auto nextLook = std::chrono::steady_clock::now();
    for (;;)
    {
        if (std::chrono::steady_clock::now() >= nextLook)
        {
            for (std::string& identifier : OSFindLaunchedApplications())
                waiting.push_back(std::move(identifier));
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookIntervalMs);
        }
        while (!waiting.empty())
        {
            const std::shared_ptr<GLaunchSlot> slot = GLaunchSlot::Take(slots);
            if (!slot)
                break;
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ScheduleLaunchTask(waiting.front(), slot));
            waiting.pop_front();
        }
        std::unique_lock<std::mutex> guard(slots->lock);
        slots->changed.wait_until(guard, nextLook, [&] {
            return slots->stopping || (!waiting.empty() && slots->taken < kMaxLaunchTasksAtOnce);
        });
        if (slots->stopping)
            break;
    }
}
