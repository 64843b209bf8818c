/*
 * Opens a font face at a fixed pixel size and keeps the FreeType and HarfBuzz handles for it
 * together. A font is made from a file, or from the system's sans font after fontconfig has named
 * the file and face index. Creation fills the handles step by step and hands the font out once all
 * of them exist. The metrics and the raw handles are then read through the getters.
 */
#include "GFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFile.h"
#include "GHarfBuzzLibrary.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

// The handles start as null so that the destructor can tell how far creation got and release just
// that part.
struct GFont::SImpl
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
};

GFont::GFont(const std::string& path, TUInt32 pixelSize) : mPath(path), mPixelSize(pixelSize), mImpl(new SImpl()) {}

GFont::~GFont()
{
    // The order matters: the HarfBuzz font holds a reference to the face, and the face belongs to
    // the library. The function table cannot be null here, since hbFont was created through it.
    if (mImpl->hbFont != nullptr)
        GetHarfBuzzLibrary()->font_destroy(mImpl->hbFont);
    if (mImpl->face != nullptr)
        FT_Done_Face(mImpl->face);
    if (mImpl->library != nullptr)
        FT_Done_FreeType(mImpl->library);
    delete mImpl;
}

TUInt32 GFont::CreateFromFile(const std::string& path, TUInt32 faceIndex, TUInt32 pixelSize,
                              boost::shared_ptr<GFont>& font)
{
    font.reset();
    CHK_COND(kErr, kLogId, pixelSize == 0 || pixelSize > kMaxPixelSize, CoreErrorCodes::kInvalidParam);
    GFontFile file;
    CHK_ERR(kErr, kLogId, file.Open(path));
    const SHarfBuzzLibrary* hb = GetHarfBuzzLibrary();
    CHK_NULL(kErr, kLogId, hb, CoreErrorCodes::kNotSupported);
    // From here an early return destroys the object, which releases the handles made so far, while
    // the caller's pointer stays empty.
    boost::shared_ptr<GFont> made(new GFont(path, pixelSize));
    CHK_COND(kErr, kLogId, FT_Init_FreeType(&made->mImpl->library) != 0, CoreErrorCodes::kError);
    CHK_COND(kErr, kLogId,
             file.NewFace(made->mImpl->library, static_cast<long>(faceIndex), &made->mImpl->face) != 0,
             CoreErrorCodes::kNotSupported);
    // A width of 0 tells FreeType to use the height for both.
    CHK_COND(kErr, kLogId, FT_Set_Pixel_Sizes(made->mImpl->face, 0, pixelSize) != 0, CoreErrorCodes::kNotSupported);
    // Referenced: HarfBuzz leaves the face to us.
    made->mImpl->hbFont = hb->ft_font_create_referenced(made->mImpl->face);
    CHK_NULL(kErr, kLogId, made->mImpl->hbFont, CoreErrorCodes::kError);
    font = made;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFont::CreateSystemFont(TUInt32 pixelSize, bool bBold, boost::shared_ptr<GFont>& font)
{
    font.reset();
    // "sans" is what fontconfig makes of the name "sans-serif".
    const TSInt32 weight = bBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    std::string path;
    TUInt32 index = 0;
    CHK_ERR(kErr, kLogId, MatchFamilyFile("sans", &weight, path, index));
    CHK_ERR(kErr, kLogId, CreateFromFile(path, index, pixelSize, font));
    return CoreErrorCodes::kSuccess;
}

// Finds the installed font nearest to the request, so the file may belong to another family than
// the one asked for. A null weight leaves the weight to fontconfig's defaults.
TUInt32 GFont::MatchFamilyFile(const std::string& family, const TSInt32* weight, std::string& path, TUInt32& faceIndex)
{
    path.clear();
    faceIndex = 0;
    CHK_COND(kErr, kLogId, FcInit() == FcFalse, CoreErrorCodes::kError);
    FcPattern* pattern = FcPatternCreate();
    CHK_NULL(kErr, kLogId, pattern, CoreErrorCodes::kError);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (weight != nullptr)
        FcPatternAddInteger(pattern, FC_WEIGHT, *weight);
    // Fontconfig expects both substitutions before the match: first the configured aliases, then
    // defaults for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    CHK_NULL(kErr, kLogId, match, CoreErrorCodes::kNotFound);
    FcChar8* file = nullptr;
    int index = 0;
    const bool hasFile = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The string belongs to the match, so it is copied before the pattern is destroyed.
    if (hasFile)
        path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    CHK_TRUE(kErr, kLogId, hasFile, CoreErrorCodes::kNotFound);
    faceIndex = static_cast<TUInt32>(index);
    return CoreErrorCodes::kSuccess;
}

std::string GFont::GetFamilyName() const
{
    return mImpl->face->family_name != nullptr ? mImpl->face->family_name : "";
}

bool GFont::HasGlyph(TUInt32 codePoint) const
{
    // Index 0 is the missing-glyph shape, returned for code points the font does not map.
    return FT_Get_Char_Index(mImpl->face, codePoint) != 0;
}

TSInt32 GFont::GetAscender() const
{
    // FreeType's metrics count 1/64 pixels: 1216 gives 19.
    return static_cast<TSInt32>(mImpl->face->size->metrics.ascender >> 6);
}

TSInt32 GFont::GetDescender() const
{
    // FreeType's descender is negative below the baseline, and this returns it as a positive
    // depth. The shift rounds down before the sign changes, so -300 gives -5 and then 5.
    return static_cast<TSInt32>(-(mImpl->face->size->metrics.descender >> 6));
}

void* GFont::GetFTFace() const
{
    // Borrowed, like the HarfBuzz font below: the destructor releases it, so it must not outlive
    // this object.
    return mImpl->face;
}

void* GFont::GetHBFont() const
{
    return mImpl->hbFont;
}
