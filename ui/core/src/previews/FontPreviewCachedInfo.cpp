/*
 * Builds and measures the preview of one font: styled sample text, a text layout and a row height,
 * all made on demand and dropped by a purge. A height request first makes sure that layout objects
 * and a font exist, then rebuilds the text if it was purged, and last measures the glyphs. The
 * font object comes from the owning cache and is handed back to it when replaced, so the cache
 * pointer must be valid or null at that time. A row height of 0 means "not measured yet". If no
 * font can be had, a localized placeholder takes the place of the sample. System fonts and
 * paragraph styles are shared by all instances through one lazily built set of constants.
 */
#include "FontPreviewCachedInfo.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "CodePages.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "PreviewUserDefaults.h"
#include "GlyphResources.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"
#include "SystemVersionUtils.h"

const char* const FontPreviewCachedInfo::kNumberOfWaterfallLinesKey = "NumberOfWaterfallLinesInPreview";
const char* const FontPreviewCachedInfo::kPreviewFontMissingText = "PreviewFontMissingText";
const char* const FontPreviewCachedInfo::kPreviewFontWindowsOnlyText = "PreviewFontWindowsOnlyText";
const char* const FontPreviewCachedInfo::kPreviewGeneratingPreviewText = "PreviewGeneratingPreviewText";
const char* const FontPreviewCachedInfo::kPreviewFontNotAvailableText = "PreviewFontNotAvailableText";

namespace
{
// Results of the cache's generateNSFontForFont. With no font held, 3 and 4 stop further requests
// in generateNSFontAtPointSize, while 6 lets the next call ask again. Both 3 and 6 show the
// "generating" placeholder.
const TSInt32 kStatusReady = 0;
const TSInt32 kStatusPending = 3;
const TSInt32 kStatusNoDrawableFont = 4;
const TSInt32 kStatusBridgePending = 6;
const TSInt32 kFontType_Postscript = 2;
// Highest line index, not a line count: the waterfall loop runs from 0 up to and including it, so
// 2 gives up to three sizes.
const TUInt32 kDefaultWaterfallLines = 2;
const TUInt32 kMaxWaterfallLines = 11;
const double kPlaceholderFontSize = 11;
const double kWaterfallLabelFontSize = 9;
const float kMinimumBoundingWidth = 10000;

struct SClassConstants
{
    SPreviewParagraphStyle singleLine{SPreviewParagraphStyle::kLineBreak_Clip};
    SPreviewParagraphStyle waterfall{SPreviewParagraphStyle::kLineBreak_Clip};
    SPreviewParagraphStyle paragraph{SPreviewParagraphStyle::kLineBreak_WordWrap};
    SPreviewAttributes placeholder;
    DrawableFont::TPtr waterfallLabelFont;
};
// Empty until globalInit runs and again after prepareToBeDeallocated. Being optional, it lets the
// fonts inside be released before static destruction.
std::optional<SClassConstants> gConstants;
TUInt32 gGenerationCounter = 0;

// The reference points into gConstants, so it must not be kept across prepareToBeDeallocated.
const SClassConstants& Constants()
{
    FontPreviewCachedInfo::globalInit();
    return *gConstants;
}

// An unknown mode gives no style at all rather than a default one; the text is then built without
// a paragraph style.
std::optional<SPreviewParagraphStyle> StyleForMode(TSInt32 mode)
{
    const SClassConstants& c = Constants();
    switch (mode)
    {
        case FontPreviewCachedInfo::kPreviewMode_ABC123:
        case FontPreviewCachedInfo::kPreviewMode_TypeLine:
        case FontPreviewCachedInfo::kPreviewMode_WebPage:
        case FontPreviewCachedInfo::kPreviewMode_TemplateComp:
            return c.singleLine;
        case FontPreviewCachedInfo::kPreviewMode_Waterfall:
            return c.waterfall;
        case FontPreviewCachedInfo::kPreviewMode_Paragraph:
            return c.paragraph;
        default:
            return std::nullopt;
    }
}

// The point size is narrowed to float before the comparison. Otherwise a fractional size such as
// 12.1 would differ between float and double and cause a new font request each time. A null font
// matches no size.
bool SameSize(const DrawableFont::TPtr& font, float size)
{
    return font && static_cast<float>(font->GetPointSize()) == size;
}
}  // namespace

