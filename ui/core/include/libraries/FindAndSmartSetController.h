#pragma once

// FindAndSmartSetController: the find bar above the font list and the
// smart-set condition editor, without its toolkit. It keeps the current
// find as a smart-set item, one condition row per condition, the state of
// the bar (0 nothing shown, 1 the find bar with its rows, 2 only the edit
// bar of the one selected smart set), the two pop-ups' contents and every
// frame as numbers; the view (IFindBarView) shows them and runs the
// animations it is asked for, reporting their ends.
//
// Geometry: the frames of the edit bar E, the search header S and the
// font-list container C are in their parent P's coordinates with y growing
// upward (the view turns them into its own); the rows lie inside the search
// header at the placeholder row's frame moved down by i row heights, in the
// header's own coordinates with y growing downward.
//
// The controller never queries fonts: the main window reads its state
// (currentFindAndSmartSetUIState, criteriaArray, findSmartSetProxy,
// workgroupForFindOrSmartSetQuery) when it builds the list query, and is
// asked through the host to query again. Commands that arrive while an
// animation runs are ignored; showing, hiding and rebuilding while the main
// window's views move are retried (0.25 s, 0.1 s). A locked find item (a
// built-in smart set) is never changed. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "GNotificationCenter.h"
#include "LibraryProxies.h"
#include "MainWindowPanes.h"
#include "SmartSetConditionViewController.h"

struct SFindBarRect
{
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SFindBarRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

class IFindBarView
{
public:
    enum EFrame
    {
        kFrame_EditBar,
        kFrame_SearchHeader,
        kFrame_Container,
        kFrame_Parent,
        kFrame_Placeholder
    };
    enum ECurve
    {
        kCurve_EaseInOut,
        kCurve_Linear
    };
    // One view's end frame: a bar (row null) or a condition row.
    struct STarget
    {
        EFrame frame = kFrame_Container;
        const SmartSetConditionViewController* row = nullptr;
        SFindBarRect end;
    };
    struct SPopupEntry
    {
        std::string title;
        bool separator = false;
        std::shared_ptr<WorkgroupProxy> library;  // null for "All" and separators
    };
    typedef int TAnimation;

    virtual ~IFindBarView() = default;
    virtual SFindBarRect frame(EFrame frame) const = 0;
    virtual void setFrame(EFrame frame, const SFindBarRect& rect) = 0;
    virtual bool isEditBarVisible() const = 0;
    virtual void setEditBarVisible(bool visible) = 0;
    virtual void setSearchHeaderVisible(bool visible) = 0;
    virtual void setSaveButtonEnabled(bool enabled) = 0;
    // The first hiding ever fades (a zero-length fade).
    virtual void setSaveButtonVisible(bool visible, bool fade) = 0;
    virtual void setEditBarTitle(const std::string& title) = 0;
    virtual void setShowHideButton(const std::string& image, bool on) = 0;
    virtual void setMatchPopup(TSInt64 index, bool enabled) = 0;
    virtual void setWorkgroupPopup(const std::vector<SPopupEntry>& entries, TSInt64 selected) = 0;
    virtual void setFindMenuItemTitle(const std::string& titleKey) = 0;
    // The row's view goes into the search header at the frame.
    virtual void addRowView(SmartSetConditionViewController& row, const SFindBarRect& frame) = 0;
    virtual void removeRowView(const SmartSetConditionViewController& row) = 0;
    virtual SFindBarRect rowFrame(const SmartSetConditionViewController& row) const = 0;
    virtual void setRowFrame(const SmartSetConditionViewController& row, const SFindBarRect& frame) = 0;
    virtual void redrawSearchHeader() {}
    // Starts a non-blocking animation of the frames; the view reports its
    // end through the controller's animationDidEnd, on the main thread. A
    // stopped animation reports nothing.
    virtual void startAnimation(TAnimation id, const std::vector<STarget>& targets, double seconds, ECurve curve) = 0;
    virtual void stopAnimation(TAnimation id) = 0;
};

// The main window and the panes as the find bar asks them.
class IFindEditorHost
{
public:
    typedef CoreAgentController::TError TError;
    virtual ~IFindEditorHost() = default;

