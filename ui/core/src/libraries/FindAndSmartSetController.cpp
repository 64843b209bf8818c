/*
 * Runs the find bar, whose condition rows describe either a plain find or the smart set being
 * edited. In both cases mFind holds the query, and mCriteria the criteria from which rows are
 * rebuilt. A change in a row or pop-up goes through smartSetConditionChanged, which reads the rows
 * back into mFind, stores an edited smart set through the host and asks for a new font list. The
 * state says which bars belong on screen; animationDidEnd finishes the hiding and chained steps.
 * Notifications about selections and libraries arrive on the main thread once awakeFromNib has
 * run.
 */
#include "FindAndSmartSetController.h"

#include <algorithm>
#include <cstdlib>

#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"

namespace
{
// Applies when the stored setting is zero or negative.
constexpr TSInt64 kDefaultMaximumFindConditions = 6;

using STarget = IFindBarView::STarget;

STarget BarTarget(IFindBarView::EFrame frame, const SFindBarRect& end)
{
    STarget target;
    target.frame = frame;
    target.end = end;
    return target;
}

// Holds the row's address, not a copy, so the row has to stay in place while the target is in use.
STarget RowTarget(const SmartSetConditionViewController& row, const SFindBarRect& end)
{
    STarget target;
    target.row = &row;
    target.end = end;
    return target;
}

// Row frames count y downwards inside the search header, so a positive dy moves a row down. The
// bars' frames count y upwards from the bottom of the parent.
SFindBarRect MovedBy(SFindBarRect rect, double dy)
{
    rect.y += dy;
    return rect;
}
}  // namespace

const char* const FindAndSmartSetController::kMaxFindCriteriaKey = "maxFindCriteria";

FindAndSmartSetController::FindAndSmartSetController(IFindEditorHost* host, IFindBarView* view)
    : mHost(host), mView(view)
{
}

// The observers and delayed calls capture this controller. Calling the clean-up again after an
// earlier explicit call does nothing more.
FindAndSmartSetController::~FindAndSmartSetController()
{
    prepareToBeDeallocated();
}

void FindAndSmartSetController::awakeFromNib()
{
    // A second call would register the observers twice and run each handler twice.
    if (mObserving)
        return;
    mObserving = true;
    mListen = true;
    auto& center = GNotificationCenter::Default();
    const auto observe = [&](const char* name, void (FindAndSmartSetController::*handler)(const GNotification&))
    {
        center.AddObserver(
            this, name, nullptr, [this, handler](const GNotification& n) { (this->*handler)(n); },
            GNotificationCenter::kDelivery_MainThread);
    };
    observe("Notification_SetSelected", &FindAndSmartSetController::setClick);
    observe("Notification_WorkgroupSelected", &FindAndSmartSetController::workgroupClick);
    observe("Notification_WorkgroupWasRenamed", &FindAndSmartSetController::workgroupChanged);
    observe("Notification_WorkgroupAdded", &FindAndSmartSetController::workgroupChanged);
    observe("Notification_WorkgroupDeleted", &FindAndSmartSetController::workgroupChanged);
    observe("Notification_ReloadWorkgroupsAndSetsFromDatabase", &FindAndSmartSetController::workgroupChanged);
    observe("Notification_SmartSetChanged", &FindAndSmartSetController::smartSetChanged);
    center.AddObserver(
        this, "Notification_OnlineOfflineChange", nullptr,
        [this](const GNotification&) { disableEnableSmartSetEditing(); }, GNotificationCenter::kDelivery_MainThread);
    center.AddObserver(
        this, "Notification_FindQueryCompleted", nullptr,
        [this](const GNotification&)
        {
            if (mHost)
                mHost->getFontListAndDisplay();
        },
        GNotificationCenter::kDelivery_MainThread);
}

void FindAndSmartSetController::prepareToBeDeallocated()
{
    if (mObserving)
        GNotificationCenter::Default().RemoveObserver(this);
    mObserving = false;
    // Calls already posted cannot be taken back, so they are made to do nothing.
    CancelDelayedCalls();
    // The rows' views hold their rows: they go first.
    removeAllRows();
}

// ---- Helpers ----

void FindAndSmartSetController::SetState(TSInt32 state)
{
    mState = state;
}

// The posted call carries a weak copy of the current token and runs only while that token exists.
// The check comes before the controller is used, so the call is also harmless after the controller
// is gone. Without a main thread object the call is dropped.
void FindAndSmartSetController::PostDelayed(unsigned ms, void (FindAndSmartSetController::*call)())
{
    auto mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    std::weak_ptr<int> token = mDelayToken;
    mainThread->PostDelayed(ms, this,
                            [this, token, call]
                            {
                                if (token.lock())
                                    (this->*call)();
                            });
}

void FindAndSmartSetController::CancelDelayedCalls()
{
    // Replacing the token expires the weak copies held by earlier calls, while calls posted from
    // now on get the new one.
    mDelayToken = std::make_shared<int>(0);
}

// The caller stores the returned id, which animationDidEnd compares later. The view must not
// report the end before startAnimation returns, because the id is not stored until then.
IFindBarView::TAnimation FindAndSmartSetController::StartAnimation(const std::vector<STarget>& targets, double seconds,
                                                                   IFindBarView::ECurve curve)
{
    const IFindBarView::TAnimation id = mNextAnimation++;
    if (mView)
        mView->startAnimation(id, targets, seconds, curve);
    return id;
}

// Excludes plain sets, so a caller may cast the pointer to SmartSetProxy afterwards. Null gives
// false.
bool FindAndSmartSetController::IsExactlySmartSet(const std::shared_ptr<SetProxy>& set)
{
    return set && set->kind() == GItem::kItem_SmartSetProxy;
}

