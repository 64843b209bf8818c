#include "GimpFontSets.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "GString.h"
#include "ParserRecords.h"
#include "PluginTraceLog.h"

namespace GimpFontSets
{
namespace
{
const std::string kFontSetBegin = "/FontSet [";
const std::string kFontSetEnd = "]";
const std::string kNameBegin = "/Name (";
const std::string kNameEnd = ")";
// "/Name (" and the byte-order mark of the UTF-16 text after it.
const std::size_t kNameSkip = 7 + 2;

// (begin, end) offsets of each begin pattern found at or after from and
// before stop, with the first end pattern after it (searched to the end of
// bytes); the search goes on after that end. The core's pattern search treats
// a pattern after a backslash as escaped, but a font-set name ends at the
// first ")" whatever precedes it, so plain searches are used here.
std::vector<std::pair<std::size_t, std::size_t>> FindPairs(const std::string& bytes, std::size_t from, std::size_t stop,
                                                           const std::string& begin, const std::string& end)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    while (from < stop)
    {
        const std::size_t b = bytes.find(begin, from);
        if (b == std::string::npos || b >= stop)
            break;
        const std::size_t e = bytes.find(end, b + begin.size());
        if (e == std::string::npos)
            break;
        pairs.emplace_back(b, e);
        from = e + end.size();
    }
    return pairs;
}

// The UTF-16 bytes of a PostScript string: a backslash takes the byte after
// it literally (so escaped "(", ")" and "\" keep their place in the code
// unit), a trailing backslash is dropped. Unescaping before pairing the
// bytes keeps every code unit aligned, whatever byte the escape falls on.
std::string DecodeName(const std::string& bytes, std::size_t start, std::size_t end)
{
    std::vector<char> units;
    for (std::size_t at = start + kNameSkip; at < end; ++at)
    {
        if (bytes[at] == '\\')
        {
            if (++at == end)
                break;
        }
        units.push_back(bytes[at]);
    }
    if (units.size() % 2 != 0)
        units.pop_back();
    return GString::OSUtf16BigEndianToUtf8(units);
}
}  // namespace

std::vector<std::string> GetFontNamesFromBytes(const std::string& bytes)
{
    std::vector<std::string> names;
    for (const auto& set : FindPairs(bytes, 0, bytes.size(), kFontSetBegin, kFontSetEnd))
        for (const auto& name : FindPairs(bytes, set.first, set.second, kNameBegin, kNameEnd))
        {
            if (name.first + kNameSkip > name.second)
                continue;
            std::string text = DecodeName(bytes, name.first, name.second);
            OutputIndentedAndFormattedString(0, "In %s(), adding '%s'", "GetDocumentFonts", text.c_str());
            names.push_back(std::move(text));
        }
    return names;
}

std::vector<std::string> GetDocumentFonts(const std::string& path)
{
    std::vector<std::string> names;
    if (!path.empty())
    {
        std::ifstream in(path, std::ios::binary);
        if (in)
        {
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.bad())
                names = GetFontNamesFromBytes(bytes);
        }
    }
    OutputIndentedAndFormattedString(0, "Exiting %s('%s', fontNames.size()==%d)", "GetDocumentFonts", path.c_str(),
                                     static_cast<int>(names.size()));
    return names;
}

CFMutableArrayRef CreateDocumentFontRecords(const std::string& path)
{
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    ParserRecords::AppendRecordsOfNewNames(GetDocumentFonts(path), records);
    OutputIndentedAndFormattedString(0, "%d font name(s) found.", static_cast<int>(CFArrayGetCount(records)));
    return records;
}
}  // namespace GimpFontSets
