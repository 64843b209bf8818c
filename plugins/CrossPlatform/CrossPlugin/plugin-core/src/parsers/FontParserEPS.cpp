/*
 * Collects the fonts an EPS file names in its PostScript comments and can write them back as a
 * "%%DocumentFontSeals:" section. Parse reads line by line and passes a line with a known marker
 * to a handler, which registers fonts in m_fontArray under their PostScript names and reads on to
 * the first line it doesn't own. Along the way it notes the file header and the byte range of the
 * section. Save depends on that state, so Parse has to run first: it formats the records and
 * builds a new file around that range, which then replaces the old one.
 */
#include "FontParserEPS.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ParserRecords.h"
#include "PluginTraceLog.h"

namespace
{
const char kPSCommentDocumentFonts[] = "%%DocumentFonts: ";
const char kPSCommentDocumentFontSeals[] = "%%DocumentFontSeals: ";
const char kPSCommentDocumentSuppliedResources[] = "%%DocumentSuppliedResources: ";
const char kPSCommentEmbedFontBegin[] = "%ADOBeginSubsetFont:";
const char kPSCommentDocumentNeededResources[] = "%%DocumentNeededResources: ";
const char kEndOfPSComments[] = "%%EndComments";
const char kPSCommentDocumentNeededFonts[] = "%%DocumentNeededFonts: ";
const char kPSCommentContinue[] = "%%+ ";
const char kPSCommentDocumentResourceFontTag[] = "font ";
const char kPSCommentEmbedFontEnd[] = "%ADOEndSubsetFont";
const char kPSFontNameLine[] = "/FontName /";
const char kAddGlyphs[] = "AddGlyphs";
const char kPSCommentAtEnd[] = "(atend)";

constexpr std::size_t Length(const char* text)
{
    return std::char_traits<char>::length(text);
}

// The markers in the order Parse tests them on every line.
const char* const kMarkers[] = {
    kPSCommentDocumentFonts,      kPSCommentDocumentFontSeals,       kPSCommentDocumentSuppliedResources,
    kPSCommentEmbedFontBegin,     kPSCommentDocumentNeededResources, kEndOfPSComments,
    kPSCommentDocumentNeededFonts};

// Attribute names of the identification section, both directions.
struct SAttribute
{
    // Points at the key constant instead of holding its value, so the table doesn't depend on the
    // order in which globals of different source files are initialised.
    const CFStringRef* key;
    const char* name;
};
const SAttribute kAttributes[] = {
    {&kGM_PostScriptNameKey, "NAME"},
    {&kGM_KindKey, "KIND"},
    {&kGM_FoundryKey, "FOUNDRY"},
    {&kGM_VersionKey, "VERSION"},
    {&kGM_KerningChecksumKey, "KERNINGCHECKSUM"},
    {&kGM_OutlineFileSizeKey, "OUTLINEFILESIZE"},
    {&kGM_ChecksumKey, "CHECKSUM"},
    {&kGM_FamilyKey, "FAMILY"},
};

// The match is exact, including case. The key returned is a shared constant that the caller must
// not release.
CFStringRef GetKeyForAttributeName(const std::string& name)
{
    for (const auto& a : kAttributes)
        if (name == a.name)
            return *a.key;
    return nullptr;
}

// Longest value written, in bytes of UTF-8: a DSC line holds 255 characters.
constexpr std::size_t kMaxValueBytes = 254;

// At most kMaxValueBytes, cut before a partial UTF-8 sequence.
std::string CutValue(std::string value)
{
    if (value.size() <= kMaxValueBytes)
        return value;
    std::size_t n = kMaxValueBytes;
    // value[n] is the first byte to be dropped; if it is a continuation byte, the cut would split
    // a character. With a two-byte character at 253 and 254, n goes back to 253 and the whole
    // character is left out.
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        --n;
    value.resize(n);
    return value;
}

std::uint32_t LE32(const unsigned char* p)
{
    // The last byte is widened before its shift because a value of 0x80 or more would reach the
    // sign bit of an int. The bytes 1E 00 00 00 give 30.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutLE32(unsigned char* p, std::uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

bool IsMacEPS(const unsigned char* header)
{
    const std::uint32_t first =
        (static_cast<std::uint32_t>(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
    return (first >> 16) == 0x2521;
}

bool IsWindowsEPS(const unsigned char* header)
{
    return header[0] == 0xC5 && header[1] == 0xD0 && header[2] == 0xD3 && header[3] == 0xC6;
}

// DOS EPS header fields (little-endian 32-bit).
constexpr std::size_t kDOSPostScriptLength = 8;
// These two fields hold offsets from the start of the file, unlike the length above, so they
// change just when data before their target grows or shrinks.
constexpr std::size_t kDOSWMFStart = 12;
constexpr std::size_t kDOSTIFFStart = 20;
}  // namespace

const char* OutputKeyForGlyphSealKey(CFStringRef key)
{
    for (const auto& a : kAttributes)
        if (key && CFEqual(key, *a.key))
            return a.name;
    return nullptr;
}

// The array retains what is appended, so code that creates a record releases its own reference
// afterwards. The file isn't touched until Parse.
FontParserEPS::FontParserEPS(const std::string& path)
    : m_path(path), m_fontArray(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks))
{
}

FontParserEPS::~FontParserEPS()
{
    if (m_fontArray)
        CFRelease(m_fontArray);
}

// Returns the file offset where the PostScript text starts: 0 unless a DOS header gives another.
// The header bytes stay in m_header, because the save has to correct and rewrite them.
std::int64_t FontParserEPS::LocatePostScriptSource()
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "FontParserEPS::LocatePostScriptSource");
    std::int64_t result = 0;
    std::memset(m_header, 0, sizeof m_header);
    m_stream.seekg(0);
    if (m_stream.read(m_header, sizeof m_header) == static_cast<std::int64_t>(sizeof m_header))
    {
        if (IsMacEPS(m_header))
            std::memset(m_header + 4, 0, sizeof m_header - 4);
        else if (IsWindowsEPS(m_header))
            result = LE32(m_header + 4);
    }
    // A file shorter than the header leaves the end-of-file state set, which must not carry over
    // into the scan.
    m_stream.clear();
    OutputIndentedAndFormattedString(-1, "%s() returning 0x%08x", "FontParserEPS::LocatePostScriptSource",
                                     static_cast<unsigned>(result));
    return result;
}