const std::string& FontPreviewCachedInfo::fallbackSample()
{
    // Built once, on first use: a-z, A-Z, 0-9, then punctuation. It is the last resort when
    // nothing could be sampled from the font.
    static const std::string sample = []
    {
        std::string s;
        for (char c = 'a'; c <= 'z'; ++c)
            s.push_back(c);
        for (char c = 'A'; c <= 'Z'; ++c)
            s.push_back(c);
        for (char c = '0'; c <= '9'; ++c)
            s.push_back(c);
        return s + "!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./";
    }();
    return sample;
}

void FontPreviewCachedInfo::globalInit()
{
    // Each constructor and each Constants() call comes through here, so repeated calls must cost
    // nothing and must not replace fonts in use.
    if (gConstants)
        return;
    gConstants.emplace();
    DrawableFont::TPtr placeholderFont;
    (void)DrawableFont::CreateSystemFont(kPlaceholderFontSize, placeholderFont);
    gConstants->placeholder = {placeholderFont, SPreviewParagraphStyle{SPreviewParagraphStyle::kLineBreak_Clip}};
    (void)DrawableFont::CreateSystemFont(kWaterfallLabelFontSize, gConstants->waterfallLabelFont);
}

void FontPreviewCachedInfo::prepareToBeDeallocated()
{
    // Affects every instance, since the constants are shared. A later Constants() call builds them
    // anew.
    gConstants.reset();
}

TUInt32 FontPreviewCachedInfo::getNextGenerationNumber()
{
    // Incremented before use, so the first instance gets 1. The counter is shared by all instances
    // and gives them their creation order.
    return ++gGenerationCounter;
}

// A glyph counts as drawable if it is not one of the reserved values and its bounding box has a
// positive width and height. A space has an empty box and so fails, which is why
// canLayoutCharacters strips whitespace before testing.
bool FontPreviewCachedInfo::canDrawGlyph(TUInt32 glyph, const DrawableFont* font)
{
    if (glyph == 0 || glyph == 0xFFFE || glyph == 0xFFFF || glyph == PreviewTextLayout::kControlGlyph ||
        font == nullptr)
        return false;
    const SPreviewRect box = font->GetBoundingRectForGlyph(glyph);
    return box.width > 0 && box.height > 0;
}

// With fullMatch, true means that every glyph can be drawn; without it, that at least one can. The
// result starts as fullMatch and flips at the first glyph that disproves it, never back, so
// earlyTerm saves work but does not alter the answer. Text with no glyphs left after stripping
// returns fullMatch itself: "  " passes a full match and fails a partial one.
bool FontPreviewCachedInfo::canLayoutCharacters(const std::string& text, const DrawableFont::TPtr& font, bool fullMatch,
                                                bool earlyTerm)
{
    const std::string stripped = StringUtils::stringByStrippingWhitespaceCharacters(text);
    // The tested font alone: a character it lacks must fail, not borrow a
    // fallback font's glyph.
    auto storage = std::make_shared<NoSubTextStorage>();
    storage->setDesiredFont(font);
    PreviewTextLayout layout;
    layout.setTextStorage(storage);
    storage->appendAttributedString(PreviewAttributedString::FromUTF8(stripped, {font, std::nullopt}));
    bool result = fullMatch;
    const size_t count = layout.numberOfGlyphs();
    for (size_t i = 0; i < count; ++i)
    {
        bool valid = false;
        const TUInt32 glyph = layout.glyphAtIndex(i, &valid);
        const bool drawable = valid && canDrawGlyph(glyph, font.get());
        if (drawable == !fullMatch)
        {
            result = !fullMatch;
            if (earlyTerm)
                break;
        }
    }
    return result;
}

