#pragma once

// FloatingPreviewCell: the preview cell of a floating preview window. It
// is the preview list's row (FontPreviewCell) without the floating-preview
// and picture handles, with the favourite button always shown, no
// relevancy bar and no checkerboard, and with a close control at the
// header's left: the badge and the name move right to make room for it.
// Its background completes the window's own fill, which fades with the
// window: over a fill of alpha b (the window's background alpha times the
// colour's), the cell adds the colour at (a - b) / (1 - b), so the two
// together show the colour at its own alpha a.
//
// Rectangles are in the window's coordinates, y growing downwards. Main
// thread only.

#include "ColorUtils.h"
#include "FontPreviewCell.h"

class FloatingPreviewCell : public FontPreviewCell
{
public:
    // How far the badge and the name move right for the close control.
    static constexpr double kCloseControlInset = 20;
    static constexpr double kCornerRadius = 7;

    bool showingFloatingPreviewDragStartControl() const override { return false; }
    bool showingPreviewImageDragStartControl(const std::shared_ptr<FontProxy>&) const override { return false; }
    bool showingFavoriteButton(const std::shared_ptr<FontProxy>&) const override { return true; }
    bool showingRelevencyIndicator() const override { return false; }
    bool drawsCheckerboard() const override { return false; }

    void buildRects(const SPreviewRect& frame) override;
    const SPreviewRect& getCloseControlRect() const { return mCloseControlRect; }
    const SListPoint& closeControlBottomLeftCorner() const { return mCloseControlBottomLeftCorner; }

    // The colour the cell fills its rounded background with, over the
    // window's fill at backgroundAlpha.
    static SColorComponents backgroundColorOverWindowFill(const SColorComponents& color, double backgroundAlpha);

private:
    SPreviewRect mCloseControlRect;
    SListPoint mCloseControlBottomLeftCorner;
};