// Read from the settings on each call, so a changed limit applies to the next test: a stored 10
// allows ten rows, a stored 0 or -1 allows six.
TSInt64 FindAndSmartSetController::maximumFindConditions()
{
    const TSInt64 stored = GUserDefaults::Standard().GetInteger(kMaxFindCriteriaKey);
    return stored > 0 ? stored : kDefaultMaximumFindConditions;
}

// ---- Opening, editing, closing ----

void FindAndSmartSetController::enterFindModeEditingSmartSet(bool editing, const std::optional<TCriteria>& criteria)
{
    if (!editing)
    {
        // A plain find requested during an edit counts as a fresh opening. With the state back at
        // none, the find put aside is restored and the bar is set up again below.
        if (mEditingSmartSet)
            SetState(kUIState_None);
        mEditingSmartSet = false;
        updateFindAndSmartSetProxy();
        figureOutIfCreateButtonShouldBeEnabled();
        if (mState != kUIState_Find)
            restoreFindControllerState();
        if (mView)
            mView->setSaveButtonVisible(true, false);
        if (mHost)
            mHost->incrementNumFinds();
    }
    if (mState != kUIState_Find)
    {
        std::shared_ptr<WorkgroupProxy> library = mHost ? mHost->currentWorkgroupIfSelected() : nullptr;
        if (mHost)
            mHost->cancelOperation();
        // A show or hide still waiting for its retry must not run into this opening.
        CancelDelayedCalls();
        if (!mEditingSmartSet && mHost)
        {
            mHost->setQuickSearchIsEnabled(false);
            if (!library)
            {
                // With no library selected, the current or most recent one is used and selected,
                // so that the find has a library to work on.
                library = mHost->currentOrMostRecentWorkgroup();
                mHost->makeLibraryListFirstResponder();
            }
            if (library)
            {
                mHost->selectWorkgroupWithID(library->workgroupID());
                mSelectedWorkgroupID = library->workgroupID();
            }
        }
        if (mView)
            mView->setEditBarTitle(mEditingSmartSet ? mFind->name() : GLocalizedStrings::Get("Find"));
        if (criteria)
        {
            // A locked find keeps its own criteria; the ones passed in are then ignored.
            if (!mFind->isLocked())
            {
                mCriteria = criteria;
                mFind->setSmartSetCriteriaArray(*criteria);
            }
            matchFindUIToCurrentSmartSetProxy();
        }
        // showContainerViewWithAnimation rebuilds the rows from mCriteria, so this first row
        // survives through the criterion it writes there. That is why it is listed before it
        // loads, unlike the row in addCondition.
        if (mRows.empty())
        {
            // The new row reads itself into the find as it loads.
            TRow row = MakeRow();
            SmartSetConditionViewController& added = *row;
            AddRowAt(std::move(row), 0, mView ? mView->frame(IFindBarView::kFrame_Placeholder) : SFindBarRect());
            added.load();
        }
        showContainerViewWithAnimation();
        // Retitled once the state is the find's.
        updateMenuItem();
        if (mHost)
            mHost->hidePreviewHeader();
    }
    else if (criteria)
    {
        // The bar is already open, so just the criteria change and the row area is fitted to them.
        if (!mFind->isLocked())
        {
            mCriteria = criteria;
            mFind->setSmartSetCriteriaArray(*criteria);
        }
        growOrShrinkToFit(mFind->smartSetCriteriaArray());
    }
}

// The edit works on the given object itself, not on a copy: changes in the rows are written
// straight into it.
void FindAndSmartSetController::editSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet)
{
    if (!smartSet)
        return;
    mSelectedWorkgroupID = PopupLibraryID();
    mEditingSmartSet = true;
    if (mView)
        mView->setSaveButtonVisible(false, false);
    if (mFind != smartSet)
        mFind = smartSet;
    mCriteria = smartSet->smartSetCriteriaArray();
    // If the bar is already open, the call below has nothing to open, so the rows must be rebuilt
    // here for the new smart set.
    matchFindUIToCurrentSmartSetProxy();
    enterFindModeEditingSmartSet(true);
    updateShowHideButtonOrientation();
}

// Ignored while views move. With just the edit bar on screen, the same button opens the selected
// smart set for editing instead of closing anything.
void FindAndSmartSetController::closeFindMode()
{
    if (isAnimatingViews())
        return;
    if (mState == kUIState_SmartSet)
    {
        if (mHost)
            mHost->editSelectedSmartSet();
        return;
    }
    exitFindMode();
    updateShowHideButtonOrientation();
}

void FindAndSmartSetController::exitFindMode()
{
    if (mState != kUIState_Find)
        return;
    // The plain find is put aside here, while its rows still exist, because
    // saveFindControllerState reads them.
    if (!mEditingSmartSet)
    {
        mSelectedWorkgroupID.reset();
        saveFindControllerState();
    }
    // Comes before the hide, which may post its own retry; cancelling later would cancel that
    // retry as well.
    CancelDelayedCalls();
    hideContainerViewWithAnimation();
    // animationDidEnd reads this state to decide which bars to hide once the slide is over.
    SetState(shouldShowSmartSetEditBar() ? kUIState_SmartSet : kUIState_None);
    if (mHost)
    {
        mHost->setQuickSearchIsEnabled(true);
        if (mHost->isEditingInSearchHeader())
            mHost->makeFontsTableFirstResponder();
    }
    updateShowHideButtonOrientation();
    updateMenuItem();
    if (mHost)
        mHost->showPreviewHeader();
    // Left until the end, because the saving step above needs the rows. Clearing mCriteria
    // afterwards makes criteriaArray return nothing.
    removeAllRows();
    mCriteria.reset();
}