// Collects up to count characters the font can draw, in plane order and then range order. Returns
// an empty string without a font, glyphs or coverage, and the caller must then supply a sample of
// its own.
std::string FontPreviewCachedInfo::grabGlyphs(TUInt64 count, const DrawableFont::TPtr& font,
                                              const std::shared_ptr<const GCharacterSet>& coverage)
{
    if (!font)
        return "";
    // Capped by the font's glyph count, so that a small font does not keep the scan looking for
    // more characters than it is likely to hold.
    const TUInt64 wanted = std::min<TUInt64>(count, font->GetNumberOfGlyphs());
    if (wanted == 0 || CodePages::numPlanes() == 0 || !coverage)
        return "";
    std::string sample;
    // Counts characters apart from the string's length, because one character may take several
    // bytes in UTF-8.
    TUInt64 collected = 0;
    for (TUInt32 index = 0; index < CodePages::numPlanes() && collected < wanted; ++index)
    {
        if (!coverage->HasMemberInPlane(CodePages::planeNumber(index)))
            continue;
        const TUInt32 first = CodePages::startOfPlaneForPlaneIndex(index);
        const TUInt32 last = CodePages::endOfPlaneForPlaneIndex(index);
        for (const GCharacterSet::TRange& range : coverage->Ranges())
        {
            if (range.second < first || range.first > last)
                continue;
            // A coverage range may cross a plane border, so it is clipped to the current plane. If
            // the plane is 0x10000 to 0x1FFFF, a range 0xFFF0 to 0x1000F is scanned here from
            // 0x10000 to 0x1000F; the rest belongs to the plane before.
            for (TUInt32 cp = std::max(range.first, first); cp <= std::min(range.second, last) && collected < wanted;
                 ++cp)
            {
                const std::optional<std::string> one = stringWithCodepoint(cp);
                // Coverage alone is not enough: the glyph must also have a visible shape. The
                // partial match matters here, since a whitespace character leaves no glyphs and so
                // is rejected; a full match would accept it.
                if (one && canLayoutCharacters(*one, font, false, true))
                {
                    sample += *one;
                    ++collected;
                }
            }
            if (collected >= wanted)
                break;
        }
    }
    return sample;
}

// The cache is held by plain pointer and not owned. No font is requested yet; that waits until
// text or a height is needed.
FontPreviewCachedInfo::FontPreviewCachedInfo(const std::shared_ptr<FontProxy>& font, IFontPreviewLayoutCache* cache)
    : mOwningCache(cache), mFontProxy(font)
{
    globalInit();
    mGenerationNumber = getNextGenerationNumber();
}

FontPreviewCachedInfo::~FontPreviewCachedInfo()
{
    purgeCachedLayoutInfo();
}

// The copy goes through the constructor and so gets a newer generation number than its source.
std::unique_ptr<FontPreviewCachedInfo> FontPreviewCachedInfo::copyWithOwningCache(IFontPreviewLayoutCache* cache) const
{
    auto copy = std::make_unique<FontPreviewCachedInfo>(mFontProxy, cache);
    if (mLastFontRequestStatus == kStatusNoDrawableFont)
    {
        // Carries the failure over so that the copy does not ask again for a font that cannot be
        // drawn. No text is built for it here.
        copy->mLastFontRequestStatus = kStatusNoDrawableFont;
        return copy;
    }
    // The copy gives its font back on its own (a print copy outlives or
    // dies before its source), so it takes a reference of its own.
    if (mCachedNSFont && cache)
    {
        // Asks at the source's current point size. The member is set directly, since a new copy
        // holds no earlier font to give back.
        DrawableFont::TPtr font;
        const TSInt32 status = cache->generateNSFontForFont(mFontProxy, mCachedNSFont->GetPointSize(), font);
        copy->mCachedNSFont = status == 0 ? font : nullptr;
        copy->mLastFontRequestStatus = status;
    }
    copy->setPreviewText(cache ? std::optional<std::string>(cache->previewText()) : std::nullopt);
    copy->calculateRowHeightBuildingCachedInfoAsNeeded();
    return copy;
}

void FontPreviewCachedInfo::owningCacheDealloced()
{
    // Must come before the pointer is cleared: the purge gives the font back through the cache,
    // and with a null pointer that step would be skipped.
    purgeCachedLayoutInfo();
    mOwningCache = nullptr;
}

std::shared_ptr<const GCharacterSet> FontPreviewCachedInfo::coverage() const
{
    return mFontProxy ? mFontProxy->coveredCharacterSet() : nullptr;
}

bool FontPreviewCachedInfo::canDrawPreviewString(const std::string& text, const DrawableFont::TPtr& font,
                                                 const std::shared_ptr<const GCharacterSet>&) const
{
    return canLayoutCharacters(text, font, true, true);
}