    virtual bool isAnimatingOrDraggingViews() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() = 0;
    // The libraries of the library pane, in its order.
    virtual std::vector<std::shared_ptr<WorkgroupProxy>> workgroupContents() = 0;
    virtual void selectWorkgroupWithID(TUInt32 workgroupID) = 0;
    virtual void makeLibraryListFirstResponder() = 0;
    // Leaves the window's other modes (the similar-font search ...).
    virtual void cancelOperation() = 0;
    virtual void setQuickSearchIsEnabled(bool enabled) = 0;
    virtual void showPreviewHeader() = 0;
    virtual void hidePreviewHeader() = 0;
    virtual bool showingPreviewConfigPanel() = 0;
    virtual void respondToShowHidePreviewConfigButton() = 0;
    virtual void getFontListAndDisplay() = 0;
    // The text editor with the focus belongs to the search header.
    virtual bool isEditingInSearchHeader() = 0;
    virtual void makeFontsTableFirstResponder() = 0;
    virtual void handleEsc() = 0;
    virtual void setDeleteMainMenuItemTitleToDelete() {}

    // The smart-set pane.
    virtual std::vector<std::shared_ptr<SetProxy>> selectedSmartSets() = 0;
    // The smart-set list is the library-area list the user worked in last.
    virtual bool smartSetListHasFocus() = 0;
    virtual void editSelectedSmartSet() = 0;
    virtual bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses) = 0;

    // The bridge.
    virtual void incrementNumFinds() = 0;
    virtual bool updateSmartSet(SmartSetProxy& smartSet, TError* error) = 0;
    // The names a combo box lists for criteria 3, 9, 10, 11 and 12.
    virtual CoreAgentController::TNameList namesForCriterion(TSInt64 criterion, TError* error) = 0;
    virtual void presentError(const TError& error) = 0;
};

class FindAndSmartSetController : public IFindEditor, public ISmartSetConditionDelegate
{
public:
    typedef std::vector<GDictionaryPtr> TCriteria;
    typedef std::unique_ptr<SmartSetConditionViewController> TRow;

    static const char* const kMaxFindCriteriaKey;  // "maxFindCriteria"
    static constexpr unsigned kShowHideRetryMs = 250;
    static constexpr unsigned kRebuildRetryMs = 100;
    static constexpr double kBarAnimationSeconds = 0.25;
    static constexpr double kRowAnimationSeconds = 0.1;

    FindAndSmartSetController(IFindEditorHost* host, IFindBarView* view);
    ~FindAndSmartSetController() override;
    FindAndSmartSetController(const FindAndSmartSetController&) = delete;
    FindAndSmartSetController& operator=(const FindAndSmartSetController&) = delete;

    // Observes the notifications (the layout's end).
    void awakeFromNib();
    // Stops observing and removes the rows with their views (the view must
    // still be there); also run by the destructor.
    void prepareToBeDeallocated();

    // ---- Opening, editing, closing ----
    void enterFindModeEditingSmartSet(bool editing, const std::optional<TCriteria>& criteria = std::nullopt);
    void editSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet);
    void exitFindMode();
    void closeFindMode();
    void saveSmartSet();
    void keyDown(int keyCode);
    static constexpr int kKeyCode_Escape = 53;

    // ---- Rows ----
    void addCondition(SmartSetConditionViewController& row) override;
    void removeCondition(SmartSetConditionViewController& row) override;
    void smartSetConditionChanged() override;
    void comboBoxChangedToTag(SmartSetConditionViewController& row, TSInt64 tag) override;
    void setDeleteMainMenuItemTitleToDelete() override;
    void growOrShrinkToFit(const TCriteria& criteria);
    void matchFindUIToCurrentSmartSetProxy();
    const std::vector<TRow>& conditionRows() const { return mRows; }
    TCriteria generateCriteriaArray();

    // ---- Pop-ups ----
    void workgroupPopupChanged(TSInt64 index);
    void matchCriteriaPopupButtonChanged(TSInt64 index);
    TSInt64 matchCriteriaPopupIndex() const { return mMatchIndex; }
    void setMatchCriteriaPopupIndex(TSInt64 index);
    bool matchesAllConditions() const { return mMatchIndex != 0; }
    const std::vector<IFindBarView::SPopupEntry>& workgroupPopupEntries() const { return mPopupEntries; }
    TSInt64 workgroupPopupSelectedIndex() const { return mPopupSelected; }
    void populateWorkgroupPopup();

    // ---- Animations ----
    void animationDidEnd(IFindBarView::TAnimation id);
    bool isAnimatingViews() override { return mContainerAnimation.has_value(); }
    bool isAnimatingRows() const { return mControlAnimation.has_value(); }

    // ---- State ----
    TSInt32 currentFindAndSmartSetUIState() override { return mState; }
    bool isShowing() const { return mState == kUIState_Find; }
    double currentFindUIHeight() const;
    std::shared_ptr<WorkgroupProxy> workgroupForFindOrSmartSetQuery() override;
    std::shared_ptr<SmartSetProxy> findSmartSetProxy() override { return mFind; }
    std::optional<std::vector<GDictValue>> criteriaArray() override;
    const std::optional<TCriteria>& criteria() const { return mCriteria; }
    bool editingSmartSet() const { return mEditingSmartSet; }
    bool savingFindAsSmartSet() const { return mSavingFindAsSmartSet; }
    bool smartSetSelected() const { return mSmartSetSelected; }
    std::optional<TUInt32> selectedWorkgroupID() const { return mSelectedWorkgroupID; }
    bool saveButtonEnabled() const { return mSaveEnabled; }
    void setShouldListenForSelectionNotifications(bool listen) { mListen = listen; }
    bool shouldListenForSelectionNotifications() const { return mListen; }
    // The find menu item's title key and whether it closes the find.
    std::string findMenuItemTitleKey() const;
    static TSInt64 maximumFindConditions();

    // ---- Notifications ----
    void setClick(const GNotification& notification);
    void workgroupClick(const GNotification& notification);
    void workgroupChanged(const GNotification& notification);
    void smartSetChanged(const GNotification& notification);
    void disableEnableSmartSetEditing();