// False means the file ended before a line end, but line may still hold the last, unterminated
// text, so callers examine it before they stop. lineStart is a file offset, which the section
// range is built from.
bool FontParserEPS::ReadNextLine(std::string& line, std::int64_t& lineStart)
{
    lineStart = m_stream.tellg();
    line.clear();
    if (!m_stream.ReadToLineEnd(line, kMaxLineBytes))
    {
        m_stream.clear();
        return false;
    }
    (void)m_stream.get();
    const int next = m_stream.peek();
    // Two line-end characters in a row are taken together, so CR LF doesn't produce an empty line
    // in between.
    if (next == '\r' || next == '\n')
        m_stream.get();
    // The peek may have met the end of the file although this line was complete; the next call
    // reports the end.
    m_stream.clear();
    return true;
}

void FontParserEPS::Parse()
{
    OutputIndentedAndFormattedString(1, "Entering FontParserEPS::Parse()");
    if (!OpenFileStreamFromPath(m_path, m_stream, true))
    {
        OutputIndentedAndFormattedString(-1, "Exiting FontParserEPS::Parse()");
        return;
    }
    // Set after the open, which lifts any limit, and before the header is read, so that read
    // counts as well.
    m_stream.SetReadLimit(m_readLimit);
    m_stream.seekg(LocatePostScriptSource());
    bool more = true;
    bool stop = false;
    bool examineAgain = false;
    bool seenFontSection = false;
    std::string line;
    std::int64_t lineStart = 0;
    while (more && !stop)
    {
        // A handler returns with line holding the first line after its section. That line may open
        // another section, so it is tested against all markers before a new one is read.
        if (!examineAgain)
            more = ReadNextLine(line, lineStart);
        examineAgain = false;
        for (std::size_t m = 0; m < std::size(kMarkers); ++m)
        {
            // Searches line anew for each marker, since a handler earlier in this loop may have
            // replaced it.
            const std::size_t at = line.find(kMarkers[m]);
            if (at == std::string::npos)
                continue;
            // The cases are indices into kMarkers, so a change in that table's order must be made
            // here too.
            switch (m)
            {
                case 0:
                case 6:
                    more = ReadPSCommentDocumentFonts(line, lineStart, at, kMarkers[m]);
                    seenFontSection = examineAgain = true;
                    break;
                case 1:
                    more = ReadPSCommentDocumentFontSeals(line, lineStart);
                    seenFontSection = examineAgain = true;
                    break;
                case 2:
                case 4:
                    more = ReadPSCommentDocumentResources(line, lineStart, at, kMarkers[m]);
                    seenFontSection = examineAgain = true;
                    break;
                case 3:
                    // Needs the current value of more because this handler tests the line it was
                    // given before it reads another. The line it ends on belongs to the embedded
                    // font, so there is no second examination.
                    more = ReadPSCommentEmbedFont(line, lineStart, at, more);
                    seenFontSection = true;
                    break;
                case 5:
                    // Without a seal section so far, the first "%%EndComments" becomes the
                    // insertion point. Start and end are equal, so a save inserts there and
                    // replaces nothing.
                    if (m_sectionPosition == 0)
                    {
                        m_sectionPosition = static_cast<std::int32_t>(lineStart + static_cast<std::int64_t>(at));
                        m_sectionEnd = m_sectionPosition;
                    }
                    // No font comment up to the end of the header ends the scan, which spares
                    // reading the rest of the file. Otherwise it goes on, as embedded fonts may
                    // follow.
                    if (!seenFontSection)
                        stop = true;
                    break;
            }
        }
        // A handler that met the end of the file leaves nothing to examine again.
        if (!more)
            examineAgain = false;
    }
    // Added up before the stream is opened again, since open resets its count.
    m_bytesRead += m_stream.BytesRead();
    m_stream.close();
    OutputIndentedAndFormattedString(0, "Stopped reading after line at offset %d (offset is in CHARACTERS, not bytes).",
                                     static_cast<int>(lineStart));
    OutputIndentedAndFormattedString(-1, "Exiting FontParserEPS::Parse()");
}

