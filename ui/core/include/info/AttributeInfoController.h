#pragma once

// AttributeInfoController: the attributes tab of the info pane. For one
// attribute type at a time (classifications, foundries, keywords, styles)
// it lists every attribute of the font database with its state over the
// fonts selected in the main window (on, off, mixed), and assigns, removes,
// reverts, adds, renames and deletes attributes.
//
// Threads. Main thread: the table, the controls, the timers, alerts, the
// lists and the state counts shown. The work queue
// "com.corvanta.AttributeInfoController" (one thread, FIFO) runs list
// reloads, state computations and the notification handlers' steps; every
// step that touches the table or controls hands a call to the main thread
// and waits for it (RunOnMainAndWait). Assignments, adds and renames run
// on a background thread each, which keeps the controller alive, so an
// agent that does not answer holds no window; the assignment carries the
// fonts and type read at the click, so a selection arriving meanwhile
// cannot redirect it. A new row shows at once with its name open for
// typing; what is typed before the agent answered the add is sent then.
//
// Teardown (prepareToBeDeallocated, main thread, once): sets the closing
// flag, removes the observers, cancels the timers, releases a step waiting
// for the main thread (its call never runs), drops the queued steps, joins
// the queue and the background threads. Every step tests the flag first
// and before each main-thread sub-step.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "GNotificationCenter.h"
#include "IAttributeInfoHost.h"

class GSerialWorkQueue;

// The attributes tab as the controller drives it (the Qt half: the table,
// the type pop-up, the three buttons and the spinner). Main thread.
class IAttributesView
{
public:
    virtual ~IAttributesView() = default;
    virtual void reloadData() = 0;
    // Redraw without re-reading the row count.
    virtual void redraw() { reloadData(); }
    virtual std::vector<TSInt64> selectedRows() = 0;
    // Replaces the selection (empty clears it).
    virtual void selectRows(const std::vector<TSInt64>& rows) = 0;
    virtual void scrollToTop() = 0;
    // Starts editing the name of the row with its whole text selected.
    virtual void editNameAtRow(TSInt64 row) = 0;
    virtual TSInt32 popupSelectedIndex() = 0;
    virtual void selectPopupIndex(TSInt32 index) = 0;
    virtual void setRevertEnabled(bool enabled) = 0;
    virtual void setAddEnabled(bool enabled) = 0;
    virtual void setDeleteEnabled(bool enabled) = 0;
    virtual void setSpinnerRunning(bool running) = 0;
};

class AttributeInfoController : public std::enable_shared_from_this<AttributeInfoController>
{
public:
    typedef std::unordered_map<TUInt32, TUInt32> TStateCounts;

    static const char* const kAttributePopupIndexPrefKey;  // "kAttributePopupIndexPrefKey"
    static const char* const kUpdateSpinnerNotification;   // "UpdateSpinnerNotification"
    static constexpr unsigned kFontChangeDeferralMs = 333;
    static constexpr unsigned kSpinnerDelayMs = 250;

    enum ERowState
    {
        kRowState_Mixed = -1,
        kRowState_Off = 0,
        kRowState_On = 1
    };

    static std::shared_ptr<AttributeInfoController> create(const std::shared_ptr<IAttributeInfoHost>& host);
    ~AttributeInfoController();
    AttributeInfoController(const AttributeInfoController&) = delete;
    AttributeInfoController& operator=(const AttributeInfoController&) = delete;

    // ---- Lifecycle (main thread) ----
    void setView(IAttributesView* view) { mView = view; }
    // Restores the stored type (outside 0 to 3 reads as 0), starts observing.
    void awakeFromNibEarly();
    void setUpObservers();
    void removeObservers();
    void prepareToBeDeallocated();
    bool isClosing() const { return mClosing.load(); }

    // ---- Type selection (main thread) ----
    void attributeMenuItemChosen();
    void saveCurrentAttributeMenu();
    void selectClassifications() { SelectType(kAttributeType_Classification); }
    void selectFoundries() { SelectType(kAttributeType_Foundry); }
    void selectKeywords() { SelectType(kAttributeType_Keyword); }
    void selectStyles() { SelectType(kAttributeType_Style); }
    void attributePopupSelected();
    TSInt32 currentlySelectedAttributeType() const { return mType.load(); }

    // ---- Lists ----
    // Main thread: the list of the type (null for none or another type).
    std::shared_ptr<const TAttributeList> attributeArrayHandleForType(TSInt32 type) const;
    std::shared_ptr<const TAttributeList> currentAttributeArray() const;
    // Any thread (waits for the main thread from another).
    void setAttributeArray(const std::shared_ptr<const TAttributeList>& list, TSInt32 type);
    // Any thread: fetches and stores the type's list; on failure stores
    // none and answers NO.
    bool reloadAttributeArrayDataForType(TSInt32 type);
    void reloadAttributeLists();
    // Queued on the work queue.
    void reloadAttributeListOfType(TSInt32 type);
    void refreshAttributeLists();

