#pragma once

// FontPreviewCachedInfo: everything one preview layout cache keeps for one
// font: which text the font's preview shows (the user's, a ready-made
// sample the font can draw, or a placeholder saying why nothing can be
// drawn), the styled text of the cache's mode, its layout at the cache's
// width, the drawable font at the cache's size, the row height, and the
// status of the last font request.
//
// The coverage test lays the text out in the tested font alone: a
// character the font lacks gives glyph 0 and fails the test, never a glyph
// of a fallback font. A pending (3) or failed (4) request is not repeated
// until someone resets the status to -1. While the entry holds a font a
// request returned, it holds one reference on it, given back through the
// cache when the font is replaced or dropped.
//
// Main thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DrawableFont.h"
#include "NoSubTextStorage.h"
#include "PreviewTextLayout.h"

class FontProxy;
class FontPreviewCachedInfo;

// What an entry asks of its preview layout cache.
class IFontPreviewLayoutCache
{
public:
    virtual ~IFontPreviewLayoutCache() = default;
    virtual float previewPaneWidth(const FontPreviewCachedInfo& entry) = 0;
    virtual float previewTextSize() = 0;
    virtual TSInt32 previewMode() = 0;
    virtual std::string previewText() = 0;
    // The preview activation cache's request: its code and, with 0, the font.
    virtual TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                          DrawableFont::TPtr& drawable) = 0;
    virtual void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>& font) = 0;
    // The preview configuration's ready-made sample texts, in order.
    virtual std::vector<std::string> alternativePreviews() = 0;
};

class FontPreviewCachedInfo
{
public:
    enum EPreviewMode : TSInt32
    {
        kPreviewMode_ABC123 = 0,
        kPreviewMode_Waterfall = 1,
        kPreviewMode_Paragraph = 2,
        kPreviewMode_TypeLine = 3,
        kPreviewMode_WebPage = 4,
        kPreviewMode_TemplateComp = 5
    };
    static constexpr TUInt32 kGlyphNotDef = 0;
    static constexpr float kNoCacheWidth = 500;
    static constexpr float kFailedRowHeight = 24;
    static const char* const kNumberOfWaterfallLinesKey;  // "NumberOfWaterfallLinesInPreview"
    static const char* const kPreviewFontMissingText;
    static const char* const kPreviewFontWindowsOnlyText;
    static const char* const kPreviewGeneratingPreviewText;
    static const char* const kPreviewFontNotAvailableText;
    // a-z, A-Z, 0-9 and 31 ASCII signs.
    static const std::string& fallbackSample();

    static void globalInit();
    static void prepareToBeDeallocated();
    static TUInt32 getNextGenerationNumber();

    static bool canDrawGlyph(TUInt32 glyph, const DrawableFont* font);
    static bool canLayoutCharacters(const std::string& text, const DrawableFont::TPtr& font, bool fullMatch,
                                    bool earlyTerm);
    static std::string grabGlyphs(TUInt64 count, const DrawableFont::TPtr& font,
                                  const std::shared_ptr<const GCharacterSet>& coverage);

    FontPreviewCachedInfo(const std::shared_ptr<FontProxy>& font, IFontPreviewLayoutCache* cache);
    ~FontPreviewCachedInfo();
    FontPreviewCachedInfo(const FontPreviewCachedInfo&) = delete;
    FontPreviewCachedInfo& operator=(const FontPreviewCachedInfo&) = delete;
    std::unique_ptr<FontPreviewCachedInfo> copyWithOwningCache(IFontPreviewLayoutCache* cache) const;
    std::unique_ptr<FontPreviewCachedInfo> copy() const { return copyWithOwningCache(mOwningCache); }
    void owningCacheDealloced();

    // Text side.
    bool canDrawPreviewString(const std::string& text, const DrawableFont::TPtr& font,
                              const std::shared_ptr<const GCharacterSet>& coverage) const;
    void constructPreviewStringForMatch(const std::string& candidate);
    void constructPreviewStringMatches();
    std::string encodingAwarePreviewString(const std::optional<std::string>& text);
    PreviewAttributedString generatePreviewTextAttributedStringFromUserString(const std::optional<std::string>& text);
    static float calcWaterfallPointSizeForLine(TUInt32 line, float base);
    bool isDefaultPreviewString() const { return mIsDefaultPreviewString; }
    const std::optional<std::string>& customPreviewString() const { return mCustomPreviewString; }

    // Font and layout.
    bool generateNSFontAtPointSize(float size);
    void setCachedNSFont(const DrawableFont::TPtr& font);
    void initializeLayoutClasses();
    void assureLayoutObjectsAndFontAreBuilt();
    void setPreviewText(const std::optional<std::string>& text);
    void updatePreviewTextSize(float size);
    void purgeCachedLayoutInfo();
    void setTextContainerWidth(float width);
    float textContainerWidth() const;

    // Measurements.
    void calculateRowHeightBuildingCachedInfoAsNeeded();
    float rowHeight();
    float rowHeightNoGenerate() const { return mRowHeight; }
    void setRowHeight(float height) { mRowHeight = height; }
    SPreviewRect usedSizeForCurrentPreviewInfo();
    SPreviewRect minimumBoundingRect();

    const std::shared_ptr<FontProxy>& fontProxy() const { return mFontProxy; }
    PreviewTextLayout* layoutManager() const { return mLayoutManager.get(); }
    const std::shared_ptr<NoSubTextStorage>& textStorage() const { return mTextStorage; }
    const DrawableFont::TPtr& cachedNSFont() const { return mCachedNSFont; }
    TUInt32 generationNumber() const { return mGenerationNumber; }
    void setGenerationNumber(TUInt32 number) { mGenerationNumber = number; }
    TSInt32 lastFontRequestStatus() const { return mLastFontRequestStatus; }
    void setLastFontRequestStatus(TSInt32 status) { mLastFontRequestStatus = status; }
    bool layoutPurged() const { return mLayoutPurged; }
    int generationComparision(const FontPreviewCachedInfo& other) const;
    static TUInt32 countOfCachedNSTextStorageObjs() { return 1; }

private:
    std::shared_ptr<const GCharacterSet> coverage() const;
    PreviewAttributedString placeholder() const;
    void applyPostScriptSpacing(PreviewAttributedString& text) const;

    IFontPreviewLayoutCache* mOwningCache;
    std::shared_ptr<FontProxy> mFontProxy;
    TUInt32 mGenerationNumber;
    TSInt32 mLastFontRequestStatus = -1;
    bool mIsDefaultPreviewString = true;
    bool mLayoutPurged = false;
    std::unique_ptr<PreviewTextLayout> mLayoutManager;
    std::shared_ptr<NoSubTextStorage> mTextStorage;
    bool mHasContainer = false;
    DrawableFont::TPtr mCachedNSFont;
    float mRowHeight = 0;
    std::set<std::string> mValidatedPreviewSet;
    std::set<std::string> mCanRenderAlternativePreviewsSet;
    std::optional<std::string> mCustomPreviewString;
};
