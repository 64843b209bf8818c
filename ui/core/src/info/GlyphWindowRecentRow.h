#pragma once

// GlyphWindowRecentRow: the row of recently used glyphs atop every glyph
// window. The list is shared by all windows (at most kMaxTopRowGlyphs); each
// window draws it in its own top matrix and redraws it when it changes.

#include "GlyphWindowPart.h"

class GlyphWindowRecentRow : public GlyphWindowPart
{
public:
    using GlyphWindowPart::GlyphWindowPart;

    bool isFirstWindow() const;
    void sizeTopRow();
    void initializeMatricies();
    void insertGlyphCellInTopRow(const EFontGlyphCell::TPtr& record);
    void topRowGlyphsChanged();
};