    // ---- Look-ups for other panes (main thread): the name, or none ----
    std::optional<std::string> classificationWithID(TUInt32 id)
    {
        return NameWithID(kAttributeType_Classification, id);
    }
    std::optional<std::string> foundryWithID(TUInt32 id) { return NameWithID(kAttributeType_Foundry, id); }
    std::optional<std::string> keywordWithID(TUInt32 id) { return NameWithID(kAttributeType_Keyword, id); }
    std::optional<std::string> styleWithID(TUInt32 id) { return NameWithID(kAttributeType_Style, id); }
    std::optional<TSInt64> rowForAttributeID(TUInt32 id) const;
    std::optional<TSInt64> rowForAttributeName(const std::string& name) const;
    std::shared_ptr<AttributeProxy> attributeProxyAtRow(TSInt64 row) const;
    TAttributeList selectedAttributes();

    // ---- States and fonts ----
    TMainWindowItemList fontsCurrentlySelected() const;
    void setFontsCurrentlySelected(const TMainWindowItemList& fonts);
    // The old list is released outside the lock.
    void setFontsCurrentlySelected(TMainWindowItemList&& fonts);
    // Main thread; none while a new selection loads.
    const std::optional<TStateCounts>& currentAttributeStatesDictionary() const { return mStates; }
    void setCurrentAttributeStatesDictionary(std::optional<TStateCounts> states) { mStates = std::move(states); }
    // Work queue or calling thread; YES when new states were published.
    bool calculateCurrentAttributeStateDictionary();
    // Main thread.
    ERowState getStateOfRow(TSInt64 row) const;
    bool uncachedFonts();
    bool shouldWaitForProxies();
    void handleFonts(TMainWindowItemList items);

    // ---- Table data (main thread) ----
    TSInt64 numberOfRows() const;
    std::string nameAtRow(TSInt64 row) const;
    // The state column's check box is usable.
    bool stateColumnEnabled() const;
    void tableViewSelectionDidChange() { setEnableButtons(true); }
    void setEnableButtons(bool enable);
    bool isInInlineEditMode() const { return mInlineEdit.load(); }
    void setIsInInlineEditMode(bool editing) { mInlineEdit.store(editing); }

    // ---- Busy indicator ----
    bool shouldSpin() const;
    void showOrHideSpinnerIfNecessary();
    void postUpdateSpinnerNotification();
    void invalidateTimers();
    bool isSpinnerRunning() const { return mSpinnerRunning; }

    // ---- Flags (atomics, any thread) ----
    bool waitingForProxies() const { return mWaitingForProxies.load(); }
    bool currentlyChangingAttributesForFonts() const { return mChangingAttributes.load(); }
    bool isBulkReplicating() const { return mBulkReplicating.load(); }

    // ---- Row selection kept across reloads (main thread) ----
    void saveSelection();
    void restoreSelection();

    // ---- Editing actions (main thread; AttributeInfoControllerActions.cpp) ----
    // The item under the table's last press; the table records it.
    void setClickedAttribute(const std::shared_ptr<AttributeProxy>& item) { mClickedAttribute = item; }
    void assignAttribute();
    void revertAttribute();
    void addAttribute();
    void deleteAttributes();
    // A committed name edit of the row.
    void setNameOfRow(const std::string& value, TSInt64 row);
    bool shouldEditNameOfRow(TSInt64 row);
    bool canDeleteSomeSelectedAttributes();
    // The delete command's title ("DeleteAttribute" or "DeleteAttributes").
    std::string deleteMenuItemTitle();
    bool checkPermissionToApplyAttribute(std::optional<TUInt32>* workgroupID);
    static std::string getNewAttributeNameWithSuffix(TSInt32 type, TSInt64 n);
    void editAttributeWithID(TUInt32 id);
    // Any thread: shows the error on the main thread (waited for); YES
    // when there was one.
    bool alertIfError(const IAttributeInfoHost::TError& error);

    // Runs the call on the work queue once the steps queued before it
    // have run (nothing after teardown).
    void runAfterQueuedSteps(std::function<void()> call);
    // The background threads still running (tests wait for them).
    size_t runningBackgroundThreads() const { return mBackgroundRunning.load(); }
    // Runs the call on the main thread and waits; NO when closing released
    // it unrun. On the main thread it runs at once.
    bool RunOnMainAndWait(const std::function<void()>& call);

private:
    struct SConstruct
    {
    };

public:
    AttributeInfoController(SConstruct, const std::shared_ptr<IAttributeInfoHost>& host);

private:
    struct SHandOver;