// Records the candidate as tested whether or not it passes; the second set holds those that
// passed. The first one to pass becomes the substitute sample, and later ones do not replace it.
void FontPreviewCachedInfo::constructPreviewStringForMatch(const std::string& candidate)
{
    mValidatedPreviewSet.insert(candidate);
    if (canDrawPreviewString(candidate, mCachedNSFont, coverage()))
    {
        mCanRenderAlternativePreviewsSet.insert(candidate);
        if (!mCustomPreviewString)
            mCustomPreviewString = candidate;
    }
}

// Leaves mCustomPreviewString set in every case: the first drawable alternative in the cache's
// order, else characters sampled from the font, else the built-in fallback.
void FontPreviewCachedInfo::constructPreviewStringMatches()
{
    if (mOwningCache)
        for (const std::string& candidate : mOwningCache->alternativePreviews())
            constructPreviewStringForMatch(candidate);
    if (!mCustomPreviewString)
    {
        std::string sample =
            grabGlyphs(PreviewActivationManager::numberOfGlyphsToScanFromFont(), mCachedNSFont, coverage());
        mCustomPreviewString = sample.empty() ? fallbackSample() : sample;
    }
}

// Chooses the text to show. A stock sample the font cannot fully draw is replaced by the
// substitute, while text that is not among the cache's alternatives is returned as it is. Without
// text or a font the result is empty.
std::string FontPreviewCachedInfo::encodingAwarePreviewString(const std::optional<std::string>& text)
{
    if (!text || !mCachedNSFont)
        return "";
    if (mCanRenderAlternativePreviewsSet.count(*text) != 0)
        return *text;
    const std::vector<std::string> samples =
        mOwningCache ? mOwningCache->alternativePreviews() : std::vector<std::string>();
    // The user's own wording is neither tested nor swapped, even if the font lacks some of its
    // characters.
    if (std::find(samples.begin(), samples.end(), *text) == samples.end())
        return *text;
    std::optional<std::string> chosen;
    // Tested before, yet not in the set of drawable samples checked above, so it failed then. The
    // substitute is used without a new layout test.
    if (mValidatedPreviewSet.count(*text) != 0)
        chosen = mCustomPreviewString;
    else
    {
        constructPreviewStringMatches();
        constructPreviewStringForMatch(*text);
        chosen = mCanRenderAlternativePreviewsSet.count(*text) != 0 ? text : mCustomPreviewString;
    }
    return chosen.value_or("");
}

// The order of the tests sets the priority: a missing font is reported as missing even while a
// request is pending, and a font for another platform comes next. What matches none of these is
// "not available".
PreviewAttributedString FontPreviewCachedInfo::placeholder() const
{
    const char* key = kPreviewFontNotAvailableText;
    if (mFontProxy && mFontProxy->activationMode() == FontProxy::kActivationMode_missing)
        key = kPreviewFontMissingText;
    else if (mFontProxy && mFontProxy->isOtherPlatformFont())
        key = kPreviewFontWindowsOnlyText;
    else if (mLastFontRequestStatus == kStatusPending || mLastFontRequestStatus == kStatusBridgePending)
        key = kPreviewGeneratingPreviewText;
    return PreviewAttributedString::FromUTF8(GLocalizedStrings::Get(key), Constants().placeholder);
}

