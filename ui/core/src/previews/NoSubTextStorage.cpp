/*
 * Keeps attributed text as one UTF-32 string plus a list of attribute runs, and swaps in a
 * covering system font wherever a character's own font has no glyph for it.
 * PreviewAttributedString does the text and run arithmetic; NoSubTextStorage wraps it and reports
 * its changes to edited, which gathers the range to fix. Once no beginEditing is open,
 * processEditing fixes the fonts over that range and then calls mEdited. Run lengths must add up
 * to the text length, and Normalize keeps runs non-empty and neighbours different.
 */
#include "NoSubTextStorage.h"

#include <algorithm>
#include <map>

#include <fontconfig/fontconfig.h>

#include "GlyphResources.h"

namespace
{
// For example 0x20, 0x7F and 0x85 give false and keep their font, while 'A' and 0xA0 give true.
bool IsFixable(char32_t c)
{
    // White space and controls lay out in any font.
    return c > 0x20 && c != 0x7F && c != 0x2028 && c != 0x2029 && !(c >= 0x80 && c < 0xA0);
}

// The first face of fontconfig's sorted list for the system family that
// covers the character, at the size; the list is read once.
DrawableFont::TPtr FallbackFont(char32_t c, double size)
{
    struct SFace
    {
        std::string path;
        int index;
        FcCharSet* coverage;
    };
    // Filled on the first call and kept for the life of the process. If fontconfig can't start,
    // the empty list is kept too, and lookups then end in null.
    static std::vector<SFace> faces = []
    {
        std::vector<SFace> list;
        if (FcInit() == FcFalse)
            return list;
        FcPattern* pattern = FcPatternCreate();
        const std::string family = DrawableFont::GetSystemFontFamily();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // fontconfig expects both substitutions on the pattern before a sort; without them the
        // ranking would miss the configured aliases and default values.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        for (int i = 0; set != nullptr && i < set->nfont; ++i)
        {
            FcChar8* file = nullptr;
            FcCharSet* coverage = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &coverage) != FcResultMatch)
                continue;
            // The index picks a face inside a collection file; a pattern without one leaves 0, the
            // first face.
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            // The path and the charset belong to the pattern, so the list takes its own string and
            // its own charset reference before the set is destroyed below.
            list.push_back({reinterpret_cast<const char*>(file), index, FcCharSetCopy(coverage)});
        }
        if (set != nullptr)
            FcFontSetDestroy(set);
        return list;
    }();
    for (const SFace& face : faces)
        if (FcCharSetHasChar(face.coverage, static_cast<FcChar32>(c)))
        {
            DrawableFont::TPtr font;
            if (DrawableFont::CreateFromFileFace(face.path, static_cast<TUInt32>(face.index), size, font) == 0)
                return font;
            return nullptr;
        }
    return nullptr;
}

std::string ToUTF8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        appendCodepointUTF8(out, c);
    return out;
}

std::u32string FromUTF8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, or -1 for a byte that can't
        // start a character. For C3 A9, C3 >> 5 is 6, so one follows; C3 & 1F leaves 3, and (3 <<
        // 6) | 29 gives E9.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, so the loop below never reads
        // past it. A plain ASCII byte always passes.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0))
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80)
                ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        out.push_back(ok ? c : 0xFFFD);
        // After a bad continuation byte only the lead byte is skipped, so decoding picks up again
        // at the next byte and a valid character there isn't lost.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}
}  // namespace

PreviewAttributedString::PreviewAttributedString(const std::u32string& text, const SPreviewAttributes& attributes)
    : mText(text)
{
    if (!text.empty())
        mRuns.push_back({text.size(), attributes});
}

PreviewAttributedString PreviewAttributedString::FromUTF8(const std::string& text, const SPreviewAttributes& attributes)
{
    // The member of the same name hides the decoder above, so the leading :: is needed to reach
    // it.
    return PreviewAttributedString(::FromUTF8(text), attributes);
}

std::string PreviewAttributedString::UTF8() const
{
    return ToUTF8(mText);
}

