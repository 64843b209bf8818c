#pragma once

// Colours as the GUI compares them and writes them into web pages: red,
// green, blue and alpha from 0 to 1 in sRGB (the toolkit half converts its
// colours to these). Pure; any thread.

#include <optional>
#include <string>

struct SColorComponents
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const SColorComponents& other) const
    {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};

class ColorUtils
{
public:
    // "rgba(r, g, b, a.aa)": the three components × 255 truncated, alpha with
    // two decimals.
    static std::string htmlRGBA(const SColorComponents& color);
    // Δr² + Δg² + Δb² + Δa² (no square root; at most 4).
    static double distanceBetweenColor(const SColorComponents& a, const SColorComponents& b);
    // False for no other colour; with p 0 whether both are equal, else
    // whether (4p)² exceeds their distance.
    static bool isSimilarToColor(const SColorComponents& color, const std::optional<SColorComponents>& other,
                                 double percent);
    static bool isEqualToColor(const SColorComponents& color, const std::optional<SColorComponents>& other)
    {
        return isSimilarToColor(color, other, 0);
    }
    // The colour blended toward white (highlight) or black (shadow) by the
    // fraction; alpha stays.
    static SColorComponents highlightWithLevel(const SColorComponents& color, double level);
    static SColorComponents shadowWithLevel(const SColorComponents& color, double level);
};
