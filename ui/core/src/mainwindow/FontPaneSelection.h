#pragma once

// FontPaneSelection: the font list's selection across refills. It records
// the selected rows and the scroll position before the list changes (font
// view: the selected font ids; family view: per family whether expanded and
// selected and which of its fonts were) and selects and scrolls them again
// after. A record is taken only when the selection changed since the last
// one, so a refill after a refill keeps the first record.
//
// Threads: main thread only, as the pane.

#include <map>
#include <set>
#include <utility>

#include "FontPaneController.h"

class FontPaneSelection
{
public:
    FontPaneSelection(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view);
    FontPaneSelection(const FontPaneSelection&) = delete;
    FontPaneSelection& operator=(const FontPaneSelection&) = delete;

    // The items of the selected rows, in row order.
    TFontListItems selectedItems();
    void selectFonts(const std::set<TUInt32>& fontIDs);
    void selectFamilies(const std::map<TUInt32, FontPaneController::SFamilyRecord>& families);
    void saveSelectionInformation();
    void restoreSelectionInformation();
    void resetSelectionInformation();
    // The user changed the selection: the next save records it.
    void markChanged() { mDirtySelection = true; }
    // Drops the record (the pane shuts down).
    void forget() { mRecord = FontPaneController::SSelectionRecord(); }

private:
    FontPaneController& mPane;
    IFontPaneOwner& mOwner;
    IFontListView& mView;
    FontPaneController::SSelectionRecord mRecord;
    std::pair<double, double> mScrollPosition{0, 0};
    bool mDirtySelection = false;
};
