/*
 * Keeps the font list's selection, open families and scroll position across refills. Everything is
 * recorded by agent id instead of row number, since a refill may move rows or bring new proxies
 * for them. The save step runs before the list changes and the restore step after it; they share
 * one record, one scroll position and a flag that tells whether the user has changed the selection
 * since. Font view and family view fill different parts of the record, and the thumbnail modes
 * leave it untouched.
 */
#include "FontPaneSelection.h"

#include "FontPaneItems.h"
#include "LibraryProxies.h"

using namespace FontPaneItems;

FontPaneSelection::FontPaneSelection(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view)
    : mPane(pane), mOwner(owner), mView(view)
{
}

TFontListItems FontPaneSelection::selectedItems()
{
    // Rows for which the view has no item are skipped, so callers can use each returned item
    // without a null check.
    TFontListItems items;
    for (TSInt64 row : mView.selectedRows())
        if (TFontListItem item = mView.itemAtRow(row))
            items.push_back(item);
    return items;
}

void FontPaneSelection::selectFonts(const std::set<TUInt32>& fontIDs)
{
    // An empty id set or a thumbnail mode leaves this list empty, and the call at the end then
    // clears the selection.
    std::vector<TSInt64> rows;
    if (!fontIDs.empty() && !mOwner.currentModeUsesThumbnails())
    {
        const TSInt64 count = mView.numberOfRows();
        for (TSInt64 row = 0; row < count; ++row)
        {
            const TFontListItem item = mView.itemAtRow(row);
            if (item && fontIDs.count(item->coreAgentID()) != 0)
                rows.push_back(row);
        }
    }
    mView.selectRows(rows);
}

void FontPaneSelection::selectFamilies(const std::map<TUInt32, FontPaneController::SFamilyRecord>& families)
{
    if (families.empty() || mOwner.currentModeUsesThumbnails())
    {
        mView.selectRows({});
        return;
    }
    // Families are matched by address and fonts by id, so a font whose id happens to equal a
    // selected family's is not selected with it.
    std::set<const FontAndFamilyBaseProxy*> selectedFamilies;
    std::set<TUInt32> fontIDs;
    for (const TFontListItem& item : mPane.itemsAtTopLevel())
    {
        const auto it = families.find(item->coreAgentID());
        if (it == families.end())
            continue;
        if (it->second.expanded && !mView.isItemExpanded(item))
            mView.expandItem(item);
        if (it->second.selected)
            selectedFamilies.insert(item.get());
        fontIDs.insert(it->second.selectedFontIDs.begin(), it->second.selectedFontIDs.end());
    }
    std::vector<TSInt64> rows;
    // Counted only after the loop above has opened the families, because opening one shifts the
    // rows below it. With families at rows 0 and 1, opening the first with three fonts moves the
    // second to row 4.
    const TSInt64 count = mView.numberOfRows();
    for (TSInt64 row = 0; row < count; ++row)
    {
        const TFontListItem item = mView.itemAtRow(row);
        if (!item)
            continue;
        if (item->kind() == GItem::kItem_FontProxy ? fontIDs.count(item->coreAgentID()) != 0
                                                   : selectedFamilies.count(item.get()) != 0)
            rows.push_back(row);
    }
    mView.selectRows(rows);
}

void FontPaneSelection::saveSelectionInformation()
{
    // In the thumbnail modes the selection is the preview pane's: the list's
    // rows there are no one's, and the text mode's record waits for the way
    // back (entering a web mode lists the faces anew).
    if (mOwner.currentModeUsesThumbnails())
        return;
    // Taken on each save outside the thumbnail modes, even when the selection is unchanged and the
    // older record stays.
    mScrollPosition = mView.scrollPosition();
    if (!mDirtySelection)
        return;
    mDirtySelection = false;
    if (mPane.isFontView())
    {
        mRecord = FontPaneController::SSelectionRecord();
        for (const TFontListItem& item : selectedItems())
            mRecord.fontIDs.insert(item->coreAgentID());
        return;
    }
    if (!mPane.isFamilyView())
        return;
    mRecord = FontPaneController::SSelectionRecord();
    mRecord.familyForm = true;
    if (!mOwner.currentOrMostRecentWorkgroup())
        return;
    const GDictionaryPtr uiState = mPane.currentUIState();
    // A selected font row does not name its family, so this map leads from the font back to it.
    // Only open families are entered. With family 10 open and its font 102 selected, record 10
    // gets expanded and font id 102; a selected closed family 20 gets just selected.
    std::map<const FontProxy*, TUInt32> familyOfFont;
    for (const TFontListItem& item : mPane.itemsAtTopLevel())
    {
        FontPaneController::SFamilyRecord& record = mRecord.families[item->coreAgentID()];
        const auto family = AsFamily(item);
        if (family && mView.isItemExpanded(item))
        {
            record.expanded = true;
            for (const auto& font : family->fontsInFamily(*uiState))
                familyOfFont[font.get()] = item->coreAgentID();
        }
    }
    for (const TFontListItem& item : selectedItems())
    {
        if (item->kind() == GItem::kItem_FontProxy)
        {
            const auto it = familyOfFont.find(static_cast<const FontProxy*>(item.get()));
            if (it != familyOfFont.end())
                mRecord.families[it->second].selectedFontIDs.push_back(item->coreAgentID());
        }
        else
            mRecord.families[item->coreAgentID()].selected = true;
    }
}

void FontPaneSelection::restoreSelectionInformation()
{
    if (mOwner.currentModeUsesThumbnails())
    {
        // The list's selection is cleared, not the user's: the record stays.
        mView.selectRows({});
        // With the flag down, the next save keeps the record instead of replacing it with this
        // empty selection.
        mDirtySelection = false;
        return;
    }
    if (mPane.isFamilyView())
        selectFamilies(mRecord.families);
    else if (mPane.isFontView())
        selectFonts(mRecord.fontIDs);
    // Scrolled last, because opening families above changes how many rows there are.
    mView.scrollToPosition(mScrollPosition);
}

void FontPaneSelection::resetSelectionInformation()
{
    mRecord = FontPaneController::SSelectionRecord();
    mView.selectRows({});
}
