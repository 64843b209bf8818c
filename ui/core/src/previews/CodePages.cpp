/*
 * Turns a text table of Unicode blocks into code pages and sorts a font's glyphs into them. The
 * page list is read on first use and shared by the whole process, so the glyphs in the pages are
 * those of the font set up last. Setting up a font walks its covered code points plane by plane,
 * records which glyphs they reach, then loads the ink boxes and adds glyphs that have ink but no
 * code point. The bounding rectangle for layout is built from those boxes and kept in one shared
 * cache. prepareToBeDeallocated drops both shared states.
 */
#include "CodePages.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "GlyphResources.h"

namespace
{
// Index and plane number agree only up to 2: index 3 stands for plane 14. The six entries match
// the literal 6 in the three plane functions below, so both must change together.
const TUInt32 kPlanes[] = {0, 1, 2, 14, 15, 16};
const TUInt32 kControlGlyph = 0xFFFFFF;

struct SBlockList
{
    std::vector<CodePages::TPage> pages;
    TUInt32 highestEnd = 0;
};
// No value means not loaded yet. A value with no pages means the load was tried and gave nothing.
std::optional<SBlockList> gBlocks;

// The shared bounding rectangle with the font and glyph it belongs to.
struct SBoundsCache
{
    SPreviewRect rect;
    std::weak_ptr<DrawableFont> font;
    TUInt32 glyph = 0;
};
SBoundsCache gBounds;

// The value is created before the file is read, so an unreadable file is not tried again until the
// list is reset. Nothing locks it; callers have to stay on one thread.
SBlockList& Blocks()
{
    if (!gBlocks)
    {
        gBlocks.emplace();
        std::ifstream in(PreviewResources::PathForResource("Blocks", "txt"), std::ios::binary);
        // A file that does not open gives empty text. The result is no pages and a highest end of
        // 0, and glyphForCodepoint then returns 0 for code points above 0.
        const std::string text =
            in ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : std::string();
        gBlocks->pages = CodePages::parseBlocks(text, gBlocks->highestEnd);
    }
    return *gBlocks;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

// Empty parts are kept, so n separators give n + 1 parts: "0000..007F" split at ".." gives "0000"
// and "007F". The separator must not be empty, because the search would never move forward.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Leading white space allowed, then hexadecimal digits to the end (trailing
// white space too).
bool ReadHex(const std::string& text, TUInt32& value)
{
    const std::string trimmed = Trim(text);
    // Eight hexadecimal digits fill 32 bits, so the narrowing at the end loses nothing. On failure
    // the caller's value stays untouched.
    if (trimmed.empty() || trimmed.size() > 8)
        return false;
    TUInt64 result = 0;
    for (char c : trimmed)
    {
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0)
            return false;
        // For "7F" the result goes from 7 to 7 * 16 + 15 = 127.
        result = result * 16 + static_cast<TUInt64>(digit);
    }
    value = static_cast<TUInt32>(result);
    return true;
}

// A glyph's ink where the scratch layout puts it: one line, origin at the
// top left, the baseline one ascender down.
SPreviewRect GlyphRectInLayout(const DrawableFont& font, const SPreviewRect& ink)
{
    // A glyph without ink stays an all-zero rectangle; moving it to the baseline would make it
    // look like a real box.
    if (ink.IsZero())
        return {};
    // Font boxes count upwards from the baseline, the layout downwards from the top: with an
    // ascender of 10 and ink reaching up to 7, the ink starts at y 3.
    return {ink.x, font.GetAscender() - ink.MaxY(), ink.width, ink.height};
}
// The ink boxes of glyphs 0 to count - 1. Loading outlines is nearly all of
// a large face's setup, so big faces are split over a few threads, each on
// its own copy of the font (a face is not shared between threads); a copy
// at the same size loads the same boxes.
void LoadInkBoxes(const DrawableFont::TPtr& font, TUInt32 count, std::vector<SPreviewRect>& boxes)
{
    const TUInt32 kGlyphsPerThread = 8192;
    const unsigned kMaxThreads = 4;
    // 20,000 glyphs give 2 threads if the machine has as many, and fewer than 16,384 stay on the
    // calling thread. hardware_concurrency may return 0 when it does not know; the clamp makes
    // that 1.
    const unsigned threads =
        std::clamp<unsigned>(std::min(count / kGlyphsPerThread, std::thread::hardware_concurrency()), 1, kMaxThreads);
    // Each range of glyphs writes its own elements, so the threads need no lock. The vector must
    // have its full size beforehand and must not grow meanwhile.
    const auto walk = [&boxes](const DrawableFont& from, TUInt32 first, TUInt32 end)
    {
        for (TUInt32 glyph = first; glyph < end; ++glyph)
            boxes[glyph] = from.GetBoundingRectForGlyph(glyph);
    };
    // Rounded up so that no glyph is left over: 20,001 glyphs on 2 threads give chunks of 10,001
    // and 10,000.
    const TUInt32 chunk = (count + threads - 1) / threads;
    std::vector<std::thread> workers;
    std::vector<std::pair<TUInt32, TUInt32>> leftOver;
    for (unsigned t = 1; t < threads; ++t)
    {
        const TUInt32 first = std::min(count, t * chunk), end = std::min(count, first + chunk);
        DrawableFont::TPtr copy;
        // A copy that cannot be made costs only speed: its range is walked later by the calling
        // thread on the original font, which no worker touches.
        if (font->CreateAtSize(font->GetPointSize(), copy) != 0 || !copy)
            leftOver.emplace_back(first, end);
        else
            workers.emplace_back([walk, copy, first, end] { walk(*copy, first, end); });
    }
    walk(*font, 0, std::min(count, chunk));
    for (const auto& [first, end] : leftOver)
        walk(*font, first, end);
    // The workers write into the caller's vector, so they must end before this returns. Destroying
    // a thread that is still joinable would also terminate the process.
    for (std::thread& worker : workers)
        worker.join();
}
}  // namespace

