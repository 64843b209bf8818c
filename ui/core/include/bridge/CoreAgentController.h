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
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "IItemSource.h"
#include "IOperationHost.h"
#include "IProxyCache.h"
#include "OrchidraErrors.h"

class FontProxy;
class GFontManagerFacade;
class GItem;
class GKinseekerQuery;
class GMacOrchidraTaskProxy;
class GOrchidraDataFacade;
class GOrchidraFacade;
class GOrchidraServerFacade;
class GSerialWorkQueue;
class GTaskProxy;
class GTressoryServerFacade;
class ITaskProxyDelegate;
class Operation;
class OrchidraFacadeWrapper;
class SetProxy;
class WorkgroupProxy;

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

    // ---- Adding fonts (CoreAgentControllerAddFonts.cpp) ----
    // The options keys of addFontFiles; each value is its own name.
    static const char* const kFilesKey;               // array of paths
    static const char* const kWorkgroupKey;           // the library id
    static const char* const kSetKey;                 // the set id; absent for none
    static const char* const kAddLocationKey;         // EAddFontLocation
    static const char* const kAddCorruptKey;          // bool
    static const char* const kCreateTopLevelSetsKey;  // bool

    // Adds the files and folders as one agent task (an AddFontOperation).
    // On the main thread it hands the options to the controller's
    // "AddFontFiles" queue and returns at once; elsewhere it runs on the
    // calling thread. A refused add is shown through shouldStopErrorAlert.
    void addFontFiles(const GDictionaryPtr& options);
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location, bool addCorrupt, bool createTopLevelSets);
    // Catalogued fonts into another library; YES when the user declined the
    // cloud warning (nothing done).
    bool addFontIds(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error);
    // Main thread, modal: YES to go on putting temporary and in-place fonts
    // into a cloud library of the type.
    bool askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 workgroupType);
    // The checks read the database directly; a failed read is shown and
    // answers NO.
    bool tempFontsAreGoingIntoFontServerWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID);
    bool workgroupContainsTempFonts(std::optional<TUInt32> workgroupID);
    bool setsContainTempFonts(const std::vector<std::shared_ptr<SetProxy>>& sets);
    bool workgroupContainsInPlaceFonts(TUInt32 workgroupID);
    void moveInPlaceFontsIntoVault(TUInt32 workgroupID);

    // ---- Library and set editing (CoreAgentControllerLibrary.cpp) ----
    // Task commands return once the agent accepted the task (its operation
    // is then queued); the others wait for the reply. Id lists keep the
    // input's order and duplicates. Main thread.
    typedef std::function<void(const std::shared_ptr<SetProxy>&)> FSetCallback;

    bool deleteFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID, TError* error);
    bool deleteFontsWithIDs(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error);
    // Only local personal libraries (type 3) are made; any other type, a
    // null library or no error pointer answers NO with nothing written.
    bool addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32 typeToCreate, TError* error);
    bool renameLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error);
    bool deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error);
    bool removeAllTemporaryFonts(TError* error);
    // Fonts, families, sets and smart sets; other items are skipped. The
    // font ids are sent once each, ascending.
    bool corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items, std::optional<TUInt32> workgroupID,
                           TError* error);
    // The font ids the check sends for the items (ascending, once each; the
    // reads run once, outside the agent-not-running rule): 0, or the first
    // failing read's code.
    TUInt32 corruptFontsCheckIDs(const std::vector<std::shared_ptr<GItem>>& items, std::vector<TUInt32>& fontIDs);
    // The set receives its id when the agent reports it; the callback runs
    // once, when the task ends.
    bool addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                               const std::vector<TUInt32>& fontIDs, FSetCallback callback, TError* error);
    // A failure is shown, the set left unchanged.
    void addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID);
    bool renameSet(const std::shared_ptr<SetProxy>& set, TError* error);
    // Static sets first, then smart sets, one task each.
    bool deleteSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error);
    bool copySets(const std::vector<std::shared_ptr<SetProxy>>& sets, const std::shared_ptr<SetProxy>& destination,
                  TError* error);
    bool copySets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID, TError* error);
    bool moveSets(const std::vector<std::shared_ptr<SetProxy>>& sets, const std::shared_ptr<SetProxy>& destination,
                  TError* error);
    bool moveStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID, TError* error);
    // An empty list answers NO with no error.
    bool addFontIds(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set, TError* error);
    bool moveFontIds(const std::vector<TUInt32>& fontIDs, const std::vector<std::shared_ptr<SetProxy>>& fromSets,
                     const std::shared_ptr<SetProxy>& toSet, TError* error);
    bool deleteFontsFromAllWorkgroups(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError* error);
    bool deleteFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts,
                     const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error);
    // Deletes the static sets with their fonts; the library is not used.
    bool deepDeleteFontsAndSetsInSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID,
                                      TError* error);
    bool setHasChildren(const std::shared_ptr<SetProxy>& set, TError* error);
    // 0 after a failure, which is shown.
    TUInt32 appSetCountAcrossAllWorkgroups();

    // ---- Usage metrics and crash reports (CoreAgentControllerMetrics.cpp) ----
    // Each writes the user's preferences store through the data facade;
    // failures are dropped.
    void incrementNumAppLaunches();
    void incrementNumArchives();
    void incrementNumRestores();
    void incrementNumGlyphWindowUses();
    void incrementNumKinseekerUses();
    void incrementNumTempFontsInvocations();
    void incrementNumCacheCleanerUses();
    void incrementNumHelpUses();
    void incrementNumCollectUses();
    void incrementNumQuickSearchs();
    void incrementNumFinds();
    void setVaultIsInDefaultLocation(bool inDefaultLocation);
    void setIsFamilyView(bool familyView);
    // Modes 0 to 5 store their word, any other the empty text.
    void setPreviewMode(TUInt32 mode);
    void setAppLanguage(const std::string& language);
    void setInstalledPlugins(const std::vector<std::string>& plugins, const std::vector<std::string>& hostApps);
    // YES when the SDK uploaded the report.
    bool sendCrashReportAtPath(const std::string& path, const std::string& appName, const std::string& token);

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

    // Library editing: the type of the main window's library (0 when it has
    // none); whether a type is a cloud or team library.
    static TSInt32 WorkgroupTypeOf(TUInt32 workgroupID);
    static bool IsCloudWorkgroupType(TSInt32 workgroupType);
    // The operation bound to a new task proxy, with the offline text when
    // asked.
    std::shared_ptr<Operation> MakeTaskOperation(const std::shared_ptr<Operation>& operation, bool offlineText,
                                                 boost::shared_ptr<GMacOrchidraTaskProxy>& proxy);
    // The end of a task command: an accepted task's operation is queued, a
    // refused one's code written.
    static bool FinishTaskCommand(TUInt32 code, const std::shared_ptr<Operation>& operation, TError* error);
    bool CopySets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 destinationWorkgroupID,
                  const std::function<TUInt32(GOrchidraDataFacade&, const std::vector<TUInt32>&,
                                              const boost::shared_ptr<GTaskProxy>&)>& copy,
                  TError* error);
    // The add of files itself, on the calling thread.
    void AddFontFilesNow(const GDictionaryPtr& options);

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
    // Adds of files started on the main thread, in order; joined by the
    // destructor.
    std::mutex mAddFontFilesLock;
    std::unique_ptr<GSerialWorkQueue> mAddFontFilesQueue;
};
