// The list refresh of the main window: the UI state, the three stages of a
// font-list result, quick search, and the notifications that refresh.

#include "CoreAgentController.h"
#include "FontListConstants.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "MainWindowController.h"
#include "MainWindowControllerState.h"
#include "UIStateCompare.h"

namespace
{
GDictValue SetsValue(const TMainWindowSetList& sets)
{
    std::vector<GDictValue> values;
    values.reserve(sets.size());
    for (const std::shared_ptr<SetProxy>& set : sets)
        values.push_back(GDictValue::Object(set));
    return GDictValue::Array(std::move(values));
}

// Keeps the state and its nested family view in agreement on what selects the fonts. Keys set on
// the state alone, such as the sort column, do not reach the family view.
void PutBoth(GDictionary& state, GDictionary& family, const char* key, const GDictValue& value)
{
    state.Set(key, value);
    family.Set(key, value);
}
}  // namespace

// ---- The UI state.

void MainWindowController::recalculate_uiStateDictionary()
{
    // Describes what the list should show: sets, find, workgroup, quick search, sort order and
    // columns. ShowResult compares this state with the one a result was queried for, so a change
    // that should make older results stale has to show up here.
    SState& s = *mState;
    const auto mainThread = GMainThread::GetShared();
    // The selections are read from the panes, so off the main thread, or before both panes exist,
    // the state is cleared instead of leaving an outdated one in place.
    if ((mainThread && !mainThread->IsMainThread()) || !s.libraryPane || !s.smartSetPane)
    {
        setUiStateDictionary(nullptr);
        return;
    }
    // New dictionaries are built each time instead of changing the old ones, so a state that an
    // earlier query still refers to keeps its contents.
    auto state = std::make_shared<GDictionary>();
    auto family = std::make_shared<GDictionary>();

    std::shared_ptr<WorkgroupProxy> library;
    std::optional<TMainWindowSetList> sets;
    // The list that last had the focus decides the source. The library gives its first selected
    // workgroup and its sets; otherwise the smart sets count, and the find editor names the
    // workgroup.
    if (mostRecentWorkgroupFirstResponder() == s.libraryPane->tableViewToken())
    {
        const TMainWindowWorkgroupList selected = s.libraryPane->selectedWorkgroups();
        if (!selected.empty())
            library = selected.front();
        sets = s.libraryPane->selectedSets();
    }
    else
    {
        sets = s.smartSetPane->selectedSmartSets();
        if (s.findEditor)
            library = s.findEditor->workgroupForFindOrSmartSetQuery();
    }
    // Having no list leaves the key out, while an empty list is stored as an empty array.
    if (sets)
        PutBoth(*state, *family, FontList::kCurrentSetsAndSmartSetsSelectedKey, SetsValue(*sets));

    // A running find replaces the workgroup chosen above, even with none, in which case the
    // workgroup key is left out. The sets already stored stay.
    if (s.findEditor && s.findEditor->currentFindAndSmartSetUIState() == IFindEditor::kUIState_Find)
    {
        library = s.findEditor->workgroupForFindOrSmartSetQuery();
        if (const auto find = s.findEditor->findSmartSetProxy())
            PutBoth(*state, *family, FontList::kCurrentFindSmartSetProxyKey, GDictValue::Object(find));
        if (auto criteria = s.findEditor->criteriaArray())
            PutBoth(*state, *family, kFindCriteriaKey, GDictValue::Array(std::move(*criteria)));
    }
    if (library)
        PutBoth(*state, *family, FontList::kCurrentWorkgroupKey, GDictValue::Object(library));
    // Stored in every state, so a text never set and an empty one describe the same search.
    PutBoth(*state, *family, FontList::kQuickSearchTextKey, GDictValue::String(s.quickSearchText.value_or("")));
    // The flags are copied because quickSearchMenuItemSelected changes that dictionary in place. A
    // shared one would alter the state of a query already under way, and ShowResult could not see
    // that the flags had changed.
    if (s.quickSearchFlags)
        PutBoth(*state, *family, FontList::kSearchStringParametersKey,
                GDictValue::Dictionary(std::make_shared<GDictionary>(*s.quickSearchFlags)));
    state->Set(FontList::kFamilyViewKey, GDictValue::Dictionary(family));

    GUserDefaults& defaults = GUserDefaults::Standard();
    // A stored override wins over the chosen sort column. Column and direction are looked up
    // separately, so either can be forced without the other.
    std::string sortColumn = defaults.HasStoredValue(kForceQuerySortOrderOverrideKey)
                                 ? defaults.GetString(kForceQuerySortOrderOverrideKey)
                                 : defaults.GetString(kCurrentSortColumnKey);
    if (!sortColumn.empty())
        state->Set(FontList::kCurrentColumnBeingSortedKey, GDictValue::String(sortColumn));
    const bool ascending = defaults.HasStoredValue(kForceQuerySortAscendingOverrideKey)
                               ? defaults.GetBool(kForceQuerySortAscendingOverrideKey)
                               : defaults.GetBool(kSortIsAscendingKey);
    // Descending order is expressed by the missing key, not by a stored false.
    if (ascending)
        state->Set(FontList::kSortIsAscendingKey, GDictValue::Bool(true));

    const std::shared_ptr<IFontPane>& pane = s.fontPane;
    // Without a font pane these column keys are still written, as false.
    state->Set(FontList::kShowingDateAddedColumn, GDictValue::Bool(pane && pane->showingDateAdded()));
    state->Set(kShowingAddedByColumn, GDictValue::Bool(pane && pane->showingAddedBy()));
    state->Set(FontList::kShowingLocationColumn, GDictValue::Bool(pane && pane->showingLocation()));
    setUiStateDictionary(state);
}

