#pragma once

// GFont: one face of a font file at a pixel size (the size in points at 72
// dpi), ready for drawing text with GTextPainter. Made from a file (read
// straight from it, no activation needed) or as the system font, the face
// fontconfig matches for "sans-serif". Each font has its own FreeType
// library, so fonts may be used on different threads; one font belongs to
// one thread at a time.

#include <string>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class GFont
{
public:
    // Sizes beyond this are refused (a size from outside would otherwise
    // make glyph bitmaps of any size).
    static constexpr TUInt32 kMaxPixelSize = 2048;

    ~GFont();

    // kFileNotFound (GFileSystem) for a missing file or anything but a
    // regular file at the path (GFontFile), kNotSupported for a file
    // FreeType cannot read as a font, kInvalidParam for a size of 0 or
    // above kMaxPixelSize. The font's path is the one given.
    static TUInt32 CreateFromFile(const std::string& path, TUInt32 faceIndex, TUInt32 pixelSize,
                                  boost::shared_ptr<GFont>& font);
    // The system font of the size, in its bold face when bBold is set.
    static TUInt32 CreateSystemFont(TUInt32 pixelSize, bool bBold, boost::shared_ptr<GFont>& font);
    // The file and face index of fontconfig's best match for the family, at
    // the weight when given (fontconfig's scale); kNotFound without one.
    static TUInt32 MatchFamilyFile(const std::string& family, const TSInt32* weight, std::string& path,
                                   TUInt32& faceIndex);

    const std::string& GetPath() const { return mPath; }
    TUInt32 GetPixelSize() const { return mPixelSize; }
    std::string GetFamilyName() const;
    // Whether the face maps the code point to a glyph.
    bool HasGlyph(TUInt32 codePoint) const;
    // Ascender and descender (positive below the baseline), in pixels.
    TSInt32 GetAscender() const;
    TSInt32 GetDescender() const;

    // The FreeType face and HarfBuzz font, for GTextPainter.
    void* GetFTFace() const;
    void* GetHBFont() const;

private:
    struct SImpl;
    GFont(const std::string& path, TUInt32 pixelSize);
    GFont(const GFont&) = delete;
    GFont& operator=(const GFont&) = delete;

    std::string mPath;
    TUInt32 mPixelSize;
    SImpl* mImpl;
};
