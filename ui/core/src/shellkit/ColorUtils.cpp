#include "ColorUtils.h"

#include "StringUtils.h"

std::string ColorUtils::htmlRGBA(const SColorComponents& color)
{
    return StringUtils::stringWithFormat("rgba(%ld, %ld, %ld, %0.2f)",
                                         {static_cast<long>(color.red * 255.0), static_cast<long>(color.green * 255.0),
                                          static_cast<long>(color.blue * 255.0), color.alpha});
}

double ColorUtils::distanceBetweenColor(const SColorComponents& a, const SColorComponents& b)
{
    const double dr = a.red - b.red;
    const double dg = a.green - b.green;
    const double db = a.blue - b.blue;
    const double da = a.alpha - b.alpha;
    return dr * dr + dg * dg + db * db + da * da;
}

bool ColorUtils::isSimilarToColor(const SColorComponents& color, const std::optional<SColorComponents>& other,
                                  double percent)
{
    if (!other)
        return false;
    if (percent == 0)
        return color == *other;
    const double limit = 4 * percent;
    return limit * limit > distanceBetweenColor(color, *other);
}

namespace
{
SColorComponents Blend(const SColorComponents& color, double toward, double level)
{
    SColorComponents blended = color;
    blended.red = color.red + (toward - color.red) * level;
    blended.green = color.green + (toward - color.green) * level;
    blended.blue = color.blue + (toward - color.blue) * level;
    return blended;
}
}  // namespace

SColorComponents ColorUtils::highlightWithLevel(const SColorComponents& color, double level)
{
    return Blend(color, 1.0, level);
}

SColorComponents ColorUtils::shadowWithLevel(const SColorComponents& color, double level)
{
    return Blend(color, 0.0, level);
}