void MainWindowController::saveApplicationState()
{
    if (mState->fontPane)
        mState->fontPane->saveSelectionInformation();
}

// The library goes first, because the workgroup and sets selected there decide which fonts are
// listed and so which rows a font selection can refer to.
void MainWindowController::restoreApplicationState()
{
    if (mState->libraryPane)
        mState->libraryPane->restoreSelectionInformation();
    if (mState->fontPane)
        mState->fontPane->restoreSelectionInformation();
}

void MainWindowController::clearFontSelectionInformation()
{
    SState& s = *mState;
    // Changes made while the window is still being set up must not wipe the selection information.
    if (s.awakingFromNib)
        return;
    if (s.fontPane)
        s.fontPane->resetSelectionInformation();
    if (s.previewPane)
        s.previewPane->resetSelectionInformation();
}

// A list filtered by quick search, a smart set or a find can gain or lose rows when an attribute
// changes, so it needs a new query. A plain workgroup list does not.
bool MainWindowController::shouldReloadAfterAttributeChange()
{
    SState& s = *mState;
    if (!s.quickSearchText.value_or("").empty())
        return true;
    return SmartSetsSelected() ||
           (s.findEditor && s.findEditor->currentFindAndSmartSetUIState() == IFindEditor::kUIState_Find);
}

// Narrower than the overload without arguments: quick search counts only if it looks at the
// changed attribute. With text typed and only the keyword flag set, a keyword change gives true,
// while a foundry change needs force, a smart set or a find. A null key leaves quick search out of
// the decision.
bool MainWindowController::shouldReloadAfterAttributeChange(bool force, const char* quickSearchFlagsKey)
{
    SState& s = *mState;
    if (force)
        return true;
    if (quickSearchFlagsKey != nullptr && !s.quickSearchText.value_or("").empty() && s.quickSearchFlags &&
        (s.quickSearchFlags->GetBool(kQuickSearchAllKey) || s.quickSearchFlags->GetBool(quickSearchFlagsKey)))
        return true;
    if (SmartSetsSelected())
        return true;
    return s.findEditor && s.findEditor->currentFindAndSmartSetUIState() == IFindEditor::kUIState_Find;
}

// The smart set list must also be the one last focused: a selection left behind there does not
// count once the library has taken over.
bool MainWindowController::SmartSetsSelected()
{
    SState& s = *mState;
    if (!s.smartSetPane || mostRecentWorkgroupFirstResponder() != s.smartSetPane->tableViewToken())
        return false;
    const auto sets = s.smartSetPane->selectedSmartSets();
    return sets && !sets->empty();
}

