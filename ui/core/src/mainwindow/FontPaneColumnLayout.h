#pragma once

// FontPaneColumnLayout: the font list's columns and their saved layout. It
// builds the shown columns from the layout saved in the user defaults (less
// those the selected library's type hides), keeps the activation and
// favourite columns far left, applies the saved order and widths, saves them
// again after a move or resize, and runs the column menu. Sorting stays with
// FontPaneController, which reads the layout from here.
//
// Threads: main thread only, as the pane.

#include <optional>
#include <string>

#include "FontPaneController.h"

class FontPaneColumnLayout
{
public:
    FontPaneColumnLayout(IFontPaneOwner& owner, IFontListView& view);
    FontPaneColumnLayout(const FontPaneColumnLayout&) = delete;
    FontPaneColumnLayout& operator=(const FontPaneColumnLayout&) = delete;

    // The saved layout; the older key's entry is moved once, and a first
    // launch saves the initial columns.
    GDictionaryPtr retrieveTableLayoutInformation();
    static GDictionaryPtr dictionaryForInitialTableColumns();
    // The entries in their saved order, indexed again from 0.
    static GDictionaryPtr sortLayoutInfo(const GDictionary& layout);
    void saveColumnOrderAndWidth();
    void saveColumnOrderAndWidthOfThisDictionary(const GDictionary& layout);
    void rebuildTableColumns();
    void keepImageColumnsFarLeft();
    void setColumnOrderAndWidth();
    bool showingColumn(const std::string& identifier);

    // The column menu (FontPaneController::menuWillOpen).
    void menuWillOpen(std::optional<std::string> clickedIdentifier);
    // Shows or hides the tag's column and lays the columns out again. None
    // for a tag without a column; else whether the new column needs the
    // list fetched again.
    std::optional<bool> toggleColumnForMenuTag(TSInt32 tag);
    FontPaneController::SMenuState validateFontColumnsMenuItem(TSInt32 tag);
    void outlineViewColumnDidMove(size_t from, size_t to);
    void outlineViewColumnDidResize();

private:
    std::optional<TSInt32> SelectedWorkgroupType();
    void AddColumnIfVisible(const std::string& identifier, std::optional<TSInt32> workgroupType);

    IFontPaneOwner& mOwner;
    IFontListView& mView;
    bool mAdjustingColumns = false;
    bool mObservingColumnMoves = true;
    TSInt64 mClickedColumnIndex = 0;
};
