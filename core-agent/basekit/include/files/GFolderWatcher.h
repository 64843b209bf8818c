#pragma once

// GFolderWatcher watches a list of folders, with everything below them, on a
// thread of its own and reports every changed folder to OnFolderChanged,
// which a subclass implements.
//
// On Linux the watch is inotify: one watch per folder of each tree, added as
// new folders appear (a new folder is reported as changed recursively, since
// files may have landed in it before its watch existed). Events are
// coalesced per folder: the first event of a folder opens a window of
// kLatencyMilliseconds, and when it closes the folder is reported once, with
// the recursive flag set when anything in the window asked for a rescan of
// its subtree. A kernel queue overflow (events lost) reports every watched
// folder recursively and re-walks the trees for new folders. Events from
// before Start are never reported. The thread waits in poll() on the inotify
// descriptor and an eventfd that Stop signals.
//
// Start, Stop and the destructor run on the owner's thread, one owner at a
// time; they take no lock. OnFolderChanged runs on the watcher thread, one
// call at a time, so it must guard what it shares, and it must not call Stop
// (Stop waits for that thread). An owner calls Stop before destroying the
// watcher. All logging goes to "Miscellaneous".

#include <boost/noncopyable.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GBarrier;
class GThread;

class GFolderWatcher : private boost::noncopyable
{
public:
    // How long changes of one folder are gathered before it is reported.
    static constexpr TUInt32 kLatencyMilliseconds = 1000;

    GFolderWatcher();
    // Logs CoreErrorCodes::kFatalError when the watcher was not stopped, and
    // then stops the thread, so it never outlives the object.
    virtual ~GFolderWatcher();

    // Called on the watcher thread for each reported folder; bRecursive asks
    // for a rescan of the folder's whole subtree.
    virtual void OnFolderChanged(const GFileSystemSpec& folder, bool bRecursive) = 0;
    // The name of the watcher thread ("Folder Watcher").
    virtual std::string GetFolderWatcherThreadName();
    // Wakes the watcher thread so that it ends; CoreErrorCodes::kNullPointer
    // when there is no thread to wake.
    virtual TUInt32 OSStop();

    // Starts watching the folders (each must be an existing folder, and the
    // list not empty: CoreErrorCodes::kInvalidParam) and returns once the
    // watches are in place. A started watcher gives
    // CoreErrorCodes::kAlreadyInitialized. When the watches cannot be set up
    // the thread's code is returned and the watcher is idle again.
    TUInt32 Start(const std::vector<GFileSystemSpec>& folders);
    // Stops watching and waits for the thread to end; CoreErrorCodes::
    // kNotInitialized (logged at Debug) when not started.
    TUInt32 Stop();
    // The folders of the running watch; empty when idle.
    const std::vector<GFileSystemSpec>& GetWatchedFolders() const;

    // The thread's entry function; its argument is the watcher.
    static unsigned int FolderWatcherThreadStub(GThread* pThread);
    // The thread's body: sets up the watches, passes the startup barrier and
    // reports changes until stopped.
    TUInt32 OSFolderWatcherThreadFunc();

private:
    // Makes and closes the descriptor OSStop signals.
    TUInt32 OSCreateStopSignal();
    void OSCloseStopSignal();
    // Passes the startup barrier once, handing Start the setup result.
    void PassStartupBarrier(TUInt32 result);

    std::vector<GFileSystemSpec> mWatchedFolders;
    std::shared_ptr<GThread> mWatcherThread;
    std::shared_ptr<GBarrier> mStartupBarrier;
    std::atomic<int> mStopSignalFd;
    // Written by the watcher thread before it passes the barrier.
    TUInt32 mStartResult;
    bool mbBarrierPassed;
};