bool FontParserEPS::ReadPSCommentDocumentFonts(std::string& line, std::int64_t& lineStart, std::size_t at,
                                               const char* marker)
{
    OutputIndentedAndFormattedString(0, "pSectionKey: %s", marker);
    // All the text after the marker is taken as one name. "%%DocumentFonts: Courier" followed by
    // "%%+ Times-Roman" registers two fonts, and the handler returns with the line after them.
    RegisterFont(line.substr(at + Length(marker)));
    bool more;
    for (;;)
    {
        more = ReadNextLine(line, lineStart);
        const std::size_t p = line.find(kPSCommentContinue);
        if (p == std::string::npos)
            break;
        OutputIndentedAndFormattedString(0, "pSectionKey: %s", kPSCommentContinue);
        RegisterFont(line.substr(p + Length(kPSCommentContinue)));
        // Tested after the line was used, so a continuation that ends the file without a line end
        // still counts.
        if (!more)
            break;
    }
    return more;
}

bool FontParserEPS::ReadPSCommentDocumentResources(std::string& line, std::int64_t& lineStart, std::size_t at,
                                                   const char* marker)
{
    // Only "font " right after the marker names a font: a line naming a
    // procedure set that holds "font " further on must not give a cut name.
    auto take = [this](const std::string& text, std::size_t from)
    {
        // The marker was found in the line, so from is at most the line's length and compare can't
        // throw. "font Courier" after the marker registers "Courier"; "procset Tools" registers
        // nothing.
        if (text.compare(from, Length(kPSCommentDocumentResourceFontTag), kPSCommentDocumentResourceFontTag) == 0)
            RegisterFont(text.substr(from + Length(kPSCommentDocumentResourceFontTag)));
    };
    OutputIndentedAndFormattedString(0, "pSectionKey: %s", marker);
    take(line, at + Length(marker));
    bool more;
    for (;;)
    {
        more = ReadNextLine(line, lineStart);
        const std::size_t p = line.find(kPSCommentContinue);
        if (p == std::string::npos)
            break;
        OutputIndentedAndFormattedString(0, "pSectionKey: %s", kPSCommentContinue);
        take(line, p + Length(kPSCommentContinue));
        if (!more)
            break;
    }
    return more;
}