void MainWindowController::attributeListChanged(const GNotification& notification, EAttributeList list)
{
    SState& s = *mState;
    GNotification repost = notification;
    // The repost must not keep the bridge as sender. setUpObservers listens for these names with
    // the bridge as filter, so an unchanged sender would bring the notice straight back here.
    repost.sender = s.Target();
    GNotificationCenter::Default().Post(repost);
    // A change type of 0 ends the work after the repost. Contains tells a stored 0 from a missing
    // type, with which the method goes on.
    if (notification.userInfo && notification.userInfo->GetUInt32("kFontFaceChangeNotification_ChangeType") == 0 &&
        notification.userInfo->Contains("kFontFaceChangeNotification_ChangeType"))
        return;
    const std::shared_ptr<IFontPane>& pane = s.fontPane;
    bool reload = false;
    switch (list)
    {
        case kAttributeList_Keyword:
            reload = shouldReloadAfterAttributeChange(false, kQuickSearchKeywordKey);
            break;
        case kAttributeList_Style:
            // Passes no quick search key, so a style change reloads only for selected smart sets
            // or a running find.
            reload = shouldReloadAfterAttributeChange(false, nullptr);
            break;
        case kAttributeList_Foundry:
            // Sorting by foundry forces a reload, since the order of the rows may change. If the
            // column merely shows, rows and order stay as they are and a redraw is enough.
            reload = shouldReloadAfterAttributeChange(pane && pane->sortingByFoundry(), kQuickSearchFoundryKey);
            if (!reload && pane && pane->showingFoundry())
                pane->redrawFontTable();
            break;
        case kAttributeList_Classification:
            reload = shouldReloadAfterAttributeChange(pane && pane->sortingByClassification(),
                                                      kQuickSearchClassificationKey);
            if (!reload && pane && pane->showingClassification())
                pane->redrawFontTable();
            break;
    }
    if (reload)
        getFontListAndDisplay();
}

void MainWindowController::toggleFamilyView()
{
    SState& s = *mState;
    GUserDefaults& defaults = GUserDefaults::Standard();
    // With nothing stored the list counts as showing families, so the first toggle switches to
    // single fonts.
    const bool families = !defaults.GetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey, true);
    defaults.SetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey, families);
    if (s.bridge)
        s.bridge->handOnIsFamilyView(families);
    // Drops the stored array of the view being entered, so nothing left from an earlier visit to
    // that view is picked up.
    defaults.Remove(families ? kFontsTableFamilyArrayKey : kFontsTableFontIDArrayKey);
    if (s.fontPane)
    {
        // The old rows are of the other kind, so the list is emptied and its selection reset
        // before the new query is asked for.
        s.fontPane->setFontsOrFamiliesToDisplay(nullptr, nullptr);
        s.fontPane->resetSelectionInformation();
    }
    getFontListAndDisplay();
}

// ---- The refresh and its result.

void MainWindowController::getFontListAndDisplay()
{
    // Starts a refresh and returns without waiting for rows. They come back through
    // fontOrFamilyQueryResult, PrepareResult and ShowResult, which may call this again when the
    // rows no longer fit.
    SState& s = *mState;
    if (s.tearingDown || !s.queryController)
        return;
    // The state is rebuilt before the request is queued, so the query answers the present
    // selection and not the one before it.
    recalculate_uiStateDictionary();
    s.queryController->addRequestToQueue({});
}

// The flag covers the refresh, so a set selection change reported while it runs does not ask for a
// second one through setSelectionChanged.
void MainWindowController::workgroupSelectionChanged()
{
    mState->refreshingFonts = true;
    getFontListAndDisplay();
    mState->refreshingFonts = false;
}

void MainWindowController::setSelectionChanged()
{
    if (!mState->refreshingFonts)
        getFontListAndDisplay();
}

