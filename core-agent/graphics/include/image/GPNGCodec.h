#pragma once

// GPNGCodec: PNG files through libpng's simplified interface. Encoding
// writes RGBA pixels; checking decodes a whole file, so bytes from outside
// (a PNG server, a cache) are used only when they are a complete image of a
// size we accept. Stateless; any thread.

#include <vector>

#include "GTypes.h"

class GPNGCodec
{
public:
    GPNGCodec() = delete;

    // kInvalidParam when the pixel count does not match width and height,
    // kError when libpng fails.
    static TUInt32 EncodeRGBA(TUInt32 width, TUInt32 height, const std::vector<TByte>& rgba,
                              std::vector<TByte>& pngBytes);
    // 0 when the bytes are a PNG signature followed by an image of at most
    // maxWidth by maxHeight pixels that decodes completely; kInvalidParam
    // for no PNG or a size beyond the limits, kError for a damaged image.
    static TUInt32 Validate(const std::vector<TByte>& pngBytes, TUInt32 maxWidth, TUInt32 maxHeight,
                            TUInt32* pWidth = nullptr, TUInt32* pHeight = nullptr);
    // The pixels of a valid image (Validate's limits apply), as RGBA.
    static TUInt32 DecodeRGBA(const std::vector<TByte>& pngBytes, TUInt32 maxWidth, TUInt32 maxHeight,
                              TUInt32& width, TUInt32& height, std::vector<TByte>& rgba);
};