SPreviewAttributes PreviewAttributedString::attributesAtIndex(size_t index, SPreviewRange* effectiveRange) const
{
    size_t start = 0;
    for (const SRun& run : mRuns)
    {
        // With runs of 3 and 4 characters, index 4 fails 4 < 3, then passes 4 < 7, and the
        // effective range is {3, 4}. An index at or past the end falls through to default
        // attributes and an empty range.
        if (index < start + run.length)
        {
            if (effectiveRange != nullptr)
                *effectiveRange = {start, run.length};
            return run.attributes;
        }
        start += run.length;
    }
    if (effectiveRange != nullptr)
        *effectiveRange = {mText.size(), 0};
    return {};
}

void PreviewAttributedString::Normalize()
{
    std::vector<SRun> merged;
    for (const SRun& run : mRuns)
    {
        if (run.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(run);
    }
    mRuns.swap(merged);
}

void PreviewAttributedString::append(const PreviewAttributedString& other)
{
    mText += other.mText;
    mRuns.insert(mRuns.end(), other.mRuns.begin(), other.mRuns.end());
    Normalize();
}

void PreviewAttributedString::replaceCharacters(SPreviewRange range, const PreviewAttributedString& text)
{
    range.location = std::min(range.location, mText.size());
    range.length = std::min(range.length, mText.size() - range.location);
    // Split the runs into before, the replacement, after.
    std::vector<SRun> runs;
    size_t start = 0;
    for (const SRun& run : mRuns)
    {
        const size_t end = start + run.length;
        // The part of each run before the range is kept. Replacing {2, 2} by one character in runs
        // A3 B3 keeps A2 here, adds the new run, and the last loop keeps 6 - max(3, 4) = 2 of B. A
        // run that spans the whole range gives a piece to both loops.
        if (start < range.location)
            runs.push_back({std::min(end, range.location) - start, run.attributes});
        start = end;
    }
    runs.insert(runs.end(), text.mRuns.begin(), text.mRuns.end());
    start = 0;
    for (const SRun& run : mRuns)
    {
        const size_t end = start + run.length;
        if (end > range.End())
            runs.push_back({end - std::max(start, range.End()), run.attributes});
        start = end;
    }
    mText.replace(range.location, range.length, text.mText);
    mRuns.swap(runs);
    Normalize();
}

void PreviewAttributedString::replaceCharacters(SPreviewRange range, const std::u32string& text)
{
    // New characters take the attributes of the first replaced one, or of
    // the character before.
    SPreviewAttributes attributes;
    // Inserting at 3 takes the attributes of character 2, while replacing {3, 2} takes those of
    // character 3. An insertion at 0 has nothing before it and uses the first character; empty
    // text gives default attributes.
    if (!mText.empty())
        attributes = attributesAtIndex(
            range.length > 0 || range.location == 0 ? std::min(range.location, mText.size() - 1) : range.location - 1);
    replaceCharacters(range, PreviewAttributedString(text, attributes));
}

void PreviewAttributedString::setAttributes(const SPreviewAttributes& attributes, SPreviewRange range)
{
    range.location = std::min(range.location, mText.size());
    range.length = std::min(range.length, mText.size() - range.location);
    // Puts the same characters back under one new run, so the splitting and merging of runs stays
    // in replaceCharacters and the length doesn't change.
    replaceCharacters(range, PreviewAttributedString(mText.substr(range.location, range.length), attributes));
}

void PreviewAttributedString::setFont(const DrawableFont::TPtr& font, SPreviewRange range)
{
    // Run by run, keeping each run's paragraph style.
    std::vector<std::pair<SPreviewRange, SPreviewAttributes>> parts;
    size_t start = 0;
    for (const SRun& run : mRuns)
    {
        const size_t first = std::max(start, range.location), last = std::min(start + run.length, range.End());
        if (first < last)
        {
            SPreviewAttributes changed = run.attributes;
            changed.font = font;
            parts.push_back({{first, last - first}, changed});
        }
        start += run.length;
    }
    // Applied only after the walk, because setAttributes rebuilds mRuns and would break the loop
    // above. The collected ranges stay valid, as no text length changes.
    for (const auto& part : parts)
        setAttributes(part.second, part.first);
}

bool PreviewAttributedString::operator==(const PreviewAttributedString& other) const
{
    // Comparing run by run works because both sides are normalized; equal text with equal
    // attributes can't be split in two different ways.
    if (mText != other.mText || mRuns.size() != other.mRuns.size())
        return false;
    for (size_t i = 0; i < mRuns.size(); ++i)
        if (mRuns[i].length != other.mRuns[i].length || !(mRuns[i].attributes == other.mRuns[i].attributes))
            return false;
    return true;
}

NoSubTextStorage::NoSubTextStorage(const std::optional<PreviewAttributedString>& contents)
    : mContents(contents ? *contents : PreviewAttributedString())
{
}

void NoSubTextStorage::fixFontAttributeInRange(SPreviewRange range)
{
    if (range.length != 0 && mDesiredFont)
        return;
    const std::u32string& text = mContents.string();
    const size_t end = std::min(range.End(), text.size());
    // Fallbacks per font and character, found once per fix.
    std::map<std::pair<DrawableFont*, char32_t>, DrawableFont::TPtr> found;
    for (size_t i = range.location; i < end; ++i)
    {
        const char32_t c = text[i];
        if (!IsFixable(c))
            continue;
        const SPreviewAttributes attributes = mContents.attributesAtIndex(i);
        // Glyph 0 means the font lacks the character; a character without a font is left alone.
        if (!attributes.font || attributes.font->GetGlyphForCodePoint(c) != 0)
            continue;
        const auto key = std::make_pair(attributes.font.get(), c);
        auto it = found.find(key);
        // A failed search is stored as null too, so a character that no face covers is looked up
        // once per fix and then keeps its font.
        if (it == found.end())
            it = found.emplace(key, FallbackFont(c, attributes.font->GetPointSize())).first;
        // Changes mContents directly, not through setAttributes of this class, so fixing a font
        // doesn't report another edit and start the fix again.
        if (it->second)
            mContents.setFont(it->second, {i, 1});
    }
}

SPreviewAttributes NoSubTextStorage::attributesAtIndex(size_t index, SPreviewRange* effectiveRange) const
{
    return mContents.attributesAtIndex(index, effectiveRange);
}

void NoSubTextStorage::beginEditing()
{
    ++mEditingDepth;
}

void NoSubTextStorage::endEditing()
{
    // Calls nest, and only the outermost end processes the edits. An end without a begin does
    // nothing.
    if (mEditingDepth > 0 && --mEditingDepth == 0)
        processEditing();
}

void NoSubTextStorage::edited(unsigned mask, SPreviewRange range, long changeInLength)
{
    mLastEdit = {mask, range, changeInLength};
    // The given range is in the old text; this one is in the new. Replacing {2, 4} by one
    // character has a change of -3 and leaves {2, 1} to fix.
    const SPreviewRange changed{
        range.location, static_cast<size_t>(std::max<long>(0, static_cast<long>(range.length) + changeInLength))};
    if (mPendingFix)
    {
        const size_t first = std::min(mPendingFix->location, changed.location);
        const size_t last = std::max(mPendingFix->End(), changed.End());
        mPendingFix = SPreviewRange{first, last - first};
    }
    else
        mPendingFix = changed;
    if (mEditingDepth == 0)
        processEditing();
}

void NoSubTextStorage::processEditing()
{
    if (!mPendingFix)
        return;
    const SPreviewRange range = *mPendingFix;
    // Cleared before the callback, so an edit made from inside mEdited starts a range of its own
    // instead of joining the one just handled.
    mPendingFix.reset();
    fixFontAttributeInRange(range);
    if (mEdited)
        mEdited(mLastEdit);
}

void NoSubTextStorage::replaceCharactersInRange(SPreviewRange range, const std::u32string& text)
{
    const size_t before = length();
    mContents.replaceCharacters(range, text);
    // The change is measured, not worked out from the range, because the range may be clamped:
    // replacing {3, 10} in 5 characters by one character gives 4 - 5 = -1.
    edited(kEdited_Characters, range, static_cast<long>(length()) - static_cast<long>(before));
}

void NoSubTextStorage::replaceCharactersInRange(SPreviewRange range, const PreviewAttributedString& text)
{
    const size_t before = length();
    mContents.replaceCharacters(range, text);
    edited(kEdited_Characters, range, static_cast<long>(length()) - static_cast<long>(before));
}

void NoSubTextStorage::setAttributes(const SPreviewAttributes& attributes, SPreviewRange range)
{
    mContents.setAttributes(attributes, range);
    // Reported as a character edit, so fonts are fixed again over it.
    edited(kEdited_Characters, range, 0);
}

void NoSubTextStorage::appendAttributedString(const PreviewAttributedString& text)
{
    replaceCharactersInRange({length(), 0}, text);
}