// First stage of a result: checks that the window can take it and passes it to the result queue,
// where PrepareResult filters the rows.
void MainWindowController::fontOrFamilyQueryResult(const GDictionaryPtr& result)
{
    const std::shared_ptr<SState> state = mState;
    SState& s = *state;
    if (s.tearingDown || !s.resultQueue)
        return;
    // While views move, the result is dropped instead of kept. A new query follows after the
    // delay, so the rows match whatever is selected by then.
    if (isAnimatingOrDraggingViews())
    {
        const std::weak_ptr<MainWindowController> weak = s.self;
        if (const auto mainThread = GMainThread::GetShared())
            mainThread->PostDelayed(kViewsMovingRetryMs, s.Target(),
                                    [weak]
                                    {
                                        if (const auto window = weak.lock())
                                            window->getFontListAndDisplay();
                                    });
        return;
    }
    const std::weak_ptr<MainWindowController> weak = s.self;
    // The block owns the state but not the window: it can read tearingDown even after the window
    // is gone, and a queued result does not keep the window alive.
    s.resultQueue->Post(
        [weak, state, result]
        {
            if (state->tearingDown)
                return;
            if (const auto window = weak.lock())
                window->PrepareResult(result);
        });
}

// Second stage, run on the result queue: it sorts out stale results and empty families there, so
// the main thread only has to display the rows that remain.
void MainWindowController::PrepareResult(const GDictionaryPtr& result)
{
    const std::shared_ptr<SState> state = mState;
    SState& s = *state;
    const GDictValue* errorValue = result ? result->Get(QueryController::kErrorKey) : nullptr;
    if (errorValue != nullptr)
    {
        // An error brings no rows, so the list keeps what it shows. The error goes to the bridge,
        // unless the window is being torn down.
        if (const GCoreAgentError* error = errorValue->GetObjectAs<GCoreAgentError>())
            if (s.bridge && !s.tearingDown)
                s.bridge->checkErrorAndRelaunch(TError(*error));
    }
    else
    {
        // The rows answer the state they were queried for: a change since
        // the hand-over makes them stale, not rows of the new state.
        std::shared_ptr<const GDictionary> uiState = uiStateSnapshot();
        if (const GDictValue* queried = result->Get(QueryController::kQueriedUIStateKey))
            if (const auto* state = queried->GetObjectAs<std::shared_ptr<const GDictionary>>())
                uiState = *state;
        auto kept = std::make_shared<TMainWindowItemList>();
        bool stale = false;
        bool familyResult = false;
        bool firstFamily = true;
        const GDictValue* listValue = result ? result->Get(QueryController::kFontOrFamilyResultArrayKey) : nullptr;
        const auto* list = listValue ? listValue->GetObjectAs<std::shared_ptr<const TMainWindowItemList>>() : nullptr;
        if (list != nullptr && *list)
        {
            kept->reserve((*list)->size());
            for (const std::shared_ptr<FontAndFamilyBaseProxy>& item : **list)
            {
                // Teardown can begin on another thread while a long list is being walked, so it is
                // tested at each item.
                if (s.tearingDown)
                    return;
                const auto family = std::dynamic_pointer_cast<FamilyProxy>(item);
                // Single fonts are kept without a test; the state checks below concern families
                // only.
                if (!family)
                {
                    kept->push_back(item);
                    continue;
                }
                // Only the first family is compared: a stale result is
                // dropped at once, and the rest share its state.
                if (firstFamily)
                {
                    firstFamily = false;
                    // With no state to compare against, a family result counts as stale.
                    if (!uiState || !family->uiStateMatches(*uiState))
                    {
                        stale = true;
                        break;
                    }
                }
                // A family with no fonts under the queried state would be an empty row. Of three
                // families where one has no match, two are kept.
                if (family->fontsInFamily(uiState.get()).empty())
                    continue;
                // Set only once a family is kept, so it stays false for single fonts and for a
                // result whose families were all empty. ShowResult relies on it in the web modes.
                familyResult = true;
                kept->push_back(item);
            }
        }
        if (s.tearingDown)
            return;
        const std::weak_ptr<MainWindowController> weak = s.self;
        HandOverToMainThread(
            [weak, kept, uiState, stale, familyResult]
            {
                if (const auto window = weak.lock())
                    window->ShowResult(kept, uiState, stale, familyResult);
            });
    }
    // Follows an error as well as a list. The hand-over above waits for its block, so the check
    // comes after the rows have been dealt with.
    const std::weak_ptr<MainWindowController> weak = s.self;
    HandOverToMainThread(
        [weak]
        {
            if (const auto window = weak.lock())
                window->CheckMissingFont();
        });
}

