/*
 * Lays out attributed text as positioned glyphs and lines within a container. A new storage or
 * container size marks the layout stale, and queries about glyphs, lines and rectangles call
 * Layout() first, which rebuilds both lists together. Each paragraph is split by font, control
 * character and direction for shaping, then cut into lines by the advances summed per character,
 * and last its glyphs are placed on those lines. Temporary colours are kept apart by character
 * range and take no part in layout.
 */
#include "PreviewTextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/unistr.h>

#include "GTextShaper.h"
#include "GlyphResources.h"

namespace
{
const double kDefaultFontSize = 12;

// Created once, on first use. The result of the creation is dropped, so the pointer may be null
// and callers have to test it.
const DrawableFont::TPtr& DefaultFont()
{
    static DrawableFont::TPtr font = []
    {
        DrawableFont::TPtr made;
        (void)DrawableFont::CreateSystemFont(kDefaultFontSize, made);
        return made;
    }();
    return font;
}

// Tab and line feed fall below 0x20 and count as controls, as do the line and paragraph separators
// U+2028 and U+2029. None of them reaches the shaper.
bool IsControl(char32_t c)
{
    return c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029;
}

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000;
}

// byteToChar gets one entry per output byte: a two-byte character at index 5 adds 5 twice. The
// entries never decrease, which the binary searches in LayoutParagraph depend on.
std::string UTF8Of(const std::u32string& text, size_t start, size_t end, std::vector<size_t>& byteToChar)
{
    std::string out;
    byteToChar.clear();
    for (size_t i = start; i < end; ++i)
    {
        const size_t before = out.size();
        appendCodepointUTF8(out, text[i]);
        byteToChar.insert(byteToChar.end(), out.size() - before, i);
    }
    return out;
}

// The characters [start, end) as ICU's UTF-16 text, with each UTF-16
// offset's character index (the end's is end).
icu::UnicodeString UTF16Of(const std::u32string& text, size_t start, size_t end, std::vector<size_t>& toChar)
{
    const icu::UnicodeString unit = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data() + start),
                                                                  static_cast<int32_t>(end - start));
    // One entry more than there are units, all preset to end; the loop overwrites all but the
    // last. For a letter, an emoji and a letter starting at 10 the result is 10, 11, 11, 12, 13,
    // as the emoji takes two units.
    toChar.assign(static_cast<size_t>(unit.length()) + 1, end);
    for (int32_t u = 0, c = 0; u < unit.length(); ++c)
    {
        const int32_t next = unit.moveIndex32(u, 1);
        for (int32_t k = u; k < next; ++k)
            toChar[static_cast<size_t>(k)] = start + static_cast<size_t>(c);
        u = next;
    }
    return unit;
}

// Break opportunities (character indices, each the start of a new line)
// in [start, end), by ICU's line rules.
std::vector<size_t> LineBreaks(const std::u32string& text, size_t start, size_t end)
{
    std::vector<size_t> breaks;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !it)
        return breaks;
    std::vector<size_t> toChar;
    const icu::UnicodeString unit = UTF16Of(text, start, end, toChar);
    it->setText(unit);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        if (b < unit.length())
            breaks.push_back(toChar[static_cast<size_t>(b)]);
    return breaks;
}

