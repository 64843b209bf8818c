#pragma once

// FontPaneCells: what each cell of the font list shows. A cell's value is
// read from its row's item (the classification and foundry names from the
// owner's tables), "Loading..." in the name column of an item whose details
// are not cached yet; the header line names the selected sets, the find
// results or the library, with the selected and total row counts.
//
// Threads: main thread only, as the pane. A screenful asks for hundreds of
// cells at a time, so a column's identifier is matched once.

#include <string>
#include <string_view>

#include "FontPaneController.h"

class FontPaneCells
{
public:
    FontPaneCells(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view);
    FontPaneCells(const FontPaneCells&) = delete;
    FontPaneCells& operator=(const FontPaneCells&) = delete;

    FontPaneController::SCellValue cellValue(const TFontListItem& item, std::string_view columnIdentifier);
    FontPaneController::SCellValue cellValueAt(const TFontListItem& item, size_t columnIndex);
    static bool cellValueComesFromItemAlone(size_t columnIndex);
    bool cellTextIsDarkRed(const TFontListItem& item);
    static std::string toolTipKeyForCell(const TFontListItem& item, const std::string& columnIdentifier);
    // Once per process: a family row as the first cell re-runs the query.
    void willDisplayCell(const TFontListItem& item);
    static void resetFirstCellFlagForTesting();
    std::string headerText();

private:
    // cell: the column's ECellColumn (FontPaneCells.cpp).
    FontPaneController::SCellValue CellValueOf(const TFontListItem& item, int cell);

    FontPaneController& mPane;
    IFontPaneOwner& mOwner;
    IFontListView& mView;
};
