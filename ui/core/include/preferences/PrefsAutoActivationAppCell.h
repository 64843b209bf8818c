#pragma once

// The geometry of one row of the general pane's application list: the
// program's icon followed by its name. An icon taller than the row less 2
// is scaled down to that height, its width scaled in single precision and
// rounded down; the icon's slice is its width plus 10, the icon inset 5 on
// either side and 1 at the top and the bottom. Without an icon the text
// takes the whole row. Pure arithmetic; any thread may call.

#include <optional>

struct SCellRect
{
    double x = 0, y = 0, width = 0, height = 0;
};

struct SAppCellLayout
{
    std::optional<SCellRect> icon;
    SCellRect text;
};

class PrefsAutoActivationAppCell
{
public:
    struct SSize
    {
        double width = 0, height = 0;
    };
    static SAppCellLayout layout(const SCellRect& frame, const std::optional<SSize>& iconNaturalSize);
};