// The characters [start, end) as runs of one direction, in the order they
// are drawn from the left, each a character range. One run unless the text
// mixes directions: the digits of an Arabic sample are then a run of their
// own, shaped left to right, instead of being reversed with the letters.
std::vector<std::pair<size_t, size_t>> VisualRuns(const std::u32string& text, size_t start, size_t end)
{
    // The whole range as one run is also the answer whenever ICU fails, so the text is still
    // shaped.
    std::vector<std::pair<size_t, size_t>> runs{{start, end}};
    std::vector<size_t> toChar;
    const icu::UnicodeString unit = UTF16Of(text, start, end, toChar);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_open(), &ubidi_close);
    if (!bidi)
        return runs;
    // The base direction follows the first strongly directed character, and is left to right if
    // there is none.
    ubidi_setPara(bidi.get(), unit.getBuffer(), unit.length(), UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_FAILURE(status) || ubidi_getDirection(bidi.get()) != UBIDI_MIXED)
        return runs;
    const int32_t count = ubidi_countRuns(bidi.get(), &status);
    if (U_FAILURE(status))
        return runs;
    runs.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t logicalStart = 0, length = 0;
        (void)ubidi_getVisualRun(bidi.get(), i, &logicalStart, &length);
        // For three Hebrew letters followed by two digits the runs are {3, 5} and then {0, 3},
        // because the digits are drawn leftmost. A run that reaches the end of the text reads the
        // extra last entry of toChar.
        runs.emplace_back(toChar[static_cast<size_t>(logicalStart)],
                          toChar[static_cast<size_t>(logicalStart + length)]);
    }
    return runs;
}
}  // namespace

PreviewTextLayout::PreviewTextLayout() = default;

// The storage is shared and may outlive this object; its handler captures this, so it has to be
// removed here.
PreviewTextLayout::~PreviewTextLayout()
{
    if (mStorage)
        mStorage->setEditedHandler({});
}

void PreviewTextLayout::setTextStorage(const std::shared_ptr<NoSubTextStorage>& storage)
{
    // The storage being left must no longer call back into this layout. Setting the same storage
    // again skips this step.
    if (mStorage && mStorage != storage)
        mStorage->setEditedHandler({});
    mStorage = storage;
    if (mStorage)
        mStorage->setEditedHandler([this](const NoSubTextStorage::SEdit&) { invalidate(); });
    mValid = false;
}

void PreviewTextLayout::setContainerSize(SPreviewSize size)
{
    // An unchanged size keeps the current layout, including glyphs set by replaceGlyphAtIndex,
    // which a rebuild would discard.
    if (size == mContainerSize)
        return;
    mContainerSize = size;
    mValid = false;
}

// Without a storage both lists stay empty. "ab\ncd" becomes the paragraphs [0, 3) and [3, 5); a
// line feed at the very end of the text opens no further line.
void PreviewTextLayout::Layout()
{
    if (mValid)
        return;
    mValid = true;
    mGlyphs.clear();
    mLines.clear();
    if (!mStorage)
        return;
    const std::u32string& text = mStorage->string();
    double top = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = start;
        while (end < text.size() && text[end] != '\n')
            ++end;
        // The paragraph with its line feed.
        LayoutParagraph(start, std::min(end + 1, text.size()), top);
        start = end + 1;
    }
}