// Runs a call on the main thread and waits for it, which keeps the stages of a result in order.
// Because it blocks until the main thread has got round to the call, it is used from the result
// queue.
void MainWindowController::HandOverToMainThread(FBlock call)
{
    const std::shared_ptr<SState> state = mState;
    const auto mainThread = GMainThread::GetShared();
    if (!mainThread || state->tearingDown)
        return;
    // Shared with the block, because teardown can end the wait first. The block may then run after
    // this function has returned and must still have something to write to.
    auto done = std::make_shared<bool>(false);
    const bool posted = mainThread->Post(
        [state, done, call]
        {
            // When teardown skips the call, the block still sets the flag and notifies, so the
            // waiting thread is released either way.
            if (!state->tearingDown)
                call();
            {
                // The waiter tests the flag under this same lock. Set without it, the flag could
                // change between the waiter's test and its sleep, and the notification would be
                // lost.
                std::lock_guard<std::mutex> guard(state->handOverLock);
                *done = true;
            }
            state->handOverDone.notify_all();
        });
    // A refused block will never set the flag, so waiting for it would not end.
    if (!posted)
        return;
    std::unique_lock<std::mutex> guard(state->handOverLock);
    // The condition belongs to the whole state, so a wake-up may be meant for another call; each
    // waiter goes by its own flag. Teardown ends the wait too, but is noticed only when the
    // condition is notified.
    state->handOverDone.wait(guard, [&] { return *done || state->tearingDown.load(); });
}

// Last stage, on the main thread: shows the rows only if the state they were queried for still
// holds. If the user has typed "ab" while the rows for "a" were on their way, the search text in
// the two states differs, and a new query is started instead.
void MainWindowController::ShowResult(const std::shared_ptr<TMainWindowItemList>& items,
                                      const std::shared_ptr<const GDictionary>& uiState, bool stale, bool familyResult)
{
    SState& s = *mState;
    if (s.tearingDown)
        return;
    const std::shared_ptr<const GDictionary> current = uiStateSnapshot();
    // Two missing states count as equal; one missing and one present do not.
    const bool sameState = (!current && !uiState) || (current && uiState && UIStatesEqual(*current, *uiState));
    if (stale || !sameState)
    {
        getFontListAndDisplay();
        return;
    }
    const bool web = s.previewConfig && s.previewConfig->currentModeIsWebPreview();
    // Family rows are not shown in a web mode. Such a result is answered with a new query.
    if (web && familyResult)
    {
        getFontListAndDisplay();
        return;
    }
    // The panes receive a constant list of their own, apart from the one that PrepareResult built.
    const auto copy = std::make_shared<const TMainWindowItemList>(*items);
    if (s.fontPane)
    {
        // Replacing the rows would lose the selection, so it is saved just before and restored
        // right after. Another order would save or restore it against the wrong rows.
        s.fontPane->saveSelectionInformation();
        s.fontPane->setFontsOrFamiliesToDisplay(copy, current);
        s.fontPane->restoreSelectionInformation();
    }
    // In a web mode the previews take the whole list, whatever is selected in the font pane.
    if (web && s.previewPane)
        s.previewPane->setNewPreviewListFontProxies(*copy);
}

