#pragma once

// FontPaneDropHandler: drags out of the font list and drops of font files
// onto it. Dragged rows become font ids (families' fonts included, the
// uncached families' fetched in one call); a drop of file names is taken
// only by a library that can receive files, and adds them to the library
// (and to its one selected set) in place, copied to the vault, or for the
// session with Ctrl held.
//
// Threads: main thread only, as the pane.

#include <string>
#include <vector>

#include "FontPaneController.h"

class FontPaneDropHandler
{
public:
    FontPaneDropHandler(FontPaneController& pane, IFontPaneOwner& owner);
    FontPaneDropHandler(const FontPaneDropHandler&) = delete;
    FontPaneDropHandler& operator=(const FontPaneDropHandler&) = delete;

    std::vector<TUInt32> convertDraggedItemsToFontIds(const TFontListItems& items);
    FontPaneController::EDragOperation validateDrop(bool offersFileNames);
    bool acceptDrop(const std::vector<std::string>& paths, FontPaneController::SModifiers modifiers);

private:
    FontPaneController& mPane;
    IFontPaneOwner& mOwner;
};