// Expects a range that is not empty. top is the upper edge of the first line on entry and the
// lower edge of the last on return, so paragraphs stack. Wrapping is decided by the style of the
// first character alone.
void PreviewTextLayout::LayoutParagraph(size_t start, size_t end, double& top)
{
    const std::u32string& text = mStorage->string();
    const SPreviewAttributes first = mStorage->attributesAtIndex(start);
    const bool wrap =
        first.paragraphStyle && first.paragraphStyle->lineBreak == SPreviewParagraphStyle::kLineBreak_WordWrap;

    // Shape each run of one font; glyphs in character order per run.
    std::vector<SGlyph> glyphs;
    // Advances by character, counted from start. Several glyphs of one character add up here,
    // while controls and characters merged into an earlier one's glyph keep 0.
    std::vector<double> charAdvance(end - start, 0);
    for (size_t runStart = start; runStart < end;)
    {
        SPreviewRange range;
        const SPreviewAttributes attributes = mStorage->attributesAtIndex(runStart, &range);
        // At least one character is taken even if the storage reports an empty range, or the loop
        // would not advance. A range that goes on into the next paragraph is cut at end.
        const size_t runEnd = std::min(end, std::max(range.End(), runStart + 1));
        const DrawableFont::TPtr font = attributes.font ? attributes.font : DefaultFont();
        // Controls cut the run: they become control glyphs.
        for (size_t pieceStart = runStart; pieceStart < runEnd;)
        {
            if (IsControl(text[pieceStart]))
            {
                SGlyph control;
                control.glyph = kControlGlyph;
                control.font = font.get();
                control.characterIndex = pieceStart;
                glyphs.push_back(control);
                ++pieceStart;
                continue;
            }
            size_t pieceEnd = pieceStart;
            while (pieceEnd < runEnd && !IsControl(text[pieceEnd]))
                ++pieceEnd;
            if (font)
            {
                std::vector<size_t> byteToChar;
                const std::string utf8 = UTF8Of(text, pieceStart, pieceEnd, byteToChar);
                const double scale = font->GetScale() / 64.0;
                // Each run is shaped within the whole piece, so that letters
                // at a run's edge still join their neighbours.
                for (const auto& [runStartChar, runEndChar] : VisualRuns(text, pieceStart, pieceEnd))
                {
                    // Finds the run's first byte. With bytes mapped to 4, 4, 5 the run [5, 6)
                    // starts at byte 2 and ends at byte 3, the search for 6 stopping at the end of
                    // the list.
                    const size_t from =
                        std::lower_bound(byteToChar.begin(), byteToChar.end(), runStartChar) - byteToChar.begin();
                    const size_t to =
                        std::lower_bound(byteToChar.begin(), byteToChar.end(), runEndChar) - byteToChar.begin();
                    std::vector<SShapedGlyph> shaped;
                    (void)GTextShaper::Shape(font->GetGFont(), utf8, from, to - from, shaped);
                    for (const SShapedGlyph& s : shaped)
                    {
                        SGlyph g;
                        g.glyph = s.glyph;
                        g.font = font.get();
                        // A cluster is a byte offset into utf8, so it is turned back into a
                        // character index; one beyond the text falls back to the start of the
                        // piece.
                        g.characterIndex = s.cluster < byteToChar.size() ? byteToChar[s.cluster] : pieceStart;
                        g.advance = s.xAdvance * scale;
                        g.xOffset = s.xOffset * scale;
                        g.yOffset = s.yOffset * scale;
                        charAdvance[g.characterIndex - start] += g.advance;
                        glyphs.push_back(g);
                    }
                }
            }
            pieceStart = pieceEnd;
        }
        runStart = runEnd;
    }

    // Lines as character ranges.
    std::vector<std::pair<size_t, size_t>> lineRanges;
    const double width = mContainerSize.width;
    if (wrap)
    {
        const std::vector<size_t> breaks = LineBreaks(text, start, end);
        size_t lineStart = start, lastBreak = start;
        double lineWidth = 0, widthAtBreak = 0;
        size_t nextBreak = 0;
        // With a width of 50 and advances of 10, "aaa bbb" has a break at 4, where widthAtBreak is
        // 40. At index 5 the width reaches 60, so the line is cut at 4 and the new one starts with
        // 60 - 40 = 20, the two letters already passed.
        for (size_t i = start; i < end; ++i)
        {
            while (nextBreak < breaks.size() && breaks[nextBreak] < i)
                ++nextBreak;
            if (nextBreak < breaks.size() && breaks[nextBreak] == i && i > lineStart)
            {
                lastBreak = i;
                widthAtBreak = lineWidth;
            }
            lineWidth += charAdvance[i - start];
            // Spaces may hang past the edge.
            if (lineWidth > width && !IsSpace(text[i]) && !IsControl(text[i]))
            {
                // Without a break in the line it is cut before the character that overflows. If
                // that character is the first of its line it stays there despite being too wide,
                // since an empty line would bring no progress.
                const size_t cut = lastBreak > lineStart ? lastBreak : (i > lineStart ? i : i + 1);
                lineRanges.emplace_back(lineStart, cut);
                lineWidth -= lastBreak > lineStart ? widthAtBreak : 0;
                // After a cut between characters the new line already holds character i; after a
                // cut behind it, nothing.
                if (lastBreak <= lineStart)
                    lineWidth = i > lineStart ? charAdvance[i - start] : 0;
                lineStart = cut;
                lastBreak = lineStart;
                widthAtBreak = 0;
            }
        }
        lineRanges.emplace_back(lineStart, end);
    }
    else
        lineRanges.emplace_back(start, end);

    size_t g = 0;
    for (const auto& lineRange : lineRanges)
    {
        SLine line;
        line.firstGlyph = mGlyphs.size();
        double ascender = 0, height = 0, x = 0;
        const DrawableFont* measured = nullptr;
        size_t firstGlyphOfLine = g;
        // g runs on across the lines, so each line resumes at the glyph where the one before
        // stopped.
        while (g < glyphs.size() && glyphs[g].characterIndex < lineRange.second)
        {
            SGlyph glyph = glyphs[g++];
            glyph.line = mLines.size();
            glyph.x = x;
            x += glyph.advance;
            // Runs repeat one font: measure it once per change.
            if (glyph.font != measured && glyph.font != nullptr)
            {
                measured = glyph.font;
                ascender = std::max(ascender, measured->GetAscender());
                height = std::max(height, measured->GetDefaultLineHeight());
            }
            mGlyphs.push_back(glyph);
        }
        // A line that received no glyphs still needs a height, which comes from the font at its
        // first position.
        if (g == firstGlyphOfLine)
        {
            const SPreviewAttributes attributes = mStorage->attributesAtIndex(lineRange.first);
            const DrawableFont::TPtr font = attributes.font ? attributes.font : DefaultFont();
            ascender = font ? font->GetAscender() : 0;
            height = font ? font->GetDefaultLineHeight() : 0;
        }
        line.glyphCount = mGlyphs.size() - line.firstGlyph;
        line.rect = {0, top, width, height};
        line.usedWidth = x;
        // Hanging spaces count towards x, so a wrapped line can be marked as clipped as well.
        line.clipped = x > width;
        line.baseline = top + ascender;
        // The baseline depends on the tallest ascender of the line, known only once all its glyphs
        // are placed. Ascenders of 9 and 18 on one line put every glyph's baseline at top + 18.
        for (size_t i = line.firstGlyph; i < mGlyphs.size(); ++i)
            mGlyphs[i].baseline = line.baseline;
        top += height;
        mLines.push_back(line);
    }
}

