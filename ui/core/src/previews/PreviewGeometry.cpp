/*
 * Builds the smallest rectangle around two others; an empty one is ignored so it cannot stretch
 * the result.
 */
#include "PreviewGeometry.h"

#include <algorithm>

SPreviewRect SPreviewRect::Union(const SPreviewRect& a, const SPreviewRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const double minX = std::min(a.x, b.x), minY = std::min(a.y, b.y);
    return {minX, minY, std::max(a.MaxX(), b.MaxX()) - minX, std::max(a.MaxY(), b.MaxY()) - minY};
}
