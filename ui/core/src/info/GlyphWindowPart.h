#pragma once

// GlyphWindowPart: the base of a glyph window's parts (its matrix layout,
// fonts going away, code pages, selection and recent row). A part is made
// by its window, lives as long as it and works on the window's state. Main
// thread only, as the window.

#include "GlyphWindowController.h"

class GlyphWindowPart
{
public:
    explicit GlyphWindowPart(GlyphWindowController& pane) : mPane(pane) {}
    GlyphWindowPart(const GlyphWindowPart&) = delete;
    GlyphWindowPart& operator=(const GlyphWindowPart&) = delete;

protected:
    GlyphWindowController& mPane;
};
