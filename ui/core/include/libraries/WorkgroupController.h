#pragma once

// WorkgroupController: the library pane. Its top-level rows are the
// libraries the main window hands in, split by separator rows into the
// user's libraries, the Google web-font library and the Typekit library;
// under each library its static sets, smart sets and application sets,
// static and application sets nesting their child sets.
//
// Every item handed to the list stays owned by the pane (its object cache)
// until the next reloadData, also after the library list was replaced.
// Libraries are selected one at a time by a plain click; sets may be added
// to a selection only within one library. The sets of a library are read
// again off the main thread when the bridge reports them changed: one read
// per burst (a 0.1-s timer on the main thread), none for a library that is
// gone, and none applied while a mouse button is down (the library is read
// again after the press). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "FontProxies.h"
#include "WorkgroupAndSetBaseController.h"

class WorkgroupController : public WorkgroupAndSetBaseController
{
public:
    static const char* const kSelectionStatePrefsKey;  // "kApplicationStatePreferenceKey_v2"
    static const char* const kWorkgroupIsExpandedKey;
    static const char* const kWorkgroupIsSelectedKey;
    static constexpr unsigned kRefreshSetsIntervalMs = 100;

    typedef std::function<void(const std::shared_ptr<WorkgroupProxy>&)> FSetsRefresher;

    explicit WorkgroupController(ILibraryPaneHost* host);
    ~WorkgroupController() override;

    void registerForNotifications() override;
    void prepareToBeDeallocated() override;
    // The set refresh (WorkgroupSetsRefreshController's request, by default none).
    void setSetsRefresher(FSetsRefresher refresher) { mSetsRefresher = std::move(refresher); }

    // ---- Contents ----
    // Null empties the list without a notification.
    void setWorkgroupContents(const std::optional<TWorkgroups>& contents);
    TWorkgroups workgroupContents() const override;
    // Separators included.
    const std::vector<TItem>& topLevelRows() const { return mContents; }
    void reloadData() override;
    void removeSeperators() override;
    void insertSeperators() override;

    // ---- Data source ----
    TSInt64 numberOfChildrenOfItem(const GItem* item) override;
    TItem childOfItem(TSInt64 index, const GItem* item) override;
    bool isItemExpandable(const GItem* item) const override;
    bool shouldExpandItem(const GItem* item) const override;
    SRowPresentation presentationForItem(const TItem& item) override;
    // The set's state for the activation column (0 for other rows).
    TSInt32 activationStateForItem(const TItem& item) const;
    size_t objectCacheCount() const { return mObjectCache.size(); }

    // ---- Expanding and collapsing ----
    void outlineViewItemWillCollapse(const TItem& item, bool commandHeld);
    void outlineViewItemWillExpand(const TItem& item, bool commandHeld);
    void outlineViewChanging(bool expanding, const TItem& item, bool commandHeld);

    // ---- Look-ups ----
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(std::optional<TUInt32> id) const override;
    std::shared_ptr<SetProxy> getSetWithID(std::optional<TUInt32> id) const override;
    std::shared_ptr<SetProxy> getSmartSetProxyWithID(std::optional<TUInt32> id) const override;
    static std::shared_ptr<SetProxy> findSetWithID(TUInt32 id, const TSets& sets);
    std::shared_ptr<WorkgroupProxy> hasLocalPersonalWorkgroup() const;
    TSInt64 localPersonalWorkgroupCount() const override;
    static bool containsSmartSet(const std::vector<TItem>& items);

    // ---- Selection and saved state ----
    bool hasSelectionFilter() const override { return true; }
    bool shouldSelectItem(const TItem& item, const SEventState& event) override;
    bool setCurrentWorkgroupWithID(TUInt32 id) override;
    void selectWorkgroupWithID(TUInt32 id) override;
    TSets selectedStaticSets() const override;
    TSets selectedAppSets() const override;
    TWorkgroups selectedWorkgroups() const override;
    TSets selectedSmartSets() const override;
    std::vector<GValue::TreePtr> getWorkgroupStateInformation() const override;
    void restoreWorkgroupExpansionAndSelectionStates(const GValue* records);
    void restoreSetExpansionStates(const GValue* records, bool isStatic, const TProxyDictionary* dictionary);
    void saveAndRestoreSelection() override;

