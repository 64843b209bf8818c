#pragma once

// GProcessManager: starts one child program and watches it.
//
// A launcher is single-use: once Launch has succeeded it stays launched for
// the rest of its life, also after the child has ended. The child is started
// with posix_spawn (argv[0] is the executable path, followed by the argument
// list in order); it inherits the environment, the working folder and the
// standard input, output and error (unless detached), and no other
// descriptor. A detached
// monitor thread reaps it and records its termination status: the exit status
// of a normal exit, the signal number of a child ended by a signal.
//
// Destroying the launcher never stops its child: the monitor keeps the
// shared task record alive until the child has ended.
//
// Any thread may own and call a launcher; it takes no lock of its own. Failures
// are logged under "ProcessMgr".

#include <memory>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GProcessManager
{
public:
    static const TUInt32 kProcessAlreadyLaunched =
        FM_REGISTERED_ERROR_CODE(GProcessManager, kProcessAlreadyLaunched);
    static const TUInt32 kProcessMustBeLaunched =
        FM_REGISTERED_ERROR_CODE(GProcessManager, kProcessMustBeLaunched);
    static const TUInt32 kNotExecutableFile = FM_REGISTERED_ERROR_CODE(GProcessManager, kNotExecutableFile);
    static const TUInt32 kFailedToLaunch = FM_REGISTERED_ERROR_CODE(GProcessManager, kFailedToLaunch);
    static const TUInt32 kStillRunning = FM_REGISTERED_ERROR_CODE(GProcessManager, kStillRunning);
    static const TUInt32 kAlreadyExited = FM_REGISTERED_ERROR_CODE(GProcessManager, kAlreadyExited);

    GProcessManager();
    virtual ~GProcessManager();

    GProcessManager(const GProcessManager&) = delete;
    GProcessManager& operator=(const GProcessManager&) = delete;

    // kProcessAlreadyLaunched once launched; otherwise stores and returns 0.
    TUInt32 SetExecutablePath(const GFileSystemSpec& executablePath);
    void GetExecutablePath(GFileSystemSpec& executablePath) const;
    TUInt32 SetArguments(const std::vector<std::string>& vArguments);
    void GetArguments(std::vector<std::string>& vArguments) const;
    // A detached child (a background service) starts in a session of its
    // own with its standard streams on /dev/null: it holds no pipe or
    // terminal of its caller's, which would otherwise stay open as long as
    // it runs. kProcessAlreadyLaunched once launched.
    TUInt32 SetDetached(bool detached);

    // 0 when the child has been started. kProcessAlreadyLaunched,
    // GFileSystem::kFileNotFound (no such file, or a folder),
    // kNotExecutableFile, or kFailedToLaunch when the program could not be
    // started (the launcher then stays unlaunched and may be corrected).
    TUInt32 Launch();

    bool IsLaunched() const;
    // Launched and not yet ended.
    bool IsRunning() const;
    // Blocks until the child has ended; kProcessMustBeLaunched before Launch.
    TUInt32 WaitUntilExit();
    // Sends SIGTERM without waiting; kAlreadyExited once the child has ended.
    TUInt32 Terminate();
    // The termination status; kStillRunning while the child runs (exitCode
    // is then untouched).
    TUInt32 GetExitCode(int& exitCode);

    struct SProcessTask;

protected:
    virtual TUInt32 OSLaunch();
    bool OSIsRunning() const;
    TUInt32 OSWaitUntilExit();
    TUInt32 OSTerminate();
    TUInt32 OSGetExitCode(int& exitCode);
    void OSDestroy();

private:
    GFileSystemSpec mExecutablePath;
    std::vector<std::string> mArguments;
    bool mDetached = false;
    // Shared with the monitor thread; non-null exactly when launched.
    std::shared_ptr<SProcessTask> mProcessIdentifier;
};
