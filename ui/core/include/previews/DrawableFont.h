#pragma once

// DrawableFont: one face of a font file at a point size (1 point = 1 logical
// pixel), the font every preview, coverage test and glyph view draws and
// measures with. It is the face with the wanted PostScript name (a
// collection holds several), else the file's first face, opened through
// graphics' GFont (FreeType and HarfBuzz). GFont stops at 2048 pixels, so a
// larger size (waterfall lines reach thousands of points) keeps the
// 2048-pixel face and scales its measures and outlines by GetScale().
//
// Measures are in points in the font's own system: origin on the baseline,
// y growing upwards (as glyph bounding boxes are given). The covered
// character set is fontconfig's reading of the face's charmap, made once.
//
// A font belongs to one thread at a time (GFont's rule); the previews use
// theirs on the main thread. Fonts are shared by pointer and compared by
// identity, like the platform's font objects.

#include <memory>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "GCharacterSet.h"
#include "GTypes.h"
#include "PreviewGeometry.h"

class GFont;

class DrawableFont
{
public:
    typedef std::shared_ptr<DrawableFont> TPtr;

    ~DrawableFont();

    // kInvalidParam for a size not above 0; GFont's codes for a file it
    // cannot open. An empty postScriptName takes the first face.
    static TUInt32 CreateFromFile(const std::string& path, const std::string& postScriptName, double pointSize,
                                  TPtr& font);
    // The face fontconfig matches for the system font family (set by the
    // Qt half from its application font; "sans-serif" until then).
    static TUInt32 CreateSystemFont(double pointSize, TPtr& font);
    static void SetSystemFontFamily(const std::string& family);
    static std::string GetSystemFontFamily();
    // The face at an index of the file (fontconfig's fallback names faces so).
    static TUInt32 CreateFromFileFace(const std::string& path, TUInt32 faceIndex, double pointSize, TPtr& font);
    // The same face at another size.
    TUInt32 CreateAtSize(double pointSize, TPtr& font) const;

    double GetPointSize() const { return mPointSize; }
    const std::string& GetPath() const { return mPath; }
    TUInt32 GetFaceIndex() const { return mFaceIndex; }
    std::string GetPostScriptName() const;
    std::string GetFamilyName() const;
    TUInt32 GetNumberOfGlyphs() const;
    // 0 when the face maps no glyph to the code point.
    TUInt32 GetGlyphForCodePoint(TUInt32 codePoint) const;
    // The glyph's ink box; the zero rectangle for a glyph without outline
    // or out of range.
    SPreviewRect GetBoundingRectForGlyph(TUInt32 glyph) const;
    // The face's bounding box at this size.
    SPreviewRect GetBoundingRectForFont() const;
    // Positive distances; the line gap is what the face asks between lines.
    double GetAscender() const;
    double GetDescender() const;
    double GetLineGap() const;
    // Ascender + descender + line gap.
    double GetDefaultLineHeight() const;
    bool IsColorFont() const;
    bool IsScalable() const;

    std::shared_ptr<const GCharacterSet> GetCoveredCharacterSet() const;

    // The GFont behind it and the factor from its pixels to this size.
    const GFont& GetGFont() const { return *mFont; }
    double GetScale() const { return mScale; }

private:
    DrawableFont() = default;
    DrawableFont(const DrawableFont&) = delete;
    DrawableFont& operator=(const DrawableFont&) = delete;
    static TUInt32 Open(const std::string& path, TUInt32 faceIndex, double pointSize, TPtr& font);

    std::string mPath;
    TUInt32 mFaceIndex = 0;
    double mPointSize = 0;
    double mScale = 1;
    boost::shared_ptr<GFont> mFont;
    mutable std::once_flag mCoverageOnce;
    mutable std::shared_ptr<const GCharacterSet> mCoverage;
};