// After a successful save the find goes on as an edit of the new smart set. The second flag tells
// setClick that the next selection comes from this save, so it keeps the open rows. A failed save
// clears both flags.
void FindAndSmartSetController::saveSmartSet()
{
    if (!mHost)
        return;
    const bool created = mHost->createNewSmartSet(mFind, false);
    mEditingSmartSet = created;
    mSavingFindAsSmartSet = created;
}

void FindAndSmartSetController::keyDown(int keyCode)
{
    if (keyCode == kKeyCode_Escape && mHost)
        mHost->handleEsc();
}

// ---- Putting the plain find aside ----

void FindAndSmartSetController::saveFindControllerState()
{
    // The find is already put aside; saving again would replace it with an empty one.
    if (mSavedFind == mFind)
        return;
    mSavedFind = mFind;
    // Reads the rows and so must run before they are removed.
    mSavedCriteria = generateCriteriaArray();
    // A new object takes over, so later work cannot change the find that was put aside.
    mFind = std::make_shared<SmartSetProxy>();
}

// Continues with a copy of the saved find, or with an empty one if nothing was saved. The criteria
// are set before the rebuild, which creates the rows from them.
void FindAndSmartSetController::restoreFindControllerState()
{
    auto saved = mSavedFind ? std::static_pointer_cast<SmartSetProxy>(mSavedFind->copy()) : nullptr;
    mFind = saved ? saved : std::make_shared<SmartSetProxy>();
    mCriteria = mSavedCriteria;
    matchFindUIToCurrentSmartSetProxy();
    mSavedFind.reset();
}

// Delivers one dictionary per row in the order of mRows, and stores the same list in mCriteria for
// later rebuilds.
FindAndSmartSetController::TCriteria FindAndSmartSetController::generateCriteriaArray()
{
    TCriteria criteria;
    for (const TRow& row : mRows)
        criteria.push_back(row->criteriaDictionary());
    mCriteria = criteria;
    return criteria;
}

void FindAndSmartSetController::updateFindAndSmartSetProxy()
{
    // A locked smart set is not changed, and mCriteria also stays as it was.
    if (mFind->isLocked())
        return;
    // Entry 0 of the match pop-up stands for matching not all conditions, entry 1 for matching all
    // of them.
    mFind->setMatchesAllConditions(mMatchIndex != 0);
    mFind->setSmartSetCriteriaArray(generateCriteriaArray());
}

// No value means that no criteria are set, as after exitFindMode; an empty array means a find
// without conditions.
std::optional<std::vector<GDictValue>> FindAndSmartSetController::criteriaArray()
{
    if (!mCriteria)
        return std::nullopt;
    std::vector<GDictValue> values;
    for (const GDictionaryPtr& criterion : *mCriteria)
        values.push_back(GDictValue::Dictionary(criterion));
    return values;
}

// ---- Rows ----

FindAndSmartSetController::TRow FindAndSmartSetController::MakeRow()
{
    return std::make_unique<SmartSetConditionViewController>(this);
}

void FindAndSmartSetController::AddRowAt(TRow row, size_t index, const SFindBarRect& frame)
{
    // Taken before the move, which leaves row null. The reference stays valid because the vector
    // holds pointers and the row itself does not move.
    SmartSetConditionViewController& added = *row;
    // An index past the end is cut to the end, so the row is appended.
    mRows.insert(mRows.begin() + static_cast<std::ptrdiff_t>(std::min(index, mRows.size())), std::move(row));
    if (mView)
        mView->addRowView(added, frame);
}

void FindAndSmartSetController::removeAllRows()
{
    std::vector<TRow> rows;
    // mRows is emptied first, so a change reported during the removal finds no rows and cannot
    // overwrite the find with a half-removed list. The rows themselves live until the function
    // returns, after their views are gone.
    rows.swap(mRows);
    for (const TRow& row : rows)
    {
        row->prepareToBeDeallocated();
        if (mView)
            mView->removeRowView(*row);
    }
}

void FindAndSmartSetController::matchFindUIToCurrentSmartSetProxy()
{
    // Tries again later while views move or are dragged, and the old rows stay until then.
    // setClick sets the force flag because it needs the new header height at once.
    if (mHost && mHost->isAnimatingOrDraggingViews() && !mForceReloadImmediately)
    {
        PostDelayed(kRebuildRetryMs, &FindAndSmartSetController::matchFindUIToCurrentSmartSetProxy);
        return;
    }
    // Keeps smartSetConditionChanged quiet while rows load and fill; otherwise a partly built list
    // would be written back to the find.
    mSettingUpFindCriteria = true;
    populateWorkgroupPopup();
    mMatchIndex = mFind->matchesAllConditions() ? 1 : 0;
    removeAllRows();
    const TCriteria criteria = mCriteria.value_or(TCriteria());
    if (mView)
    {
        const SFindBarRect placeholder = mView->frame(IFindBarView::kFrame_Placeholder);
        SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
        const size_t n = criteria.size();
        // One row height more than there are criteria, and never less than two: with rows of 25,
        // three criteria give 100, and one or none give 50.
        header.height = static_cast<double>(n > 0 ? n + 1 : 2) * placeholder.height;
        mView->setFrame(IFindBarView::kFrame_SearchHeader, header);
        for (size_t i = 0; i < n; ++i)
        {
            TRow row = MakeRow();
            SmartSetConditionViewController& added = *row;
            row->load();
            AddRowAt(std::move(row), i, MovedBy(placeholder, static_cast<double>(i) * placeholder.height));
            if (criteria[i])
                added.setCriteriaDictionary(*criteria[i]);
        }
    }
    // Runs after the rows exist, so that a locked find disables the new ones too.
    disableEnableSmartSetEditing();
    mSettingUpFindCriteria = false;
}

