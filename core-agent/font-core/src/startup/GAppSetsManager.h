#pragma once

// GAppSetsManager: while the agent runs, each application launch schedules
// a task that activates the fonts of that application's app sets.
//
// Linux has no launch notification an unprivileged process can have (the
// process-events connector needs CAP_NET_ADMIN), so a thread looks through
// /proc once a second for new processes of this user (a new process id, or
// a known one with a new start time). An application's identifier is its
// desktop-file id (GIO_LAUNCHED_DESKTOP_FILE in its environment, as desktop
// launchers set it), else the application id of its "app-*.scope" in its
// cgroup, else its executable's name. A process whose parent has the same
// identifier is a part of that application, not a launch.

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GTypes.h"

class GAppSetsManager
{
public:
    // A process seen in one look through /proc.
    struct SProcess
    {
        int pid = 0;
        int parentPid = 0;
        std::string identifier;
    };

    static GAppSetsManager& GetSharedInstance();

    virtual ~GAppSetsManager();

    // kAlreadyInitialized when already watching.
    TUInt32 StartAsyncProcessingAppSetNotifications();
    // Always 0.
    TUInt32 StopProcessingAppSetNotifications();

    // Schedules the activation task of one launch; the task identifier is
    // new for every launch. Without an identifier nothing is scheduled.
    TUInt32 HandleApplicationLaunch(const std::string& appIdentifier);

    // One look through /proc: the identifiers of the applications launched
    // since the previous look (the first look only learns what runs).
    std::vector<std::string> OSFindLaunchedApplications();

    // The application id of a cgroup's "app[-<launcher>]-<id>-<random>.scope"
    // or "app[-<launcher>]-<id>[@<random>].service" unit; empty for others.
    static std::string AppIdentifierFromUnitName(const std::string& unit);

protected:
    GAppSetsManager();

    virtual TUInt32 OSStartAsyncProcessingAppSetNotifications();
    virtual TUInt32 OSStopProcessingAppSetNotifications();

private:
    GAppSetsManager(const GAppSetsManager&) = delete;
    GAppSetsManager& operator=(const GAppSetsManager&) = delete;

    void OSWatchLaunches();
    bool OSReadProcess(int pid, SProcess& process);

    std::thread mWatcher;
    std::atomic<bool> mWatching;
    int mStopEvent;
    bool mFirstLook;
    // The processes of the last look, by pid.
    std::map<int, SProcess> mKnown;
};