size_t PreviewTextLayout::numberOfGlyphs()
{
    Layout();
    return mGlyphs.size();
}

// An index past the end returns 0, which only isValidIndex tells apart from a real glyph 0.
TUInt32 PreviewTextLayout::glyphAtIndex(size_t index, bool* isValidIndex)
{
    Layout();
    const bool valid = index < mGlyphs.size();
    if (isValidIndex != nullptr)
        *isValidIndex = valid;
    return valid ? mGlyphs[index].glyph : 0;
}

// The pending layout runs first, as it would otherwise overwrite the new glyph later. Only the
// glyph number changes: advance and position stay, so neighbours do not move, and the next rebuild
// drops the replacement.
void PreviewTextLayout::replaceGlyphAtIndex(size_t index, TUInt32 glyph)
{
    Layout();
    if (index >= mGlyphs.size())
        return;
    SGlyph& g = mGlyphs[index];
    g.glyph = glyph;
}

SPreviewRange PreviewTextLayout::glyphRangeForTextContainer()
{
    Layout();
    return {0, mGlyphs.size()};
}

SPreviewRect PreviewTextLayout::boundingRectForGlyphRange(SPreviewRange glyphs)
{
    Layout();
    SPreviewRect rect;
    for (size_t i = glyphs.location; i < std::min(glyphs.End(), mGlyphs.size()); ++i)
    {
        const SGlyph& g = mGlyphs[i];
        const SLine& line = mLines[g.line];
        SPreviewRect cell{g.x, line.rect.y, g.advance, line.rect.height};
        // A glyph put in place of another is measured by its own ink.
        if (g.advance <= 0 && g.glyph != kControlGlyph && g.font)
        {
            const SPreviewRect ink = g.font->GetBoundingRectForGlyph(g.glyph);
            // Ink is measured upwards from the baseline while lines grow downwards, hence the
            // subtraction. With the baseline at 20 and ink from -2 to 8, the cell reaches from 12
            // to 22.
            cell = {g.x + ink.x, line.baseline - ink.MaxY(), ink.width, ink.height};
        }
        rect = SPreviewRect::Union(rect, cell);
    }
    return rect;
}

