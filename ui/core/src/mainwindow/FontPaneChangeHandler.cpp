/*
 * Turns change notifications into edits, redraws or fetches of the font list. Deletions and family
 * updates act at once, while font details pass through delayed stages: fontWasUpdated queues them
 * for one batch, and a family-view detail in that batch can queue its family for a later row
 * reload. The two detail handlers return whether the owner must fetch the list again, and set
 * announce when the selection is to be announced after the batch. Each stage has its own pending
 * flag, so it has one timer at a time.
 */
#include "FontPaneChangeHandler.h"

#include <algorithm>
#include <set>

#include "FontPaneItems.h"
#include "GMainThread.h"
#include "LibraryProxies.h"
#include "ArrayUtils.h"

using namespace FontPaneItems;

namespace
{
// A missing value, or one that is not an array, counts as not holding the text; elements that are
// not strings are skipped.
bool ArrayHoldsString(const GDictValue* array, const char* text)
{
    if (array == nullptr || array->GetArray() == nullptr)
        return false;
    for (const GDictValue& value : *array->GetArray())
        if (value.GetString() != nullptr && *value.GetString() == text)
            return true;
    return false;
}
}  // namespace

FontPaneChangeHandler::FontPaneChangeHandler(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view)
    : mPane(pane), mOwner(owner), mView(view)
{
}

void FontPaneChangeHandler::clear()
{
    mPendingFontUpdates.clear();
    mFamilyGroupsToReload.clear();
}

void FontPaneChangeHandler::fontsDeleted(const GNotification& notification)
{
    if (!mPane.isFontView())
    {
        // Only the font view has deleted fonts taken out of its top level by ID; otherwise the
        // rows are just redrawn.
        mView.reloadData();
        return;
    }
    const GDictValue* ids =
        notification.userInfo ? notification.userInfo->Get(FontPaneController::kFontsDeletedKey) : nullptr;
    if (ids == nullptr || ids->GetArray() == nullptr || ids->GetArray()->empty())
        return;
    std::set<TUInt32> deleted;
    for (const GDictValue& id : *ids->GetArray())
        deleted.insert(id.GetUInt32());
    // Recorded while the deleted rows are still in the list; the restore comes after reloadData,
    // when the view has been told of the shorter list.
    mPane.saveSelectionInformation();
    TFontListItems items = mPane.itemsAtTopLevel();
    items.erase(
        std::remove_if(items.begin(), items.end(),
                       [&deleted](const TFontListItem& item) { return deleted.count(item->coreAgentID()) != 0; }),
        items.end());
    mPane.setItemsAtTopLevel(items);
    mView.reloadData();
    mPane.restoreSelectionInformation();
}

// Comparing neighbours is enough to find out whether a sorted list has gone out of order. In
// ascending order, "Beta" followed by "Alpha" gives an order above 0, so postSortOrderChanged is
// called and the redraw here is skipped. Equal names count as in order in both directions.
void FontPaneChangeHandler::familyWasUpdated()
{
    if (!mPane.isFamilyView())
        return;
    const TFontListItems& items = mPane.itemsAtTopLevel();
    // Starts at 1 because each step looks back at items[i - 1]; a list of one item or none goes
    // straight to the redraw.
    for (size_t i = 1; i < items.size(); ++i)
    {
        const auto earlier = AsFamily(items[i - 1]);
        const auto later = AsFamily(items[i]);
        if (!earlier || !later)
            continue;
        const int order = caseInsensitiveCompare(earlier->familyGroupName(), later->familyGroupName());
        if (mPane.sortInAscendingOrder() ? order > 0 : order < 0)
        {
            mPane.postSortOrderChanged();
            return;
        }
    }
    mView.reloadData();
}

