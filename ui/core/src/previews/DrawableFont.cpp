/*
 * Opens a face of a font file and reports its names, coverage and measurements at a fractional
 * point size. The creating functions all end in Open, which loads the face at a whole pixel size
 * and keeps the factor to the requested size. Glyph boxes and line metrics are read from the
 * FreeType face and multiplied by that factor; their y axis points up from the baseline. Coverage
 * is worked out once, on first request.
 */
#include "DrawableFont.h"

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
// fcfreetype.h needs FreeType's and fontconfig's declarations first.
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFont.h"
#include "GFontFile.h"

namespace
{
const char* const kLogId = "Previews";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// Guards gSystemFamily. Readers take a copy under the lock, so no reference to the string leaves
// it.
std::mutex gSystemFamilyLock;
std::string gSystemFamily = "sans-serif";

FT_Face FaceOf(const GFont& font)
{
    return static_cast<FT_Face>(font.GetFTFace());
}

std::string PostScriptNameOf(FT_Face face)
{
    // FreeType returns null for a face without a PostScript name; a std::string must not be built
    // from that.
    const char* name = FT_Get_Postscript_Name(face);
    return name != nullptr ? name : "";
}

// The index of the face with the PostScript name in the file, 0 when none
// has it or the file cannot be read (the open then reports why). Font files
// lie wherever their user keeps them: GFontFile opens only a regular file,
// without waiting. FreeType reads only the parts of a font it needs, so no
// size bound applies.
TUInt32 FaceIndexFor(const std::string& path, const std::string& postScriptName)
{
    GFontFile file;
    if (postScriptName.empty() || file.Open(path) != 0)
        return 0;
    // A library of its own serves just this search. Each face must be released before the library
    // that made it.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return 0;
    TUInt32 found = 0;
    FT_Face face = nullptr;
    // To FreeType a negative index asks about the file, so this first face serves only to read
    // num_faces.
    if (file.NewFace(library, -1, &face) == 0)
    {
        const FT_Long faces = face->num_faces;
        FT_Done_Face(face);
        for (FT_Long i = 0; i < faces; ++i)
        {
            // A damaged face is passed over, so the faces after it can still match.
            if (file.NewFace(library, i, &face) != 0)
                continue;
            // Compared before the face is released, because the name belongs to the face.
            const bool match = PostScriptNameOf(face) == postScriptName;
            FT_Done_Face(face);
            if (match)
            {
                found = static_cast<TUInt32>(i);
                break;
            }
        }
    }
    FT_Done_FreeType(library);
    return found;
}
}  // namespace

DrawableFont::~DrawableFont() = default;

// The output is cleared first and set only after the font is complete, so a failure leaves it null
// and not half built.
TUInt32 DrawableFont::Open(const std::string& path, TUInt32 faceIndex, double pointSize, TPtr& font)
{
    font.reset();
    // Comparing NaN with 0 gives false, and isfinite stops infinity, so both fail here and never
    // reach the conversion to an integer.
    CHK_TRUE(kErr, kLogId, pointSize > 0 && std::isfinite(pointSize), CoreErrorCodes::kInvalidParam);
    // Whole pixels for GFont; past its cap the cap's face is scaled.
    const double rounded = std::max(1.0, std::round(pointSize));
    // 12.4 points load at 12 pixels with a scale of 12.4 / 12, about 1.033. 0.3 points round to 0,
    // are raised to 1 pixel and get a scale of 0.3.
    const TUInt32 pixels = static_cast<TUInt32>(std::min<double>(rounded, GFont::kMaxPixelSize));
    TPtr made(new DrawableFont());
    CHK_ERR(kErr, kLogId, GFont::CreateFromFile(path, faceIndex, pixels, made->mFont));
    made->mPath = path;
    made->mFaceIndex = faceIndex;
    made->mPointSize = pointSize;
    made->mScale = pointSize / pixels;
    font = made;
    return CoreErrorCodes::kSuccess;
}

TUInt32 DrawableFont::CreateFromFile(const std::string& path, const std::string& postScriptName, double pointSize,
                                     TPtr& font)
{
    return Open(path, FaceIndexFor(path, postScriptName), pointSize, font);
}

TUInt32 DrawableFont::CreateFromFileFace(const std::string& path, TUInt32 faceIndex, double pointSize, TPtr& font)
{
    return Open(path, faceIndex, pointSize, font);
}

void DrawableFont::SetSystemFontFamily(const std::string& family)
{
    std::lock_guard<std::mutex> guard(gSystemFamilyLock);
    gSystemFamily = family.empty() ? "sans-serif" : family;
}

std::string DrawableFont::GetSystemFontFamily()
{
    std::lock_guard<std::mutex> guard(gSystemFamilyLock);
    return gSystemFamily;
}

TUInt32 DrawableFont::CreateSystemFont(double pointSize, TPtr& font)
{
    // Cleared here too, since matching the family can fail before Open gets to do it.
    font.reset();
    std::string path;
    TUInt32 index = 0;
    CHK_ERR(kErr, kLogId, GFont::MatchFamilyFile(GetSystemFontFamily(), nullptr, path, index));
    return Open(path, index, pointSize, font);
}

