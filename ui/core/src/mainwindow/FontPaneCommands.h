#pragma once

// FontPaneCommands: the font list's own commands on its rows. A click in
// the activation column steps a font or a whole family to its next
// activation mode (where its location allows), a click in the favourite
// column flips the row's fonts; delete posts kDeleteFontsNotification with
// the selected fonts when the owner's delete rule allows it, and beeps in
// the libraries that never delete.
//
// Threads: main thread only, as the pane.

#include "FontPaneController.h"

class FontPaneCommands
{
public:
    FontPaneCommands(FontPaneController& pane, IFontPaneOwner& owner, IFontListView& view);
    FontPaneCommands(const FontPaneCommands&) = delete;
    FontPaneCommands& operator=(const FontPaneCommands&) = delete;

    void fontActivationToggleOnRow(TSInt64 row, bool reverseDefaultActivation);
    void toggleFavoriteOnRow(TSInt64 row);
    // Option held: remove from the library rather than delete.
    void deleteSelection(bool optionDown);
    void deleteFromWorkgroup();

private:
    void PostDeleteFonts(const TFontListItems& fonts, bool removeFromWorkgroup);

    FontPaneController& mPane;
    IFontPaneOwner& mOwner;
    IFontListView& mView;
};
