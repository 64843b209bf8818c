#pragma once

// The geometry of the relevance bar and of the accuracy slider's fill,
// apart from their drawing. The bar is split into segments with a 1-point
// gap after each; the value's fraction of the range fills whole segments
// and a part of the one it ends in. Pure; any thread.

#include <vector>

struct SLevelRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct SLevelSegment
{
    SLevelRect segment;  // the background and outline
    SLevelRect fill;     // the filled part (width 0 for an empty segment)
};

class KinseekerLevelGeometry
{
public:
    // (value − min) ÷ (max − min); 100 (all full) when max ≤ min.
    static double FillFraction(double value, double minValue, double maxValue);
    // The segments within the bounds (2 points off the top): numberOfTickMarks
    // of them, or one over the whole area when that is 0 or less.
    static std::vector<SLevelSegment> Segments(const SLevelRect& bounds, double value, double minValue, double maxValue,
                                               long long numberOfTickMarks);
    // The slider's fill: value ÷ maximum, the minimum left out; 0 for a
    // maximum of 0.
    static double SliderFillFraction(int value, int maximum);
};
