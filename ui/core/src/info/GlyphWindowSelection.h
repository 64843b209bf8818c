#pragma once

// GlyphWindowSelection: the selected glyph of a glyph window: clicks in the
// matrix and the recent row, the arrow keys, typed text and the go-to panel
// (by code point or glyph id) select a cell; the info line and the cells'
// tool tips describe it.

#include "GlyphWindowPart.h"

class GlyphWindowSelection : public GlyphWindowPart
{
public:
    using GlyphWindowPart::GlyphWindowPart;

    void setSelectedCell(const EFontGlyphCell::TPtr& cell);
    void saveMatrixSelection();
    bool resetMatrixSelectionForGlyph(TUInt32 glyph);
    bool resetMatrixSelectionForCodepoint(TUInt32 codepoint, bool justRedraw);
    void handleKeyboardSelection(TUInt32 key);
    void insertText(const std::string& text);
    void openGotoPanel();
    void gotoPanelCancel();
    void gotoPanelAction(const std::string& text, bool glyphMode);
    void displayInfoForCell(const EFontGlyphCell* cell);
    void mouseDownInCell(const EFontGlyphCell::TPtr& cell, bool inTopRow, int clickCount);
    std::string toolTipForCell(const EFontGlyphCell& cell) const;
};
