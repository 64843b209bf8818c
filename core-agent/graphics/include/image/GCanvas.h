#pragma once

// GCanvas: a bitmap of width by height RGBA pixels (8 bits each, not
// premultiplied) that text is drawn into, written out as a PNG file. A new
// canvas is opaque white; drawing blends a colour in by coverage. One thread
// at a time.

#include <vector>

#include "GTypes.h"

class GCanvas
{
public:
    // The largest side a canvas may have, so a size from outside cannot ask
    // for gigabytes.
    static constexpr TUInt32 kMaxSide = 8192;

    GCanvas(TUInt32 width, TUInt32 height);

    // Creates the bitmap; kInvalidParam for a side of 0 or above kMaxSide.
    TUInt32 Initialize();
    bool IsInitialized() const { return !mPixels.empty(); }

    TUInt32 GetWidth() const { return mWidth; }
    TUInt32 GetHeight() const { return mHeight; }

    // Blends the colour over pixel (x, y) with coverage 0..255; pixels
    // outside the canvas are ignored.
    void BlendPixel(TSInt32 x, TSInt32 y, TByte coverage, TByte red, TByte green, TByte blue);
    // Row-major RGBA bytes, four per pixel.
    const std::vector<TByte>& GetPixels() const { return mPixels; }

    // The canvas as a PNG file; kNotInitialized before Initialize.
    TUInt32 GetPNGBytes(std::vector<TByte>& pngBytes) const;

    // Prepares the platform for drawing; nothing to do here.
    static TUInt32 OSPrepareCanvas();

private:
    TUInt32 mWidth;
    TUInt32 mHeight;
    std::vector<TByte> mPixels;
};