void FindAndSmartSetController::addCondition(SmartSetConditionViewController& asking)
{
    // A second change during a running animation would measure rows that are still moving.
    if (mControlAnimation || mContainerAnimation || !mView ||
        static_cast<TSInt64>(mRows.size()) >= maximumFindConditions())
        return;
    const auto at = std::find_if(mRows.begin(), mRows.end(), [&](const TRow& r) { return r.get() == &asking; });
    if (at == mRows.end())
        return;
    const double rowHeight = mView->frame(IFindBarView::kFrame_Placeholder).height;
    SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
    // The header grows downwards by a row and the container gives up the same height: with rows of
    // 25, a header at y 500 moves to 475 and the container is 25 shorter.
    header.y -= rowHeight;
    header.height += rowHeight;
    mView->setFrame(IFindBarView::kFrame_SearchHeader, header);
    SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
    container.height -= rowHeight;
    mView->setFrame(IFindBarView::kFrame_Container, container);
    mView->redrawSearchHeader();

    std::vector<STarget> slides;
    for (auto after = at + 1; after != mRows.end(); ++after)
    {
        // The rows below the asking one move down by their own height to open a gap for the new
        // row.
        const SFindBarRect frame = mView->rowFrame(**after);
        slides.push_back(RowTarget(**after, MovedBy(frame, frame.height)));
    }
    // Without rows below there is nothing to animate, and no id is kept that would block the next
    // change.
    if (!slides.empty())
        mControlAnimation = StartAnimation(slides, kRowAnimationSeconds, IFindBarView::kCurve_EaseInOut);

    const SFindBarRect askingFrame = mView->rowFrame(asking);
    // Computed before the insertion, which invalidates the iterator.
    const size_t index = static_cast<size_t>(at - mRows.begin()) + 1;
    TRow row = MakeRow();
    SmartSetConditionViewController& added = *row;
    // Loaded before it is listed: its set-up is read in below.
    const bool settingUp = mSettingUpFindCriteria;
    // Silences the change reports during loading; the call at the end reports the finished list
    // once. The earlier value is put back, in case a set-up was already under way.
    mSettingUpFindCriteria = true;
    added.load();
    mSettingUpFindCriteria = settingUp;
    AddRowAt(std::move(row), index, MovedBy(askingFrame, askingFrame.height));
    updateAddRemoveConditionButtonStates();
    smartSetConditionChanged();
}

void FindAndSmartSetController::removeCondition(SmartSetConditionViewController& removed)
{
    // The last row stays, so the bar keeps at least one condition.
    if (mControlAnimation || mContainerAnimation || mRows.size() < 2 || !mView)
        return;
    const auto at = std::find_if(mRows.begin(), mRows.end(), [&](const TRow& r) { return r.get() == &removed; });
    if (at == mRows.end())
        return;
    mView->removeRowView(removed);
    std::vector<STarget> slides;
    for (auto after = at + 1; after != mRows.end(); ++after)
    {
        const SFindBarRect frame = mView->rowFrame(**after);
        slides.push_back(RowTarget(**after, MovedBy(frame, -frame.height)));
    }
    const double rowHeight = mView->frame(IFindBarView::kFrame_Placeholder).height;
    SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
    header.y += rowHeight;
    header.height -= rowHeight;
    SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
    container.height += rowHeight;
    // The shrink waits until the lower rows have closed the gap; animationDidEnd starts it then.
    mPendingShrink = {BarTarget(IFindBarView::kFrame_SearchHeader, header),
                      BarTarget(IFindBarView::kFrame_Container, container)};
    // Started even without rows to slide, because the end of this animation is what triggers the
    // pending shrink.
    mControlAnimation = StartAnimation(slides, kRowAnimationSeconds, IFindBarView::kCurve_EaseInOut);

    // Moved out of the list so that the row lives to the end of this function. After that it is
    // destroyed, and the caller must not use removed any more.
    TRow gone = std::move(*at);
    mRows.erase(at);
    gone->prepareToBeDeallocated();
    updateAddRemoveConditionButtonStates();
    smartSetConditionChanged();
}

void FindAndSmartSetController::growOrShrinkToFit(const TCriteria& criteria)
{
    if (mControlAnimation || mContainerAnimation)
        return;
    const size_t m = criteria.size();
    // With no rows to spare, the full opening path rebuilds the rows and fits the bars.
    if (mRows.size() <= m || !mView)
    {
        showContainerViewWithAnimation();
        return;
    }
    // Sorted by position on screen, so that the lowest rows go. With five rows of 25 and three
    // criteria, two rows are removed and the container gains 50.
    std::vector<SmartSetConditionViewController*> sorted;
    for (const TRow& row : mRows)
        sorted.push_back(row.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto* a, const auto* b) { return mView->rowFrame(*a).y < mView->rowFrame(*b).y; });
    double removedHeight = 0;
    for (size_t i = m; i < sorted.size(); ++i)
    {
        removedHeight += mView->rowFrame(*sorted[i]).height;
        mView->removeRowView(*sorted[i]);
    }
    for (size_t i = m; i < sorted.size(); ++i)
    {
        // Looked up by address on each round, because every erase shifts the positions in mRows.
        const auto at = std::find_if(mRows.begin(), mRows.end(), [&](const TRow& r) { return r.get() == sorted[i]; });
        (*at)->prepareToBeDeallocated();
        mRows.erase(at);
    }
    SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
    container.height += removedHeight;
    SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
    header.y += removedHeight;
    header.height -= removedHeight;
    mContainerAnimation = StartAnimation(
        {BarTarget(IFindBarView::kFrame_Container, container), BarTarget(IFindBarView::kFrame_SearchHeader, header)},
        kBarAnimationSeconds, IFindBarView::kCurve_Linear);
    // Set before the rebuild, which reads its rows from here; the rebuild may be put off while
    // views move.
    mCriteria = criteria;
    matchFindUIToCurrentSmartSetProxy();
}