// Ends the missing-fonts alert once its font can no longer be found. It needs the alert's info,
// the bridge and the key of the font id, and does nothing if one of them is absent.
void MainWindowController::CheckMissingFont()
{
    SState& s = *mState;
    if (s.tearingDown || !s.missingFontInfo || !s.bridge || !s.fontFaceIDKey)
        return;
    // A deleted font leaves the item cache; the bridge's other look-up
    // makes an item for any id.
    const TUInt32 fontID = s.missingFontInfo->GetUInt32(*s.fontFaceIDKey);
    if (!s.bridge->getFontProxyFromFontID(fontID))
    {
        // Cleared before the alert is dismissed, so a check that follows finds nothing left to do
        // and does not dismiss it twice.
        s.missingFontInfo.reset();
        if (mDismissMissingFontsAlert)
            mDismissMissingFontsAlert();
    }
}

// Replaces the block set before. An empty one is allowed, since CheckMissingFont tests it before
// the call.
void MainWindowController::setDismissMissingFontsAlert(FBlock dismiss)
{
    mDismissMissingFontsAlert = std::move(dismiss);
}

// An error leaves the count shown so far in place, while a result without a count sets it to 0.
void MainWindowController::workgroupCountQueryResult(const GDictionaryPtr& result)
{
    SState& s = *mState;
    if (!result || result->Contains(QueryController::kErrorKey) || !s.libraryPane)
        return;
    const GDictValue* count = result->Get(QueryController::kWorkgroupCountResultKey);
    s.libraryPane->setWorkgroupFontCount(count ? count->GetInt64() : 0,
                                         result->GetUInt32(QueryController::kWorkgroupIDResultKey));
}

// Handles errors and missing values as the workgroup count does: an error changes nothing, and a
// missing state is passed on as 0.
void MainWindowController::staticSetActivationStateResultQuery(const GDictionaryPtr& result)
{
    SState& s = *mState;
    if (!result || result->Contains(QueryController::kErrorKey) || !s.libraryPane)
        return;
    const GDictValue* value = result->Get(QueryController::kStaticSetActivationStateResultKey);
    s.libraryPane->setSetActivationState(value ? static_cast<TSInt32>(value->GetInt64()) : 0,
                                         result->GetUInt32(QueryController::kStaticSetIDResultKey));
}

// ---- Quick search.

void MainWindowController::setUpQuickFlagDictionary()
{
    auto flags = std::make_shared<GDictionary>();
    // The comparison is between addresses, not texts, so quickSearchFieldKeys must list this very
    // constant for "All" to start switched on.
    for (const char* key : quickSearchFieldKeys())
        flags->Set(key, GDictValue::Bool(key == kQuickSearchAllKey));
    mState->quickSearchFlags = flags;
}

// Hands out the dictionary in use, not a copy, so a later choice in the search menu shows through
// it.
GDictionaryPtr MainWindowController::quickSearchFlagsDictionary() const
{
    return mState->quickSearchFlags;
}

// Empty until a text is first set, which differs from a text that has been cleared to "".
std::optional<std::string> MainWindowController::quickSearchStringValue() const
{
    return mState->quickSearchText;
}

void MainWindowController::setQuickSearchStringValue(const std::string& text)
{
    mState->quickSearchText = text;
}

// Stores the text before asking for the refresh, which reads it into the UI state.
// setQuickSearchStringValue alone changes no rows.
void MainWindowController::quickSearchStringValueChanged(const std::string& text)
{
    setQuickSearchStringValue(text);
    getFontListAndDisplay();
}

void MainWindowController::setQuickSearchIsEnabled(bool enabled)
{
    SState& s = *mState;
    // Disabling clears both the field and the stored text, which refreshes the list. Otherwise it
    // would stay filtered by a text the user can no longer edit. Enabling starts no refresh.
    if (!enabled)
    {
        if (s.view)
            s.view->setSearchFieldText("");
        quickSearchStringValueChanged("");
    }
    if (s.view)
        s.view->setSearchFieldEnabled(enabled);
}

