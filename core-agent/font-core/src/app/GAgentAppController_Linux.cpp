#include "GAgentAppController.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GSqliteDatabase.h"

namespace
{
const char* const kLogId = "AgentAppController";
const char* const kAgentVersion = "4.2.1.500";
// Until the stop signals have their descriptor (registered while the loop
// may already run), the event loop looks for it in slices of this length;
// then it waits on its descriptors alone, so that an agent at rest sleeps.
const int kEventLoopSliceMs = 250;

// Written by the signal watcher for each stop signal, read by the event loop.
std::atomic<int> gStopRequestFd{-1};
// A stop signal ends the process this long after it came, also when the
// start or the clean stop waits on something that never answers (a FIFO
// fontconfig or SQLite reads, a blocked disk): well past what a clean stop
// takes, whose waits for clients and deliveries add up to some 6 s.
const auto kForcedStopDelay = std::chrono::seconds(15);
// Written once by the IPC receiver thread when it ends.
std::atomic<int> gEventLoopWakeFd{-1};
// The flock of the single-instance lock file, held until the process ends.
std::atomic<int> gInstanceLockFd{-1};
// How long a start waits for an agent that holds the lock but has no pid
// file, and how often it looks: an ending agent lets go within moments, a
// loaded machine may take a few seconds.
const auto kEndingAgentWait = std::chrono::seconds(10);
const int kEndingAgentPollMs = 20;

sigset_t ShutdownSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

void RequestStop()
{
    const int fd = gStopRequestFd.load();
    const uint64_t one = 1;
    ssize_t written;
    do
    {
        written = fd >= 0 ? ::write(fd, &one, sizeof(one)) : 0;
    } while (written < 0 && errno == EINTR);
}

// Ends the process as the signal's default action does. Nothing here takes
// a lock: the thread holding one may be the one that does not answer.
[[noreturn]] void ForceStop(int signal)
{
    const std::string line = GAgentAppController::GetForcedStopSentence(signal) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// The one reader of the stop signals, on a thread of its own that waits for
// nothing else: the first signal asks the event loop to stop, and the
// process ends kForcedStopDelay later if it is still there.
void WatchShutdownSignals(sigset_t signals)
{
    int first = -1;
    while ((first = ::sigwaitinfo(&signals, nullptr)) < 0)
    {
    }
    RequestStop();
    const auto deadline = std::chrono::steady_clock::now() + kForcedStopDelay;
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now())
    {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        timespec wait{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
        if (::sigtimedwait(&signals, nullptr, &wait) > 0)
            RequestStop();
    }
    ForceStop(first);
}

// Reads what a non-blocking descriptor holds; false when it held nothing.
template <class T>
bool ReadRecord(int fd, T& record)
{
    ssize_t got;
    do
    {
        got = ::read(fd, &record, sizeof(record));
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof(record));
}
}  // namespace

TUInt32 GAgentAppController::OSBlockShutdownSignals()
{
    const sigset_t signals = ShutdownSignals();
    const int err = ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, err != 0, CoreErrorCodes::kError);
    // From now on, through the start and the stop: the main thread may be
    // held in either.
    OSWatchShutdownSignals();
    return CoreErrorCodes::kSuccess;
}

void GAgentAppController::OSWatchShutdownSignals()
{
    static std::once_flag sStarted;
    std::call_once(sStarted,
                   []
                   {
                       const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
                       CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, fd < 0, CoreErrorCodes::kError);
                       if (fd < 0)
                           return;
                       gStopRequestFd.store(fd);
                       std::thread(WatchShutdownSignals, ShutdownSignals()).detach();
                   });
}

std::string GAgentAppController::GetForcedStopSentence(int signal)
{
    std::string program = "Typewarden";
    (void)GProcessInfo::OSGetCurrentProcessName(program);
    const char* name = signal == SIGTERM  ? "SIGTERM"
                       : signal == SIGINT ? "SIGINT"
                       : signal == SIGHUP ? "SIGHUP"
                                          : "a stop signal";
    return program + " did not end within " + std::to_string(kForcedStopDelay.count()) + " s of " + name +
           ", as something it waits for does not answer; it ends now without its clean stop.";
}

void GAgentAppController::OSRegisterForShutdownNotification()
{
    // Where the signals were not blocked before the threads began, the
    // watcher starts late; the threads made since still see them.
    OSWatchShutdownSignals();
}

void GAgentAppController::OSStopApplicationEventLoop()
{
    const int fd = gEventLoopWakeFd.load();
    if (fd < 0)
        return;
    const uint64_t one = 1;
    ssize_t written;
    do
    {
        written = ::write(fd, &one, sizeof(one));
    } while (written < 0 && errno == EINTR);
}

