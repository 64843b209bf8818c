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

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <initializer_list>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontQuery.h"
#include "GSmartSetQuery.h"
#include "GSqliteQuery.h"
#include "GTressoryServerFacade.h"
#include "AttributeProxies.h"
#include "ExportFontOperation.h"
#include "FontProxies.h"
#include "IItemSource.h"
#include "IOperationHost.h"
#include "IPreviewActivationInfo.h"
#include "IProxyCache.h"
#include "OrchidraErrors.h"

class AgentAnswerWatch;
class FontProxy;
class GFamilyGroupQuery;
class GFontManagerFacade;
class GItem;
class GSqliteResultset;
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
class SmartSetProxy;
class WorkgroupProxy;
struct SAlert;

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
    void relaunchOrchidraAgent() override;
    // Main thread (waits there from any other): YES for Try Again.
    bool warnUserAgentRelaunchFailed();
    // The rule for an error a call already returned: relaunches for the four
    // codes, without alert and without retry.
    void checkErrorAndRelaunch(const TError& error);
    bool areSchemaVersionsInSync(TError* error);
    // The same check on the main thread through the answer watch, asked anew
    // at every call (an agent restarted from outside is checked again):
    // nullopt while the agent has not answered within the watch's wait;
    // `came` then runs on the main thread with the outcome once it comes.
    typedef std::function<void(bool inSync, const TError& error)> FSchemaAnswer;
    std::optional<bool> askSchemaVersionsInSync(TError* error, FSchemaAnswer came);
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
    // "AgentWrites" queue and returns at once; elsewhere it runs on the
    // calling thread. A refused add is shown through shouldStopErrorAlert.
    void addFontFiles(const GDictionaryPtr& options);
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location, bool addCorrupt, bool createTopLevelSets);
    // Catalogued fonts into another library; YES when the user declined the
    // cloud warning (nothing done).
    bool addFontIds(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error);
    // The add without the cloud question (mayAddFontIdsInto); any thread.
    bool sendFontIdsToWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID, TError* error);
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
    bool renameLibrary(TUInt32 workgroupID, const std::string& name, TError* error);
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
    // The check of faces read before (corruptFontsCheckIDs); any thread.
    bool sendCorruptFontsCheck(const std::vector<TUInt32>& fontIDs, std::optional<TUInt32> workgroupID, TError* error);
    // The set receives its id when the agent reports it; the callback runs
    // once, when the task ends.
    bool addAStaticTopLevelSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID,
                               const std::vector<TUInt32>& fontIDs, FSetCallback callback, TError* error);
    // The window's New Set, handed on as handOnCommand does.
    void handOnNewSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID, const std::vector<TUInt32>& fontIDs,
                      FSetCallback callback);
    // A failure is shown, the set left unchanged.
    void addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32 workgroupID);
    bool renameSet(const std::shared_ptr<SetProxy>& set, TError* error);
    bool renameSet(TUInt32 setID, const std::string& name, TError* error);
    // Static sets first, then smart sets, one task each.
    bool deleteSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error);
    bool copySets(const std::vector<std::shared_ptr<SetProxy>>& sets, const std::shared_ptr<SetProxy>& destination,
                  TError* error);
    bool copySets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID, TError* error);
    bool moveSets(const std::vector<std::shared_ptr<SetProxy>>& sets, const std::shared_ptr<SetProxy>& destination,
                  TError* error);
    bool moveStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID, TError* error);
    // The copies without the cloud question, for a caller that asked it
    // (mayCopySetsInto) before handing them on.
    bool sendCopyOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                        const std::shared_ptr<SetProxy>& destination, TError* error);
    bool sendCopyOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID, TError* error);
    // Main thread, modal: NO when the user declined to put temporary and
    // in-place fonts into the cloud library (nothing is then to be sent).
    bool mayCopySetsInto(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 destinationWorkgroupID);
    bool mayAddFontIdsInto(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID);
    // The window's adds and copies into a library, handed on as
    // handOnCommand does under the name: into a cloud library the fonts are
    // checked from the "AgentWrites" queue too, the warning, when due, asked
    // on the main thread, and send handed on once the user goes on.
    void handOnAddOfFontIdsInto(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID,
                                std::function<bool(TError*)> send, const std::string& name);
    void handOnCopyOfSetsInto(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 workgroupID,
                              std::function<bool(TError*)> send, const std::string& name);
    // An empty list answers NO with no error.
    bool addFontIds(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set, TError* error);
    // The add without the cloud question (mayAddFontIdsInto); any thread.
    bool sendFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set, TError* error);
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
    // The window's view and preview switches store theirs from the
    // "AgentWrites" queue: a stopped agent holds no window.
    void handOnIsFamilyView(bool familyView);
    void handOnPreviewMode(TUInt32 mode);
    // A use counted by the window, the same way (count is one of the
    // incrementNum... calls).
    void handOnCount(void (CoreAgentController::*count)());
    void setAppLanguage(const std::string& language);
    void setInstalledPlugins(const std::vector<std::string>& plugins, const std::vector<std::string>& hostApps);
    // YES when the SDK uploaded the report.
    bool sendCrashReportAtPath(const std::string& path, const std::string& appName, const std::string& token);

    // The current wrapper (null while one is being replaced).
    std::shared_ptr<OrchidraFacadeWrapper> facadeWrapper() const;
    static bool isAgentNotRunningCode(TUInt32 code);

    std::recursive_mutex& fillInFontProxyLock() { return mFillInFontProxyLock; }
    std::shared_ptr<IProxyCache> proxyCacheController() const;

    // ---- Font list query (CoreAgentControllerFontList.cpp) ----
    // The view the main window lists. Sets count only when read from the
    // database and of exactly the class SetProxy or SmartSetProxy. A nil
    // sort column (nullopt) fails with kInvalidParam.
    struct SListQuery
    {
        std::vector<std::shared_ptr<WorkgroupProxy>> workgroups;
        std::vector<std::shared_ptr<SetProxy>> setsAndSmartSets;
        std::optional<std::string> searchString;
        std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> standAloneSmartSets;
        GDictionary searchStringParameters;
        std::optional<std::string> sortColumnIdentifier;
        bool sortAscending = true;
        bool familyView = false;
        bool includingDateAdded = false;
        bool includingLocation = false;
        std::optional<std::vector<TUInt32>> familyIDs;
        bool buildFamilies = false;
        // Faces the sort cannot tell apart in a fixed order (AddTwinOrder):
        // the web modes' tiles. Off for the text modes' list, which it would
        // slow (a 100k-face library's list takes about twice as long).
        bool orderTwins = false;
        GDictionary uiState;
    };
    typedef std::vector<std::shared_ptr<FontAndFamilyBaseProxy>> TItemList;

    // The list items in row order: FontProxy items, or FamilyProxy items in
    // family view (whose member fonts a second query hands over). Empty on
    // failure, with the error. The cache's filling is paused while the
    // query runs. Any thread; reads this thread's connection.
    TItemList getListOfFontsOrFamilies(const SListQuery& request, TError* error);
    // For a face no web page can load (Type 1), a face of the same
    // PostScript name one can (its OpenType or TrueType twin): one added by
    // the user before a system font, the first added among them, so every
    // start picks the same. Null when there is none.
    std::shared_ptr<FontProxy> webDrawableTwinOf(const FontProxy& font, TError* error);
    // The view of a UI-state dictionary (library, sets, find, quick search,
    // sort, shown columns); family view and families are the caller's.
    static SListQuery listQueryForUIState(const GDictionary& uiState);
    // The fonts of the families under the UI state's view.
    std::vector<std::shared_ptr<FontProxy>> getListOfFontsInFamilies(
        const std::vector<std::shared_ptr<FamilyProxy>>& families, const GDictionary& uiState, TError* error);
    // The columns of the list query; 0 or the first failing code.
    static TUInt32 addMinimumColumnsToQuery(GFontQuery* query, const std::optional<std::string>& sortColumn,
                                            bool ascending, bool familyView, bool includingDateAdded,
                                            bool includingLocation, bool buildFamilies, bool orderTwins = false);
    // The filter list of the quick-search field switches: the first field
    // switched on, else every field but the full name under "All", else none.
    static std::vector<GFontQuery::EQuickSearchFilter> quickSearchFiltersFromParameters(const GDictionary& parameters);
    TItemList parseResultsOfFontDataResultSet(const GSqliteResultset& rows, TUInt32 workgroupID, bool buildFamilies,
                                              const GDictionary& uiState, TError* error);
    TItemList parseResultsOfFamilyDataResultSet(const GSqliteResultset& rows, TUInt32 workgroupID, TError* error);
    // The font type names stored in the library; none on failure.
    std::vector<std::string> getAllFontTypeConstants();
    // The localized name of a library type; nullopt for an unknown type.
    static std::optional<std::string> getWorkgroupTypeNameForType(TSInt32 type);

    // ---- Smart-set criteria (CoreAgentControllerCriteria.cpp) ----
    // Any thread; the mapping keeps no state.
    // A new query of the proxy's conditions; on a failed term the query as
    // far as it got, with the error.
    static boost::shared_ptr<GSmartSetQuery> createSmartSetQueryWithSmartSet(const SmartSetProxy& smartSet,
                                                                             TError* error);
    static TUInt32 setUpCustomFindQuery(GSmartSetQuery& query, const std::vector<GDictionaryPtr>& criteria);
    // Adds the term of one condition; a condition that lacks a value or has
    // one of the wrong kind adds nothing (0).
    static TUInt32 addQueryTermToQuery(GSmartSetQuery& query, const GDictionary& criteria);
    // Rewrites the proxy's conditions and match switch from the query.
    static void updateSmartSet(SmartSetProxy& smartSet, const GSmartSetQuery& query);
    // One condition of a stored term; empty for a term it does not know.
    static GDictionaryPtr dictionaryForQuery(const GSmartSetQuery::SQueryTerm& term);
    static EQueryTarget getSmartSetQueryTargetFromValue(TUInt32 criterion);
    static EQueryOperator getSmartSetQueryOperatorFromValue(TUInt32 operatorCode);
    static EFontType getFontTypeQueryTargetFromValue(TUInt32 fontTypeConstant);
    static TUInt32 getUIConstantFromFontType(TSInt32 fontType);
    static std::optional<TUInt32> getConditionTargetFromQuery(EQueryTarget target);
    static TUInt32 getOperatorFromQuery(EQueryOperator queryOperator);
    static TUInt32 getMatchOperatorFromQuery(EQueryOperator queryOperator);
    static TUInt32 getDateCriteriaTagFromQueryOperator(EQueryOperator queryOperator);

    // ---- Font and family items (CoreAgentControllerFontProxies.cpp) ----
    typedef std::map<TUInt32, std::shared_ptr<FontProxy>> TFontDictionary;
    typedef std::map<TUInt32, std::shared_ptr<FamilyProxy>> TFamilyDictionary;
    static constexpr size_t kMetadataColumnCount = 19;
    typedef std::array<unsigned int, kMetadataColumnCount> TMetadataIndexes;

    // The cached item of the id (the cache's copy), else with getIfNotCached
    // a new unfilled one, available and not cached; else null.
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 fontID, bool getIfNotCached);
    // The same with the cache (may be null) and the new item's source taken
    // once by the caller, for answers of thousands of ids.
    static std::shared_ptr<FontProxy> getFontProxyFromFontID(const std::shared_ptr<IProxyCache>& cache,
                                                             const std::weak_ptr<IItemSource>& source, TUInt32 fontID,
                                                             bool getIfNotCached);
    std::shared_ptr<FontProxy> getFontProxyIfCachedFromFontID(TUInt32 fontID);
    template <typename TItems>
    static void coreAgentIDOfProxies(const TItems& items, std::vector<TUInt32>& ids)
    {
        for (const auto& item : items)
            ids.push_back(item->coreAgentID());
    }
    static void addFontMetaDataColumnsToQuery(GFontQuery* query);
    // Fills every item of the batch with three queries (metadata, keyword
    // ids, style ids). A batch none of whose fonts has a row marks them all
    // cached and answers false without an error.
    bool fillInFontProxiesInDictionary(const TFontDictionary& fonts, TError* error);
    bool fillInFontInformationForFontProxy(const std::shared_ptr<FontProxy>& font, TError* error);
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts);
    // The font id and attribute column of the fonts, sorted by font id.
    TUInt32 generateResultSet(GSqliteResultset* rows, const std::string& attributeColumn,
                              const std::vector<TUInt32>& fontIDs);
    typedef void (FontAndFamilyBaseProxy::*FAttributeSetter)(const std::set<TUInt32>&);
    // Hands each item the set of its attribute ids; the last read's code.
    static TUInt32 fillProxies(const TFontDictionary& fonts, FAttributeSetter setter, const GSqliteResultset& rows,
                               const std::string& attributeColumn);
    static std::shared_ptr<FontProxy> fontProxyFromDictionary(const TFontDictionary& fonts,
                                                              const GSqliteResultset& rows, unsigned int row,
                                                              unsigned int column);
    // Reads one metadata row into the item; the failing read's error.
    TError fillInPrimaryMetadataFontProxy(FontProxy& font, const GSqliteResultset& rows, unsigned int row,
                                          const TMetadataIndexes& indexes);
    void startFillingInOfFontProxies();
    bool fillingFontProxies();
    void lockFillInFontProxies() { mFillInFontProxyLock.lock(); }
    void unlockFillInFontProxies() { mFillInFontProxyLock.unlock(); }
    // Under the fill lock.
    void flushFontCaches(const std::vector<TUInt32>& fontIDs);
    void flushFamilyCache(TUInt32 familyGroupID);
    // By the item's exact class: font, family, library or smart set; false
    // for any other, the error untouched.
    bool fillInProxy(GItem& item, TError* error);
    std::string bestDisplayStringForFontID(TUInt32 fontID) override;
    static bool itemFullyCorrupt(const GItem* item, const GDictionary& uiState);
    static void addFamilyColumnsToColumnSpecification(std::vector<GSqliteQuery::SDataColumnSpec>& columns);
    static bool fillInFamilyProxy(FamilyProxy* family, const GSqliteResultset& rows, unsigned int row, TError* error);
    bool fillInFamilyGroupInformationForFamilyProxy(const std::shared_ptr<FamilyProxy>& family, TError* error);
    // True when the query ran; a failed row read shows only in the error.
    bool fillInFamilyGroupInfoForDictionary(const TFamilyDictionary& families, TError* error);
    // True when every distinct font id given lies in the family group.
    bool areAllFontIdsInFamilyGroup(const std::vector<TUInt32>* fontIDs, const FamilyProxy* family, TError* error);
    // nullopt without an error argument, on a failed query, or for a font
    // without a row; 0 with the error when only the read failed.
    std::optional<TUInt32> getFamilyGroupIDForFontID(std::optional<TUInt32> fontID, TError* error);

    // ---- Libraries and sets (CoreAgentControllerLibraries.cpp) ----
    typedef std::vector<std::shared_ptr<SetProxy>> TSetList;
    typedef std::map<TUInt32, std::shared_ptr<SetProxy>> TSetDictionary;
    static void addWorkgroupColumnsToColumnSpecification(std::vector<GSqliteQuery::SDataColumnSpec>& columns);
    // Every library with its font count and set trees, by type then name;
    // nullopt with the error on failure.
    std::optional<std::vector<std::shared_ptr<WorkgroupProxy>>> getListOfWorkgroupsWithError(TError* error);
    std::shared_ptr<WorkgroupProxy> buildWorkgroupProxyFromResultSet(const GSqliteResultset& rows, unsigned int row,
                                                                     TError* error);
    // False on every path; success leaves the error empty.
    bool fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy* workgroup, TError* error);
    bool updateWorkgroupNameToTheLocalizedNameIfNeeded(WorkgroupProxy& workgroup);
    // Any thread; the SDK's built-in names localized, others unchanged.
    static std::string localizedWorkgroupNameForString(const std::string& name);
    static std::string localizedWorkgroupName(const std::string& name, TSInt32 type);
    // The library's sets as trees; false on every path, failure in the error.
    bool getSetsInWorkgroup(TUInt32 workgroupID, TError* error, TSetList* sets, TSetList* appSets,
                            TSetDictionary* setsDictionary, TSetDictionary* appSetsDictionary);
    std::shared_ptr<SetProxy> getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32 workgroupID, TError* error);
    static std::shared_ptr<SetProxy> buildSetProxyFromResultSet(const GSqliteResultset& rows, unsigned int row,
                                                                TError* error);
    bool updateStaticSetsAppSetsInWorkgroup(WorkgroupProxy& workgroup, TError* error);
    // The first library of the type; 0 when none.
    TUInt32 getFirstWorkgroupForType(TSInt32 type);
    std::optional<std::vector<TUInt32>> getKeywordIDsForFontID(TUInt32 fontID, TError* error);
    std::optional<std::vector<TUInt32>> getStyleIDsForFontID(TUInt32 fontID, TError* error);
    // -1 when the type cannot be read.
    void getWorkgroupTypeFor(std::optional<TUInt32> fontID, TSInt32* workgroupType);
    // Drops the cached built-in names; the next use makes them again.
    static void releaseLocalizedWorkgroupNames();

    // ---- Smart sets (CoreAgentControllerSmartSets.cpp) ----
    // Main thread, each request waiting for the agent. The listing carries
    // the built-in smart sets' localized names at once; storing them is
    // handed on as updateSmartSetNameToTheLocalizedNameIfNeeded says.
    std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> getListOfSmartSetsWithError(TError* error);
    bool addANewSmartSet(SmartSetProxy& smartSet, TUInt32 workgroupID, TError* error);
    // The window's New Smart Set, handed on as handOnCommand does: the query
    // is made at once, the set sent from the "AgentWrites" queue; once the
    // agent made it the item takes its id on the main thread and added runs.
    void handOnNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, TUInt32 workgroupID,
                           std::function<void()> added);
    bool renameSmartSet(SmartSetProxy& smartSet, TError* error);
    bool renameSmartSet(TUInt32 smartSetID, const std::string& name, TError* error);
    // Stores the conditions as an agent task (a FindQueryOperation); a
    // locked smart set answers true and sends nothing.
    bool updateSmartSet(SmartSetProxy& smartSet, bool doUpdateName, TError* error);
    // The window's edit of a smart set's conditions, handed on as
    // handOnCommand does: the query is made at once from the item.
    void handOnUpdateOfSmartSet(const SmartSetProxy& smartSet);
    bool loadSmartSetDetails(SmartSetProxy& smartSet, TError* error);
    // A locked smart set whose stored name is a localization key with a
    // translation takes the translation, and the translation is stored so
    // that later listings and other clients find it: on the main thread the
    // write goes to the "AgentWrites" queue (a write waits for the agent's
    // turn at the database, long while its start-up pass runs), elsewhere
    // it runs on the calling thread. A refused write is shown through
    // shouldStopErrorAlert.
    void updateSmartSetNameToTheLocalizedNameIfNeeded(SmartSetProxy& smartSet);
    // Name and lock flag only: true when filled, else false with the error.
    bool fillInSmartSetProxy(SmartSetProxy& smartSet, TError* error);

    // ---- Activation commands (CoreAgentControllerActivation.cpp) ----
    // Task commands start one agent task, followed by a
    // FontActivationChangeOperation that is queued once the agent accepted
    // it; a refused task writes its code and queues nothing. Ids keep the
    // input's order and duplicates. Main thread.
    typedef std::variant<std::shared_ptr<FontProxy>, TUInt32> TFontOrID;
    static const char* const kSomeFontsCouldntActivateSuppressionKey;
    // Fonts as items or ids, mixed; the library is the main window's (0 for
    // none). An empty list answers YES and sends nothing.
    bool activateFonts(const std::vector<TFontOrID>& fonts, TSInt32 activationMode, bool overrideSystem,
                       bool overrideConflict, TError* error);
    // The sets must lie in one library.
    bool activateStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 activationMode,
                            bool overrideSystem, bool overrideConflict, bool recursive, TError* error);
    bool activateSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets, TSInt32 activationMode,
                           bool overrideSystem, bool overrideConflict, TError* error);
    // An empty list answers YES and sends nothing.
    bool deactivateFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TError* error);
    // The window's font commands: the library is read at once, the task is
    // sent from the "AgentWrites" queue, in order behind the writes handed
    // on before it, so that an agent that is stopped or slow to take it
    // holds no window; it is done once the agent takes it. A refused task
    // is logged, as the window's commands leave it.
    void handOnActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 activationMode,
                                 bool overrideSystem, bool overrideConflict);
    void handOnActivationOfFonts(const std::vector<TUInt32>& fontIDs, TSInt32 activationMode, bool overrideSystem,
                                 bool overrideConflict);
    void handOnDeactivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts);
    // The favourite mark of the faces, handed on as handOnCommand does.
    void handOnFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite);
    // The window's other commands to the agent (a set's activation, a
    // rename, a refresh) the same way: the command runs from the
    // "AgentWrites" queue through the answer watch, so that the status bar
    // says when the agent does not take it within a second. Its refusal is
    // shown (shouldStopErrorAlert) on the main thread unless dropped. The
    // command reads nothing of the window's: what it needs is read before.
    // Off the main thread it runs at once. A named command (its menu
    // title) is said in the status bar while it waits, and one the agent
    // left unanswered (kWaitTimedOutErr) is named in an alert that offers
    // to hand it on again, never dropped in silence. A refusal that the
    // error table keeps quiet or does not know is named in an alert too.
    typedef std::function<bool(TError* error)> FCommand;
    void handOnCommand(FCommand command, bool showRefusal = true, const std::string& name = std::string());
    // The window's set activation commands, from the library pane and the
    // menus alike: static sets (with their child sets, recursive) and then
    // smart sets, mode 0 deactivating, as one command handed on. A refusal
    // ends it: the smart sets are left alone after the static sets' refusal,
    // and the one refusal is shown once.
    void handOnActivationOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets,
                                const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets, TSInt32 activationMode,
                                bool overrideSystem, bool overrideConflict);
    // Runs then on the main thread once the commands handed on before it
    // have run (at once off the main thread): what shows their outcome.
    void afterHandedOnCommands(std::function<void()> then);
    bool deactivateStaticSets(const std::vector<std::shared_ptr<SetProxy>>& sets, bool recursive, TError* error);
    bool deactivateSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets, TError* error);
    bool deactivateWorkgroupWithID(TUInt32 workgroupID);
    bool setServerPermActive(bool serverPermActive, const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error);
    bool shareSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error);
    bool unshareSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TError* error);
    // The result is dropped.
    void activateServerPermanentActiveSets();
    // Synchronous; an empty list answers YES.
    bool setFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite, TError* error);
    bool refreshActivatedFontsWithError(TError* error);
    // 0 for an unknown set or a failed query (no error written); a failed
    // read of the row writes its error.
    TUInt32 getActivationStateOfSetWithID(std::optional<TUInt32> setID, TError* error);
    // Of the ids, those not active, in the rows' order.
    std::vector<TUInt32> getFontIDsNotActivated(const std::vector<TUInt32>& fontIDs, TError* error);
    std::vector<TUInt32> getFontIDsFromWorkgroupID(std::optional<TUInt32> workgroupID, TError* error);
    // The items of those ids that give one.
    std::vector<std::shared_ptr<FontProxy>> getFontProxiesFromWorkgroupID(std::optional<TUInt32> workgroupID,
                                                                          TError* error);
    // NO when the check fails.
    bool startupSetsDisabled();
    // The informational alert, unless suppressed, as a sheet on the main
    // window; from any thread, shown on the main thread.
    void showSomeFontsCantBeActivatedMessage();

    // ---- Agent notifications (CoreAgentControllerNotifications.cpp) ----
    // The receiving methods of the notification handler's calls, on the
    // main thread: each updates the item cache (when there is one) and
    // posts its notification, the controller as sender and object.
    static const char* const kProcessWorkgroupChangedNotification;
    // Observes the idle-time post that reports changed libraries.
    void registerChangeNotificationObservers();
    // NO without user info or id.
    bool isReplicationFinished(const GDictionaryPtr& userInfo);
    void handleCoreAgentShutdown(bool changingVault);
    void handleCoreAgentFontActivation(const std::vector<GDictValue>& changes);
    void handleCoreAgentFamilyActivation(const std::vector<GDictValue>& changes);
    void handleCoreAgentStaticSetActivation(const GDictionaryPtr& states);
    void handleOnlineStateChangeNotification(const GDictionaryPtr& state);
    void handleTressoryLogoutNotification(TUInt32 logoutError);
    void handleCorruptFontDetectedNotification();
    void handleRebuildWorldNotification();
    void handleReplicationProgressNotification(const GDictionaryPtr& progress);
    void handleReplicationFinishedNotification(const GDictionaryPtr& finished);
    void handleKinseekerIndexingStoppedNotification();
    void handleKinseekerIndexingProgressNotification(const GDictionaryPtr& progress);
    void handleSetsInWorkgroupChangedNotification(const GDictionaryPtr& change);
    void handleWorkgroupChangeNotification(const GDictionaryPtr& change);
    void processWorkgroupChangeNotification();
    void handleWorkgroupAddNotification(const GDictionaryPtr& change);
    void handleWorkgroupDeleteNotification(const GDictionaryPtr& change);
    void handleFontAddedChangeNotification(const GDictionaryPtr& change);
    void handleFontUpdatedChangeNotification(const GDictionaryPtr& change);
    void handleFontsDeletedChangeNotification(const GDictionaryPtr& change);
    void handleFontSetRelationshipChangeNotification(const GDictionaryPtr& change);
    void handleFontWorkgroupRelationshipChangeNotification(const GDictionaryPtr& change);
    void handleSmartSetAddedNotification(const GDictionaryPtr& change);
    void handleSmartSetChangedNotification(const GDictionaryPtr& change);
    void handleSmartSetDeletedNotification(const GDictionaryPtr& change);
    void handleTopLevelSetCreatedNotification(const GDictionaryPtr& change);
    void handleWorkgroupUserChangeNotification(const GDictionaryPtr& change);
    void handleStyleChangeNotification(const GDictionaryPtr& change);
    void handleKeywordChangeNotification(const GDictionaryPtr& change);
    void handleClassificationChangeNotification(const GDictionaryPtr& change);
    void handleFoundryChangeNotification(const GDictionaryPtr& change);
    void handleFamilyChangeNotification(const GDictionaryPtr& change);
    void handleFontStyleChangeNotification(const std::vector<GDictValue>& changes);
    void handleFontClassificationChangeNotification(const GDictionaryPtr& change);
    void handleFontFoundryChangeNotification(const GDictionaryPtr& change);
    void handleFontKeywordChangeNotification(const GDictionaryPtr& change);
    void handleFamilyAddedChangeNotification(const GDictionaryPtr& change);
    void handleFamilyUpdatedChangeNotification(const GDictionaryPtr& change);
    void handleFamilyDeletedChangeNotification(const GDictionaryPtr& change);
    void handleGoogleWebFontsEnabledChangeNotification(const GDictionaryPtr& change);
    void handleDisableGoogleFontsStartedNotification();
    void handleDisableGoogleFontsFinishedNotification();

    // ---- Attribute commands (CoreAgentControllerAttributes.cpp) ----
    // The kind of an attribute is its item's exact class. Lists come sorted
    // by name without regard to case; a failed read gives nullopt and the
    // error, never a part of the list. Changes go to the agent: adding and
    // renaming wait for the reply, the others run as tasks whose operation
    // is queued once the agent took them. Any thread.
    template <typename TProxy>
    using TAttributeList = std::optional<std::vector<std::shared_ptr<TProxy>>>;
    TAttributeList<KeywordProxy> getKeywords(TError* error);
    TAttributeList<StyleProxy> getStyles(TError* error);
    TAttributeList<FoundryProxy> getFoundries(TError* error);
    TAttributeList<ClassificationProxy> getClassifications(TError* error);
    typedef std::optional<std::vector<std::string>> TNameList;
    TNameList getKeywordNames(TError* error);
    TNameList getStyleNames(TError* error);
    TNameList getFoundryNames(TError* error);
    TNameList getClassificationNames(TError* error);
    TNameList getFamilyNames(TError* error);
    static std::vector<std::string> convertVectorOfStringsToArray(const std::vector<std::string>& strings);
    // An attribute of no known kind sends nothing and answers YES.
    bool assignAttribute(const std::shared_ptr<AttributeProxy>& attribute,
                         const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID, TError* error);
    // Foundries and classifications are never taken off: YES, nothing sent.
    bool removeAttribute(const std::shared_ptr<AttributeProxy>& attribute,
                         const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID, TError* error);
    bool revertToScannedClassification(const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID,
                                       TError* error);
    bool revertToScannedFoundry(const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID,
                                TError* error);
    bool revertToScannedStyle(const std::vector<std::shared_ptr<FontProxy>>& fonts, TUInt32 workgroupID, TError* error);
    // The proxy's name is the new attribute's; on success its id is set.
    bool addAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error);
    // The proxy already holds the new name.
    bool renameAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error);
    // Locked attributes are left out; the first item's kind is the kind of
    // all. An empty list sends nothing and answers YES.
    bool deleteAttribute(const std::vector<std::shared_ptr<AttributeProxy>>& attributes, TError* error);

    // ---- Exporting fonts (CoreAgentControllerExport.cpp) ----
    // Collects the items' font files into the localized "CollectedFonts"
    // folder inside the destination (the destination itself when it is
    // that folder already) as one agent task. A failed library read ends the
    // command silently; a refused task is shown. Main thread.
    void exportThings(const ExportFontOperation::TThings& things, const std::string& destinationFolder,
                      TUInt32 workgroupID, bool ignoreUnavailableFonts);
    // The folder the export writes into.
    static std::string exportDestinationFolder(const std::string& destinationFolder);
    // The font, set and smart-set ids of the items, in the order met; 0 or
    // the last failing library read's code.
    TUInt32 exportIDsOfThings(const ExportFontOperation::TThings& things, std::vector<TUInt32>& fontIDs,
                              std::vector<TUInt32>& setIDs, std::vector<TUInt32>& smartSetIDs);

    // ---- Preview activation (CoreAgentControllerPreviews.cpp) ----
    // Results of previewActivateFont and previewDeactivateFont.
    static constexpr TUInt32 kPreviewActivated = 0;
    static constexpr TUInt32 kPreviewPending = 6;  // the record learns the outcome through its task hooks
    static constexpr TUInt32 kPreviewActivationFailed = 7;
    static constexpr TUInt32 kPreviewDeactivationFailed = 8;
    static constexpr TUInt32 kPreviewBadArgument = 0xFFFFFFCE;  // -50
    // The preview panes' maker of activation records.
    static void setPreviewActivationInfoFactory(IPreviewActivationInfo::FFactory factory);
    // Activates the font for this process only. Without a font or an out
    // pointer: kPreviewBadArgument, the out value untouched. Activated: the
    // record holds the token and no task proxy. Pending: the record keeps
    // its proxy. Failed (or no factory): null. Main thread.
    TUInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font, std::shared_ptr<IPreviewActivationInfo>* info);
    // 0 done (or no facade), kPreviewDeactivationFailed failed or no font.
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool waitUntilDone);
    // One flag per font, in order: YES where a queued activation was
    // removed; empty with no facade or no fonts. A local call, unguarded.
    std::vector<bool> cancelPendingPreviewActivationForFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts);
    // The facade's code; 0 without a facade.
    TUInt32 fontPreviewProcessQuitting();

    // ---- Permissions, membership and counts (CoreAgentControllerPermissions.cpp) ----
    // Keys of a membership record and of the global permissions; each
    // value is its own name.
    static const char* const kKeyWorkgroupID;
    static const char* const kKeyWorkgroupName;
    static const char* const kKeyWorkgroupType;
    static const char* const kKeyWorkgroupUUID;
    static const char* const kKeyDateAddedToWorkgroup;  // a time_point, or "--"
    static const char* const kIsServerAdminKey;
    static const char* const kCanViewAllFontsWorkgroup;
    std::optional<std::vector<GDictionaryPtr>> getFontWorkgroupMembershipInfo(TUInt32 fontID, bool queryLocalOnly,
                                                                              TError* error);
    GDictionaryPtr getUserGlobalPermissionsWithError(TError* error);
    bool getUserWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID, TError* error);
    // The account service's flags of the library, asked once per library
    // until tressoryReplicationFinished; a refused request is kept too. On
    // the main thread the request goes through the answer watch, one per
    // library at a time, named in the status bar while it waits: until it
    // is answered the flags are not known (nullopt), and they are kept
    // once it ends.
    std::optional<SWorkgroupPermissions> knownPermissionsForWorkgroup(const WorkgroupProxy* workgroup);
    // The record as handed in while the flags are not known.
    void getPermissionsForWorkgroup(const WorkgroupProxy* workgroup, SWorkgroupPermissions* permissions);
    // Not known counts as writable: the agent's own check of the change
    // decides, and its refusal says why.
    bool workgroupIsReadOnly(const WorkgroupProxy* workgroup);
    // nullopt while not known.
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy* workgroup);
    static void tressoryReplicationFinished();
    TUInt32 getCountOfVaultFonts();
    TUInt32 getCountOfSystemFonts();
    TUInt32 getCountOfActivatedSystemFonts();
    TUInt32 fontCountForType(TSInt32 fontType, bool activeOnly);
    TUInt32 assignedCustomKeywordCount();
    TUInt32 assignedCustomStyleCount();
    TUInt32 assignedCustomFoundryCount();
    TUInt32 assignedCustomClassificationCount();
    // The file name of a random font of unknown type, else "--".
    std::string unknownFontName();
    static std::string getNewAttributeNameWithIndex(TUInt32 index);
    // The n foundry names with the most faces, most first.
    std::vector<std::string> getTopFoundries(TUInt32 count);

    // ---- Similar fonts (CoreAgentControllerKinseeker.cpp) ----
    // Main thread. The search sets all six parameters of the controller's
    // query, so nothing of an earlier search carries over; a null font,
    // library or character string answers nullopt without touching it.
    std::optional<std::vector<std::shared_ptr<FontProxy>>> findKinseekerResultsForFont(
        const std::shared_ptr<FontProxy>& font, const std::shared_ptr<WorkgroupProxy>& workgroup,
        double minimumRelevance, bool shouldMatchStyle, bool shouldMatchClassification,
        const std::optional<std::string>& codepoints);
    // Runs the query; a failure is shown and answers nullopt.
    std::optional<std::vector<std::shared_ptr<FontProxy>>> findKinseekerResults(GKinseekerQuery* query);
    // Best first; among equal scores the one the search made last first.
    // Each item gets its score as relevance; ids without an item are left out.
    std::vector<std::shared_ptr<FontProxy>> kinseekerResultsToFontProxies(
        const std::multimap<double, TUInt32>& results);
    // The configuration switch "lustrelle.enabled" of the inspiration view.
    bool isLustrelleEnabled();
    // The controller's query (null after prepareToBeDeallocated).
    GKinseekerQuery* kinseekerQuery() const { return mKinseekerQuery.get(); }

    // ---- Sample templates (CoreAgentControllerTemplates.cpp) ----
    // The keys of a template's dictionary; readers use the texts, the file
    // name's misspelt one included.
    static const char* const kPasteboardTemplateFilename;  // "kPasteboardTemplateFileame"
    static const char* const kPasteboardTemplateCategory;  // "kPasteboardTemplateCategory"
    static const char* const kPasteboardTemplateTitle;     // "kPasteboardTemplateTitle"
    static const char* const kPasteboardDefaultSelection;  // "kPasteboardDefaultSelection"
    static const char* const kPasteboardElements;          // dictionary: element id to name
    // The templates' language: "PasteboardLanguageCode" of the default table.
    static std::string pasteboardLanguageCode();
    // The picker page's path, or nullopt with the code in error (when given).
    std::optional<std::string> getPasteboardPickerFilePath(TError* error);
    // The template's dictionary; on failure an empty one, the code in error
    // (CoreErrorCodes::kNotFound for an identifier no manifest holds).
    GDictionaryPtr getPasteboardTemplateForIdentifier(const std::string& identifier, TError* error);

    // ---- Font repair (CoreAgentControllerRepair.cpp) ----
    // Main thread; YES when the last agent request made was started (its
    // operation is then queued). With autorepairOthers the new file's folder
    // is also searched for the selected library's other missing fonts (0
    // for no library), even after the single repair was refused.
    bool repairFontWithID(TUInt32 fontID, const std::string& newLocation, bool autorepairOthers);
    // NO, with nothing sent, unless the path is a folder.
    bool repairAllFontsWithFilesInDirectory(const std::string& folder);
    // The window's locate dialog: the same, handed on as handOnCommand does
    // (the selected library read at once); NO only for a path that is no
    // folder.
    bool handOnRepairOfFont(TUInt32 fontID, const std::string& newLocation, bool autorepairOthers);
    bool handOnRepairOfFolder(const std::string& folder);

    // ---- Account and server replication (CoreAgentControllerAccount.cpp) ----
    // Main thread; the requests wait for the agent, but for the hand-ons
    // (handOnLogIn ...), which the window and its dialogs use.
    static const char* const kNotification_LoggedInTressory;
    static const char* const kNotification_LoginFailedTressory;  // object: the code
    static const char* const kNotification_LoginFailedStoredUUID;
    static const char* const kNotification_LoginFailedServerUUID;
    // Read and sent without the agent-not-running rule.
    bool googleWebFontsEnabled();
    void setGoogleWebFontsEnabled(bool enabled);
    // YES while the web-font catalogue replicates (modes 4 and 5).
    bool isReplicatingWebFonts();
    // The same question handed on (in line behind the writes handed on
    // before it): `running` runs on the main thread with the mode when the
    // catalogue replicates.
    void handOnWebFontReplicationCheck(std::function<void(TUInt32 mode)> running);
    // 1 when the mode cannot be read.
    TUInt32 currentReplicationModeVDS();
    // Refused with GWebFontReplicationManager::kBusy while one runs.
    bool replicateMasterFontListAndQuillchestsWithError(TError* error);
    // 2 (logged out) when the agent refuses the read. The menus and the
    // print checks ask for the state and the name at every turn: on the
    // main thread each is asked for through the answer watch
    // (AgentAnswerWatch), so that a stopped agent holds no window. Until a
    // first answer comes it is not known (nullopt; the name without an
    // error), and `known`, when given, runs on the main thread once it
    // comes; later the last answer stands while the agent does not answer.
    std::optional<TUInt32> getLoginState(std::function<void()> known = {});
    std::optional<bool> isLoggedInTressory(std::function<void()> known = {});
    std::optional<std::string> getLoggedInTressoryUserNameWithError(TError* error, std::function<void()> known = {});
    // Posted on the main thread when a read of the window's went unanswered
    // for AgentAnswerWatch::kAnswerWaitMs, and once that read has ended.
    static const char* const kNotification_AgentNotAnswering;
    static const char* const kNotification_AgentAnswersAgain;
    // Posted on the main thread as a drag is refused for a library's
    // permission; object: the sentence that says why.
    static const char* const kNotification_DragRefused;
    void refreshCachedOnlineStatusTressory();
    // The outcome is posted: "Notification_LoggedInTressory", or
    // "Notification_LoginFailedTressory" with the code (and, for a database
    // of another session, both session ids). The password goes only into
    // the request.
    void logInToTressoryWithUser(const std::string& user, const std::string& password);
    void logOutTressory();
    // The login forms' login, handed on as handOnCommand does: the outcome
    // is posted the same way, also for a login the agent left unanswered,
    // so that the form is usable again; that one is also named in an alert.
    void handOnLogIn(const std::string& user, const std::string& password);
    // Log Out, handed on; loggedOut runs on the main thread once the agent
    // took the logout (a refusal, as before, does not keep the user in).
    void handOnLogOut(std::function<void()> loggedOut);
    // Sync Fonts (userAction) and the start's replication, handed on; the
    // start's only for a session that names an account.
    void handOnReplicationOfFonts(bool userAction);
    // Synchronize Web Fonts, handed on; notStarted runs on the main thread
    // when no replication was started (kBusy shows nothing, as one runs).
    void handOnReplicationOfWebFonts(std::function<void()> notStarted);
    // The wizard's Google Fonts choice, handed on; named as the switch.
    void handOnGoogleWebFontsEnabled(bool enabled);
    // The setup wizard's deactivation of the System Fonts library, handed
    // on; notStarted runs on the main thread when the agent refused it or
    // left it unanswered (then also named in an alert).
    void handOnDeactivationOfSystemFonts(std::function<void()> notStarted);
    // "" when none is stored.
    std::string getCachedUserName();
    // Posts nothing for no code or 0.
    void sendLoginFailedNotificationWithErrorCode(std::optional<TUInt32> code);
    // The in-place fonts go into the vault first (the move's operation calls
    // back with finishedMovingInPlaceFontsToVault YES); then the upload.
    void shareTressoryWorkgroup(TUInt32 workgroupID, bool finishedMovingInPlaceFontsToVault) override;
    void unshareTressoryWorkgroup(TUInt32 workgroupID);
    // The window's Share and Unshare, handed on as handOnCommand does: the
    // library's fonts are read from the queue and the cloud warning, when
    // due, asked on the main thread before the move is handed on.
    void handOnShareOfWorkgroup(TUInt32 workgroupID);
    void handOnUnshareOfWorkgroup(TUInt32 workgroupID);
    void replicateTressoryFontsInResponseToUserAction(bool userAction);
    // An incompatible client also runs checkForUpdates with the flag.
    std::string getLocalizedErrorStringForLoginFailure(TUInt32 code, bool promptDuringCheckForUpdates);
    // Once at a time: with prompt the alert asks first, and any answer but
    // "Update Now" ends the application.
    void checkForUpdates(bool prompt);

    // ---- Vault, archive and agent shutdown (CoreAgentControllerVault.cpp) ----
    // Main thread. Failures are logged; the current vault stays closed
    // after a failed change.
    bool isVaultPrefAddInPlace();
    bool setFontVaultPath(const std::string& path);
    bool createFontVault(const std::string& path);
    // Asks the agent to quit and, with waitingForShutdown, waits until its
    // process is gone (at most the two reply waits and a minute). On the
    // main thread the wait runs on a helper thread behind a progress dialog
    // without Cancel, the main thread serving its calls meanwhile. The
    // caller says what follows the stop (a relaunch, the end): the agent's
    // notice of it, come while it is waited for, ends nothing.
    bool shutdownAgentChangingVault(bool changingVault, bool waitingForShutdown);
    static void writeAutoLaunchConfigFileWithCoreAgentPath(const std::string& path);
    // Start the task behind its progress dialog; a refused start is shown.
    void archiveVaultToPath(const std::string& path, bool exitWhenDone);
    void restoreArchive(const std::string& path);
    void cancelVaultArchiver() override;
    void destroyVaultArchiver() override;
    bool archiveHasInPlaceFonts(const std::string& path);

    // IItemSource
    bool fillInProxy(FontAndFamilyBaseProxy& item, GCoreAgentError* error) override;
    bool fontsInFamily(const FamilyProxy& family, const GDictionary& uiState,
                       std::vector<std::shared_ptr<FontProxy>>& fonts, GCoreAgentError* error) override;
    bool bulkReplicationInProgress() const override { return mBulkReplicationInProgress.load(); }
    bool isOnline() const override { return mAreWeOnline.load(); }
    bool isTressoryOnline() const { return mIsTressoryOnline.load(); }
    // Without a cloud service the account counts as online whatever the
    // agent says: the agent lets the vault's owner work, and the panes'
    // online checks would refuse everything.
    void setIsTressoryOnline(bool online);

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
    bool Ending() const;
    EAnswer AskTryAgainOrQuit();
    void ShowInvalidHostsAndExit();
    // The eight library columns a listing or a refresh reads into an item.
    enum EWorkgroupColumn
    {
        kWorkgroupName,
        kWorkgroupId,
        kWorkgroupUuid,
        kWorkgroupType,
        kWorkgroupCreatedBy,
        kWorkgroupCreated,
        kWorkgroupModifiedBy,
        kWorkgroupModified
    };
    TUInt32 ReadWorkgroupColumns(const GSqliteResultset& rows, unsigned int row, WorkgroupProxy& workgroup,
                                 std::initializer_list<EWorkgroupColumn> order);
    // Type 100 for a global library the user may not activate fonts in.
    TSInt32 PreviewTypeIfNoActivation(const WorkgroupProxy& workgroup, TUInt32 type);
    std::optional<std::vector<TUInt32>> AttributeIDsOfFont(TUInt32 fontID, const std::string& column, TError* error);
    TUInt32 CountFaces(const std::vector<GSmartSetQuery::SQueryTerm>& terms, bool guarded);
    TUInt32 CountUnlockedAttributes(const std::string& nameColumn, const std::string& lockColumn);
    static void SetError(TError* error, TUInt32 code);
    // The font ids of the library, in row order; 0 or the failing code.
    TUInt32 FontIDsOfWorkgroup(TUInt32 workgroupID, std::vector<TUInt32>& ids);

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
    typedef std::function<TUInt32(GOrchidraDataFacade&, const std::vector<TUInt32>&,
                                  const boost::shared_ptr<GTaskProxy>&)>
        FCopySets;
    bool CopySets(const std::vector<std::shared_ptr<SetProxy>>& sets, TUInt32 destinationWorkgroupID,
                  const FCopySets& copy, TError* error);
    bool SendCopyOfSets(const std::vector<std::shared_ptr<SetProxy>>& sets, const FCopySets& copy, TError* error);
    static FCopySets CopyIntoSet(TUInt32 destinationID);
    static FCopySets CopyIntoWorkgroup(TUInt32 workgroupID);
    // The add of files itself, on the calling thread.
    void AddFontFilesNow(const GDictionaryPtr& options);
    // The smart set's conditions sent as the agent's task.
    bool SendSmartSetQuery(TUInt32 smartSetID, const boost::shared_ptr<GSmartSetQuery>& query, TError* error);
    // The smart set's name stored through the agent; false with the error
    // on failure.
    bool StoreSmartSetName(TUInt32 smartSetID, const std::string& name, TError* error);
    // The check of a handed-on command into a cloud library: warn YES when
    // the fonts call for the warning; a code other than 0 refuses it.
    typedef std::function<TUInt32(bool& warn)> FCloudCheck;
    void HandOnIntoCloud(TSInt32 workgroupType, FCloudCheck check, FCommand send, const std::string& name);
    // Main thread: the alert naming a command the agent left unanswered;
    // Try Again hands it on once more.
    void OfferToTryAgain(FCommand command, const std::string& name);
    void SayRefused(const std::string& name, TUInt32 code);
    // Main thread: the warning of either, over the main window: the format's
    // "%1" is the command's name, and the window goes on working meanwhile.
    void BeginCommandSheet(SAlert alert, const char* format, const std::string& name,
                           std::function<void(int)> answered);
    // The repair requests, with the library whose missing fonts are searched
    // (none: the single font only).
    bool SendRepairOfFont(TUInt32 fontID, const std::string& newLocation, std::optional<TUInt32> othersInWorkgroup,
                          TError* error);
    bool SendRepairOfFolder(const std::string& folder, TUInt32 workgroupID, TError* error);
    // The cloud library requests; false with the agent's refusal.
    bool SendMoveInPlaceFontsIntoVault(TUInt32 workgroupID, TError* error);
    bool SendShareOfWorkgroup(TUInt32 workgroupID, TError* error);
    bool SendUnshareOfWorkgroup(TUInt32 workgroupID, TError* error);
    // Runs the call at once on the main thread (or when there is none),
    // else posts it there: a handed-on command's end that is the window's.
    static void OnTheMainThread(std::function<void()> call);
    // On the main thread the call goes to the "AgentWrites" queue, in order
    // behind the writes handed on before it; elsewhere it runs at once.
    void RunOffTheMainThread(std::function<void()> call);
    // The mode of the web-font catalogue's replication while one runs.
    std::optional<TUInt32> WebFontReplicationMode();
    // The login's request; its outcome posted. False, with the code, only
    // for a login the agent left unanswered.
    bool SendLogIn(const std::string& user, const std::string& password, TError* error);
    bool SendReplicationOfFonts(bool userAction, TError* error);
    // The fonts activated in the library (0 for none).
    bool ActivateFontsOfWorkgroup(const std::vector<TUInt32>& ids, TUInt32 workgroupID, TSInt32 activationMode,
                                  bool overrideSystem, bool overrideConflict, TError* error);
    // The main window's selected library, 0 for none; main thread.
    static TUInt32 WindowWorkgroupID();
    // An answer of the account's: the last one, whether a first read is on
    // its way, and what runs on the main thread once that one comes.
    template <typename T>
    struct SAccountAnswer
    {
        std::optional<T> last;
        bool asking = false;
        std::vector<std::function<void()>> known;
    };
    // The answer through the answer watch (see getLoginState): the last one
    // while the agent does not answer, nullopt until the first. `ask` gives
    // nullopt for a read the link gave up on, which leaves the last answer.
    template <typename T>
    using FAccountAsk = std::function<std::optional<T>()>;
    template <typename T>
    std::optional<T> AnsweredOrLast(SAccountAnswer<T>& answer, const FAccountAsk<T>& ask, std::function<void()> known);
    // The read's end, on the agent writes' queue: stores an answer and has
    // the waiting ones run, or asks again for a first one someone waits for.
    template <typename T>
    void StoreAccountAnswer(SAccountAnswer<T>& answer, const FAccountAsk<T>& ask);
    // A first read (or its way to the queue) handed on: dropped unrun, it is
    // no longer on its way, and the next use asks again.
    template <typename T>
    std::function<void()> AskingEndsIfDropped(SAccountAnswer<T>& answer, std::function<void()> call);

    mutable std::mutex mWrapperLock;
    // Set while a relaunch replaces the wrapper: readers wait for the new one
    // rather than fail in the gap.
    bool mReplacingWrapper = false;
    mutable std::condition_variable mWrapperReplaced;
    std::shared_ptr<OrchidraFacadeWrapper> mFacade;
    TUInt64 mGeneration = 0;
    std::recursive_mutex mRelaunchLock;

    mutable std::mutex mCacheLock;
    std::shared_ptr<IProxyCache> mProxyCacheController;
    std::recursive_mutex mFillInFontProxyLock;
    std::atomic<bool> mAreWeOnline{false};
    std::atomic<bool> mBulkReplicationInProgress{false};
    std::atomic<bool> mExiting{false};
    // Set as the controller ends (its teardown or destructor began): nothing
    // relaunches the agent from then on.
    std::atomic<bool> mEnding{false};
    // The similar-font query, made with the controller.
    std::unique_ptr<GKinseekerQuery> mKinseekerQuery;
    std::atomic<bool> mIsTressoryOnline{false};
    // The stops of the agent this program asked for and still waits for,
    // by any controller on any thread: the agent's notice of its stop then
    // answers that request, and ending on it would end the program before
    // the asker relaunches it.
    static std::atomic<int> sAgentStopsAsked;
    // Libraries changed since the last idle-time report; main thread.
    std::set<TUInt32> mWorkgroupIDsPendingUpdate;
    // The writes the main thread hands on (adds of files, stored names), in
    // order; joined by the destructor.
    std::mutex mAgentWritesLock;
    std::unique_ptr<GSerialWorkQueue> mAgentWritesQueue;
    const std::unique_ptr<AgentAnswerWatch> mAnswerWatch;
    // The account's last answers (the login state; the name's code and the
    // name), for the main thread's reads while the agent does not answer.
    std::mutex mAccountLock;
    SAccountAnswer<TUInt32> mLoginState;
    SAccountAnswer<std::pair<TUInt32, std::string>> mLoggedInUserName;
};
