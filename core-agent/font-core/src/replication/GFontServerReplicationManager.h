#pragma once

// GFontServerReplicationManager: what the font-server client needs of
// replication. A change the user makes on a server library holds a counted
// pause for its duration, so that replication never reads the server while
// the change is half done; replication's own calls wait such pauses out.
// After a change the client asks for a replication run, and it hands the
// server's answers (attribute values, their font links, a set tree) to the
// manager to mirror locally.
//
// GetSharedInstance gives the installed manager; until the replication
// engine installs one it is this base, which keeps the pause count (Pause,
// Restart and CheckTaskThreadStoppingOrPaused work as described) and has no
// engine: RunReplicationInNewThread and RegisterTasks schedule nothing,
// ReplicateData answers GOrchidraServerFacade::kNotLoggedIn and the three
// mirroring operations CoreErrorCodes::kNotSupported. The engine (a layer
// above) and tests install their own.
//
// Any thread may call; the pause count is guarded by the manager's lock.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "GErrorCodeTable.h"
#include "GTypes.h"
#include "GUuid.h"

class GFontServerAttributesCollection;
class GFontServerAttributeRelationsCollection;
class GFontServerSetHierarchy;

class GFontServerReplicationManager
{
public:
    static constexpr TUInt32 kPaused = FM_REGISTERED_ERROR_CODE(GFontServerReplicationManager, kPaused);

    static GFontServerReplicationManager& GetSharedInstance();
    // Replaces the process's manager; null brings back the base.
    static void SetSharedInstance(const std::shared_ptr<GFontServerReplicationManager>& manager);

    GFontServerReplicationManager();
    virtual ~GFontServerReplicationManager();

    // Raises the pause count; 0.
    virtual TUInt32 Pause();
    // Lowers a count above 0 and wakes the waiters once it reaches 0.
    virtual TUInt32 Restart();
    // While paused, waits for the restart and gives kPaused; otherwise the
    // task thread's stop code or 0.
    virtual TUInt32 CheckTaskThreadStoppingOrPaused();
    // The same; when it is about to wait, beforeWaiting runs first, outside
    // the lock (a caller gives back what the pausing side needs, such as an
    // open database transaction).
    TUInt32 CheckTaskThreadStoppingOrPaused(const std::function<void()>& beforeWaiting);
    // For a step that reads the server and then the local rows it compares
    // the answer with: a change paused in between may show on one side only
    // (a library shared on the server whose row is not yet marked).
    // BeginServerRead, before the server read, is
    // CheckTaskThreadStoppingOrPaused and notes the pauses taken so far;
    // CheckNoPauseSince, after the local read, gives kPaused when a pause was
    // taken since or is held.
    TUInt32 BeginServerRead(TUInt64& pausesTaken);
    TUInt32 CheckNoPauseSince(TUInt64 pausesTaken);
    // Asks for a replication run now (one running runs again).
    virtual TUInt32 RunReplicationInNewThread();
    // Schedules the replication task, due shortly (after a login).
    virtual TUInt32 RegisterTasks();
    // Runs a replication pass on the calling thread; without an engine
    // GOrchidraServerFacade::kNotLoggedIn at once (nobody can be logged in).
    virtual TUInt32 ReplicateData(bool isUserInitiated);
    // Whether a pass runs; never without an engine.
    virtual bool IsReplicationRunning();

    // Mirrors one category's attribute values into table/valueColumn.
    virtual TUInt32 SetAttributesFromCollection(const GFontServerAttributesCollection& collection,
                                                const std::string& tableName, const std::string& valueColumn,
                                                bool lockable);
    // Mirrors one category's links of values to faces.
    virtual TUInt32 SetAttributeRelationsFromCollection(const GFontServerAttributeRelationsCollection& collection,
                                                        const std::string& linkTable,
                                                        const std::string& attributeTable,
                                                        const std::string& linkAttributeColumn,
                                                        const std::string& scannedColumn, bool trim,
                                                        bool hasIsScanned);
    // Brings the library's local sets in line with the tree.
    virtual TUInt32 ReplicateSetHierarchy(const std::pair<GUuid, TUInt32>& library,
                                          const GFontServerSetHierarchy& hierarchy, TUInt32 libraryIndex,
                                          TUInt32 libraryCount);

    // The current pause count, and the callers waiting in
    // CheckTaskThreadStoppingOrPaused (tests, diagnostics).
    TUInt32 GetPauseCount();
    TUInt32 GetWaiterCount();

private:
    GFontServerReplicationManager(const GFontServerReplicationManager&) = delete;
    GFontServerReplicationManager& operator=(const GFontServerReplicationManager&) = delete;

    std::mutex mLock;
    std::condition_variable mRestarted;
    TUInt32 mPauseCount = 0;
    TUInt64 mPausesTaken = 0;
    TUInt32 mWaiters = 0;
};