void FindAndSmartSetController::smartSetConditionChanged()
{
    if (mSettingUpFindCriteria)
        return;
    // An empty list is not read back, since that would wipe the find's criteria. An edited smart
    // set is stored on each change, without a separate save.
    if (!mRows.empty())
    {
        updateFindAndSmartSetProxy();
        figureOutIfCreateButtonShouldBeEnabled();
        if (mEditingSmartSet && mHost)
        {
            IFindEditorHost::TError error;
            if (!mHost->updateSmartSet(*mFind, &error))
                mHost->presentError(error);
        }
    }
    if (mHost)
        mHost->getFontListAndDisplay();
}

void FindAndSmartSetController::comboBoxChangedToTag(SmartSetConditionViewController& row, TSInt64 tag)
{
    if (!mHost || !mHost->currentOrMostRecentWorkgroup())
        return;
    // For other tags the combo box is left as it is and the host is not asked.
    if (tag != 3 && tag != 9 && tag != 10 && tag != 11 && tag != 12)
        return;
    IFindEditorHost::TError error;
    const CoreAgentController::TNameList names = mHost->namesForCriterion(tag, &error);
    // An error is shown to the user. A result with neither error nor names leaves the items
    // unchanged.
    if (error)
        mHost->presentError(error);
    else if (names)
        row.setComboBoxItems(*names);
}

void FindAndSmartSetController::setDeleteMainMenuItemTitleToDelete()
{
    if (mHost)
        mHost->setDeleteMainMenuItemTitleToDelete();
}

// Follows the limits that addCondition and removeCondition enforce: one row cannot be removed, and
// at a maximum of six the sixth row switches adding off.
void FindAndSmartSetController::updateAddRemoveConditionButtonStates()
{
    const TSInt64 count = static_cast<TSInt64>(mRows.size());
    for (const TRow& row : mRows)
    {
        row->setRemoveButtonEnabled(count >= 2);
        row->setAddButtonEnabled(count < maximumFindConditions());
    }
}

void FindAndSmartSetController::disableEnableSmartSetEditing()
{
    const bool locked = mFind->isLocked();
    if (mView)
        mView->setMatchPopup(mMatchIndex, !locked);
    for (const TRow& row : mRows)
        locked ? row->disableUI() : row->enableUI();
    // Comes after enableUI so that the row limits have the last word. Skipped for a locked find,
    // where it could switch buttons on again.
    if (!locked)
        updateAddRemoveConditionButtonStates();
}

// Judges mCriteria, so it must follow the step that refreshes it. One criterion with an empty text
// value disables saving; values that are not text, and an empty list, do not.
void FindAndSmartSetController::figureOutIfCreateButtonShouldBeEnabled()
{
    bool enabled = true;
    for (const GDictionaryPtr& criterion : mCriteria.value_or(TCriteria()))
    {
        const GDictValue* value = criterion ? criterion->Get(FontList::kRightExpressionKey) : nullptr;
        if (value && value->GetString() && value->GetString()->empty())
            enabled = false;
    }
    mSaveEnabled = enabled;
    if (mView)
        mView->setSaveButtonEnabled(enabled);
}

// ---- Showing and hiding ----

void FindAndSmartSetController::showContainerViewWithAnimation()
{
    // Set before the possible delay, so the rest of the controller treats the bar as open while
    // the show waits.
    SetState(kUIState_Find);
    if (mHost && mHost->isAnimatingOrDraggingViews())
    {
        PostDelayed(kShowHideRetryMs, &FindAndSmartSetController::showContainerViewWithAnimation);
        return;
    }
    if (mHost && mHost->showingPreviewConfigPanel())
        mTogglePreviewConfig = true;
    // Has to come before the frames are read, because it sets the header's height from the number
    // of criteria.
    matchFindUIToCurrentSmartSetProxy();
    if (!mView)
        return;
    mView->setSearchHeaderVisible(true);
    mView->setEditBarVisible(true);
    const SFindBarRect parent = mView->frame(IFindBarView::kFrame_Parent);
    SFindBarRect edit = mView->frame(IFindBarView::kFrame_EditBar);
    SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
    SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
    // Stacks the bars from the top down. With a parent of 600, an edit bar of 24 and a header of
    // 75, a plain find puts the edit bar at 578 and the header at 503, and the container is 503
    // high.
    edit.y = parent.height - edit.height + 1 + (mEditingSmartSet ? 0 : 1);
    header.y = edit.y - header.height;
    container.height = header.y;
    // The new id replaces the old one, so a late end report of the stopped animation is ignored.
    if (mContainerAnimation)
        mView->stopAnimation(*mContainerAnimation);
    mContainerAnimation = StartAnimation(
        {BarTarget(IFindBarView::kFrame_EditBar, edit), BarTarget(IFindBarView::kFrame_SearchHeader, header),
         BarTarget(IFindBarView::kFrame_Container, container)},
        kBarAnimationSeconds, IFindBarView::kCurve_EaseInOut);
    figureOutIfCreateButtonShouldBeEnabled();
    updateShowHideButtonOrientation();
}

