/*
 * Chooses a parser for a document by looking at its content, and lists the files an EPS document
 * names in its "%%DocumentFiles:" comments. CreateParserWithFile first opens the file in the mode
 * asked for, then lets DetermineFileTypeOfFile probe it through a second stream, and hands the new
 * parser just the path. The remaining functions are small helpers for paths, numbers, bit fields
 * and strings, both zero-terminated and with a leading length byte. The two number formatters
 * share one static buffer.
 */
#include "FontParser.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "FStreamWrapper.h"
#include "FontParserEPS.h"
#include "FontParserPDF.h"
#include "ParserRecords.h"
#include "PluginTraceLog.h"

namespace
{
// How far into a file the factory looks for "%PDF"; a PDF may carry some
// bytes of another format before its header.
constexpr std::int64_t kTypeProbeBytes = 1000;
// Piece size of the "%%DocumentFiles:" scan: a DSC line is at most 255
// characters, so a piece holds any line that counts.
constexpr std::int64_t kDocumentFilesPieceBytes = 399;
const char kDocumentFilesMarker[] = "%%DocumentFiles:";
}  // namespace

bool OpenFileStreamFromPath(const std::string& path, FStreamWrapper& stream, bool readOnly)
{
    OutputIndentedAndFormattedString(1, "Entering OpenFileStreamFromCFURLRef(fileURL='%s', filePath='%s', ...)",
                                     path.c_str(), path.c_str());
    const bool ok = stream.open(path, readOnly);
    if (!ok)
        OutputIndentedAndFormattedString(0, "WARNING: std::fstream::open('%s') failed.", path.c_str());
    OutputIndentedAndFormattedString(-1, "OpenFileStreamFromCFURLRef() returning %d", ok);
    return ok;
}

FontParser::EFileType FontParser::DetermineFileTypeOfFile(const std::string& path)
{
    FStreamWrapper stream;
    if (!stream.open(path, true))
        return kFileTypeUnknown;
    char head[kTypeProbeBytes];
    const std::int64_t n = stream.read(head, kTypeProbeBytes);
    for (std::int64_t i = 0; i + 4 <= n; ++i)
        if (std::memcmp(head + i, "%PDF", 4) == 0)
            return kFileTypePDF;
    // Without "%PDF" the length decides: a full probe of 1000 bytes counts as EPS, whereas a file
    // of 999 bytes stays unknown.
    return n == kTypeProbeBytes ? kFileTypeEPS : kFileTypeUnknown;
}

// The caller owns the parser returned; null means the file couldn't be opened or its type is
// unknown. With readOnly false, a file that may not be written gives null too.
FontParser* FontParser::CreateParserWithFile(CFStringRef pathString, bool readOnly, int pathStyle)
{
    const std::string path = ParserRecords::UTF8Of(pathString);
    OutputIndentedAndFormattedString(1, "Entering FontParser::CreateParserWithFile('%s', readOnly=%d, pathStyle=%d)",
                                     path.c_str(), readOnly, pathStyle);
    FontParser* parser = nullptr;
    FStreamWrapper stream;
    if (!path.empty() && OpenFileStreamFromPath(path, stream, readOnly))
    {
        switch (DetermineFileTypeOfFile(path))
        {
            case kFileTypePDF:
                OutputIndentedAndFormattedString(0, "PDF compatible file found");
                parser = new FontParserPDF(path);
                break;
            case kFileTypeEPS:
                OutputIndentedAndFormattedString(0, "EPS compatible file found");
                parser = new FontParserEPS(path);
                break;
            default:
                OutputIndentedAndFormattedString(0, "Unknown file type found");
                break;
        }
        stream.close();
    }
    OutputIndentedAndFormattedString(-1, "FontParser::CreateParserWithFile returning 0x%08x",
                                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(parser)));
    return parser;
}

namespace
{
bool OpensAsRegularFile(const std::string& path)
{
    FStreamWrapper probe;
    return probe.open(path, true);
}
}  // namespace

