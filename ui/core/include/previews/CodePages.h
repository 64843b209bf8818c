#pragma once

// CodePages: the glyph lookup of one font for the glyph viewer, and the
// process-wide Unicode block list ("code pages") and plane table it walks.
//
// The block list is read once from the application's "Blocks.txt" (the
// Unicode Character Database's line format); blocks are shared by every
// lookup, and a setup refills their glyph sets for its own font, so they
// always describe the font set up last. A setup finds the glyph of every
// covered code point of the six scanned planes (0, 1, 2, 14, 15, 16),
// recording the highest code point per glyph, then adds the glyphs with
// ink that no code point reaches. Glyph 0 never enters.
//
// The bounding rectangle cache is shared by all lookups and keeps, with the
// rectangle, the font and glyph it was computed for, so one glyph window's
// lookup never answers another's box; a lookup whose font maps no code point
// answers the last rectangle unchanged.
//
// Main thread only (a large face's setup loads its glyph boxes on a few
// threads of its own, done before it returns).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DrawableFont.h"
#include "PreviewGeometry.h"

class FontProxy;

class CodePageObject
{
public:
    CodePageObject(const std::string& name, TUInt32 rangeStart, TUInt32 rangeEnd);

    const std::string& name() const { return mName; }
    TUInt32 rangeStart() const { return mRangeStart; }
    TUInt32 rangeEnd() const { return mRangeEnd; }
    bool codepointIsInRange(TUInt32 codePoint) const { return codePoint >= mRangeStart && codePoint <= mRangeEnd; }
    const std::set<TUInt32>& glyphs() const { return mGlyphs; }
    void clearGlyphs() { mGlyphs.clear(); }
    void insertGlyph(TUInt32 glyph) { mGlyphs.insert(glyph); }
    // "%@ - %x..%x - glyph count: %lu"
    std::string description() const;

private:
    std::string mName;
    TUInt32 mRangeStart;
    TUInt32 mRangeEnd;
    std::set<TUInt32> mGlyphs;
};

class CodePages
{
public:
    typedef std::shared_ptr<CodePageObject> TPage;
    // Glyph numbers 0 to 65533 are scanned for ink.
    static constexpr TUInt32 kGlyphNumberCount = 65534;

    static const std::vector<TPage>& codePages();
    // Parses block-list text as the resource is read (tests feed their own).
    static std::vector<TPage> parseBlocks(const std::string& text, TUInt32& highestEnd);
    static std::vector<std::string> fullPageList();
    static TPage codePageForCodePoint(TUInt32 codePoint);
    static void clearAllCodePages();
    static TUInt32 numPlanes() { return 6; }
    static TUInt32 planeNumber(TUInt32 index);
    static TUInt32 startOfPlaneForPlaneIndex(TUInt32 index);
    static TUInt32 endOfPlaneForPlaneIndex(TUInt32 index);
    static void prepareToBeDeallocated();

    // No font: an empty lookup that was never set up.
    CodePages(const DrawableFont::TPtr& font, const std::shared_ptr<FontProxy>& fontProxy, const TPage& codePage);
    ~CodePages();

    void setupForFont(const DrawableFont::TPtr& font);
    const DrawableFont::TPtr& font() const { return mFont; }
    const std::map<std::string, TPage>& codePagesWithGlyphs() const { return mCodePagesWithGlyphs; }
    void setSelectedCodePage(const TPage& page) { mSelectedCodePage = page; }
    const std::set<TUInt32>& glyphsInSelectedCodePage() const;
    const std::set<TUInt32>& glyphsInFont() const { return mGlyphsInFont; }
    TUInt32 glyphForCodepoint(TUInt32 codePoint) const;
    TUInt32 codepointForGlyph(TUInt32 glyph) const;
    TUInt32 validCodepointForSelectedCodepage() const;
    // Glyph 0: the union over the whole font.
    SPreviewRect boundingRectForFont(const DrawableFont::TPtr& font, TUInt32 glyph);

private:
    // The ink box of a glyph, from the setup's walk when the font is its own.
    SPreviewRect inkOfGlyph(const DrawableFont::TPtr& font, TUInt32 glyph) const;

    std::set<TUInt32> mGlyphsInFont;
    std::map<TUInt32, TUInt32> mGlyphsToCodepoints;
    std::map<std::string, TPage> mCodePagesWithGlyphs;
    TPage mSelectedCodePage;
    std::shared_ptr<FontProxy> mFontProxy;
    DrawableFont::TPtr mFont;
    std::vector<SPreviewRect> mBoundingRects;
};