void FindAndSmartSetController::hideContainerViewWithAnimation()
{
    if (mHost && mHost->isAnimatingOrDraggingViews())
    {
        PostDelayed(kShowHideRetryMs, &FindAndSmartSetController::hideContainerViewWithAnimation);
        return;
    }
    if (mHost && mHost->showingPreviewConfigPanel())
        mTogglePreviewConfig = true;
    // With one smart set selected in the focused list, the edit bar stays on screen and just the
    // condition rows go away.
    const bool stays = shouldShowSmartSetEditBar();
    if (stays)
    {
        if (mView)
            mView->setSaveButtonVisible(false, false);
        setSmartSetHeaderTitle();
    }
    if (!mView)
        return;
    const SFindBarRect parent = mView->frame(IFindBarView::kFrame_Parent);
    SFindBarRect edit = mView->frame(IFindBarView::kFrame_EditBar);
    SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
    SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
    header.y = parent.height;
    // For a parent of 600 and an edit bar of 24, the container becomes 578 high if the edit bar
    // stays, otherwise 601.
    container.height = stays ? parent.height - edit.height + 2 : parent.height + 1;
    std::vector<STarget> targets = {BarTarget(IFindBarView::kFrame_SearchHeader, header),
                                    BarTarget(IFindBarView::kFrame_Container, container)};
    if (!stays)
    {
        // A y equal to the parent's height puts the bar just above the visible area.
        edit.y = parent.height;
        targets.push_back(BarTarget(IFindBarView::kFrame_EditBar, edit));
    }
    if (mContainerAnimation)
        mView->stopAnimation(*mContainerAnimation);
    mContainerAnimation = StartAnimation(targets, kBarAnimationSeconds, IFindBarView::kCurve_EaseInOut);
}

// Matches the id against the two running animations; an id that fits neither, such as a replaced
// one, is ignored.
void FindAndSmartSetController::animationDidEnd(IFindBarView::TAnimation id)
{
    if (mControlAnimation == id)
    {
        mControlAnimation.reset();
        // A removed row's slide is followed by the header's shrink.
        if (!mPendingShrink.empty())
        {
            std::vector<STarget> shrink;
            shrink.swap(mPendingShrink);
            mContainerAnimation = StartAnimation(shrink, kRowAnimationSeconds, IFindBarView::kCurve_EaseInOut);
        }
        return;
    }
    if (mContainerAnimation != id)
        return;
    mContainerAnimation.reset();
    if (mView)
    {
        // Views are hidden after the slide, not before it, so that the movement can be seen.
        if (mState == kUIState_None)
        {
            mView->setEditBarVisible(false);
            mView->setSearchHeaderVisible(false);
        }
        else if (mState == kUIState_SmartSet)
            mView->setSearchHeaderVisible(false);
    }
    if (mHost)
        mHost->getFontListAndDisplay();
    if (mTogglePreviewConfig)
    {
        // Cleared before the host is called, so the panel is toggled once per request.
        mTogglePreviewConfig = false;
        if (mHost)
            mHost->respondToShowHidePreviewConfigButton();
    }
}

// With an edit bar of 24 and a header of 75, an open find takes 100, the edit bar alone 24, and no
// bar 0.
double FindAndSmartSetController::currentFindUIHeight() const
{
    if (!mView)
        return 0;
    if (mState == kUIState_SmartSet)
        return mView->frame(IFindBarView::kFrame_EditBar).height;
    if (mState == kUIState_Find)
        return mView->frame(IFindBarView::kFrame_EditBar).height +
               mView->frame(IFindBarView::kFrame_SearchHeader).height + 1;
    return 0;
}

// ---- The edit bar ----

bool FindAndSmartSetController::shouldShowSmartSetEditBar()
{
    // The focus counts as well: a smart set that is still selected while another list is in use
    // does not bring up the bar.
    return mHost && mHost->selectedSmartSets().size() == 1 && mHost->smartSetListHasFocus();
}

void FindAndSmartSetController::setSmartSetHeaderTitle()
{
    if (!mHost)
        return;
    const auto selected = mHost->selectedSmartSets();
    if (selected.empty() || !IsExactlySmartSet(selected.front()))
        return;
    const auto smartSet = std::static_pointer_cast<SmartSetProxy>(selected.front());
    // Makes the selected smart set the current find, so the lock state and a following edit refer
    // to it. With equal ids the object in use is kept.
    if (smartSet->coreAgentID() != mFind->coreAgentID())
        mFind = smartSet;
    if (mView)
        mView->setEditBarTitle(smartSet->name());
}

void FindAndSmartSetController::showSmartSetEditBar()
{
    // Runs for the first showing or when the bar is hidden. With the bar already up, frames and
    // state are left alone.
    if (mHost && mHost->selectedSmartSets().size() == 1 && mView &&
        (!mHasShownSmartSetEditBar || !mView->isEditBarVisible()))
    {
        SFindBarRect parent = mView->frame(IFindBarView::kFrame_Parent);
        parent.height += 1;
        mView->setFrame(IFindBarView::kFrame_Parent, parent);
        SFindBarRect edit = mView->frame(IFindBarView::kFrame_EditBar);
        edit.y = parent.height - edit.height;
        mView->setFrame(IFindBarView::kFrame_EditBar, edit);
        SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
        container.height = parent.height - edit.height + 1;
        mView->setFrame(IFindBarView::kFrame_Container, container);
        mView->setEditBarVisible(true);
        mView->setSaveButtonVisible(false, !mHasShownSmartSetEditBar);
        mHasShownSmartSetEditBar = true;
        SetState(kUIState_SmartSet);
    }
    updateShowHideButtonOrientation();
}

