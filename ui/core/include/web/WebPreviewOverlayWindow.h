#pragma once

// WebPreviewOverlayWindow: what the overlay over the previewed page draws: a
// dashed rounded frame around the hovered element and one around every
// selected element. The page reports rectangles in its document coordinates
// (origin top left, y downwards, view pixels); the overlay subtracts the
// page's scroll offsets, so a frame stays on its element as the page
// scrolls. A zero rectangle is no frame.
//
// Every change calls the display hook, so the toolkit's overlay view paints
// again. Main thread only.

#include <functional>
#include <vector>

struct SOverlayRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool isZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    bool operator==(const SOverlayRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

class WebPreviewOverlayWindow
{
public:
    // One frame to stroke, in the overlay's coordinates.
    struct SFrame
    {
        SOverlayRect rect;
        double alpha = 1.0;
    };
    static constexpr double kCornerRadius = 4.0;
    static constexpr double kDash = 4.0;
    static constexpr double kHoverAlpha = 0.6;

    void setNeedsDisplayHook(std::function<void()> hook) { mNeedsDisplay = std::move(hook); }

    void setHoverRect(const SOverlayRect& rect);
    void clearHoverRect();
    // NO replaces the selection frames by this one; YES adds it.
    void addSelectionRect(const SOverlayRect& rect, bool extendsSelection);
    void clearSelectionRects();
    void setXScrollPosition(double x);
    void setYScrollPosition(double y);
    // No frames, offsets 0.
    void reset();

    // The selection frames in order, then the hover frame; zero rectangles
    // left out.
    std::vector<SFrame> framesToDraw() const;

    const SOverlayRect& hoverRect() const { return mHoverRect; }
    const std::vector<SOverlayRect>& selectionRects() const { return mSelectionRects; }
    double xScrollPosition() const { return mXScrollPosition; }
    double yScrollPosition() const { return mYScrollPosition; }

private:
    void needsDisplay();

    SOverlayRect mHoverRect;
    std::vector<SOverlayRect> mSelectionRects;
    double mXScrollPosition = 0;
    double mYScrollPosition = 0;
    std::function<void()> mNeedsDisplay;
};
