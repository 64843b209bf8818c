/*
 * Collects font names from the raw bytes of a design document by searching for byte patterns,
 * without parsing its format. The file's extension picks the pattern sets tried first; the others
 * run only if those add no name. Each set walks the file in its own window, from one outer range
 * to the next, and takes the names found inside. Names are appended to the caller's vector as
 * UTF-8, and a failed read takes back those the call added. A last step turns them into records in
 * an array the caller releases.
 */
#include "NonXMPFontScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "FStreamWrapper.h"
#include "GlyphSealSupport.h"
#include "NonXMPByteWindow.h"
#include "PluginTraceLog.h"

namespace NonXMPByteSearch
{
namespace
{
// A pattern right after this byte does not count as a match, so the ")" of "\)" inside a name does
// not end the name.
constexpr unsigned char kEscapeByte = '\\';

// libc memmem, with memchr for the first byte in front: the patterns open
// with bytes that are rare in most files, so memchr skips nearly everything
// at memory speed. When the first byte turns out frequent (many candidates
// close together) the rest goes to memmem alone, which stays linear.
const unsigned char* FindBytes(const unsigned char* p, std::size_t length, const unsigned char* needle,
                               std::size_t needleLength)
{
    if (needleLength == 1)
        return static_cast<const unsigned char*>(std::memchr(p, needle[0], length));
    const unsigned char* const start = p;
    const unsigned char* const end = p + length;
    std::size_t misses = 0;
    while (static_cast<std::size_t>(end - p) >= needleLength)
    {
        // The search stops where a whole needle no longer fits, so the memcmp below stays inside
        // the buffer: with 100 bytes left and a needle of 10, only the first 91 are tried.
        auto* candidate = static_cast<const unsigned char*>(
            std::memchr(p, needle[0], static_cast<std::size_t>(end - p) - needleLength + 1));
        if (!candidate)
            return nullptr;
        if (std::memcmp(candidate + 1, needle + 1, needleLength - 1) == 0)
            return candidate;
        p = candidate + 1;
        // From the 16th miss on, an average gap under 64 bytes switches over: the 16th miss does
        // so if it lies in the first 1023 bytes. The leading :: picks libc's function, as this
        // namespace has a memmem of its own.
        if (++misses >= 16 && static_cast<std::size_t>(p - start) < misses * 64)
            return static_cast<const unsigned char*>(
                ::memmem(p, static_cast<std::size_t>(end - p), needle, needleLength));
    }
    return nullptr;
}
}  // namespace

// Finds the first match that does not follow escapeByte; an escapeByte of 0 turns that check off.
// Null or empty input gives null, as does a needle longer than the haystack.
const unsigned char* memmem(const unsigned char* haystack, std::size_t length, const unsigned char* needle,
                            std::size_t needleLength, unsigned char escapeByte)
{
    if (!haystack || !length || !needle || !needleLength)
        return nullptr;
    const unsigned char* p = haystack;
    const unsigned char* end = haystack + length;
    while (static_cast<std::size_t>(end - p) >= needleLength)
    {
        const unsigned char* found = FindBytes(p, static_cast<std::size_t>(end - p), needle, needleLength);
        if (!found)
            return nullptr;
        // A match at the very start is accepted unchecked, as the byte before it is outside the
        // haystack.
        if (escapeByte == 0 || found == haystack || found[-1] != escapeByte)
            return found;
        OutputIndentedAndFormattedString(0, "Ignoring match at offset %d because previous char is 0x%04x",
                                         static_cast<int>(found - haystack), found[-1]);
        p = found + 1;
    }
    return nullptr;
}

// On success offset becomes the match's position from the start of bytes, not from the old offset;
// on failure it keeps its value. An empty pattern is never found.
bool FindPatternInByteVectorRange(const SBytes& bytes, std::size_t* offset, std::size_t rangeLength,
                                  const std::string& pattern)
{
    if (*offset >= bytes.size)
        return false;
    const std::size_t range = std::min(rangeLength, bytes.size - *offset);
    const unsigned char* found =
        memmem(bytes.data + *offset, range, reinterpret_cast<const unsigned char*>(pattern.data()), pattern.size(),
               kEscapeByte);
    if (!found)
        return false;
    *offset = static_cast<std::size_t>(found - bytes.data);
    return true;
}

bool FindPatternInByteVector(const SBytes& bytes, std::size_t* offset, const std::string& pattern)
{
    return FindPatternInByteVectorRange(bytes, offset, bytes.size, pattern);
}

bool FindBeginningAndEndingPatterns(const SBytes& bytes, std::size_t startOffset, const std::string& beginPattern,
                                    const std::string& endPattern, std::size_t* beginOffset, std::size_t* endOffset)
{
    std::size_t begin = startOffset;
    if (!FindPatternInByteVector(bytes, &begin, beginPattern))
        return false;
    std::size_t end = begin + beginPattern.size();
    if (!FindPatternInByteVector(bytes, &end, endPattern))
        return false;
    *beginOffset = begin;
    *endOffset = end;
    return true;
}
}  // namespace NonXMPByteSearch