// Prefers the name in a "/FontName /" line inside the embedded font; when several occur, the last
// one counts. Without one, the text after the begin marker serves as the name, unless it contains
// "AddGlyphs", in which case nothing is registered.
bool FontParserEPS::ReadPSCommentEmbedFont(std::string& line, std::int64_t& lineStart, std::size_t at, bool more)
{
    const std::string tail = line.substr(at + Length(kPSCommentEmbedFontBegin));
    std::string name;
    for (;;)
    {
        if (line.compare(0, Length(kPSFontNameLine), kPSFontNameLine) == 0)
        {
            std::string rest = line.substr(Length(kPSFontNameLine));
            std::size_t cut = rest.find(' ');
            if (cut == std::string::npos)
                cut = rest.find('\t');
            // "/FontName /Courier def" gives "Courier". A tab ends the name just when there is no
            // space, and with neither the whole rest is taken, since cut is then npos.
            name = rest.substr(0, cut);
        }
        else if (line.find(kPSCommentEmbedFontEnd) != std::string::npos)
            break;
        // If the file ends before the end marker, the loop stops and a name found so far is still
        // registered.
        if (!more)
            break;
        more = ReadNextLine(line, lineStart);
    }
    if (!name.empty())
        RegisterFont(name);
    else if (tail.find(kAddGlyphs) == std::string::npos)
        RegisterFont(tail);
    return more;
}

bool FontParserEPS::ReadPSCommentDocumentFontSeals(std::string& line, std::int64_t& lineStart)
{
    // Replaces an insertion point noted earlier. The range from here to m_sectionEnd is what a
    // save overwrites.
    m_sectionPosition = static_cast<std::int32_t>(lineStart);
    if (line.size() >= Length(kPSCommentDocumentFontSeals))
        RegisterFontWithGlyphSeal(line.substr(Length(kPSCommentDocumentFontSeals)));
    bool more;
    for (;;)
    {
        more = ReadNextLine(line, lineStart);
        if (line.find(kPSCommentContinue) == std::string::npos)
        {
            // The first line that isn't a continuation starts here, so the section ends just
            // before it.
            m_sectionEnd = lineStart;
            break;
        }
        // The 4 is the length of "%%+ ".
        RegisterFontWithGlyphSeal(line.size() >= 4 ? line.substr(4) : std::string());
        if (!more)
        {
            // The file ended within a continuation line, so lineStart would cut that line out of
            // the range; the stream position includes it.
            m_sectionEnd = m_stream.tellg();
            break;
        }
    }
    return more;
}

bool FontParserEPS::TakeFontName()
{
    // One budget serves plain names and seal records, and duplicates use it up too, so a file that
    // repeats names can't cause unbounded work.
    if (m_fontNamesRead >= kMaxFontNames)
        return false;
    ++m_fontNamesRead;
    return true;
}

