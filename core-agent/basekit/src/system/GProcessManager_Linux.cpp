#include "GProcessManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedManagedMemory.h"

extern char** environ;

namespace
{
const char* const kLogId = "ProcessMgr";
const char* const kNullDevice = "/dev/null";

// Field 22 of /proc/<pid>/stat (start time in clock ticks since boot); 0
// when unreadable. Taken after the name field, which may hold ")".
unsigned long long ReadStartTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::string rest = text.substr(close + 2);
    size_t pos = 0;
    // rest begins with field 3 (state); field 22 is 19 fields further.
    for (int field = 3; field < 22; ++field)
    {
        pos = rest.find(' ', pos);
        if (pos == std::string::npos)
            return 0;
        ++pos;
    }
    return strtoull(rest.c_str() + pos, nullptr, 10);
}
} // namespace

// The task record shared by the launcher and the monitor thread. The monitor
// learns of the child's end with WNOWAIT, then reaps it under the mutex, so a
// terminate request (also under the mutex) can never signal a reused pid.
struct GProcessManager::SProcessTask
{
    std::mutex mutex;
    std::condition_variable exitCondition;
    bool launched = false;
    bool exited = false;
    int termStatus = 0;
    pid_t pid = -1;
    unsigned long long startTime = 0;
    std::string exeLocation;
    std::vector<std::string> args;

    bool isRunning()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return launched && !exited;
    }
};

namespace
{
void BackgroundWaitForExit(std::shared_ptr<GProcessManager::SProcessTask> task)
{
    GScopedManagedMemory managedMemory;
    for (;;)
    {
        siginfo_t info;
        memset(&info, 0, sizeof(info));
        if (waitid(P_PID, static_cast<id_t>(task->pid), &info, WEXITED | WNOWAIT) == 0)
            break;
        if (errno == EINTR)
            continue;
        // Someone else reaped the child (or SIGCHLD is ignored): it is gone,
        // its status unknown.
        GLogger::GetSharedInstance().LogError(kLogId, "backgroundLaunchAndWaitForExit: %s",
                                              strerror(errno));
        std::lock_guard<std::mutex> guard(task->mutex);
        task->exited = true;
        task->exitCondition.notify_all();
        return;
    }
    std::lock_guard<std::mutex> guard(task->mutex);
    int status = 0;
    if (waitpid(task->pid, &status, 0) == task->pid)
    {
        if (WIFEXITED(status))
            task->termStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            task->termStatus = WTERMSIG(status);
        else
            task->termStatus = status;
    }
    task->exited = true;
    task->exitCondition.notify_all();
}

TUInt32 TaskWaitUntilExit(GProcessManager::SProcessTask& task)
{
    std::unique_lock<std::mutex> lock(task.mutex);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !task.launched,
             GProcessManager::kProcessMustBeLaunched);
    task.exitCondition.wait(lock, [&task] { return task.exited; });
    return CoreErrorCodes::kSuccess;
}

TUInt32 TaskTerminationStatus(GProcessManager::SProcessTask& task, int* exitCode)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, exitCode, CoreErrorCodes::kNullPointer);
    std::lock_guard<std::mutex> guard(task.mutex);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !task.launched,
             GProcessManager::kProcessMustBeLaunched);
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, !task.exited, GProcessManager::kStillRunning);
    *exitCode = task.termStatus;
    return CoreErrorCodes::kSuccess;
}

TUInt32 TaskTerminate(GProcessManager::SProcessTask& task)
{
    GScopedManagedMemory managedMemory;
    std::lock_guard<std::mutex> guard(task.mutex);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !task.launched,
             GProcessManager::kProcessMustBeLaunched);
    if (task.exited)
        return CoreErrorCodes::kSuccess;
    // Not reaped yet, so the pid is still ours; the start time guards anyway.
    const unsigned long long startTime = ReadStartTime(task.pid);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             task.startTime != 0 && startTime != 0 && startTime != task.startTime,
             CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, kill(task.pid, SIGTERM) != 0,
             CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}
} // namespace

TUInt32 GProcessManager::OSLaunch()
{
    GScopedManagedMemory managedMemory;

    auto task = std::make_shared<SProcessTask>();
    task->exeLocation = mExecutablePath.GetFullPath();
    task->args = mArguments;

    // An argument with a NUL byte would reach the child cut short.
    for (const std::string& arg : task->args)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, arg.find('\0') != std::string::npos,
                 kFailedToLaunch);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(task->exeLocation.c_str()));
    for (std::string& arg : task->args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Only the standard streams pass to the child; a detached one gets
    // none of its caller's.
    if (mDetached)
    {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, kNullDevice, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, kNullDevice, O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, kNullDevice, O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A child of a thread that blocks signals must still be stoppable, and
    // must not inherit ignored signals such as a host's SIGPIPE setting.
    sigset_t emptyMask, allSignals;
    sigemptyset(&emptyMask);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &emptyMask);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                             (mDetached ? POSIX_SPAWN_SETSID : 0)));

    pid_t pid = -1;
    const int spawnResult =
        posix_spawn(&pid, task->exeLocation.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnResult != 0)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "posix_spawn of '%s' failed: %s",
                                              task->exeLocation.c_str(), strerror(spawnResult));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, spawnResult != 0, kFailedToLaunch);
    }

    task->pid = pid;
    task->startTime = ReadStartTime(pid);
    task->launched = true;
    try
    {
        std::thread(BackgroundWaitForExit, task).detach();
    }
    catch (const std::system_error&)
    {
        // Without a monitor nobody would reap the child: stop it now.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kFailedToLaunch);
    }
    mProcessIdentifier = task;
    return CoreErrorCodes::kSuccess;
}

bool GProcessManager::OSIsRunning() const
{
    return mProcessIdentifier && mProcessIdentifier->isRunning();
}

TUInt32 GProcessManager::OSWaitUntilExit()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TaskWaitUntilExit(*mProcessIdentifier));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessManager::OSTerminate()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TaskTerminate(*mProcessIdentifier));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessManager::OSGetExitCode(int& exitCode)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TaskTerminationStatus(*mProcessIdentifier, &exitCode));
    return CoreErrorCodes::kSuccess;
}

void GProcessManager::OSDestroy()
{
    mProcessIdentifier.reset();
}