// Covers only glyphs in both ranges, and gives no rectangles if they do not overlap. Two adjoining
// cells of width 10 become one of 20, while a cell on the next line starts a new rectangle.
std::vector<SPreviewRect> PreviewTextLayout::rectArrayForGlyphRange(SPreviewRange glyphs, SPreviewRange selected)
{
    Layout();
    std::vector<SPreviewRect> rects;
    const size_t first = std::max(glyphs.location, selected.location);
    const size_t last = std::min({glyphs.End(), selected.End(), mGlyphs.size()});
    for (size_t i = first; i < last; ++i)
    {
        const SGlyph& g = mGlyphs[i];
        const SLine& line = mLines[g.line];
        const SPreviewRect cell{g.x, line.rect.y, g.advance, line.rect.height};
        // y is copied from the line and can be compared exactly; x and width are sums of advances,
        // so rounding needs a small tolerance.
        if (!rects.empty() && rects.back().y == cell.y && std::abs(rects.back().MaxX() - cell.x) < 1e-9)
            rects.back().width += cell.width;
        else
            rects.push_back(cell);
    }
    return rects;
}

SPreviewRect PreviewTextLayout::usedRectForTextContainer()
{
    Layout();
    SPreviewRect rect;
    for (const SLine& line : mLines)
    {
        const SPreviewRect used{0, line.rect.y, std::min(line.usedWidth, mContainerSize.width), line.rect.height};
        // The first line is taken as it is, because Union would ignore it when it has no width:
        // text of one blank line still reports a height.
        rect = rect.IsEmpty() && rect.height == 0 ? used : SPreviewRect::Union(rect, used);
    }
    return rect;
}

// The reference is to the live list, which the next rebuild clears and refills, so indices and
// elements should not be kept across edits. The same goes for lines().
const std::vector<PreviewTextLayout::SGlyph>& PreviewTextLayout::glyphs()
{
    Layout();
    return mGlyphs;
}

const std::vector<PreviewTextLayout::SLine>& PreviewTextLayout::lines()
{
    Layout();
    return mLines;
}

void PreviewTextLayout::addTemporaryForegroundColor(const SColorComponents& color, SPreviewRange characters)
{
    mTemporary.push_back({characters, color});
}

// Only entries lying wholly inside the range go. Removing 0 to 5 leaves a colour set on 2 to 8 in
// full.
void PreviewTextLayout::removeTemporaryAttributes(SPreviewRange characters)
{
    mTemporary.erase(
        std::remove_if(mTemporary.begin(), mTemporary.end(),
                       [&](const STemporary& t)
                       { return t.range.location >= characters.location && t.range.End() <= characters.End(); }),
        mTemporary.end());
}

std::optional<SColorComponents> PreviewTextLayout::temporaryForegroundColorAt(size_t characterIndex) const
{
    // Searched from the newest entry back, so later colours win: with red on 0 to 10 and then blue
    // on 3 to 5, index 4 is blue and index 6 red.
    for (auto it = mTemporary.rbegin(); it != mTemporary.rend(); ++it)
        if (characterIndex >= it->range.location && characterIndex < it->range.End())
            return it->color;
    return std::nullopt;
}
