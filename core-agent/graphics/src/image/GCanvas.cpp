/*
 * Keeps the picture in one byte vector that Initialize fills, BlendPixel changes and GetPNGBytes
 * hands to the encoder; while it is empty the canvas counts as uninitialized.
 */
#include "GCanvas.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GPNGCodec.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

GCanvas::GCanvas(TUInt32 width, TUInt32 height) : mWidth(width), mHeight(height) {}

TUInt32 GCanvas::Initialize()
{
    CHK_COND(kErr, kLogId, mWidth == 0 || mHeight == 0, CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, mWidth > kMaxSide || mHeight > kMaxSide, CoreErrorCodes::kInvalidParam);
    // Widened before multiplying; the largest canvas takes 8192 * 8192 * 4 = 268435456 bytes. A
    // second call wipes the drawing.
    mPixels.assign(static_cast<size_t>(mWidth) * mHeight * 4, 255);
    return CoreErrorCodes::kSuccess;
}

void GCanvas::BlendPixel(TSInt32 x, TSInt32 y, TByte coverage, TByte red, TByte green, TByte blue)
{
    if (x < 0 || y < 0 || static_cast<TUInt32>(x) >= mWidth || static_cast<TUInt32>(y) >= mHeight ||
        coverage == 0 || mPixels.empty())
        return;
    TByte* pixel = &mPixels[(static_cast<size_t>(y) * mWidth + static_cast<size_t>(x)) * 4];
    const TByte colour[3] = {red, green, blue};
    // Adding 127 rounds to nearest: black at coverage 100 over 200 gives (200 * 155 + 127) / 255 =
    // 122, where plain division gives 121.
    for (int i = 0; i < 3; ++i)
        pixel[i] = static_cast<TByte>((colour[i] * coverage + pixel[i] * (255 - coverage) + 127) / 255);
    pixel[3] = 255;
}

TUInt32 GCanvas::GetPNGBytes(std::vector<TByte>& pngBytes) const
{
    CHK_COND(kErr, kLogId, mPixels.empty(), CoreErrorCodes::kNotInitialized);
    CHK_ERR(kErr, kLogId, GPNGCodec::EncodeRGBA(mWidth, mHeight, mPixels, pngBytes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GCanvas::OSPrepareCanvas()
{
    return CoreErrorCodes::kSuccess;
}