// Each string is appended without being released here, so the caller owns the references in files.
void FontParser::ExtractEmbeddedFilesFromFile(CFStringRef pathString, std::vector<CFStringRef>& files)
{
    const std::string path = ParserRecords::UTF8Of(pathString);
    FStreamWrapper stream;
    if (path.empty() || !stream.open(path, true))
        return;
    std::string folder;
    {
        const auto slash = path.rfind('/');
        // Keeps the trailing slash, so a file name can be appended directly. A path without a
        // slash gives an empty folder, and names are then looked up relative to the working
        // directory.
        folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    const std::size_t markerLength = sizeof kDocumentFilesMarker - 1;
    char piece[kDocumentFilesPieceBytes];
    std::int64_t position = 0;
    bool atLineStart = true;
    std::set<std::string> names;
    for (;;)
    {
        // A piece usually reaches beyond its first line, so each turn seeks back to where the next
        // line starts.
        stream.seekg(position);
        const std::int64_t n = stream.read(piece, kDocumentFilesPieceBytes);
        if (n <= 0)
            break;
        std::int64_t end = 0;
        while (end < n && piece[end] != '\r' && piece[end] != '\n')
            ++end;
        if (end == n)
        {
            position += n;
            // The next piece continues the same line, so a marker at its start must not count.
            atLineStart = false;
            continue;
        }
        // The length test comes first: it keeps the comparison inside the line and ensures the
        // name isn't empty. For "%%DocumentFiles:a.eps" the marker takes 16 bytes and end is 21,
        // which leaves the 5 bytes of "a.eps".
        const bool lineCounts = atLineStart && static_cast<std::size_t>(end) > markerLength &&
                                std::memcmp(piece, kDocumentFilesMarker, markerLength) == 0;
        // Steps over one line-end character. The LF of a CR LF pair then reads as an empty line,
        // which fails the length test.
        position += end + 1;
        atLineStart = true;
        if (!lineCounts)
            continue;
        const std::string name(piece + markerLength, static_cast<std::size_t>(end) - markerLength);
        // A name given again names the same file: it is looked up once.
        if (!names.insert(name).second)
            continue;
        // Counts different names whether or not they were found, which bounds the file lookups one
        // document can cause.
        if (names.size() > kMaxDocumentFileNames)
            break;
        std::string found;
        if (OpensAsRegularFile(name))
            found = name;
        else
        {
            const auto slash = name.rfind('/');
            // Falls back to the name's last part beside the document: "art/logo.eps" named in
            // "/jobs/a.eps" is tried as "/jobs/logo.eps". A name ending in a slash leaves just the
            // folder, which the next test refuses.
            const std::string beside = folder + (slash == std::string::npos ? name : name.substr(slash + 1));
            if (!beside.empty() && beside != folder && OpensAsRegularFile(beside))
                found = beside;
        }
        if (found.empty())
            continue;
        if (CFStringRef s = ParserRecords::CreateStringFromUTF8(found))
            files.push_back(s);
    }
}

bool SplitPath(const std::string& path, std::string& folder, std::string& fileName)
{
    // A backslash takes precedence: a slash is looked for when the path holds no backslash.
    // "a/b.eps" splits into "a/" and "b.eps".
    std::size_t at = path.rfind('\\');
    if (at == std::string::npos)
        at = path.rfind('/');
    if (at == std::string::npos || at + 1 == path.size())
    {
        // With no separator, or one at the very end, both outputs get the whole path; the false
        // result tells the caller not to use folder as a folder.
        folder = path;
        fileName = path;
        return false;
    }
    folder = path.substr(0, at + 1);
    fileName = path.substr(at + 1);
    return true;
}

namespace
{
// The text is valid until the next call of either formatter. A 64-bit long needs at most 20
// characters, so quotes and the final zero fit as well.
char gNumberText[32];
}

const char* NumToString(long value)
{
    std::snprintf(gNumberText, sizeof gNumberText, "%ld", value);
    return gNumberText;
}

const char* NumToQuotedString(long value)
{
    std::snprintf(gNumberText, sizeof gNumberText, "\"%ld\"", value);
    return gNumberText;
}

std::uint32_t GetBitField(std::uint32_t value, std::uint32_t mask)
{
    // __builtin_ctz is undefined for 0. Otherwise the field is shifted down to bit 0: value 0x1234
    // with mask 0x0F00 gives 2.
    if (mask == 0)
        return 0;
    return (value & mask) >> __builtin_ctz(mask);
}

namespace
{
int FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}
}  // namespace

int Corvanta_stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int ca = FoldAscii(static_cast<unsigned char>(*a));
        const int cb = FoldAscii(static_cast<unsigned char>(*b));
        // Equal zero bytes end both strings together, so neither is read past its end.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int CompareStrings(const unsigned char* a, const unsigned char* b)
{
    const int n = a[0] > b[0] ? a[0] : b[0];
    for (int i = 1; i <= n; ++i)
    {
        // Byte 0 holds the length, and a position past the shorter string counts as 0, so a prefix
        // sorts first: "AB" against "ABC" gives 0 - 'C', or -67.
        const int ca = i <= a[0] ? FoldAscii(a[i]) : 0;
        const int cb = i <= b[0] ? FoldAscii(b[i]) : 0;
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

bool EqualString(const unsigned char* a, const unsigned char* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void CopyString(const unsigned char* from, unsigned char* to)
{
    // Copies the length byte along with the text, so the target needs up to 256 bytes.
    std::memmove(to, from, static_cast<std::size_t>(from[0]) + 1);
}

void CopyString(const unsigned char* from, char* to)
{
    std::memmove(to, from + 1, from[0]);
    to[from[0]] = '\0';
}

void CopyString(const char* from, unsigned char* to)
{
    std::size_t n = std::strlen(from);
    // A length byte can't express more than 255, so longer text is cut.
    if (n > 255)
        n = 255;
    std::memmove(to + 1, from, n);
    to[0] = static_cast<unsigned char>(n);
}