void FindAndSmartSetController::hideSmartSetEditBar()
{
    // The state is not touched when the bar is already hidden.
    if (!mView || !mView->isEditBarVisible())
        return;
    mView->setEditBarVisible(false);
    const SFindBarRect parent = mView->frame(IFindBarView::kFrame_Parent);
    SFindBarRect edit = mView->frame(IFindBarView::kFrame_EditBar);
    edit.y = parent.height;
    mView->setFrame(IFindBarView::kFrame_EditBar, edit);
    SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
    container.height = parent.height + 1;
    mView->setFrame(IFindBarView::kFrame_Container, container);
    SetState(kUIState_None);
}

void FindAndSmartSetController::updateShowHideButtonOrientation()
{
    // Three looks: an arrow to show the conditions, an arrow to hide them during an edit, and a
    // stop button for a plain find.
    if (mView)
    {
        if (mState != kUIState_Find)
            mView->setShowHideButton("SmartSetArrowShow", false);
        else if (mEditingSmartSet)
            mView->setShowHideButton("SmartSetArrowHide", false);
        else
            mView->setShowHideButton("stopButtonMac", true);
    }
    // Callers may have switched mFind just before, so its lock is applied to the rows again.
    disableEnableSmartSetEditing();
}

std::string FindAndSmartSetController::findMenuItemTitleKey() const
{
    // While a smart set is selected, the menu offers to open a find even if the bar is in use.
    return mState == kUIState_Find && !mSmartSetSelected ? "CloseFind" : "FindFonts";
}

void FindAndSmartSetController::updateMenuItem()
{
    if (mView)
        mView->setFindMenuItemTitle(findMenuItemTitleKey());
}

// ---- The pop-ups ----

std::shared_ptr<WorkgroupProxy> FindAndSmartSetController::PopupLibrary() const
{
    // Null for the "All" entry and the separator, which carry no library, and for an index outside
    // the list.
    if (mPopupSelected < 0 || mPopupSelected >= static_cast<TSInt64>(mPopupEntries.size()))
        return nullptr;
    return mPopupEntries[static_cast<size_t>(mPopupSelected)].library;
}

std::optional<TUInt32> FindAndSmartSetController::PopupLibraryID() const
{
    const auto library = PopupLibrary();
    return library ? std::optional<TUInt32>(library->workgroupID()) : std::nullopt;
}

std::shared_ptr<WorkgroupProxy> FindAndSmartSetController::workgroupForFindOrSmartSetQuery()
{
    return PopupLibrary();
}

void FindAndSmartSetController::populateWorkgroupPopup()
{
    // The old choice is read before the entries are cleared, since PopupLibrary looks it up in
    // them.
    const auto previous = PopupLibrary();
    const TSInt64 previousIndex = mPopupSelected;
    const bool firstWasSelected = mPopupEntries.size() < 2 || previousIndex == 0;

    mPopupEntries.clear();
    IFindBarView::SPopupEntry all;
    all.title = GLocalizedStrings::Get("All");
    mPopupEntries.push_back(all);
    const auto current = mHost ? mHost->currentOrMostRecentWorkgroup() : nullptr;
    if (current)
    {
        IFindBarView::SPopupEntry entry;
        std::string format = GLocalizedStrings::Get("%@ (current)");
        // The looked-up text marks the place of the name with %1; without that mark it is used
        // unchanged.
        const size_t at = format.find("%1");
        if (at != std::string::npos)
            format.replace(at, 2, current->name());
        entry.title = format;
        entry.library = current;
        mPopupEntries.push_back(entry);
    }
    IFindBarView::SPopupEntry separator;
    separator.separator = true;
    mPopupEntries.push_back(separator);
    for (const auto& library : mHost ? mHost->workgroupContents() : std::vector<std::shared_ptr<WorkgroupProxy>>())
    {
        if (!library)
            continue;
        IFindBarView::SPopupEntry entry;
        entry.title = library->name();
        entry.library = library;
        mPopupEntries.push_back(entry);
    }

    bool selected = false;
    mPopupSelected = 0;
    // A choice of the current library follows that role, not the library: if another one becomes
    // current, entry 1 stays selected and now means the new one.
    if (current && previousIndex == 1 && !firstWasSelected)
    {
        mPopupSelected = 1;
        selected = true;
    }
    // Other choices are found again by id, because their index may have moved. A library that is
    // gone leaves entry 0, "All", selected. Starting at 2 suits both layouts, as without a current
    // library the separator moves up to index 1.
    if (!selected && !firstWasSelected && previousIndex != 1 && previous)
        for (size_t i = 2; i < mPopupEntries.size(); ++i)
            if (mPopupEntries[i].library && mPopupEntries[i].library->workgroupID() == previous->workgroupID())
            {
                mPopupSelected = static_cast<TSInt64>(i);
                selected = true;
                break;
            }
    if (mView)
        mView->setWorkgroupPopup(mPopupEntries, mPopupSelected);
}

void FindAndSmartSetController::workgroupPopupChanged(TSInt64 index)
{
    // The separator is not a choice, and an index outside the list is ignored.
    if (index < 0 || index >= static_cast<TSInt64>(mPopupEntries.size()) ||
        mPopupEntries[static_cast<size_t>(index)].separator)
        return;
    mPopupSelected = index;
    mSelectedWorkgroupID = PopupLibraryID();
    populateWorkgroupPopup();
    smartSetConditionChanged();
}

