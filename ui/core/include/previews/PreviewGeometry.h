#pragma once

// The rectangle arithmetic of the preview and glyph code (the platform's
// NSRect): origin and size in doubles. A rectangle with no width or no
// height is empty; a union with an empty rectangle is the other one.

struct SPreviewRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool IsZero() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    double MaxX() const { return x + width; }
    double MaxY() const { return y + height; }
    bool operator==(const SPreviewRect& other) const = default;

    static SPreviewRect Union(const SPreviewRect& a, const SPreviewRect& b);
};

struct SPreviewSize
{
    double width = 0;
    double height = 0;
    bool operator==(const SPreviewSize& other) const = default;
};
