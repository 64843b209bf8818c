#pragma once

// KinseekerPreviewCell: the preview row of the similar-font view's matched
// font. It is the preview list's cell without the relevance bar, which the
// list's rows draw while the view shows: the matched font is what the others
// are measured against. Main thread only.

#include "FontPreviewCell.h"

class KinseekerPreviewCell : public FontPreviewCell
{
public:
    bool showingRelevencyIndicator() const override { return false; }
};
