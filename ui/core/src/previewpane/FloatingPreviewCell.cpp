/*
 * Lays out a preview cell whose header starts with a close control, and computes the background
 * alpha that is still needed where the window has already painted part of it.
 */
#include "FloatingPreviewCell.h"

#include <algorithm>

void FloatingPreviewCell::buildRects(const SPreviewRect& frame)
{
    FontPreviewCell::buildRects(frame);
    mActiveBadgeRect.x += kCloseControlInset;
    mActiveBadgeLowerLeftCorner.x += kCloseControlInset;
    mFontNameRect.x += kCloseControlInset;
    mFontNameRect.width = std::max(0.0, mFontNameRect.width - kCloseControlInset);
    mCloseControlBottomLeftCorner = {mHeaderRect.x + 4, mHeaderRect.y + mHeaderRect.height - 2};
    mCloseControlRect = {mHeaderRect.x, mHeaderRect.y, mHeaderRect.height, mHeaderRect.height};
}

// Solves under + (1 - under) * a = color.alpha for a. With alpha 0.8 and backgroundAlpha 0.5,
// under is 0.4 and a is 0.667.
SColorComponents FloatingPreviewCell::backgroundColorOverWindowFill(const SColorComponents& color,
                                                                    double backgroundAlpha)
{
    SColorComponents result = color;
    const double under = backgroundAlpha * color.alpha;
    result.alpha = under < 1 ? (color.alpha - under) / (1 - under) : 0;
    return result;
}
