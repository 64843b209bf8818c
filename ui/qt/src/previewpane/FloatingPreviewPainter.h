#pragma once

// FloatingPreviewPainter: what a floating preview window draws inside its
// rounded background and where its badge and favourite button are, for
// the floating previews' own layouts (FloatingPreviewContent): the
// floating cell laid out for the window, a background that completes the
// window's fading fill, the header (badge, name, favourite button) at the
// window's background alpha and nothing at all once it has faded out, and
// the preview text in the pane's foreground colour, all through the
// preview list's cell painters. A Shift-drag carries the preview text as
// the list's text drag does. GUI thread only.

#include <QRect>

#include "QtFloatingPreviews.h"

class FloatingPreviewContent;
class QPainter;

class FloatingPreviewPainter
{
public:
    // The hooks every window of these floating previews is made with.
    static QtFloatingPreviewWindow::SHooks hooksFor(FloatingPreviewContent& content);
    static void paint(FloatingPreviewContent& content, QPainter& painter, const QRect& rect,
                      FloatingPreviewWindowController& controller);
};
