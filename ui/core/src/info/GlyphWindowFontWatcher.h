#pragma once

// GlyphWindowFontWatcher: a glyph window's fonts going away. A font that is
// deactivated, deleted or whose library was reloaded without it leaves the
// window's font list; the window closes when none is left.

#include "GlyphWindowPart.h"

class GlyphWindowFontWatcher : public GlyphWindowPart
{
public:
    using GlyphWindowPart::GlyphWindowPart;

    void handleFontDeath(const std::shared_ptr<FontProxy>& proxy);
    void previewFontAboutToBeDeactivated(const GNotification& notification);
    void handleFontsDeleted(const GNotification& notification);
    void workgroupsReloaded(const GNotification& notification);
};