// Does not pass the index back to the view, unlike setMatchCriteriaPopupIndex, which also moves
// the pop-up itself.
void FindAndSmartSetController::matchCriteriaPopupButtonChanged(TSInt64 index)
{
    mMatchIndex = index;
    smartSetConditionChanged();
}

void FindAndSmartSetController::setMatchCriteriaPopupIndex(TSInt64 index)
{
    mMatchIndex = index;
    if (mView)
        mView->setMatchPopup(index, !mFind->isLocked());
    smartSetConditionChanged();
}

// ---- Notifications ----

void FindAndSmartSetController::setClick(const GNotification& notification)
{
    if (!mListen)
        return;
    std::vector<std::shared_ptr<SetProxy>> selection;
    // Collects the entries held as SetProxy pointers; without user info or an array the selection
    // counts as empty.
    if (notification.userInfo)
        if (const GDictValue* sets = notification.userInfo->Get("Notification_User_Info_SelectedSetsArray"))
            if (const auto* array = sets->GetArray())
                for (const GDictValue& value : *array)
                    if (const auto* set = value.GetObjectAs<std::shared_ptr<SetProxy>>())
                        selection.push_back(*set);
    mSelectedWorkgroupID.reset();
    // With the conditions closed, the selection merely decides whether the edit bar shows.
    if (mState != kUIState_Find)
    {
        if (shouldShowSmartSetEditBar())
        {
            setSmartSetHeaderTitle();
            showSmartSetEditBar();
            if (mView)
                mView->redrawSearchHeader();
        }
        else
            hideSmartSetEditBar();
    }
    else
    {
        // During an edit, choosing a different smart set moves the edit to that one, while
        // choosing the same one again changes nothing.
        if (mEditingSmartSet && !mSavingFindAsSmartSet && selection.size() == 1 && IsExactlySmartSet(selection[0]))
        {
            if (selection[0]->coreAgentID() == mFind->coreAgentID())
                return;
            // Makes the rebuild run now even if views are moving, because the header's new height
            // is read right after it.
            mForceReloadImmediately = true;
            if (mHost)
                mHost->editSelectedSmartSet();
            if (mView)
                mView->setEditBarTitle(mFind->name());
            mForceReloadImmediately = false;
            if (mView)
            {
                const SFindBarRect edit = mView->frame(IFindBarView::kFrame_EditBar);
                SFindBarRect header = mView->frame(IFindBarView::kFrame_SearchHeader);
                header.y = edit.y - header.height;
                mView->setFrame(IFindBarView::kFrame_SearchHeader, header);
                SFindBarRect container = mView->frame(IFindBarView::kFrame_Container);
                container.height = header.y;
                mView->setFrame(IFindBarView::kFrame_Container, container);
            }
            return;
        }
        // This selection is the smart set just saved from the find, so the rows stay and the bar
        // changes only its title and save button.
        if (mSavingFindAsSmartSet)
        {
            if (mView)
            {
                mView->setEditBarTitle(mFind->name());
                mView->setSaveButtonVisible(false, false);
            }
            mSavingFindAsSmartSet = false;
        }
        else if (shouldShowSmartSetEditBar())
        {
            if (mHost)
                mHost->editSelectedSmartSet();
            if (mView)
                mView->setEditBarTitle(mFind->name());
            // Reads mFind after the host call, which may have switched it to the selected smart
            // set.
            growOrShrinkToFit(mFind->smartSetCriteriaArray());
        }
        else
            exitFindMode();
    }
    mSmartSetSelected = !selection.empty() && IsExactlySmartSet(selection.front());
}

void FindAndSmartSetController::workgroupClick(const GNotification&)
{
    if (!mListen)
        return;
    std::shared_ptr<WorkgroupProxy> library;
    // Choosing a library ends an edit, whereas a plain find stays open and is run again for it.
    if (mEditingSmartSet)
    {
        exitFindMode();
        library = PopupLibrary();
    }
    else
    {
        library = mHost ? mHost->currentOrMostRecentWorkgroup() : nullptr;
        // If the library is already the pop-up's current entry, the user's choice in the pop-up is
        // kept.
        const bool currentEntry = mPopupEntries.size() > 1 && mPopupEntries[1].library && library &&
                                  mPopupEntries[1].library->workgroupID() == library->workgroupID();
        if (currentEntry)
            library = PopupLibrary();
    }
    mSelectedWorkgroupID = library ? std::optional<TUInt32>(library->workgroupID()) : std::optional<TUInt32>();
    populateWorkgroupPopup();
    if (mState == kUIState_SmartSet)
        hideSmartSetEditBar();
    else if (mState == kUIState_Find && mHost)
        mHost->getFontListAndDisplay();
    figureOutIfCreateButtonShouldBeEnabled();
    mSmartSetSelected = false;
}

// Rebuilds the pop-up when libraries are renamed, added, deleted or reloaded; the choice is
// carried over by populateWorkgroupPopup.
void FindAndSmartSetController::workgroupChanged(const GNotification&)
{
    mSelectedWorkgroupID = PopupLibraryID();
    populateWorkgroupPopup();
    if (mHost)
        mHost->getFontListAndDisplay();
}

void FindAndSmartSetController::smartSetChanged(const GNotification& notification)
{
    if (!mHost || !notification.userInfo)
        return;
    const GDictValue* id = notification.userInfo->Get("kFontFaceSmartSetChangeNotification_SmartSetID");
    const auto selected = mHost->selectedSmartSets();
    // Retitles the bar only if the changed smart set is the single selected one. The number test
    // comes before the id is read as an integer.
    if (id && id->IsNumber() && selected.size() == 1 && selected[0]->coreAgentID() == id->GetUInt32())
        setSmartSetHeaderTitle();
}
