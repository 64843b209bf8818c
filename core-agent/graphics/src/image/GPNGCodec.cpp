/*
 * Converts between packed 8-bit RGBA pixels and PNG bytes in memory, through libpng's simplified
 * png_image API. Encoding asks libpng for the size first and then writes into a buffer of that
 * size. Decoding reads the header, checks it against the caller's limits and then reads the
 * pixels. Validation is a full decode whose pixels are dropped, so it costs as much time and
 * memory as decoding.
 */
#include "GPNGCodec.h"

#include <png.h>

#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;

// Reads the header into image; the caller frees it.
TUInt32 BeginRead(const std::vector<TByte>& pngBytes, TUInt32 maxWidth, TUInt32 maxHeight, png_image& image)
{
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // The length test comes first, so the signature compare never reads past a vector shorter than
    // 8 bytes.
    CHK_COND(kInfo, kLogId, pngBytes.size() < 8 || png_sig_cmp(pngBytes.data(), 0, 8) != 0,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(kInfo, kLogId, png_image_begin_read_from_memory(&image, pngBytes.data(), pngBytes.size()) == 0,
             CoreErrorCodes::kError);
    // The limits are tested on the header alone, before DecodeRGBA sizes its pixel buffer from
    // these numbers.
    CHK_COND(kInfo, kLogId, image.width == 0 || image.height == 0 || image.width > maxWidth || image.height > maxHeight,
             CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GPNGCodec::EncodeRGBA(TUInt32 width, TUInt32 height, const std::vector<TByte>& rgba,
                              std::vector<TByte>& pngBytes)
{
    pngBytes.clear();
    CHK_COND(kErr, kLogId, width == 0 || height == 0 || rgba.size() != static_cast<size_t>(width) * height * 4,
             CoreErrorCodes::kInvalidParam);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng just reports the needed size. The row stride of 0 means tightly
    // packed rows, which the size check above guarantees.
    CHK_COND(kErr, kLogId, png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0,
             CoreErrorCodes::kError);
    pngBytes.resize(size);
    const int written = png_image_write_to_memory(&image, pngBytes.data(), &size, 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (written == 0)
    {
        pngBytes.clear();
        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kError);
    }
    pngBytes.resize(size);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPNGCodec::DecodeRGBA(const std::vector<TByte>& pngBytes, TUInt32 maxWidth, TUInt32 maxHeight,
                              TUInt32& width, TUInt32& height, std::vector<TByte>& rgba)
{
    rgba.clear();
    png_image image;
    const TUInt32 err = BeginRead(pngBytes, maxWidth, maxHeight, image);
    if (err != 0)
    {
        // BeginRead zeroes the image before its first check, so this free also works when libpng
        // was never reached.
        png_image_free(&image);
        return err;
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it: 100 x 50 pixels in RGBA
    // give 20000 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    const int finished = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (finished == 0)
    {
        rgba.clear();
        CHK_FAIL(kInfo, kLogId, CoreErrorCodes::kError);
    }
    width = image.width;
    height = image.height;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GPNGCodec::Validate(const std::vector<TByte>& pngBytes, TUInt32 maxWidth, TUInt32 maxHeight,
                            TUInt32* pWidth, TUInt32* pHeight)
{
    TUInt32 width = 0, height = 0;
    std::vector<TByte> rgba;
    CHK_ERR(kInfo, kLogId, DecodeRGBA(pngBytes, maxWidth, maxHeight, width, height, rgba));
    if (pWidth != nullptr)
        *pWidth = width;
    if (pHeight != nullptr)
        *pHeight = height;
    return CoreErrorCodes::kSuccess;
}