// Makes one field the only one searched. Going from "All" to keywords turns every flag off and
// then the keyword flag on; a null key leaves them all off. clearState affects only the marks in
// the menu, not the flags.
void MainWindowController::quickSearchMenuItemSelected(const char* quickSearchFlagKey, bool clearState)
{
    SState& s = *mState;
    if (clearState && s.view)
        s.view->clearSearchMenuChecks();
    if (s.view && quickSearchFlagKey != nullptr)
        s.view->setSearchMenuItemChecked(quickSearchFlagKey, true);
    if (!s.quickSearchFlags)
        setUpQuickFlagDictionary();
    for (const char* key : quickSearchFieldKeys())
        s.quickSearchFlags->Set(key, GDictValue::Bool(false));
    if (quickSearchFlagKey != nullptr)
        s.quickSearchFlags->Set(quickSearchFlagKey, GDictValue::Bool(true));
    getFontListAndDisplay();
}

void MainWindowController::validateQuickSearchMenu()
{
    // Every field but "All" shows its flag; "All" keeps the mark it was given.
    SState& s = *mState;
    if (!s.view || !s.quickSearchFlags)
        return;
    for (const char* key : quickSearchFieldKeys())
        if (key != kQuickSearchAllKey)
            s.view->setSearchMenuItemChecked(key, s.quickSearchFlags->GetBool(key));
}

// Counts a quick search when the field gains the focus while empty. Coming back to a text already
// typed is not counted again.
void MainWindowController::quickSearchFieldDidBecomeFocused(bool fieldIsEmpty)
{
    if (fieldIsEmpty && mState->bridge)
        mState->bridge->handOnCount(&CoreAgentController::incrementNumQuickSearchs);
}

// ---- Notifications.

void MainWindowController::setUpObservers()
{
    // The bridge and the state's weak reference to the window must be set before this runs. The
    // bridge's address is read once as a sender filter, and the handlers reach the window only
    // through that reference.
    SState& s = *mState;
    GNotificationCenter& center = GNotificationCenter::Default();
    const void* bridge = s.bridge.get();
    const void* target = s.Target();
    const std::weak_ptr<MainWindowController> weak = s.self;
    auto observe = [&](const char* name, const void* sender,
                       std::function<void(MainWindowController&, const GNotification&)> handler)
    {
        // Delivery on the main thread is asked for because the handlers work on panes and views,
        // wherever the notice was posted.
        center.AddObserver(
            target, name, sender,
            [weak, handler](const GNotification& notification)
            {
                // A notice that arrives after the window is gone, or during its teardown, is
                // ignored.
                if (const auto window = weak.lock())
                    if (!window->mState->tearingDown)
                        handler(*window, notification);
            },
            GNotificationCenter::kDelivery_MainThread);
    };
    auto refresh = [](MainWindowController& w, const GNotification&) { w.getFontListAndDisplay(); };
    // The panes post with their list's token, so a pane not there yet
    // filters nothing.
    observe("Notification_WorkgroupSelected", nullptr,
            [](MainWindowController& w, const GNotification&) { w.workgroupSelectionChanged(); });
    observe("Notification_SetSelected", nullptr,
            [](MainWindowController& w, const GNotification&) { w.setSelectionChanged(); });
    observe("Notification_ReloadFontsInFontPane", nullptr, refresh);
    observe("Notification_PreviewModeChanged", nullptr,
            [](MainWindowController& w, const GNotification& n) { w.previewModeChanged(n.userInfo); });
    observe("Notification_FontActivationChangedCompleted", bridge, refresh);
    observe("Notification_FamilyActivationChangeCompleted", bridge, refresh);
    observe("Notification_StaticSetActivationChangeCompleted", bridge,
            [](MainWindowController& w, const GNotification& n)
            {
                if (w.mState->libraryPane)
                    w.mState->libraryPane->processSetActivationChanges(n.userInfo);
            });
    observe("Notification_MissingCorruptFonts", bridge,
            [](MainWindowController& w, const GNotification&) { w.corruptMissingFontDetected(); });
    observe("Notification_SaveApplicationState", nullptr,
            [](MainWindowController& w, const GNotification&) { w.saveApplicationState(); });
    observe("Notification_StyleAttributeListChanged", bridge,
            [](MainWindowController& w, const GNotification& n) { w.attributeListChanged(n, kAttributeList_Style); });
    observe("Notification_KeywordAttributeListChanged", bridge,
            [](MainWindowController& w, const GNotification& n) { w.attributeListChanged(n, kAttributeList_Keyword); });
    observe("Notification_ClassificationAttributeListChanged", bridge,
            [](MainWindowController& w, const GNotification& n)
            { w.attributeListChanged(n, kAttributeList_Classification); });
    observe("Notification_FoundryAttributeListChanged", bridge,
            [](MainWindowController& w, const GNotification& n) { w.attributeListChanged(n, kAttributeList_Foundry); });
    observe("Notification_FontSortOrderChanged", nullptr, refresh);
    observe("Notification_DisablingGoogleFontsStarted", nullptr,
            [](MainWindowController& w, const GNotification&) { w.handleDisableGoogleFontsStarted(); });
    observe("Notification_DisablingGoogleFontsFinished", nullptr,
            [](MainWindowController& w, const GNotification&) { w.handleDisableGoogleFontsFinished(); });
    observe("Notification_OnlineOfflineChange", bridge,
            [](MainWindowController& w, const GNotification&) { w.handleOnlineOfflineChange(); });
    observe(CoreAgentController::kNotification_LoggedInTressory, nullptr,
            [](MainWindowController& w, const GNotification&) { w.handleUserLogin(); });
    observe("Notification_ReplicationProgress", bridge,
            [](MainWindowController& w, const GNotification& n) { w.replicationProgress(n.userInfo); });
    observe("Notification_ReplicationFinished", bridge,
            [](MainWindowController& w, const GNotification& n) { w.replicationTaskFinished(n.userInfo); });
    observe("Notification_KinseekerIndexingProgress", bridge,
            [](MainWindowController& w, const GNotification&) { w.kinseekerIndexingProgress(); });
    observe("Notification_KinseekerIndexingStopped", bridge,
            [](MainWindowController& w, const GNotification&) { w.kinseekerIndexingStopped(); });
    observe("Notification_OperationTaskErrorHappened", nullptr,
            [](MainWindowController& w, const GNotification& n) { w.operationTaskErrorHappened(n.userInfo); });
    observe("Notification_DidPresentErrorSheet", nullptr,
            [](MainWindowController& w, const GNotification& n) { w.didPresentErrorSheet(n.userInfo); });
}