using NonXMPByteSearch::SBytes;

namespace
{
// How one kind of document marks its names. outerBegin and outerEnd enclose a range, middle opens
// each name in it and innerEnd closes it. What stands before namePrefix is dropped:
// "/FontName/ABCDEF+MyFont-Bold/" gives "MyFont-Bold".
struct SPatternSet
{
    const char* extensions[2];
    std::string outerBegin, middle, namePrefix, innerEnd, outerEnd;
};

// Must stay above kPatternSets, which copies it: objects in one source file are constructed in the
// order they are defined.
const std::string kUTF16BOM("\xFE\xFF", 2);

const SPatternSet kPatternSets[] = {
    {{".ai", ".ait"}, "<<", "/FontName/", "+", "/", ">>"},
    {{".ai", ".ait"}, "<<", "/FontName /", "+", "/", ">>"},
    {{".psd", ".psb"}, "/FontSet [", "/Name (", kUTF16BOM, ")", "]"},
    {{".aep", nullptr}, "<< /99 /CoolTypeFont /0", "(", kUTF16BOM, ") /", ">>"},
};

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Each byte one character (0 to 255), zero bytes dropped, as UTF-8.
std::string Latin1ToUTF8(const unsigned char* p, std::size_t n)
{
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char c = p[i];
        // Dropping the zeros turns two-byte text into one byte per character where the high byte
        // is zero: 00 41 00 72 gives "Ar".
        if (c == 0)
            continue;
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else
        {
            // 0xE9 becomes 0xC3 0xA9: its top two bits go into the first byte and its low six into
            // the second.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The names of one outer range: each name pattern from the middle pattern
// at from to the outer end at end, the bytes up to the longest pattern
// after end in view (from at its start).
void GetFontNamesFromRange(const SBytes& view, std::size_t end, const SPatternSet& set, std::vector<std::string>& names)
{
    std::vector<std::size_t> inner;
    NonXMPFontScan::FindPatternsBetweenOffsets(view, 0, end, set.middle, set.innerEnd, inner);
    for (std::size_t i = 0; i + 1 < inner.size(); i += 2)
    {
        std::size_t nameStart = inner[i] + set.middle.size();
        const std::size_t nameLimit = inner[i + 1];
        if (nameStart >= nameLimit)
            continue;
        // The prefix search leaves out the last byte and has no escape byte, so a prefix after a
        // backslash counts. Without a prefix the name starts right after the middle pattern.
        const unsigned char* prefix =
            nameLimit - 1 > nameStart
                ? NonXMPByteSearch::memmem(view.data + nameStart, nameLimit - 1 - nameStart,
                                           reinterpret_cast<const unsigned char*>(set.namePrefix.data()),
                                           set.namePrefix.size(), 0)
                : nullptr;
        if (prefix)
            nameStart = static_cast<std::size_t>(prefix - view.data) + set.namePrefix.size();
        std::size_t nameEnd = nameLimit;
        // Cuts back to the last ASCII letter or digit: "MyFont) " becomes "MyFont". A name with no
        // such character ends up empty and is skipped.
        while (nameEnd > nameStart && !IsAsciiAlnum(view.data[nameEnd - 1]))
            --nameEnd;
        if (nameEnd <= nameStart)
            continue;
        const std::string name = Latin1ToUTF8(view.data + nameStart, nameEnd - nameStart);
        if (name.empty())
            continue;
        OutputIndentedAndFormattedString(0, "In %s(), adding '%s'", "GetFontNamesFromByteVector", name.c_str());
        names.push_back(name);
    }
}

// The names one pattern set finds, the file walked once from its start:
// each outer begin, the outer end after it, and when the middle pattern is
// between them, the names of that range; then on after the outer end.
void GetFontNamesFromWindow(NonXMPByteWindow& window, const SPatternSet& set, std::vector<std::string>& names)
{
    // The inner searches look this far past the outer end.
    const std::size_t lookahead = std::max(set.middle.size(), set.innerEnd.size());
    const std::size_t size = window.GetSize();
    std::size_t start = 0;
    while (start < size)
    {
        window.ReleaseHold();
        std::size_t begin = 0, end = 0, from = 0;
        if (!window.Find(set.outerBegin, start, size, &begin))
            break;
        // The hold is set before the search for the outer end, as the middle search and the view
        // go back to bytes that search has passed.
        window.HoldFrom(begin);
        if (!window.Find(set.outerEnd, begin + set.outerBegin.size(), size, &end))
            break;
        SBytes view;
        // The view starts at the first middle pattern, so offsets in it count from there: from
        // 1000 and end 1500 make an end of 500 for GetFontNamesFromRange.
        if (!set.middle.empty() && window.Find(set.middle, begin, end, &from) &&
            window.View(from, end + lookahead, view))
            GetFontNamesFromRange(view, end - from, set, names);
        // Ranges do not nest: the first outer end closes the range, and the next begin is looked
        // for after it.
        start = end + set.outerEnd.size();
    }
}
}  // namespace

bool NonXMPFontScan::FindPatternsBetweenOffsets(const SBytes& bytes, std::size_t start, std::size_t stop,
                                                const std::string& beginPattern, const std::string& endPattern,
                                                std::vector<std::size_t>& offsets)
{
    return FindPatternsBetweenOffsets(bytes, start, stop, beginPattern, std::string(), endPattern, offsets);
}

// Appends two offsets per match to offsets, which is not cleared: the start of the begin pattern,
// or of the middle pattern when one is given, then the start of the end pattern. Returns whether
// this call added a pair.
bool NonXMPFontScan::FindPatternsBetweenOffsets(const SBytes& bytes, std::size_t start, std::size_t stop,
                                                const std::string& beginPattern, const std::string& middlePattern,
                                                const std::string& endPattern, std::vector<std::size_t>& offsets)
{
    OutputIndentedAndFormattedString(1, "Entering %s(%d, %d, '%s', '%s', ...)", "FindPatternsBetweenOffsets",
                                     static_cast<int>(start), static_cast<int>(stop), beginPattern.c_str(),
                                     endPattern.c_str());
    bool recorded = false;
    // A begin at or past stop records nothing, so its search ends at stop; an
    // end is looked for no further than the enclosing range (the whole bytes
    // for the outer ranges). Each search covers new bytes only, so the scan
    // stays linear in the file's size.
    const std::size_t endLimit = stop < bytes.size ? stop + endPattern.size() : bytes.size;
    const NonXMPByteSearch::SBytes bounded{bytes.data, std::min(endLimit, bytes.size)};
    std::size_t begin = 0, end = 0;
    while (start < stop)
    {
        begin = start;
        // The extra length lets a begin pattern start on the last byte before stop: from 0 to 100
        // with a pattern of 10 bytes, 109 bytes are searched and the last possible start is 99.
        if (!NonXMPByteSearch::FindPatternInByteVectorRange(bytes, &begin, stop - start + beginPattern.size() - 1,
                                                            beginPattern))
            break;
        end = begin + beginPattern.size();
        if (!NonXMPByteSearch::FindPatternInByteVector(bounded, &end, endPattern))
            break;
        if (begin < stop)
        {
            std::size_t from = begin;
            if (middlePattern.empty())
            {
                offsets.push_back(begin);
                offsets.push_back(end);
                recorded = true;
            }
            else if (NonXMPByteSearch::FindPatternInByteVectorRange(bytes, &from, end - begin, middlePattern))
            {
                offsets.push_back(from);
                offsets.push_back(end);
                recorded = true;
            }
        }
        // The end pattern's bytes are used up: a "/" that closes one name cannot also open the
        // next begin pattern.
        start = end + endPattern.size();
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "FindPatternsBetweenOffsets");
    return recorded;
}

void NonXMPFontScan::GetFontNamesFromByteVector(const SBytes& bytes, const std::string& outerBegin,
                                                const std::string& middle, const std::string& namePrefix,
                                                const std::string& innerEnd, const std::string& outerEnd,
                                                std::vector<std::string>& names)
{
    NonXMPByteWindow window(bytes);
    GetFontNamesFromWindow(window, SPatternSet{{nullptr, nullptr}, outerBegin, middle, namePrefix, innerEnd, outerEnd},
                           names);
}

void NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(const std::string& filePath,
                                                                  std::vector<std::string>& names)
{
    OutputIndentedAndFormattedString(1, "Entering %s('%s', ...)", "GetFontNamesFromNonXMPSectionOfAdobeDocument",
                                     filePath.c_str());
    // names may already hold entries, so success is judged, and a failure undone, against this
    // count.
    const std::size_t before = names.size();
    FStreamWrapper file;
    if (!filePath.empty() && file.open(filePath, true))
    {
        const std::int64_t size = file.GetStreamLength();
        bool failed = false;
        auto apply = [&](const SPatternSet& set)
        {
            // Each set gets a fresh window so that its walk starts at the beginning. A negative
            // length counts as 0.
            NonXMPByteWindow window(file, static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
            GetFontNamesFromWindow(window, set, names);
            failed = failed || window.Failed();
        };
        // A set the first pass applied found nothing, and would find nothing
        // again: the second pass leaves it out.
        bool applied[std::size(kPatternSets)] = {};
        for (std::size_t i = 0; i < std::size(kPatternSets) && !failed; ++i)
            for (const char* extension : kPatternSets[i].extensions)
                if (extension && FileExtensionIs(filePath, extension))
                {
                    apply(kPatternSets[i]);
                    applied[i] = true;
                    break;
                }
        // Nothing was found because the extension is unknown or the content does not fit it: for a
        // .psd without names, the sets for the other extensions are then tried.
        if (names.size() == before)
            for (std::size_t i = 0; i < std::size(kPatternSets) && !failed; ++i)
                if (!applied[i])
                    apply(kPatternSets[i]);
        // A file that does not read to its end gives no names.
        if (failed)
            names.resize(before);
        file.close();
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s('%s', fontNames.size()==%d)",
                                     "GetFontNamesFromNonXMPSectionOfAdobeDocument", filePath.c_str(),
                                     static_cast<int>(names.size()));
}

// The caller owns the returned array. It is empty when no names are found, and a name found twice
// gives two records.
CFMutableArrayRef NonXMPFontScan::CreateFontArrayFromNonXMPSectionOfAdobeDocument(const std::string& filePath)
{
    std::vector<std::string> names;
    GetFontNamesFromNonXMPSectionOfAdobeDocument(filePath, names);
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const auto& name : names)
    {
        CFStringRef psName = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(name.data()),
                                                     static_cast<CFIndex>(name.size()), kCFStringEncodingUTF8, false);
        if (!psName)
            continue;
        if (CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(psName))
        {
            // The array retains the record, so this function's own reference is released right
            // after.
            CFArrayAppendValue(records, record);
            CFRelease(record);
        }
        CFRelease(psName);
    }
    return records;
}

// Compares what follows the last dot without regard to case; extension may come with or without
// its dot, so "x.PSD" matches both ".psd" and "psd". A path with no dot matches nothing.
bool NonXMPFontScan::FileExtensionIs(const std::string& path, const std::string& extension)
{
    const std::size_t dot = path.rfind('.');
    bool result = false;
    if (dot != std::string::npos)
    {
        const std::string tail = path.substr(!extension.empty() && extension[0] == '.' ? dot : dot + 1);
        // The size test comes first because std::equal reads as many bytes from extension as tail
        // has.
        result = tail.size() == extension.size() && std::equal(tail.begin(), tail.end(), extension.begin(),
                                                               [](char a, char b) {
                                                                   // tolower is undefined for negative values other
                                                                   // than EOF, which a plain char can hold for bytes
                                                                   // from 0x80 up.
                                                                   return std::tolower(static_cast<unsigned char>(a)) ==
                                                                          std::tolower(static_cast<unsigned char>(b));
                                                               });
    }
    OutputIndentedAndFormattedString(0, "FileExtensionIs('%s', '%s') returning %d", path.c_str(), extension.c_str(),
                                     result);
    return result;
}