void FontParserEPS::RegisterFont(const std::string& name)
{
    // The order matters: empty text and "(atend)" are turned away before TakeFontName, so they
    // don't use up the budget.
    if (name.empty() || name == kPSCommentAtEnd || !TakeFontName())
        return;
    OutputIndentedAndFormattedString(1, "Entering FontParserEPS::RegisterFont('%s')", name.c_str());
    CFStringRef psName = ParserRecords::CreateStringFromUTF8(name);
    if (psName)
    {
        CFMutableDictionaryRef record = ParserRecords::CreateRecordWithPostScriptName(name);
        if (record)
        {
            GlyphSealSupport::ResolveDictionaryMMFontName(record);
            // Resolving may change the name in the record, so the duplicate test uses the name as
            // it stands afterwards.
            auto resolved = static_cast<CFStringRef>(CFDictionaryGetValue(record, kGM_PostScriptNameKey));
            // A record already present is kept, so a plain name can't displace one that carries
            // seal attributes.
            if (ParserRecords::IndexOfPostScriptName(m_fontArray, resolved ? resolved : psName) < 0)
                CFArrayAppendValue(m_fontArray, record);
            CFRelease(record);
        }
        CFRelease(psName);
    }
    OutputIndentedAndFormattedString(-1, "Exiting FontParserEPS::RegisterFont");
}

namespace
{
// One attribute NAME="value" from text at i; false when its closing quote
// is missing (which also ends the element at its "/>").
bool ReadGlyphSealAttribute(const std::string& text, std::size_t& i, std::string& name, std::string& value)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t eq = text.find('=', i);
    // After the last attribute just "/>" is left, which holds no equals sign, and so the caller's
    // loop ends here.
    if (eq == std::string::npos || eq + 1 >= text.size())
        return false;
    const std::size_t open = eq + 1;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    name = text.substr(i, eq - i);
    // The character after the equals sign is taken as the opening quote. In ' NAME="Courier"' the
    // equals sign is at 5, the quotes are at 6 and 14, and i moves on to 15.
    value = text.substr(open + 1, close - open - 1);
    i = close + 1;
    OutputIndentedAndFormattedString(0, "FontParserEPS::ReadGlyphSealAttribute(..., %s=%s) returning %d", name.c_str(),
                                     value.c_str(), 1);
    return true;
}
}  // namespace

// Reads one element in the form WriteFontRecordsToBuffer writes, such as <FONTSEAL NAME="Courier"
// KIND="x"/>. Attributes may come in any order; a record without a usable name is dropped.
void FontParserEPS::RegisterFontWithGlyphSeal(const std::string& text)
{
    if (!TakeFontName())
        return;
    OutputIndentedAndFormattedString(1, "Entering FontParserEPS::RegisterFontWithGlyphSeal('%s')", text.c_str());
    CFMutableDictionaryRef record = ParserRecords::CreateRecordWithPostScriptName("");
    if (!record)
        return;
    if (!text.empty() && text[0] == '<')
    {
        const std::size_t wordEnd = text.find(' ', 1);
        // Compares the text between "<" and the first space: in "<FONTSEAL NAME=..." the space is
        // at 9, so 8 characters are compared.
        if (text.compare(1, wordEnd == std::string::npos ? std::string::npos : wordEnd - 1, "FONTSEAL") == 0)
        {
            std::size_t i = wordEnd == std::string::npos ? text.size() : wordEnd;
            std::string name, value;
            while (ReadGlyphSealAttribute(text, i, name, value))
            {
                CFStringRef key = GetKeyForAttributeName(name);
                // i already stands past this attribute, so an unknown name is skipped without
                // stalling the loop.
                if (!key)
                    continue;
                if (CFStringRef v = ParserRecords::CreateStringFromUTF8(value))
                {
                    // An attribute given twice keeps its later value.
                    CFDictionarySetValue(record, key, v);
                    CFRelease(v);
                }
            }
        }
    }
    auto psName = static_cast<CFStringRef>(CFDictionaryGetValue(record, kGM_PostScriptNameKey));
    if (psName)
    {
        const std::string name = ParserRecords::UTF8Of(psName);
        if (name.find(' ') != std::string::npos)
            OutputIndentedAndFormattedString(0, "Discarding bogus postscript name:  '%s'", name.c_str());
        else
        {
            GlyphSealSupport::ResolveDictionaryMMFontName(record);
            // Resolving comes first so that the removal looks for the final name. The seal record
            // takes the place of an earlier one with that name; as RegisterFont leaves existing
            // records alone, the seal data is kept whichever comment comes first.
            RemoveFontWithPostScriptName(static_cast<CFStringRef>(CFDictionaryGetValue(record, kGM_PostScriptNameKey)));
            // The array holds a reference, not a copy, so changes made to the record after this
            // show in m_fontArray as well.
            CFArrayAppendValue(m_fontArray, record);
        }
    }
    (void)GlyphSealSupport::PostProcessSingleFontForSlug(record);
    CFRelease(record);
    OutputIndentedAndFormattedString(-1, "Exiting FontParserEPS::RegisterFontWithGlyphSeal");
}

