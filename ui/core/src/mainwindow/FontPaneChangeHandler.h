#pragma once

// FontPaneChangeHandler: the font list's answer to the agent's changes. It
// drops deleted fonts from the rows, batches font changes for
// FontPaneController::kFontUpdateBatchMs and then redraws the list or asks
// the owner for a new one (a family move, a change of the sorted attribute,
// a favourite), reloads changed families after kFamilyReloadDelayMs, and
// fetches the list again when the shown library's fonts change. The
// selection is recorded before and restored after each of these.
//
// Threads: main thread only. Its delayed calls are posted under the pane as
// their owner, so the pane's prepareToBeDeallocated cancels them.

#include <vector>

#include "FontPaneController.h"

class FontPaneChangeHandler
{
public:
    FontPaneChangeHandler(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view);
    FontPaneChangeHandler(const FontPaneChangeHandler&) = delete;
    FontPaneChangeHandler& operator=(const FontPaneChangeHandler&) = delete;

    void fontsDeleted(const GNotification& notification);
    void familyWasUpdated();
    // Queues the change's details; the batch runs once, later.
    void fontWasUpdated(const GNotification& notification);
    // Runs the queued details now.
    void handleFontWasUpdated();
    void handleFontWorkgroupRelationshipChangedNotification(const GNotification& notification);
    // Forgets the queued changes and families (the pane shuts down).
    void clear();

private:
    bool HandleFamilyViewDetail(const GDictionary& detail, bool& announce);
    bool HandleFontViewDetail(const GDictionary& detail, bool& announce);
    void ScheduleFamilyReload(const TFontListItem& family);
    void fontWasUpdatedDeferralTimerFired();

    FontPaneController& mPane;
    IFontPaneOwner& mOwner;
    IFontListView& mView;
    std::vector<GDictionaryPtr> mPendingFontUpdates;
    bool mBatchPending = false;
    TFontListItems mFamilyGroupsToReload;
    bool mFamilyReloadPending = false;
};