    void SelectType(TSInt32 type);
    std::optional<std::string> NameWithID(TSInt32 type, TUInt32 id);
    void MainThreadSetAttributeArray(const std::shared_ptr<const TAttributeList>& list, TSInt32 type);
    // Queues the step on the work queue; it runs only while not closing.
    void Enqueue(std::function<void(AttributeInfoController&)> step);
    void Observe(const std::string& name, const void* sender,
                 void (AttributeInfoController::*handler)(const GNotification&));
    // Starts the call on a thread of its own that keeps the controller.
    void StartBackground(std::function<void(AttributeInfoController&)> call);

    // Notification handlers.
    void fontSelected(const GNotification& notification);
    void handleFontTableBecameFirstResponder(const GNotification& notification);
    void selectedFontProxiesLoaded(const GNotification& notification);
    void fontInformationChanged(const GNotification& notification);
    void fontChangedDeferralTimerFired();
    void handleWorkgroupOrSetSelected(const GNotification& notification);
    void attributesDone(const GNotification& notification);
    void bulkTaskReplicationTaskProgress(const GNotification& notification);
    void bulkTaskReplicationTaskFinished(const GNotification& notification);
    void handleInitialization(const GNotification& notification);
    void handleUpdateSpinnerNotification(const GNotification& notification);
    void handleListChanged(const GNotification& notification, TSInt32 type);
    void SelectedFontProxiesLoadedStep();
    void prepForNewFonts();
    void spinnerTimerFired();
    void hideSpinner();
    void showSpinner();

    void AssignInBackground(const std::shared_ptr<AttributeProxy>& item, ERowState state,
                            const TMainWindowItemList& fonts, TSInt32 type);
    // The add of the row addAttribute showed, then the name typed over it
    // meanwhile; the rename of an attribute the agent holds.
    void AddInBackground(const std::shared_ptr<AttributeProxy>& item, TSInt32 type, std::vector<std::string> names,
                         TSInt64 suffix);
    void RenameInBackground(const std::shared_ptr<AttributeProxy>& item, TSInt32 type, const std::string& name,
                            const std::string& oldName);
    // Sends the rename of the attribute; one whose answer did not come in
    // time is sent again until the agent answers.
    bool SendRename(TSInt32 type, TUInt32 id, const std::string& name, IAttributeInfoHost::TError* error);
    // The id of the type's attribute of that name in the database; none.
    std::optional<TUInt32> IdOfName(TSInt32 type, const std::string& name);

    const std::shared_ptr<IAttributeInfoHost> mHost;
    IAttributesView* mView = nullptr;
    std::unique_ptr<GSerialWorkQueue> mQueue;

    // Main thread: the lists with their look-ups, by type.
    std::shared_ptr<const TAttributeList> mLists[4];
    std::unordered_map<TUInt32, std::shared_ptr<AttributeProxy>> mLookups[4];
    std::optional<TStateCounts> mStates;
    std::vector<TUInt32> mLastSelectedAttributeIDs;
    std::shared_ptr<AttributeProxy> mClickedAttribute;
    bool mSpinnerRunning = false;
    bool mSpinnerTimerPending = false;
    bool mDeferralTimerPending = false;
    bool mObserving = false;
    bool mTornDown = false;
    // Tokens the two delayed calls are cancelled by.
    const char mSpinnerTimerToken = 0;
    const char mDeferralTimerToken = 0;

    mutable std::mutex mFontsLock;
    TMainWindowItemList mFonts;

    std::atomic<TSInt32> mType{kAttributeType_Classification};
    std::atomic<bool> mClosing{false};
    std::atomic<bool> mWaitingForProxies{false};
    std::atomic<bool> mChangingAttributes{false};
    std::atomic<bool> mBulkReplicating{false};
    std::atomic<bool> mInlineEdit{false};

    // The main-thread hand-overs a step waits in, released by teardown.
    // Main thread: the row an add shows before the agent answered it (no
    // id yet), of type mPendingType; the name typed over it is sent then.
    std::shared_ptr<AttributeProxy> mPendingAdd;
    TSInt32 mPendingType = -1;
    bool mPendingTyped = false;
    std::mutex mHandOverLock;
    std::vector<std::weak_ptr<SHandOver>> mHandOvers;

    std::mutex mBackgroundLock;
    std::vector<std::thread> mBackground;
    std::atomic<size_t> mBackgroundRunning{0};
};
