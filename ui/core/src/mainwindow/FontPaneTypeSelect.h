#pragma once

// FontPaneTypeSelect: typing a name's first letters in the font list
// selects the first row that starts with them (a family's name, or a font's
// PostScript name). The rows' names are read again, their details filled
// in first, only after the rows changed.
//
// Threads: main thread only, as the pane.

#include <string>

#include "FontPaneController.h"
#include "TableTypeSelector.h"

class FontPaneTypeSelect
{
public:
    FontPaneTypeSelect(IFontPaneOwner& owner, IFontListView& view);
    FontPaneTypeSelect(const FontPaneTypeSelect&) = delete;
    FontPaneTypeSelect& operator=(const FontPaneTypeSelect&) = delete;

    // FontPaneController::keyDown.
    bool keyDown(const std::string& characters, TUInt32 modifiers, double timeStampSeconds, bool isDeleteKey);
    void typeSelect(const std::string& characters, double timeStampSeconds);
    void reloadTypeSelectData();
    // The rows changed: the next key reads their names again.
    void invalidate() { mDirty = true; }

private:
    IFontPaneOwner& mOwner;
    IFontListView& mView;
    TableTypeSelector mTypeSelector{FontPaneController::kTypeSelectResetSeconds};
    bool mDirty = true;
};
