#pragma once

// GlyphWindowCodePages: a glyph window's code-page pop-up: the pages the
// selected font covers (the entire font first), the page chosen, and the
// code-page lookup the matrix reads its glyphs through.

#include "GlyphWindowPart.h"

class GlyphWindowCodePages : public GlyphWindowPart
{
public:
    using GlyphWindowPart::GlyphWindowPart;

    void fillInCodePagePopup();
    void popupCodePageButtonPressed(size_t index);
    bool selectCodePageWithTitle(const std::string& title);
    void setSelectedCodePage(const CodePages::TPage& page);
    void recalculateCodePageLookupUsingFont(const DrawableFont::TPtr& font, const std::shared_ptr<FontProxy>& proxy);
};
