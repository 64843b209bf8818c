#include "KinseekerLevelGeometry.h"

#include <algorithm>

double KinseekerLevelGeometry::FillFraction(double value, double minValue, double maxValue)
{
    const double range = maxValue - minValue;
    return range > 0 ? (value - minValue) / range : 100;
}

std::vector<SLevelSegment> KinseekerLevelGeometry::Segments(const SLevelRect& bounds, double value, double minValue,
                                                            double maxValue, long long numberOfTickMarks)
{
    const double f = FillFraction(value, minValue, maxValue);
    const SLevelRect area{bounds.x, bounds.y + 2, bounds.width, bounds.height - 2};
    std::vector<SLevelSegment> segments;
    if (numberOfTickMarks <= 0)
    {
        SLevelSegment one{area, area};
        // Kept inside the bar: a range of zero gives the fraction 100.
        one.fill.width = std::clamp(f, 0.0, 1.0) * area.width;
        segments.push_back(one);
        return segments;
    }
    const double n = static_cast<double>(numberOfTickMarks);
    const double w = area.width / n;
    for (long long i = 0; i < numberOfTickMarks; ++i)
    {
        const double start = static_cast<double>(i) / n;
        const double end = static_cast<double>(i + 1) / n;
        SLevelSegment segment;
        segment.segment = {area.x + static_cast<double>(i) * w, area.y, w - 1, area.height};
        segment.fill = segment.segment;
        if (start >= f)
            segment.fill.width = 0;
        else if (end > f)
            segment.fill.width = segment.segment.width * ((f - start) / (end - start));
        segments.push_back(segment);
    }
    return segments;
}

double KinseekerLevelGeometry::SliderFillFraction(int value, int maximum)
{
    return maximum != 0 ? static_cast<double>(value) / static_cast<double>(maximum) : 0;
}