TUInt32 GAgentAppController::OSRun()
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mOSThread != nullptr, CoreErrorCodes::kAlreadyInitialized);
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, wakeFd < 0, CoreErrorCodes::kError);
    gEventLoopWakeFd.store(wakeFd);

    GLogger& logger = GLogger::GetSharedInstance();
    mOSThread = std::make_unique<GThread>(&GAgentAppController::IPCReceiverThreadFunc, this);
    mOSThread->RunThread();

    bool stopEventLoop = false;
    while (!stopEventLoop)
    {
        const int stopFd = gStopRequestFd.load();
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, stopFd >= 0 ? -1 : kEventLoopSliceMs);
        if (ready < 0)
        {
            CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, errno != EINTR, CoreErrorCodes::kError);
            continue;
        }
        uint64_t signals = 0;
        if (stopFd >= 0 && (fds[1].revents & POLLIN) != 0 && ReadRecord(stopFd, signals))
        {
            // On the main thread, not in a signal handler: the shutdown
            // takes locks and waits for threads.
            logger.LogDebug(kLogId, "stop signal received");
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ShutDownApplication(kShutdownReason_Other, nullptr));
        }
        uint64_t count = 0;
        if ((fds[0].revents & POLLIN) != 0 && ReadRecord(wakeFd, count))
        {
            logger.LogDebug(kLogId, "stopApplicationEventLoop: fired");
            stopEventLoop = true;
        }
    }

    mOSThread->StopThread(true);
    mOSThread.reset();
    gEventLoopWakeFd.store(-1);
    ::close(wakeFd);
    logger.LogDebug(kLogId, "Exiting OSRun()");
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The user started a second agent: it ends at once, and says which one runs.
void ReportRunningInstance(const std::string& processName)
{
    TUInt32 pid = 0;
    std::string program;
    bool replaced = false;
    if (GOrchidraConfig::OSGetRunningAgentProcessID(processName, pid) != CoreErrorCodes::kSuccess)
        pid = 0;
    else if (GProcessInfo::OSGetProcessExecutable(pid, program, replaced) != CoreErrorCodes::kSuccess)
        replaced = false;
    if (pid != 0 && replaced)
        std::cerr << "An older " << processName << " already runs for this user (pid " << pid << "), started from "
                  << program << " before that file was replaced; to run the new one, stop it with "
                  << "\"fontctl -shutdown\" and start " << processName << " again. This one ends." << std::endl;
    else if (pid != 0)
        std::cerr << processName << " already runs for this user (pid " << pid << "); this one ends." << std::endl;
    else
        std::cerr << processName << " already runs for this user (starting, its pid is not written yet); this one "
                  << "ends." << std::endl;
}
} // namespace

bool GAgentAppController::OSHoldsInstanceLock()
{
    return gInstanceLockFd.load() >= 0;
}

TUInt32 GAgentAppController::OSDetectInstanceAlreadyRunning()
{
    if (OSHoldsInstanceLock())
        return CoreErrorCodes::kSuccess;
    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetCurrentProcessName(processName));
    GFileSystemSpec lockPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRuntimeDataFolder(lockPath));
    lockPath.AppendPathComponent(processName + "_" + "agent");

    // The kernel drops the lock when the process ends, however it ends: a
    // stale lock cannot outlive its agent.
    // Only a regular file, opened without waiting on what else may stand there.
    const int fd =
        ::open(lockPath.GetFullPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fd < 0, CoreErrorCodes::kError);
    struct stat lockInfo;
    if (::fstat(fd, &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode))
    {
        ::close(fd);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kInvalidPath);
    }
    // A holder without a pid file is an agent that has removed it on its way
    // out, or one that has not written it yet: the lock is waited for a
    // while, so that an agent started right after a stop (a restore, a
    // relaunch) takes over instead of ending as a second one.
    const auto deadline = std::chrono::steady_clock::now() + kEndingAgentWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const bool held = errno == EWOULDBLOCK;
        TUInt32 runningPid = 0;
        if (!held || GOrchidraConfig::OSGetRunningAgentProcessID(processName, runningPid) == CoreErrorCodes::kSuccess ||
            std::chrono::steady_clock::now() >= deadline)
        {
            ::close(fd);
            if (held)
                ReportRunningInstance(processName);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, held ? kInstanceAlreadyRunning : CoreErrorCodes::kError);
        }
        ::poll(nullptr, 0, kEndingAgentPollMs);
    }
    gInstanceLockFd.store(fd);

    const TUInt32 pidErr = GOrchidraConfig::OSWriteAgentPidFile();
    if (pidErr != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, pidErr);
        gInstanceLockFd.store(-1);
        ::close(fd);
        return pidErr;
    }
    // The name-server file is this agent's alone while it holds the lock,
    // and removed when it ends: one that is no database (a crash's remains,
    // or something put there) is made anew.
    GFileSystemSpec nameServer;
    if (GNameServer::GetSharedInstance().OSGetKeyValueDatabaseFileSpec(nameServer) == CoreErrorCodes::kSuccess &&
        GSqliteDatabase::IsForeignFile(nameServer.GetFullPath()) && ::unlink(nameServer.GetFullPath().c_str()) == 0)
        GLogger::GetSharedInstance().LogWarning(kLogId, "Removed %s, which was no name-server database",
                                                nameServer.GetFullPath().c_str());
    return CoreErrorCodes::kSuccess;
}

void GAgentAppController::OSFinalize()
{
    // A process that found another agent running, or ran test commands,
    // leaves that agent's name server and pid file alone.
    if (!OSHoldsInstanceLock())
        return;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSRemoveAgentPidFile());
    GFileSystemSpec dbSpec;
    if (GNameServer::GetSharedInstance().OSGetKeyValueDatabaseFileSpec(dbSpec) != CoreErrorCodes::kSuccess)
        return;
    if (GFileSystem::OSDoesFileExist(dbSpec))
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteFile(dbSpec));
    }
}

TUInt32 GAgentAppController::OSGetVersionString(std::string& version)
{
    version = kAgentVersion;
    return CoreErrorCodes::kSuccess;
}