// Opens the file again, so the new font has a face of its own. LoadInkBoxes depends on this to
// give each thread a separate one.
TUInt32 DrawableFont::CreateAtSize(double pointSize, TPtr& font) const
{
    return Open(mPath, mFaceIndex, pointSize, font);
}

std::string DrawableFont::GetPostScriptName() const
{
    return PostScriptNameOf(FaceOf(*mFont));
}

std::string DrawableFont::GetFamilyName() const
{
    return mFont->GetFamilyName();
}

TUInt32 DrawableFont::GetNumberOfGlyphs() const
{
    return static_cast<TUInt32>(FaceOf(*mFont)->num_glyphs);
}

TUInt32 DrawableFont::GetGlyphForCodePoint(TUInt32 codePoint) const
{
    return FT_Get_Char_Index(FaceOf(*mFont), codePoint);
}

// Although const, this loads into the face's single glyph slot and overwrites the previous glyph.
// Two threads must therefore not call it on the same font.
SPreviewRect DrawableFont::GetBoundingRectForGlyph(TUInt32 glyph) const
{
    FT_Face face = FaceOf(*mFont);
    if (glyph >= static_cast<TUInt32>(face->num_glyphs))
        return {};
    // Unhinted, so boxes scale with the size and match the outlines drawn.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return {};
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    // No ink, as for a space, gives the zero rectangle that callers recognise with IsZero.
    if (m.width == 0 || m.height == 0)
        return {};
    const double s = mScale / 64.0;
    // FreeType counts 64 units to a pixel, and horiBearingY is the top edge. With a scale of 1, a
    // bearing of 640 and a height of 768 give y = -2 and height 12, so the top is at 10.
    return {m.horiBearingX * s, (m.horiBearingY - m.height) * s, m.width * s, m.height * s};
}

SPreviewRect DrawableFont::GetBoundingRectForFont() const
{
    FT_Face face = FaceOf(*mFont);
    // A bitmap face has no design units to scale, so the box is made from the line metrics and is
    // one point size wide.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return {0, -GetDescender(), GetPointSize(), GetAscender() + GetDescender()};
    // The box is in design units and goes straight to points without mScale: at 2048 units per em
    // and 24 points, 1024 units become 12.
    const double s = mPointSize / face->units_per_EM;
    const FT_BBox& b = face->bbox;
    return {b.xMin * s, b.yMin * s, (b.xMax - b.xMin) * s, (b.yMax - b.yMin) * s};
}

double DrawableFont::GetAscender() const
{
    return FaceOf(*mFont)->size->metrics.ascender / 64.0 * mScale;
}

double DrawableFont::GetDescender() const
{
    // FreeType gives the depth below the baseline as a negative number. It is turned positive
    // here: -256 becomes 4 at a scale of 1.
    return -FaceOf(*mFont)->size->metrics.descender / 64.0 * mScale;
}

double DrawableFont::GetLineGap() const
{
    const FT_Size_Metrics& m = FaceOf(*mFont)->size->metrics;
    // The descender is negative, so adding it subtracts the depth: (1280 - 960 - 256) / 64 = 1. A
    // face whose height is less than both parts together gets a gap of 0.
    return std::max<double>(0, (m.height - m.ascender + m.descender) / 64.0 * mScale);
}

double DrawableFont::GetDefaultLineHeight() const
{
    return GetAscender() + GetDescender() + GetLineGap();
}

bool DrawableFont::IsColorFont() const
{
    return FT_HAS_COLOR(FaceOf(*mFont));
}

bool DrawableFont::IsScalable() const
{
    return FT_IS_SCALABLE(FaceOf(*mFont));
}

std::shared_ptr<const GCharacterSet> DrawableFont::GetCoveredCharacterSet() const
{
    // Callers on several threads may ask at once: one computes and the others wait. The face does
    // not change after opening, so the result stays valid.
    std::call_once(mCoverageOnce,
                   [this]
                   {
                       std::vector<GCharacterSet::TRange> ranges;
                       // If fontconfig gives no set, the ranges stay empty and the caller still
                       // gets a valid, empty coverage instead of null.
                       FcCharSet* set = FcFreeTypeCharSet(FaceOf(*mFont), nullptr);
                       if (set != nullptr)
                       {
                           FcChar32 map[FC_CHARSET_MAP_SIZE];
                           FcChar32 next = 0;
                           // Fontconfig hands out the set in pages of 256 code points in rising
                           // order, each as a bit map of 32-bit words.
                           for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
                                base = FcCharSetNextPage(set, map, &next))
                               for (unsigned word = 0; word < FC_CHARSET_MAP_SIZE; ++word)
                                   for (unsigned bit = 0; bit < 32; ++bit)
                                       if ((map[word] >> bit) & 1u)
                                       {
                                           // Base 0, word 2 and bit 1 give 65, the letter A.
                                           const TUInt32 cp = base + word * 32 + bit;
                                           // Code points arrive in rising order, so looking at the
                                           // last range is enough: after 65 to 70, 71 extends it
                                           // and 73 starts a new one.
                                           if (!ranges.empty() && ranges.back().second + 1 == cp)
                                               ranges.back().second = cp;
                                           else
                                               ranges.emplace_back(cp, cp);
                                       }
                           FcCharSetDestroy(set);
                       }
                       mCoverage = std::make_shared<const GCharacterSet>(std::move(ranges));
                   });
    return mCoverage;
}