    // ---- Editing, creating and removing ----
    void createLibrary(TSInt32 type);
    static std::string getNewWorkgroupName(TSInt64 index);
    bool workgroupNameExists(const std::string& name) const;
    void handleWorkgroupAddedNotification(const GNotification& notification);
    void handleWorkgroupDeletedNotification(const GNotification& notification);
    void deepDeleteOfSetOrWorkgroupRequested() override;
    void finishDeleteLibraryWithReturnCode(int returnCode, const std::shared_ptr<WorkgroupProxy>& workgroup);
    void continueDeepDeleteWithReturnCode(int returnCode);
    void doDeepDeleteOfSetsAndFonts();
    bool canAddSetToWorkgroup(const WorkgroupProxy* workgroup) const;

    // ---- Refresh, spinners and states ----
    void handleSetsInWorkgroupChangedNotification(const GNotification& notification);
    void scheduleRefreshSetsTimer();
    void refreshSetsInWorkgroupTimerFireMethod();
    bool refreshTimerIsAwake() const { return mTimerAwake; }
    const std::vector<TUInt32>& workgroupIDsToRefreshSets() const { return mWorkgroupIDsToRefreshSets; }
    // The refresh's result (WorkgroupSetsRefreshController's keys).
    void newStaticSetsAppSetsAvailable(const GDictionaryPtr& result);
    void refreshCurrentProxies() override;
    void handleReplicationProgress(const GNotification& notification);
    void handleReplicationFinished(const GNotification& notification);
    std::optional<TUInt32> replicatingWorkgroupID() const { return mReplicatingWorkgroupID; }
    // Set id (decimal text) to activation state.
    void processSetActivationChanges(const std::map<std::string, TSInt32>& changes);
    void clearAllSmartSetCounts() override;

    // ---- Problem fonts ----
    // The end of a corrupt-fonts check: a message, and the fonts found put
    // into a new problem-fonts set of the checked library.
    void corruptFontsCheckDidFinish(const GNotification& notification);
    void addCorruptFontsToSet(const std::shared_ptr<SetProxy>& set, const std::vector<TUInt32>& fontIDs,
                              const std::shared_ptr<WorkgroupProxy>& workgroup);
    void addCorruptFontsToSet(const std::shared_ptr<SetProxy>& set, const std::set<std::string>& fontFilenames,
                              const std::shared_ptr<WorkgroupProxy>& workgroup, TSInt32 location) override;

private:
    void Handle(const GNotification& notification, void (WorkgroupController::*handler)(const GNotification&));
    void Remember(const GItem* parent, TSInt64 index, const TItem& child);
    // Reads the library's sets again and redraws its rows; an error is shown.
    void UpdateLibraryAfterAdding(const std::shared_ptr<WorkgroupProxy>& workgroup);
    void ApplyActivationChanges(const std::shared_ptr<SetProxy>& set, const std::map<std::string, TSInt32>& changes);

    std::vector<TItem> mContents;
    std::vector<TUInt32> mWorkgroupIDsToRefreshSets;
    bool mTimerAwake = false;
    const void* mTimerTarget;
    std::optional<TUInt32> mReplicatingWorkgroupID;
    std::map<std::pair<const GItem*, TSInt64>, TItem> mObjectCache;
    FSetsRefresher mSetsRefresher;
    // The name of the library New Library asked for last: only that one is
    // selected and opened for renaming when it appears; one made elsewhere
    // (fontctl, another window) only joins the list.
    std::string mLibraryMadeHere;
    // The library made here, listed: selected, expanded and opened for its
    // name as its type allows.
    void openLibraryMadeHere(const std::shared_ptr<WorkgroupProxy>& workgroup);
};