void MainWindowController::corruptMissingFontDetected()
{
    SState& s = *mState;
    if (s.haveWeShownCorruptFontAlert)
        return;
    // Set before the modal alert runs, so another notice that arrives while it is up does not open
    // a second one. Nothing here resets it, so the alert appears at most once.
    s.haveWeShownCorruptFontAlert = true;
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get("FontMissingTitle");
    alert.informativeText = GLocalizedStrings::Get("FontMissingMessage");
    if (const auto presenter = GAlertPresenter::Get())
        presenter->RunModal(alert);
}

// The library is reloaded before the query, because the UI state is built from its selection.
// Fonts already on screen are redrawn directly, without waiting for the new rows.
void MainWindowController::handleOnlineOfflineChange()
{
    SState& s = *mState;
    adjustMainWindowTitleForOnlineState();
    if (s.libraryPane)
        s.libraryPane->reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
    if (s.fontPane)
        s.fontPane->redrawFontTable();
    getFontListAndDisplay();
    if (s.previewPane)
        s.previewPane->redrawDisplayedFonts();
}

void MainWindowController::kinseekerIndexingProgress()
{
    mState->kinseekerIndexing = true;
}

void MainWindowController::kinseekerIndexingStopped()
{
    mState->kinseekerIndexing = false;
}

bool MainWindowController::kinseekerIndexing() const
{
    return mState->kinseekerIndexing;
}

void MainWindowController::handleUserLogin()
{
    SState& s = *mState;
    adjustMainWindowTitleForOnlineState();
    GUserDefaults& defaults = GUserDefaults::Standard();
    // Written only on the first login; later ones find it true and leave the defaults alone.
    if (!defaults.GetBool(kPreviouslyLoggedInKey))
        defaults.SetBool(kPreviouslyLoggedInKey, true);
    if (s.libraryPane)
        s.libraryPane->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
}