PreviewAttributedString FontPreviewCachedInfo::generatePreviewTextAttributedStringFromUserString(
    const std::optional<std::string>& userText)
{
    const std::optional<std::string> text =
        userText ? userText : (mOwningCache ? std::optional<std::string>(mOwningCache->previewText()) : std::nullopt);
    // Must precede the font check below, as it is what requests the font and creates the storage
    // that setPreviewText fills.
    assureLayoutObjectsAndFontAreBuilt();
    const TSInt32 mode = mOwningCache ? mOwningCache->previewMode() : kPreviewMode_TypeLine;
    const std::optional<SPreviewParagraphStyle> style = StyleForMode(mode);
    if (!mCachedNSFont)
        return placeholder();

    PreviewAttributedString result;
    const float base = mOwningCache ? mOwningCache->previewTextSize() : 0;
    if (mode == kPreviewMode_Waterfall)
    {
        // Chosen once, before the loop changes the font's size, so each line shows the same
        // sample.
        const std::string sample = encodingAwarePreviewString(text);
        // True if the requested text is shown unchanged; false if a substitute was taken or no
        // text was given.
        mIsDefaultPreviewString = text && sample == *text;
        const TSInt64 setting = IntegerUserDefault(kNumberOfWaterfallLinesKey);
        // A setting outside 1 to 11, including 0, falls back to the default of 2.
        const TUInt32 lines =
            setting >= 1 && setting <= kMaxWaterfallLines ? static_cast<TUInt32>(setting) : kDefaultWaterfallLines;
        for (TUInt32 i = 0; i <= lines; ++i)
        {
            const float size = calcWaterfallPointSizeForLine(i, base);
            // Small bases can round down to 0, for example floor(1 / 1.5). Such a line is skipped,
            // because 0 passed to generateNSFontAtPointSize means "the cache's preview size".
            if (size == 0)
                continue;
            if (!SameSize(mCachedNSFont, size))
                generateNSFontAtPointSize(size);
            // A failed request leaves no font, so this size is left out. The next line asks again
            // unless the status is 3 or 4.
            if (!mCachedNSFont)
                continue;
            char label[32];
            std::snprintf(label, sizeof label, "%3.0f  ", mCachedNSFont->GetPointSize());
            // The size label is set in the small system font, so it stays legible when the
            // previewed font has no usable digits. A size of 8 gives "  8  ", padded to three
            // places.
            result.append(PreviewAttributedString::FromUTF8(label, {Constants().waterfallLabelFont, style}));
            result.append(PreviewAttributedString::FromUTF8(sample + (i == lines ? "" : "\n"), {mCachedNSFont, style}));
        }
        generateNSFontAtPointSize(0);
    }
    else
    {
        const std::string sample = encodingAwarePreviewString(text);
        mIsDefaultPreviewString = text && sample == *text;
        if (!SameSize(mCachedNSFont, base))
            generateNSFontAtPointSize(base);
        // The request for the new size may have failed and cleared the font; the sample is then
        // returned without attributes.
        result = mCachedNSFont ? PreviewAttributedString::FromUTF8(sample, {mCachedNSFont, style})
                               : PreviewAttributedString::FromUTF8(sample);
    }
    applyPostScriptSpacing(result);
    return result;
}

// Applies to PostScript fonts on Snow Leopard or later. If the system font cannot be made, the
// text stays as it was.
void FontPreviewCachedInfo::applyPostScriptSpacing(PreviewAttributedString& text) const
{
    if (!mCachedNSFont || !SystemVersionUtils::isSnowLeopardOrLater() || !mFontProxy ||
        mFontProxy->fontType() != kFontType_Postscript)
        return;
    DrawableFont::TPtr system;
    if (DrawableFont::CreateSystemFont(mCachedNSFont->GetPointSize(), system) != 0)
        return;
    // Type 1 fonts of old often have no usable space: spaces take the
    // system font's.
    for (size_t i = 0; i < text.length(); ++i)
        if (text.string()[i] == U' ')
            text.setFont(system, {i, 1});
    for (size_t i = 0; i < text.length(); ++i)
        if (text.string()[i] == U'\n')
        {
            // Puts a system-font space before each newline. In "a\nb" the newline moves from index
            // 1 to 2; the extra increment steps onto it and the loop's own goes past it. Without
            // that step the same newline would be found again for ever.
            SPreviewAttributes attributes = text.attributesAtIndex(i);
            attributes.font = system;
            text.replaceCharacters({i, 0}, PreviewAttributedString(U" ", attributes));
            ++i;
        }
    // The length test guards both back() and the length - 1 below against empty text.
    if (text.length() != 0 && text.string().back() != U' ')
    {
        SPreviewAttributes attributes = text.attributesAtIndex(text.length() - 1);
        attributes.font = system;
        text.append(PreviewAttributedString(U" ", attributes));
    }
}

float FontPreviewCachedInfo::calcWaterfallPointSizeForLine(TUInt32 line, float base)
{
    if (line == 0)
        return std::floor(base / 1.5f);
    if (line == 1)
        return std::floor(base);
    return std::floor(static_cast<float>(line - 1) * base * 1.5f);
}

