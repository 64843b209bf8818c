#pragma once

// CoreAgentController: the GUI's one gateway to the SDK and through it to
// the agent. It owns the facade wrapper (OrchidraFacadeWrapper), replaces it
// when it relaunches an agent that has gone, and guards every facade call
// with the agent-not-running rule:
//
// - a call that fails with one of the four codes that mean the agent is not
//   there (kShutdown, kReceiverNotAvailable, kServiceUnavailable,
//   kReceiverDisconnected) relaunches the agent once without asking and is
//   repeated with the same arguments;
// - when it fails so again, the user chooses between Try Again (relaunch and
//   repeat, with no limit) and Quit (the application is asked to terminate
//   and the call reports the last code). The alert runs on the main thread,
//   the calling thread waiting for the answer.
//
// Threads: any thread may call (the item cache's worker, the list-query and
// set-refresh threads do). Each attempt takes its own reference to the
// current wrapper, so a relaunch on another thread never pulls a facade
// from under a running call; a call that finds no wrapper or sub-facade
// fails with CoreErrorCodes::kNullPointer. Relaunches are serialised, and
// callers that failed on the same wrapper share one relaunch.
//
// Out errors are optional and written only on failure (they stay empty for
// codes that OrchidraErrors reports as nothing).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "IItemSource.h"
#include "IOperationHost.h"
#include "IProxyCache.h"
#include "OrchidraErrors.h"

class GFontManagerFacade;
class GKinseekerQuery;
class GMacOrchidraTaskProxy;
class GOrchidraDataFacade;
class GOrchidraFacade;
class GOrchidraServerFacade;
class GTressoryServerFacade;
class ITaskProxyDelegate;
class OrchidraFacadeWrapper;

class CoreAgentController : public IItemSource,
                            public IOperationHost,
                            public std::enable_shared_from_this<CoreAgentController>
{
public:
    typedef OrchidraErrors::TError TError;

    // The controller with a complete wrapper and its caches; null when the
    // wrapper could not be made or registered.
    static std::shared_ptr<CoreAgentController> create();
    // Only a wrapper, without notification handler or caches: for the vault
    // archive and restore.
    static std::shared_ptr<CoreAgentController> createMinimumForBackup();
    // The item cache's maker, installed by the item cache.
    static void setProxyCacheFactory(IProxyCache::FFactory factory);

    ~CoreAgentController() override;

    // Replaces the wrapper (the old one first) and registers for
    // notifications. A missing host ends the process after its alert.
    bool initializeOrchidraFacadeWrapper(TError* error);
    // Launches the agent when it is not running, then replaces the wrapper.
    void relaunchOrchidraAgent();
    // Main thread (waits there from any other): YES for Try Again.
    bool warnUserAgentRelaunchFailed();
    // The rule for an error a call already returned: relaunches for the four
    // codes, without alert and without retry.
    void checkErrorAndRelaunch(const TError& error);
    bool areSchemaVersionsInSync(TError* error);
    TUInt32 getCountOfFontsInWorkgroupWithID(TUInt32 workgroupID, TError* error);
    void recycleAssetsSoonRelaunchingAgentIfNeeded(bool relaunch);
    bool unregisterForNotifications(TError* error);
    // Ordered teardown, once; later calls do nothing.
    void prepareToBeDeallocated();
    // The system log and the process logger, one line without level.
    static void logString(const std::string& text);

    // A proxy reporting to the delegate, which keeps it too.
    boost::shared_ptr<GMacOrchidraTaskProxy> createTaskProxyWithOperation(
        const std::shared_ptr<ITaskProxyDelegate>& delegate);

    // The guarded forms: the call runs on the current wrapper's facade or
    // sub-facade under the rule above; its final code is returned.
    TUInt32 withFacade(const std::function<TUInt32(GOrchidraFacade&)>& call);
    TUInt32 withDataFacade(const std::function<TUInt32(GOrchidraDataFacade&)>& call);
    TUInt32 withFontManagerFacade(const std::function<TUInt32(GFontManagerFacade&)>& call);
    TUInt32 withServerFacade(const std::function<TUInt32(GOrchidraServerFacade&)>& call);
    TUInt32 withTressoryServerFacade(const std::function<TUInt32(GTressoryServerFacade&)>& call);

    // The current wrapper (null while one is being replaced).
    std::shared_ptr<OrchidraFacadeWrapper> facadeWrapper() const;
    static bool isAgentNotRunningCode(TUInt32 code);

    std::recursive_mutex& fillInFontProxyLock() { return mFillInFontProxyLock; }
    std::shared_ptr<IProxyCache> proxyCacheController() const;

    // IItemSource
    bool fillInProxy(FontAndFamilyBaseProxy& item, GCoreAgentError* error) override;
    std::vector<std::shared_ptr<FontProxy>> fontsInFamily(const FamilyProxy& family,
                                                          const GDictionary& uiState) override;
    bool bulkReplicationInProgress() const override { return mBulkReplicationInProgress.load(); }
    bool isOnline() const override { return mAreWeOnline.load(); }
    bool isTressoryOnline() const { return mIsTressoryOnline.load(); }
    void setIsTressoryOnline(bool online) { mIsTressoryOnline.store(online); }

    // IOperationHost
    void flushFontCache(TUInt32 fontID) override;
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 fontID) override;

private:
    struct SConstruct
    {
    };

public:
    explicit CoreAgentController(SConstruct);

private:
    enum EAnswer
    {
        kAnswer_TryAgain,
        kAnswer_Quit,
        kAnswer_Released  // the main thread stopped before answering
    };

    template <typename T>
    TUInt32 Guarded(boost::shared_ptr<T> OrchidraFacadeWrapper::*member, const std::function<TUInt32(T&)>& call);
    std::shared_ptr<OrchidraFacadeWrapper> ReadWrapper(TUInt64& generation) const;
    // Relaunches unless another caller did since generation.
    void RelaunchIfUnchanged(TUInt64 generation);
    EAnswer AskTryAgainOrQuit();
    void ShowInvalidHostsAndExit();
    static void SetError(TError* error, TUInt32 code);

    mutable std::mutex mWrapperLock;
    std::shared_ptr<OrchidraFacadeWrapper> mFacade;
    TUInt64 mGeneration = 0;
    std::recursive_mutex mRelaunchLock;

    mutable std::mutex mCacheLock;
    std::shared_ptr<IProxyCache> mProxyCacheController;
    std::recursive_mutex mFillInFontProxyLock;
    std::atomic<bool> mAreWeOnline{false};
    std::atomic<bool> mBulkReplicationInProgress{false};
    std::atomic<bool> mExiting{false};
    // The similar-font query; made once the similar-font index exists.
    std::unique_ptr<GKinseekerQuery> mKinseekerQuery;
    std::atomic<bool> mIsTressoryOnline{false};
};