CodePageObject::CodePageObject(const std::string& name, TUInt32 rangeStart, TUInt32 rangeEnd)
    : mName(name), mRangeStart(rangeStart), mRangeEnd(rangeEnd)
{
}

std::string CodePageObject::description() const
{
    char tail[96];
    // The buffer takes only the numbers, and the name is joined afterwards, so a long name is not
    // cut. The size is cast because the width of size_t differs between platforms.
    std::snprintf(tail, sizeof tail, " - %x..%x - glyph count: %lu", mRangeStart, mRangeEnd,
                  static_cast<unsigned long>(mGlyphs.size()));
    return mName + tail;
}

// Takes lines such as "0000..007F; Basic Latin", which becomes the range 0 to 127 with the trimmed
// name. A line of another shape is skipped without failing the rest. Pages keep the order of the
// text, and highestEnd covers accepted lines only.
std::vector<CodePages::TPage> CodePages::parseBlocks(const std::string& text, TUInt32& highestEnd)
{
    std::vector<TPage> pages;
    highestEnd = 0;
    std::string line;
    size_t start = 0;
    // At the end of the text start becomes size + 1, which ends the loop. Empty text still passes
    // once, with an empty line. The pair "\r\n" gives an extra empty line, skipped like the
    // others.
    while (start <= text.size())
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = Split(line, ";");
        if (fields.size() != 2)
            continue;
        const std::vector<std::string> range = Split(fields[0], "..");
        TUInt32 first = 0, last = 0;
        if (range.size() != 2 || !ReadHex(range[0], first) || !ReadHex(range[1], last))
            continue;
        if (last > highestEnd)
            highestEnd = last;
        pages.push_back(std::make_shared<CodePageObject>(Trim(fields[1]), first, last));
    }
    return pages;
}

const std::vector<CodePages::TPage>& CodePages::codePages()
{
    return Blocks().pages;
}

std::vector<std::string> CodePages::fullPageList()
{
    std::vector<std::string> names;
    for (const TPage& page : codePages())
        names.push_back(page->name());
    return names;
}

// Searches in list order and returns the first page holding the code point, or null for a gap
// between blocks. setupForFont keeps its current page to avoid this search per code point.
CodePages::TPage CodePages::codePageForCodePoint(TUInt32 codePoint)
{
    for (const TPage& page : codePages())
        if (page->codepointIsInRange(codePoint))
            return page;
    return nullptr;
}

void CodePages::clearAllCodePages()
{
    for (const TPage& page : codePages())
        page->clearGlyphs();
}

// An index past the table gives 0, which is also the number of a real plane, so callers must keep
// the index below numPlanes().
TUInt32 CodePages::planeNumber(TUInt32 index)
{
    return index < 6 ? kPlanes[index] : 0;
}

