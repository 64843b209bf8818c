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
//
// Every launch schedules a task of its own, but the watcher keeps at most
// kMaxLaunchTasksAtOnce of them queued or running: a look can find dozens of
// new processes at once (a build, a script), and the task pool would add a
// thread for each one that finds no idle thread, each keeping its stack and
// allocator arena. The others wait in the watcher, in the order seen, and are
// scheduled as earlier ones end.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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

    // Two, so that one launch whose activation waits for the engine's lock
    // does not hold back the next one's look-up.
    static constexpr size_t kMaxLaunchTasksAtOnce = 2;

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

    // The watcher's launch tasks not yet gone, and its stop flag.
    struct SLaunchSlots
    {
        std::mutex lock;
        std::condition_variable changed;
        size_t taken = 0;
        bool stopping = false;
    };
    // One launch task's place, given back when its handler is destroyed:
    // that is after its thread has reported itself idle, so the next launch
    // finds that thread free instead of adding one.
    class GLaunchSlot
    {
    public:
        // Null while kMaxLaunchTasksAtOnce places are taken.
        static std::shared_ptr<GLaunchSlot> Take(const std::shared_ptr<SLaunchSlots>& slots);
        explicit GLaunchSlot(const std::shared_ptr<SLaunchSlots>& slots) : mSlots(slots) {}
        ~GLaunchSlot();

    private:
        const std::shared_ptr<SLaunchSlots> mSlots;
    };

    // HandleApplicationLaunch whose task holds the slot until it is gone.
    TUInt32 ScheduleLaunchTask(const std::string& appIdentifier, const std::shared_ptr<GLaunchSlot>& slot);
    void OSWatchLaunches(std::shared_ptr<SLaunchSlots> slots);
    bool OSReadProcess(int pid, SProcess& process);

    std::thread mWatcher;
    std::atomic<bool> mWatching;
    // The watcher's stop flag and its count of launch tasks not yet ended.
    std::shared_ptr<SLaunchSlots> mSlots;
    bool mFirstLook;
    // The processes of the last look, by pid.
    std::map<int, SProcess> mKnown;
};
