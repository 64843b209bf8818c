#include "FolderUtils.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "GCheck.h"
#include "GFileSystem.h"
#include "GProcessInfo.h"

namespace
{
const char* const kLogId = "FolderUtils";

// The real uid and state of a process from /proc/<pid>/status; false when
// it cannot be read.
bool ReadStatus(TUInt32 pid, uid_t& realUid, char& state)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool haveUid = false;
    state = '?';
    while (std::getline(status, line))
    {
        if (line.compare(0, 6, "State:") == 0)
        {
            std::istringstream fields(line.substr(6));
            fields >> state;
        }
        else if (line.compare(0, 4, "Uid:") == 0)
        {
            std::istringstream fields(line.substr(4));
            unsigned long value = 0;
            if (fields >> value)
            {
                realUid = static_cast<uid_t>(value);
                haveUid = true;
            }
        }
    }
    return haveUid;
}
}  // namespace

std::optional<std::string> FolderUtils::getLocalAppSupportDirectory()
{
    GFileSystemSpec folder;
    const TUInt32 err = GFileSystem::OSGetSystemAppDataDirectory(folder);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    if (err != 0)
        return std::nullopt;
    return folder.GetFullPath();
}

bool FolderUtils::isEmptyFolderAtPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return false;
    size_t count = 0;
    bool onlyDSStore = true;
    for (; it != std::filesystem::directory_iterator(); it.increment(error))
    {
        if (error)
            return false;
        ++count;
        if (it->path().filename() != ".DS_Store")
            onlyDSStore = false;
        if (count > 1)
            return false;
    }
    if (error)
        return false;
    return count == 0 || onlyDSStore;
}

std::vector<SRunningApplication> RunningApplications::deprecatedLaunchedApplications()
{
    std::vector<SRunningApplication> applications;
    std::set<TUInt32> pids;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetAllProcessIDs(pids));
    const uid_t me = ::getuid();
    for (const TUInt32 pid : pids)
    {
        uid_t uid = 0;
        char state = '?';
        if (!ReadStatus(pid, uid, state) || uid != me || state == 'Z' || state == 'X')
            continue;
        // Processes of the user come and go while we read: a missing
        // executable is a process that ended or a kernel thread, not a fault.
        // An application upgraded while it runs is still the one it was.
        std::string program;
        bool replaced = false;
        if (GProcessInfo::OSGetProcessExecutable(pid, program, replaced) != 0 || program.empty())
            continue;
        const std::filesystem::path exe(program);
        SRunningApplication application;
        application.processID = pid;
        application.path = exe.string();
        application.name = exe.filename().string();
        applications.push_back(application);
    }
    return applications;
}