void FontParserEPS::RemoveFontWithPostScriptName(CFStringRef name)
{
    const CFIndex at = ParserRecords::IndexOfPostScriptName(m_fontArray, name);
    if (at >= 0)
        CFArrayRemoveValueAtIndex(m_fontArray, at);
}

// With bWantGlyphSeal the caller's array gets the parser's own records, shared by reference.
// Without it, each font gets a new record made from its name alone, and those with no name are
// left out.
void FontParserEPS::GetObsoleteGlyphsealData(bool bWantGlyphSeal, CFMutableArrayRef records)
{
    if (!records || !m_fontArray)
        return;
    const CFIndex n = CFArrayGetCount(m_fontArray);
    for (CFIndex i = 0; i < n; ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(m_fontArray, i));
        if (bWantGlyphSeal)
        {
            CFArrayAppendValue(records, record);
            continue;
        }
        const std::string name = ParserRecords::UTF8Of(CFDictionaryGetValue(record, kGM_PostScriptNameKey));
        if (name.empty())
            continue;
        if (CFMutableDictionaryRef only = ParserRecords::CreateRecordWithPostScriptName(name))
        {
            CFArrayAppendValue(records, only);
            CFRelease(only);
        }
    }
}

std::string FontParserEPS::WriteFontRecordsToBuffer() const
{
    std::string text;
    const CFIndex n = CFArrayGetCount(m_fontArray);
    for (CFIndex i = 0; i < n; ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(m_fontArray, i));
        // The first record opens the section and the others are continuation lines, the layout
        // ReadPSCommentDocumentFontSeals reads back.
        text += i == 0 ? kPSCommentDocumentFontSeals : kPSCommentContinue;
        text += "<FONTSEAL";
        const CFIndex count = record ? CFDictionaryGetCount(record) : 0;
        // The dictionary lends these keys and values without a retain, so they aren't released.
        std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
        if (count > 0)
            CFDictionaryGetKeysAndValues(record, keys.data(), values.data());
        for (CFIndex k = 0; k < count; ++k)
        {
            const char* attribute = OutputKeyForGlyphSealKey(static_cast<CFStringRef>(keys[k]));
            if (!attribute)
                continue;
            const std::string value = CutValue(ParserRecords::UTF8Of(values[k]));
            // The reader ends a value at the next quote and a line at CR or LF, with no escape for
            // them. Such a value would garble the section, so its attribute is left out and the
            // others are still written.
            if (value.find_first_of("\"\r\n") != std::string::npos)
                continue;
            text += ' ';
            text += attribute;
            text += "=\"";
            text += value;
            text += '"';
        }
        text += "/>\r";
    }
    return text;
}

std::uint32_t FontParserEPS::Save()
{
    std::int32_t result = 0;
    std::string section;
    if (m_fontArray && CFArrayGetCount(m_fontArray) > 0)
    {
        FStreamWrapper probe;
        // Opening for writing tests the permission of the file itself. The save replaces the file
        // by a rename, which needs rights on the folder and wouldn't notice a write-protected
        // file.
        if (OpenFileStreamFromPath(m_path, probe, false))
        {
            probe.close();
            section = WriteFontRecordsToBuffer();
        }
    }
    if (!section.empty())
        result = m_sectionPosition > 0 ? WriteReplacingSection(section) : -1;
    m_error = static_cast<std::uint32_t>(result);
    return m_error;
}