// Returns true if a request was made, even a failed one. Size 0 stands for the cache's preview
// size and just fills an empty slot: with a font already held it changes nothing. Holding 12
// points, a call with 12 returns false and one with 18 asks the cache.
bool FontPreviewCachedInfo::generateNSFontAtPointSize(float size)
{
    if (mLastFontRequestStatus == kStatusPending || mLastFontRequestStatus == kStatusNoDrawableFont || mCachedNSFont)
    {
        if (size == 0 || !mCachedNSFont)
            return false;
        if (SameSize(mCachedNSFont, size))
            return false;
    }
    if (!mOwningCache)
        return false;
    const float wanted = size == 0 ? mOwningCache->previewTextSize() : size;
    DrawableFont::TPtr font;
    mLastFontRequestStatus = mOwningCache->generateNSFontForFont(mFontProxy, wanted, font);
    // A failed request also drops the font held so far, so callers must check mCachedNSFont
    // afterwards.
    setCachedNSFont(mLastFontRequestStatus == kStatusReady ? font : nullptr);
    return true;
}

// Replaces the held font and tells the cache to deactivate the old one. Setting the same pointer
// again makes no such call, which would otherwise give back a font still in use.
void FontPreviewCachedInfo::setCachedNSFont(const DrawableFont::TPtr& font)
{
    if (font != mCachedNSFont && mCachedNSFont && mOwningCache)
        mOwningCache->deactivatePreviewActivatedFont(mFontProxy);
    mCachedNSFont = font;
}

void FontPreviewCachedInfo::initializeLayoutClasses()
{
    // The storage stands for the whole set: purgeCachedLayoutInfo drops storage and layout
    // together, so one test is enough.
    if (mTextStorage)
        return;
    const float width = mOwningCache ? mOwningCache->previewPaneWidth(*this) : kNoCacheWidth;
    mTextStorage = std::make_shared<NoSubTextStorage>();
    mLayoutManager = std::make_unique<PreviewTextLayout>();
    // The height is unbounded so that the text is not cut off and its full height can be measured.
    mLayoutManager->setContainerSize({width, PreviewTextLayout::kUnboundedHeight});
    mLayoutManager->setTextStorage(mTextStorage);
    mHasContainer = true;
}

void FontPreviewCachedInfo::assureLayoutObjectsAndFontAreBuilt()
{
    if (!mTextStorage)
        initializeLayoutClasses();
    generateNSFontAtPointSize(0);
    // Set once per storage. If the font was not ready earlier, a later call fills it in; a change
    // of size does not replace it.
    if (mTextStorage && !mTextStorage->desiredFont() && mCachedNSFont)
        mTextStorage->setDesiredFont(mCachedNSFont);
}

// The text is generated first because that step also creates the storage. The contents are then
// replaced inside one editing pair, and the height is reset so that rowHeight() measures again.
void FontPreviewCachedInfo::setPreviewText(const std::optional<std::string>& text)
{
    const PreviewAttributedString styled = generatePreviewTextAttributedStringFromUserString(text);
    if (mTextStorage)
    {
        mTextStorage->beginEditing();
        if (mTextStorage->length() == 0)
            mTextStorage->appendAttributedString(styled);
        else
            mTextStorage->replaceCharactersInRange({0, mTextStorage->length()}, styled);
        mTextStorage->endEditing();
    }
    mRowHeight = 0;
}

void FontPreviewCachedInfo::updatePreviewTextSize(float size)
{
    // Without a font there is nothing to resize, and the placeholder stays as it is.
    if (!mCachedNSFont)
        return;
    generateNSFontAtPointSize(size);
    setPreviewText(mOwningCache ? std::optional<std::string>(mOwningCache->previewText()) : std::nullopt);
}

// Frees the layout and gives the font back, and the flag makes the next height calculation rebuild
// the text. The sets of tested samples and the substitute string are kept, so those tests need not
// be repeated.
void FontPreviewCachedInfo::purgeCachedLayoutInfo()
{
    mTextStorage.reset();
    mLayoutManager.reset();
    mHasContainer = false;
    setCachedNSFont(nullptr);
    mRowHeight = 0;
    mLayoutPurged = true;
}

void FontPreviewCachedInfo::setTextContainerWidth(float width)
{
    if (mLayoutManager)
        mLayoutManager->setContainerSize({width, PreviewTextLayout::kUnboundedHeight});
}

float FontPreviewCachedInfo::textContainerWidth() const
{
    return mLayoutManager ? static_cast<float>(mLayoutManager->containerSize().width) : 0;
}