TUInt32 CodePages::startOfPlaneForPlaneIndex(TUInt32 index)
{
    // Index 3 gives 14 << 16 = 0xE0000, and the matching end is 0xEFFFF.
    return index < 6 ? kPlanes[index] << 16 : 0;
}

TUInt32 CodePages::endOfPlaneForPlaneIndex(TUInt32 index)
{
    return index < 6 ? startOfPlaneForPlaneIndex(index) + 0xFFFF : 0;
}

// The next use reads the block file again. References from codePages() end here. A page still held
// through a TPage lives on, but outside the new list, so later setups neither clear nor fill it.
void CodePages::prepareToBeDeallocated()
{
    gBlocks.reset();
    gBounds = SBoundsCache();
}

CodePages::CodePages(const DrawableFont::TPtr& font, const std::shared_ptr<FontProxy>& fontProxy, const TPage& codePage)
    : mSelectedCodePage(codePage), mFontProxy(fontProxy), mFont(font)
{
    if (font)
        setupForFont(font);
}

CodePages::~CodePages() = default;

namespace
{
// Glyph numbers of a font's own table: 16 bits.
constexpr TUInt32 kReachedGlyphs = 0x10000;
}  // namespace

// Rebuilds this object's glyph containers and also the glyph sets of the shared pages, which
// affects other CodePages objects that show them.
void CodePages::setupForFont(const DrawableFont::TPtr& font)
{
    if (!font)
        return;
    mFont = font;
    mGlyphsInFont.clear();
    mGlyphsToCodepoints.clear();
    mCodePagesWithGlyphs.clear();
    clearAllCodePages();
    // The fallback face's coverage names no character: none is looked up.
    std::shared_ptr<const GCharacterSet> coverage = font->GetPostScriptName() == "LastResort"
                                                        ? std::make_shared<const GCharacterSet>()
                                                        : font->GetCoveredCharacterSet();
    // Each glyph's highest code point plus one (0: none reached). The two
    // glyph containers are filled from it in glyph order at the end, each
    // insertion at their end, instead of once per code point at random.
    std::vector<TUInt32> reached(kReachedGlyphs, 0);
    for (TUInt32 index = 0; index < numPlanes(); ++index)
    {
        if (!coverage->HasMemberInPlane(planeNumber(index)))
            continue;
        const TUInt32 first = startOfPlaneForPlaneIndex(index), last = endOfPlaneForPlaneIndex(index);
        // A plane is walked only if its first code point lies in some page.
        TPage current = codePageForCodePoint(first);
        if (!current)
            continue;
        // Neighbouring code points mostly share a page, so remembering the last one recorded
        // spares a map insertion for each of them.
        const CodePageObject* recorded = nullptr;
        // Only the covered code points of the plane, range by range.
        for (const GCharacterSet::TRange& range : coverage->Ranges())
        {
            if (range.second < first || range.first > last)
                continue;
            // A range may cross a plane's border, so it is cut to the plane here and its rest is
            // handled with the next one.
            for (TUInt32 cp = std::max(range.first, first); cp <= std::min(range.second, last); ++cp)
            {
                const TUInt32 glyph = glyphForCodepoint(cp);
                if (glyph == 0 || glyph == kControlGlyph)
                    continue;
                // A later code point replaces an earlier one: a glyph reached from U+0041 and then
                // from U+0391 ends with 0x392. Adding one keeps code point 0 apart from "not
                // reached".
                if (glyph < kReachedGlyphs)
                    reached[glyph] = cp + 1;
                else
                {
                    mGlyphsInFont.insert(glyph);
                    mGlyphsToCodepoints[glyph] = cp;
                }
                if (!current || !current->codepointIsInRange(cp))
                    current = codePageForCodePoint(cp);
                if (current)
                {
                    if (current.get() != recorded)
                        mCodePagesWithGlyphs.emplace(current->name(), current);
                    recorded = current.get();
                    current->insertGlyph(glyph);
                }
            }
        }
    }
    // Glyphs that no code point reaches but that have ink.
    mBoundingRects.assign(kGlyphNumberCount, SPreviewRect());
    // The box array has a fixed size, so a larger glyph count from the font must not run past it.
    const TUInt32 count = std::min(font->GetNumberOfGlyphs(), kGlyphNumberCount);
    LoadInkBoxes(font, count, mBoundingRects);
    // Glyph numbers past the font's count have no box.
    const auto glyphsEnd = mGlyphsInFont.lower_bound(kReachedGlyphs);
    // Both hints point at the first entry from 0x10000 on, or at the end. Glyphs come in rising
    // order and belong just before it, and insertions leave iterators of these ordered containers
    // valid.
    const auto codepointsEnd = mGlyphsToCodepoints.lower_bound(kReachedGlyphs);
    // Starts at 1 because glyph 0 stands for a missing character.
    for (TUInt32 glyph = 1; glyph < kReachedGlyphs; ++glyph)
        if (reached[glyph] != 0)
        {
            mGlyphsInFont.insert(glyphsEnd, glyph);
            mGlyphsToCodepoints.emplace_hint(codepointsEnd, glyph, reached[glyph] - 1);
        }
        else if (glyph < count && !mBoundingRects[glyph].IsZero())
            mGlyphsInFont.insert(glyphsEnd, glyph);
}