namespace
{

// Copies [from, to) of the source into fd through one buffer.
bool CopyRange(FStreamWrapper& source, std::int64_t from, std::int64_t to, int fd, std::vector<unsigned char>& buffer)
{
    source.seekg(from);
    while (from < to)
    {
        // The buffer must not be empty: n would be 0, and the loop would never advance.
        const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), to - from);
        if (source.read(buffer.data(), n) != n || !WriteAllToDescriptor(fd, buffer.data(), static_cast<std::size_t>(n)))
            return false;
        from += n;
    }
    return true;
}

// The buffer of the copy: the tail of a large file goes through it in chunks.
constexpr std::size_t kCopyBufferBytes = 512000;
}  // namespace

// Writes the complete new file under a temporary name and renames it over the original at the end,
// so others see the old content or the new, and a failure before the rename leaves the original as
// it was. Returns 0 or -1.
std::int32_t FontParserEPS::WriteReplacingSection(const std::string& section)
{
    FStreamWrapper source;
    if (!source.open(m_path, true))
        return -1;
    struct stat st;
    if (::fstat(source.fd(), &st) != 0)
        return -1;
    const std::int64_t length = st.st_size;
    const std::int64_t position = m_sectionPosition;
    // Keeps the replaced range from having a negative length; an end before the start makes this a
    // pure insertion.
    const std::int64_t sectionEnd = std::max<std::int64_t>(m_sectionEnd, position);
    // The offsets date from Parse. If the file has since become too short for them, the save is
    // refused.
    if (position > length || sectionEnd > length)
        return -1;

    std::string folder, name;
    // When there is no folder part, SplitPath puts the whole path in both outputs, so folder is
    // replaced while name is already right.
    if (!SplitPath(m_path, folder, name))
        folder = "./";
    std::string temp = folder + "." + name + ".XXXXXX";
    // The temporary file lies in the same folder because rename can't cross file systems. mkstemp
    // puts the real name into temp and creates the file for its owner alone, hence the original's
    // mode is set next.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return -1;
    ::fchmod(fd, st.st_mode & 07777);

    // Sized to the file, between 1 byte and kCopyBufferBytes, so a small file doesn't cost the
    // full buffer.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(length, 1), static_cast<std::int64_t>(kCopyBufferBytes))));
    // Change in file size, negative when the section shrinks. Replacing 120 bytes with 200 gives
    // 80, and a block that began at 50000 then begins at 50080.
    const std::int64_t delta = static_cast<std::int64_t>(section.size()) - (sectionEnd - position);
    bool ok = CopyRange(source, 0, position, fd, buffer) && WriteAllToDescriptor(fd, section.data(), section.size()) &&
              CopyRange(source, sectionEnd, length, fd, buffer);
    unsigned char header[32];
    std::memcpy(header, m_header, sizeof header);
    if (ok && IsWindowsEPS(header))
    {
        for (std::size_t field : {kDOSWMFStart, kDOSTIFFStart})
        {
            const std::uint32_t start = LE32(header + field);
            // Blocks before the section keep their place. A 0 stands for an absent block and must
            // stay 0.
            if (start >= static_cast<std::uint32_t>(position) && start != 0)
                PutLE32(header + field, static_cast<std::uint32_t>(start + delta));
        }
        // The section lies within the PostScript part, so that part's length changes by the same
        // amount.
        PutLE32(header + kDOSPostScriptLength, static_cast<std::uint32_t>(LE32(header + kDOSPostScriptLength) + delta));
        // Overwrites the old header that came along with the first copied range.
        ok = ::pwrite(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the file's
    // name on incomplete content.
    ok = ok && ::fsync(fd) == 0;
    // The close stands first so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), m_path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temp.c_str());
        return -1;
    }
    // Makes the rename itself durable. The new file is already in place, so a failure here doesn't
    // change the result.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    // Brings the state in line with the new file, so another Save replaces the section just
    // written: with position 400 and 200 bytes of text, the end becomes 600.
    std::memcpy(m_header, header, sizeof header);
    m_sectionEnd = position + static_cast<std::int64_t>(section.size());
    return 0;
}