private:
    void updateFindAndSmartSetProxy();
    void figureOutIfCreateButtonShouldBeEnabled();
    void saveFindControllerState();
    void restoreFindControllerState();
    void showContainerViewWithAnimation();
    void hideContainerViewWithAnimation();
    bool shouldShowSmartSetEditBar();
    void setSmartSetHeaderTitle();
    void showSmartSetEditBar();
    void hideSmartSetEditBar();
    void updateShowHideButtonOrientation();
    void updateAddRemoveConditionButtonStates();
    void updateMenuItem();
    void removeAllRows();
    TRow MakeRow();
    void AddRowAt(TRow row, size_t index, const SFindBarRect& frame);
    void SetState(TSInt32 state);
    void PostDelayed(unsigned ms, void (FindAndSmartSetController::*call)());
    void CancelDelayedCalls();
    IFindBarView::TAnimation StartAnimation(const std::vector<IFindBarView::STarget>& targets, double seconds,
                                            IFindBarView::ECurve curve);
    std::shared_ptr<WorkgroupProxy> PopupLibrary() const;
    std::optional<TUInt32> PopupLibraryID() const;
    static bool IsExactlySmartSet(const std::shared_ptr<SetProxy>& set);

    IFindEditorHost* mHost;
    IFindBarView* mView;
    std::vector<TRow> mRows;
    std::optional<IFindBarView::TAnimation> mControlAnimation;
    std::optional<IFindBarView::TAnimation> mContainerAnimation;
    // The bar animation started when a row removal's slide ends.
    std::vector<IFindBarView::STarget> mPendingShrink;
    IFindBarView::TAnimation mNextAnimation = 1;
    TSInt32 mState = kUIState_None;
    bool mEditingSmartSet = false;
    bool mSavingFindAsSmartSet = false;
    bool mSettingUpFindCriteria = false;
    bool mSmartSetSelected = false;
    bool mHasShownSmartSetEditBar = false;
    bool mTogglePreviewConfig = false;
    std::optional<TUInt32> mSelectedWorkgroupID;
    bool mListen = false;
    bool mForceReloadImmediately = false;
    bool mSaveEnabled = false;
    bool mObserving = false;
    TSInt64 mMatchIndex = 0;
    std::vector<IFindBarView::SPopupEntry> mPopupEntries;
    TSInt64 mPopupSelected = 0;
    std::shared_ptr<SmartSetProxy> mFind = std::make_shared<SmartSetProxy>();
    std::optional<TCriteria> mCriteria;
    std::shared_ptr<SmartSetProxy> mSavedFind = std::make_shared<SmartSetProxy>();
    std::optional<TCriteria> mSavedCriteria;
    // Delayed calls hold this weakly: the controller's end drops them, and
    // a new token cancels those pending.
    std::shared_ptr<int> mDelayToken = std::make_shared<int>(0);
};
