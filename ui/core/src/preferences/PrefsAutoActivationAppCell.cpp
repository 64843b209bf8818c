/*
 * Splits a cell's frame into an icon on the left and the text beside it, or gives it all to the
 * text without an icon.
 */
#include "PrefsAutoActivationAppCell.h"

#include <cmath>

SAppCellLayout PrefsAutoActivationAppCell::layout(const SCellRect& frame, const std::optional<SSize>& iconNaturalSize)
{
    SAppCellLayout layout;
    if (!iconNaturalSize)
    {
        layout.text = frame;
        return layout;
    }
    const double available = frame.height - 2;
    double width = iconNaturalSize->width;
    // In a frame 20 high, a 32 by 36 icon is halved to 16 wide and the text starts 26 in.
    if (iconNaturalSize->height > available)
    {
        const float ratio = static_cast<float>(available / iconNaturalSize->height);
        width = std::floor(iconNaturalSize->width * ratio);
    }
    const double slice = width + 10;
    layout.icon = SCellRect{frame.x + 5, frame.y + 1, width, available};
    layout.text = SCellRect{frame.x + slice, frame.y, frame.width - slice, frame.height};
    return layout;
}