void FontPaneChangeHandler::fontWasUpdated(const GNotification& notification)
{
    if (mPane.isShuttingDown() || !notification.userInfo)
        return;
    const GDictValue* details = notification.userInfo->Get(FontPaneController::kDetailDictionariesKey);
    // With an array, each dictionary in it becomes a detail of its own and other elements are
    // skipped; without one, the whole userInfo is the single detail.
    if (details != nullptr && details->GetArray() != nullptr)
    {
        for (const GDictValue& detail : *details->GetArray())
            if (GDictionaryPtr dictionary = detail.GetDictionary())
                mPendingFontUpdates.push_back(dictionary);
    }
    else
        mPendingFontUpdates.push_back(notification.userInfo);
    // The delay runs from the first update of a batch and later ones do not extend it, so a steady
    // stream of updates cannot hold the batch back.
    if (mBatchPending)
        return;
    mBatchPending = true;
    if (auto mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(FontPaneController::kFontUpdateBatchMs, &mPane,
                                [this] { mPane.handleFontWasUpdated(); });
}

// Returns true when the list must be fetched again. A changed family ID is settled first and
// returns early, so other names in the same detail are not looked at.
bool FontPaneChangeHandler::HandleFamilyViewDetail(const GDictionary& detail, bool& announce)
{
    const GDictValue* changed = detail.Get(FontPaneController::kChangedColArrayKey);
    bool reload = false;
    if (ArrayHoldsString(changed, FontPaneController::kNewFamilyIDKey))
    {
        announce = true;
        const TFontListItem newFamily =
            mPane.itemAtTopLevelWithID(detail.GetUInt32(FontPaneController::kNewFamilyIDKey));
        const TFontListItem oldFamily =
            mPane.itemAtTopLevelWithID(detail.GetUInt32(FontPaneController::kOldFamilyIDKey));
        // A move to or from a family without a top-level row cannot be shown by reloading the two
        // rows, so the list is fetched.
        if (!newFamily || !oldFamily)
            return true;
        // Both caches are dropped before fontsInFamily is asked whether the old family is now
        // empty.
        mOwner.flushFamilyCache(newFamily->coreAgentID());
        mOwner.flushFamilyCache(oldFamily->coreAgentID());
        if (!AsFamily(oldFamily)->fontsInFamily(*mPane.currentUIState()).empty())
        {
            mView.reloadItem(newFamily, true);
            mView.reloadItem(oldFamily, true);
        }
        else
        {
            // The old family has no fonts left in the current UI state, so its row goes too, and
            // the view needs reloadData to take up the changed top level.
            TFontListItems items = mPane.itemsAtTopLevel();
            items.erase(std::find(items.begin(), items.end(), oldFamily));
            mPane.setItemsAtTopLevel(items);
            mView.reloadItem(newFamily, true);
            mView.reloadData();
        }
        return false;
    }
    // Without a list of names: a foundry, keyword or style change, which
    // counts as both.
    const bool classification =
        changed == nullptr || ArrayHoldsString(changed, FontPaneController::kNewClassificationIDKey);
    const bool favorite = changed == nullptr || ArrayHoldsString(changed, FontPaneController::kNewIsFavoriteKey);
    // Without names both flags are true, so the list is fetched whichever branch is taken;
    // announce is set here only when the classification branch is not.
    if (classification && mPane.sortingByClassification())
        reload = true;
    else if (favorite)
        reload = announce = true;
    if (detail.Contains(FontPaneController::kNewFamilyIDKey))
        if (const TFontListItem family =
                mPane.itemAtTopLevelWithID(detail.GetUInt32(FontPaneController::kNewFamilyIDKey)))
        {
            mOwner.flushFamilyCache(family->coreAgentID());
            // The row is reloaded by a timer, so several details for one family in a batch cost
            // one reload.
            ScheduleFamilyReload(family);
        }
    if (mOwner.shouldReloadAfterAttributeChange())
        reload = true;
    return reload;
}

// The foundry, keyword and style keys are looked at only when there is no list of changed names.
// The owner decides on the reload; it is told whether the list is sorted by the changed attribute,
// which for keyword and style is passed as false.
bool FontPaneChangeHandler::HandleFontViewDetail(const GDictionary& detail, bool& announce)
{
    bool reload = false;
    const GDictValue* changed = detail.Get(FontPaneController::kChangedColArrayKey);
    if (changed != nullptr && changed->GetArray() != nullptr)
    {
        // A later name overrides what an earlier one set.
        for (const GDictValue& name : *changed->GetArray())
        {
            if (name.GetString() == nullptr)
                continue;
            if (*name.GetString() == FontPaneController::kNewClassificationIDKey)
                reload = mOwner.shouldReloadAfterAttributeChange(mPane.sortingByClassification(), "Classification");
            else if (*name.GetString() == FontPaneController::kNewIsFavoriteKey)
                reload = announce = true;
        }
    }
    else if (detail.Contains(FontPaneController::kFoundryChangeKey))
        reload = mOwner.shouldReloadAfterAttributeChange(mPane.sortingByFoundry(), "Foundry");
    else if (detail.Contains(FontPaneController::kKeywordChangeKey))
        reload = mOwner.shouldReloadAfterAttributeChange(false, "Keyword");
    else if (detail.Contains(FontPaneController::kStyleChangeKey))
        reload = mOwner.shouldReloadAfterAttributeChange(false, "");
    return reload;
}

void FontPaneChangeHandler::handleFontWasUpdated()
{
    mBatchPending = false;
    if (mPane.isShuttingDown())
        return;
    mPane.saveSelectionInformation();
    bool announce = false;
    bool reloaded = false;
    const bool familyView = mPane.isFamilyView();
    for (const GDictionaryPtr& detail : mPendingFontUpdates)
    {
        const bool reload =
            familyView ? HandleFamilyViewDetail(*detail, announce) : HandleFontViewDetail(*detail, announce);
        // One fetch serves the whole batch: the first detail that asks for it ends the loop, and
        // those after it are cleared below without being handled.
        if (reload)
        {
            mOwner.getFontListAndDisplay();
            reloaded = true;
            break;
        }
    }
    if (!reloaded)
        mView.reloadData();
    mPendingFontUpdates.clear();
    mPane.restoreSelectionInformation();
    if (announce)
        mPane.postSelectionAnnouncement(mPane.currentUIState(), false);
}

void FontPaneChangeHandler::ScheduleFamilyReload(const TFontListItem& family)
{
    // A family already waiting is not queued twice, so it is reloaded once however many of its
    // fonts changed.
    if (std::find(mFamilyGroupsToReload.begin(), mFamilyGroupsToReload.end(), family) == mFamilyGroupsToReload.end())
        mFamilyGroupsToReload.push_back(family);
    if (mFamilyReloadPending)
        return;
    mFamilyReloadPending = true;
    if (auto mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(FontPaneController::kFamilyReloadDelayMs, &mPane,
                                [this] { fontWasUpdatedDeferralTimerFired(); });
}

void FontPaneChangeHandler::fontWasUpdatedDeferralTimerFired()
{
    mFamilyReloadPending = false;
    // The list is taken over and the flag cleared before the reloads, so a family scheduled during
    // them goes into a fresh list with a timer of its own.
    const TFontListItems families = std::move(mFamilyGroupsToReload);
    mFamilyGroupsToReload.clear();
    for (const TFontListItem& family : families)
        mView.reloadItem(family, true);
}

void FontPaneChangeHandler::handleFontWorkgroupRelationshipChangedNotification(const GNotification& notification)
{
    mPane.saveSelectionInformation();
    const std::shared_ptr<WorkgroupProxy> workgroup = mOwner.currentWorkgroupIfSelected();
    // A change to a library other than the selected one fetches nothing; the selection is merely
    // saved and restored.
    if (workgroup && notification.userInfo &&
        workgroup->workgroupID() == notification.userInfo->GetUInt32(FontPaneController::kWorkgroupChangeKey))
        mOwner.getFontListAndDisplay();
    mPane.restoreSelectionInformation();
}