// Any exception ends here and becomes kFailedRowHeight, so callers get a height and need not
// catch.
void FontPreviewCachedInfo::calculateRowHeightBuildingCachedInfoAsNeeded()
{
    try
    {
        assureLayoutObjectsAndFontAreBuilt();
        if (mLayoutPurged)
        {
            setPreviewText(mOwningCache ? std::optional<std::string>(mOwningCache->previewText()) : std::nullopt);
            // Cleared after the text is built, so if that throws, the next calculation tries
            // again.
            mLayoutPurged = false;
        }
        if (mCachedNSFont && mTextStorage && mTextStorage->length() != 0)
        {
            const float h =
                mLayoutManager
                    ? static_cast<float>(
                          mLayoutManager->boundingRectForGlyphRange(mLayoutManager->glyphRangeForTextContainer())
                              .height)
                    : 0;
            // The height can grow but not shrink until something resets it to 0, as setPreviewText
            // does.
            if (h > mRowHeight)
            {
                mRowHeight = h;
                const float pointSize = static_cast<float>(mCachedNSFont->GetPointSize());
                // Keeps the row at least as high as the point size. With 20 points, a measured 14
                // and a default line height of 18, the row becomes 18 and then 20.
                if (pointSize > mRowHeight)
                    mRowHeight = static_cast<float>(PreviewTextLayout::defaultLineHeightForFont(*mCachedNSFont));
                if (pointSize > mRowHeight)
                    mRowHeight = pointSize;
            }
        }
        else
        {
            const float size = mOwningCache ? mOwningCache->previewTextSize() : 0;
            const TSInt32 mode = mOwningCache ? mOwningCache->previewMode() : kPreviewMode_TypeLine;
            // An estimate for when there is no font or no text: a size of 20 gives 25, and modes 0
            // to 2 reserve three such lines, 75.
            mRowHeight = std::ceil(size * 1.25f) * (mode >= 0 && mode <= 2 ? 3 : 1);
        }
    }
    catch (...)
    {
        mRowHeight = kFailedRowHeight;
    }
}

float FontPreviewCachedInfo::rowHeight()
{
    // Zero marks a height that is missing or out of date; any other value is returned without new
    // layout work.
    if (mRowHeight == 0)
        calculateRowHeightBuildingCachedInfoAsNeeded();
    return mRowHeight;
}

SPreviewRect FontPreviewCachedInfo::usedSizeForCurrentPreviewInfo()
{
    // Run first so that layout and text exist. The result is the box of the laid-out text, without
    // the minimum height that rowHeight() applies.
    calculateRowHeightBuildingCachedInfoAsNeeded();
    return mLayoutManager ? mLayoutManager->boundingRectForGlyphRange(mLayoutManager->glyphRangeForTextContainer())
                          : SPreviewRect();
}

SPreviewRect FontPreviewCachedInfo::minimumBoundingRect()
{
    const TSInt32 mode = mOwningCache ? mOwningCache->previewMode() : kPreviewMode_TypeLine;
    // Paragraph text wraps at the container's width, so its size has meaning at that width alone
    // and must not be measured in a wider container.
    if (mode == kPreviewMode_Paragraph)
        return usedSizeForCurrentPreviewInfo();
    const float remembered = textContainerWidth();
    setTextContainerWidth(kMinimumBoundingWidth);
    calculateRowHeightBuildingCachedInfoAsNeeded();
    SPreviewRect result;
    if (mLayoutManager)
    {
        const SPreviewRange all = mLayoutManager->glyphRangeForTextContainer();
        for (size_t i = all.location; i < all.End(); ++i)
        {
            // Control glyphs such as line breaks draw nothing, so their cells must not enlarge the
            // box.
            if (mLayoutManager->glyphAtIndex(i) == PreviewTextLayout::kControlGlyph)
                continue;
            for (const SPreviewRect& cell : mLayoutManager->rectArrayForGlyphRange({i, 1}, all))
                result = SPreviewRect::Union(result, cell);
        }
    }
    setTextContainerWidth(remembered);
    return result;
}

// Orders by creation: -1 if this instance is older, 1 if it is newer, 0 when compared with itself.
int FontPreviewCachedInfo::generationComparision(const FontPreviewCachedInfo& other) const
{
    return mGenerationNumber < other.mGenerationNumber ? -1 : mGenerationNumber > other.mGenerationNumber ? 1 : 0;
}