// The result is a reference into live state: a setup or clearing of the pages changes what the
// caller sees.
const std::set<TUInt32>& CodePages::glyphsInSelectedCodePage() const
{
    return mSelectedCodePage ? mSelectedCodePage->glyphs() : mGlyphsInFont;
}

// Code points beyond the last block are refused without asking the font. The special glyph numbers
// are folded into 0, so callers have one value to test for "no glyph".
TUInt32 CodePages::glyphForCodepoint(TUInt32 codePoint) const
{
    if (!mFont || codePoint > Blocks().highestEnd || !isValidCodepoint(codePoint))
        return 0;
    const TUInt32 glyph = mFont->GetGlyphForCodePoint(codePoint);
    return glyph == 0xFFFE || glyph == 0xFFFF || glyph == kControlGlyph ? 0 : glyph;
}

// Returns 0 for a glyph that no code point reaches, such as one added only for its ink.
TUInt32 CodePages::codepointForGlyph(TUInt32 glyph) const
{
    const auto found = mGlyphsToCodepoints.find(glyph);
    return found != mGlyphsToCodepoints.end() ? found->second : 0;
}

TUInt32 CodePages::validCodepointForSelectedCodepage() const
{
    // The map is ordered by glyph, so this is the code point of the lowest reached glyph, not the
    // lowest code point.
    return mGlyphsToCodepoints.empty() ? 0 : mGlyphsToCodepoints.begin()->second;
}

// Glyph 0 asks for a rectangle around all glyphs of the font, another number for that glyph alone.
// Only the last answer is kept, under its font and glyph.
SPreviewRect CodePages::boundingRectForFont(const DrawableFont::TPtr& font, TUInt32 glyph)
{
    if (mGlyphsToCodepoints.empty() || !font)
        return gBounds.rect;
    // An expired font locks to null, so a new font that happens to get the same address is not
    // taken for the old one. A zero rectangle counts as not cached.
    if (!gBounds.rect.IsZero() && gBounds.font.lock() == font && gBounds.glyph == glyph)
        return gBounds.rect;
    gBounds = SBoundsCache{SPreviewRect(), font, glyph};
    // Names are compared, not pointers, so the same face at another size does not repeat the whole
    // setup.
    if (!mFont || font->GetPostScriptName() != mFont->GetPostScriptName())
        setupForFont(font);
    SPreviewRect rect;
    if (glyph == 0)
    {
        for (TUInt32 g : mGlyphsInFont)
            rect = SPreviewRect::Union(rect, GlyphRectInLayout(*font, inkOfGlyph(font, g)));
        const SPreviewRect whole = font->GetBoundingRectForFont();
        rect = SPreviewRect::Union(rect, {whole.x, font->GetAscender() - whole.MaxY(), whole.width, whole.height});
    }
    else
        rect = GlyphRectInLayout(*font, inkOfGlyph(font, glyph));
    if (rect.x != 0 || rect.y != 0)
        rect = {0, 0, rect.width - rect.x, rect.height - rect.y};
    gBounds.rect = rect;
    return rect;
}

// The stored boxes belong to one size, hence the pointer comparison: another size of the same face
// has to load its own.
SPreviewRect CodePages::inkOfGlyph(const DrawableFont::TPtr& font, TUInt32 glyph) const
{
    // The setup's walk already loaded every box of its own font: a union of
    // a CJK face's 65,000 glyphs would otherwise load each outline again.
    if (font == mFont && glyph < mBoundingRects.size())
        return mBoundingRects[glyph];
    return font->GetBoundingRectForGlyph(glyph);
}
