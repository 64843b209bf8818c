/*
 * Keeps the hover and selection rectangles of a web page with its scroll offset, and turns them
 * into frames to draw. Each setter stores its value first and then asks for a redraw, and the
 * drawing side reads the outcome through framesToDraw.
 */
#include "WebPreviewOverlayWindow.h"

void WebPreviewOverlayWindow::needsDisplay()
{
    // Without a callback set, changes are still stored and show in the next framesToDraw.
    if (mNeedsDisplay)
        mNeedsDisplay();
}

void WebPreviewOverlayWindow::setHoverRect(const SOverlayRect& rect)
{
    mHoverRect = rect;
    needsDisplay();
}

void WebPreviewOverlayWindow::clearHoverRect()
{
    setHoverRect(SOverlayRect());
}

void WebPreviewOverlayWindow::addSelectionRect(const SOverlayRect& rect, bool extendsSelection)
{
    if (!extendsSelection)
        mSelectionRects.clear();
    mSelectionRects.push_back(rect);
    needsDisplay();
}

void WebPreviewOverlayWindow::clearSelectionRects()
{
    mSelectionRects.clear();
    needsDisplay();
}

void WebPreviewOverlayWindow::setXScrollPosition(double x)
{
    mXScrollPosition = x;
    needsDisplay();
}

void WebPreviewOverlayWindow::setYScrollPosition(double y)
{
    mYScrollPosition = y;
    needsDisplay();
}

void WebPreviewOverlayWindow::reset()
{
    clearHoverRect();
    clearSelectionRects();
    setXScrollPosition(0);
    setYScrollPosition(0);
}

std::vector<WebPreviewOverlayWindow::SFrame> WebPreviewOverlayWindow::framesToDraw() const
{
    std::vector<SFrame> frames;
    auto add = [this, &frames](const SOverlayRect& rect, double alpha)
    {
        if (rect.isZero())
            return;
        // Shifts a copy, so the stored rectangle stays independent of scrolling: y 500 with a
        // scroll of 480 gives 20.
        SOverlayRect shifted = rect;
        shifted.x -= mXScrollPosition;
        shifted.y -= mYScrollPosition;
        frames.push_back({shifted, alpha});
    };
    for (const SOverlayRect& rect : mSelectionRects)
        add(rect, 1.0);
    add(mHoverRect, kHoverAlpha);
    return frames;
}
