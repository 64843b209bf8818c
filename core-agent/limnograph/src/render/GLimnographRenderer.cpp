/*
 * Opens the wanted face of a font file and turns it into either glyph masks or a transparent PNG.
 * Both entry points go through OpenFace; the masks then come straight from FreeType's rendered
 * glyphs, while the PNG is drawn by GTextPainter on a GCanvas and converted to alpha. Output
 * containers are emptied first, and nothing is kept between calls.
 */
#include "GLimnographRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GCheck.h"
#include "GFont.h"
#include "GPNGCodec.h"
#include "GTextPainter.h"

namespace
{
const char* const kLogId = "Limnograph";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;

// The face of the file that carries the PostScript name, at the size.
TUInt32 OpenFace(const std::string& path, const std::string& postscriptName, TUInt32 pixelSize,
                 boost::shared_ptr<GFont>& font)
{
    // Face 0 is opened first because it tells the number of faces and is also the fallback when no
    // name matches.
    CHK_ERR(kInfo, kLogId, GFont::CreateFromFile(path, 0, pixelSize, font));
    const FT_Long faces = static_cast<FT_Face>(font->GetFTFace())->num_faces;
    for (FT_Long index = 0; !postscriptName.empty() && index < faces; ++index)
    {
        boost::shared_ptr<GFont> candidate = font;
        // Index 0 reuses the font already open. A face that cannot be opened is skipped, so the
        // ones after it are still searched.
        if (index > 0 && GFont::CreateFromFile(path, static_cast<TUInt32>(index), pixelSize, candidate) != 0)
            continue;
        // FreeType returns null for a face without a PostScript name.
        const char* name = FT_Get_Postscript_Name(static_cast<FT_Face>(candidate->GetFTFace()));
        if (name != nullptr && postscriptName == name)
        {
            font = candidate;
            break;
        }
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GLimnographRenderer::RenderGlyphMasks(const std::string& path, const std::string& postscriptName,
                                              const std::set<TUInt32>& codepoints,
                                              std::map<TUInt32, GKSBitmask>& masks)
{
    masks.clear();
    boost::shared_ptr<GFont> font;
    CHK_ERR(kInfo, kLogId, OpenFace(path, postscriptName, kGlyphPixelSize, font));
    FT_Face face = static_cast<FT_Face>(font->GetFTFace());
    std::vector<TByte> pixels;
    for (TUInt32 codepoint : codepoints)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, codepoint);
        // Glyph 0 is FreeType's answer for an unmapped character. Embedded bitmaps are ignored, so
        // the mask comes from the outline at the requested size.
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Besides empty glyphs this keeps out sides that would be cut by the casts to TUInt16
        // below.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0 ||
            bitmap.width > 0xFFFF || bitmap.rows > 0xFFFF)
            continue;
        // The mask reads ink below 128: coverage inverted, rows packed.
        pixels.assign(static_cast<size_t>(bitmap.width) * bitmap.rows, 0);
        for (unsigned int row = 0; row < bitmap.rows; ++row)
        {
            // A negative pitch means the rows are stored bottom up: with 3 rows and a pitch of -8,
            // the top row starts at byte 16 and the last one at byte 0.
            const unsigned char* source =
                bitmap.pitch >= 0 ? bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch
                                  : bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
            for (unsigned int column = 0; column < bitmap.width; ++column)
                pixels[static_cast<size_t>(row) * bitmap.width + column] = static_cast<TByte>(255 - source[column]);
        }
        GKSBitmask mask;
        if (mask.ReadFromRawPixels(pixels.data(), static_cast<TUInt16>(bitmap.width),
                                   static_cast<TUInt16>(bitmap.rows), GKSBitmask::kSupportedWidth, bitmap.width, 1,
                                   0) != 0 ||
            mask.GetHeight() == 0)
            continue;
        masks[codepoint] = mask;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLimnographRenderer::RenderPNG(const std::string& path, const std::string& postscriptName,
                                       const std::string& text, TUInt32 width, TUInt32 height, TUInt32 fontSize,
                                       std::vector<TByte>& png)
{
    png.clear();
    CHK_COND(kErr, kLogId, width == 0 || height == 0 || width > kMaxPNGSide || height > kMaxPNGSide || fontSize == 0,
             CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GFont> font;
    CHK_ERR(kErr, kLogId, OpenFace(path, postscriptName, fontSize, font));
    GCanvas canvas(width, height);
    CHK_ERR(kErr, kLogId, canvas.Initialize());
    CHK_ERR(kErr, kLogId, GTextPainter::DrawLine(canvas, *font, text, true));
    // The canvas is black on white: its darkness becomes the alpha of black.
    std::vector<TByte> rgba = canvas.GetPixels();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        // Alpha has to be taken before the colour is zeroed, as it comes from the red byte: black
        // 0 gives 255 (opaque), white 255 gives 0, and an edge value of 200 gives 55.
        rgba[i + 3] = static_cast<TByte>(255 - rgba[i]);
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    }
    CHK_ERR(kErr, kLogId, GPNGCodec::EncodeRGBA(width, height, rgba, png));
    return CoreErrorCodes::kSuccess;
}
