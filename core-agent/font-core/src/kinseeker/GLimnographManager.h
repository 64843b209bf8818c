#pragma once

// GLimnographManager: the base of the agent's indexes that the renderer
// helper Limnograph builds, kept in step with the font library. It owns one
// processing thread, one renderer connector and two work lists: the fonts
// to render into the index and the fonts whose index data must go. A
// refresh recomputes both lists from the index and the database and wakes
// the thread; the thread removes, then renders in batches (a batch that
// hangs the helper is retried one font at a time, a font that hangs alone
// is skipped), flushing the index part in memory after each run. The
// concrete manager supplies the index itself through the pure virtual
// operations.
//
// Threads: Start and Stop on the agent's main (or shutting-down) thread,
// RefreshFonts and the disablers on any thread, the rest on the processing
// thread. mLock, recursive, guards the lists, the disable count and the
// concrete manager's part in memory; it is never held across a render
// request. mProcessingThread and mRendererConnection are set before the
// thread has work and emptied only after it finished, so the thread reads
// them without the lock. Stop may cross a request in progress: the
// connector's own lock covers that (GLimnographConnector.h).
//
// Pausing: any number of callers may disable at once (a count); the last
// enable refreshes. Work in progress notices a disable at its next batch.
// Failures are logged under "LimnographManager" by the check macro and
// returned unchanged; a lock that cannot be taken gives
// GScopedLock::kFailedToAcquireLock.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GKVControlMessages.h"
#include "GKVTree.h"
#include "GLimnographConnector.h"
#include "GMutex.h"
#include "GSemaphore.h"
#include "GThread.h"
#include "GTypes.h"

class GFileSystemSpec;
class GOrchidraAssetRef;

class GLimnographManager : private boost::noncopyable
{
public:
    typedef std::set<TUInt32> TFontIDs;
    typedef std::vector<std::shared_ptr<GOrchidraAssetRef> > TAssetRefs;

    // The thread's longest sleep between looks at the lists.
    static constexpr TUInt32 kWakeTimeoutMilliseconds = 500;

    GLimnographManager();

    // 0 when the index is disabled, already started, or on success. A
    // failure of the connection or of the first refresh is returned while
    // the thread keeps running.
    virtual TUInt32 Start();
    // Stops the thread and the helper; blocks until the thread finished.
    // Always 0.
    virtual TUInt32 Stop();
    // Recomputes both work lists; only clears them when not running,
    // offline or disabled. A failed lookup leaves both empty.
    virtual TUInt32 RefreshFonts();
    virtual TUInt32 GetNumFontsToRender(TUInt32& fontsPerPass) = 0;
    virtual ~GLimnographManager();
    virtual bool IsRunning();
    virtual bool IsEnabled() const = 0;

    // In pairs, from any thread; normally through GScopedLimnographDisabler.
    void EnableRendering();
    void DisableRendering();

    static unsigned int RendererProcessingThreadFunc(GThread* thread);
    // The reply's "err": kNullPointer without it, else its value.
    static TUInt32 GetRendererReplyError(const GKVTree& reply);
    static std::string GenerateCommandString(const std::string& command);
    static std::string GenerateArgumentString(const std::string& name, const std::string& value);

    // Tests: what the thread and the work lists hold.
    TFontIDs GetFontsToRender();
    TFontIDs GetFontsToRemove();
    TUInt32 GetDisabledCount();

protected:
    virtual TUInt32 InitializeRendererConnection() = 0;
    virtual std::shared_ptr<GLimnographConnector> CreateRendererConnection();
    virtual TUInt32 RenderFonts();
    virtual TUInt32 RenderBatchOfFonts(const TFontIDs& fontIDs, TUInt32 numFontsRendered, TUInt32 numFontsToRender);
    virtual TUInt32 RemoveDeletedFonts();
    virtual TUInt32 RemoveDeletedFontData(TUInt32 fontID) = 0;
    virtual TUInt32 ProcessRendererReply(const GKVTree& reply) = 0;
    virtual TUInt32 ProcessRendering();
    virtual std::string GetProcessingThreadName() const = 0;
    virtual TUInt32 GetFontAssets(TFontIDs& fontIDs, TAssetRefs& assetRefs);
    virtual TUInt32 GetAllBucketFontIDs(TFontIDs& fontIDs) = 0;
    virtual TUInt32 GetRenderableFontIDs(TFontIDs& fontIDs) const = 0;
    virtual TUInt32 GetAllFontIDs(TFontIDs& fontIDs) const;
    virtual TUInt32 LoadBucketForFontID(TUInt32 fontID) = 0;
    virtual TUInt32 FlushCurrentBucket() = 0;
    virtual std::vector<std::string> GetCustomRendererArguments() const = 0;
    virtual TUInt32 QuitRenderer();
    virtual TUInt32 SendRenderCommand(const std::vector<TUInt32>& fontIDs, GKVTree& reply) = 0;
    virtual bool GetIsOnline() const;
    virtual TUInt32 GetBucketNumberForFont(TUInt32 fontID) const = 0;
    virtual TUInt32 CreateTempDirectory(GFileSystemSpec& folder) const;
    virtual TUInt32 RecycleAssets() const;
    virtual TUInt32 RecycleAssetsSoon() const;
    virtual std::string GetProgressNotificationName() const = 0;
    virtual void BroadcastRenderingProgress(TUInt32 current, TUInt32 total);
    // Checks the index data on disk on the processing thread after each
    // refresh, discarding what does not read (and setting
    // mRefreshAfterTurn); by default there is nothing to check.
    virtual TUInt32 VerifyStoredData();

    // Whether the processing thread is gone or asked to stop.
    bool ThreadShouldStop() const;
    // Whether a refresh asked for VerifyStoredData (and no pause holds);
    // takes the request.
    bool TakeVerifyRequest();

    EAcquireAssetHint mAcquireAssetHint;
    TUInt32 mDisabledCount;
    std::shared_ptr<GThread> mProcessingThread;
    GSemaphore mWakeSemaphore;
    GRecursiveMutex mLock;
    TFontIDs mFontsToRemove;
    TFontIDs mFontsToRender;
    TUInt32 mCurrentBucketNumber;
    bool mCurrentBucketModified;
    std::shared_ptr<GLimnographConnector> mRendererConnection;
    // Index data was found unreadable and deleted: the thread refreshes
    // after its turn, so that the fonts it held are rendered again.
    bool mRefreshAfterTurn;
    // A refresh ran: the thread checks the stored data at its next turn.
    bool mVerifyAfterRefresh;
};

// Holds one disable of a manager for its lifetime (at most one count).
class GScopedLimnographDisabler : private boost::noncopyable
{
public:
    GScopedLimnographDisabler(GLimnographManager& manager, bool disableNow);
    virtual ~GScopedLimnographDisabler();

    void Disable();
    void Enable();
    GLimnographManager& GetLimnographManager() { return mManager; }

private:
    GLimnographManager& mManager;
    bool disabledByMe;
};
