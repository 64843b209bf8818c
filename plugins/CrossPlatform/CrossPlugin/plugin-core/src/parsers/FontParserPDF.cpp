/*
 * Finds the fonts a PDF names by walking its object structure rather than decoding pages. Parse
 * locates the header, follows the cross-reference chain from the end of the file, then goes from
 * the catalog through pages and resources to the font objects, and last to Illustrator data and
 * XMP metadata. All these steps share one scanner: a block buffer over m_stream, the token in
 * m_sWork and the sticky m_error that ends their loops. Object lookups need the sections and
 * m_headerOffset to be set first. The results stay in m_vFontRecords and m_illustratorFonts, from
 * which GetObsoleteGlyphsealData builds records, so Parse has to run before it. The helpers at the
 * end produce PDF text for a caller that writes.
 */
#include "FontParserPDF.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "FontParserEPS.h"
#include "ParserRecords.h"
#include "PluginTraceLog.h"

namespace
{
// Any nonzero m_error stops the scanning loops, which test it on each round.
constexpr std::uint32_t kEndOfFile = 0xFFFFFFFFu;  // -1 as the 32-bit error code
// ReadBlock stores a zero behind the bytes it reads, so m_block has to hold at least one byte more
// than this.
constexpr std::int64_t kBlockBytes = 256;
// How far Parse looks for "%PDF": the factory found it in the first 1000 bytes.
constexpr int kMaxHeaderAttempts = 1000;
// startxref stands in the last bytes of a file.
constexpr std::int64_t kStartXRefTailBytes = 100;
// Bounds ReadID, so an /ID whose closing bracket is absent costs at most this many characters.
constexpr std::size_t kMaxIDBytes = 256;
// Numbers in a PDF fit 32 bits; larger digit runs saturate here instead of overflowing.
constexpr std::int64_t kNumberCeiling = std::int64_t{1} << 40;
const char kAICompressedTag[] = "%AI12_CompressedData";
// The size without the terminating zero: 20 bytes, which is what gets compared with the start of
// the stream and taken off its length.
constexpr std::size_t kAITagBytes = sizeof kAICompressedTag - 1;
constexpr std::size_t kAIChunkBytes = 1024;

// How DecodeAIPrivateData treats the stream. The unsupported value writes nothing, unless the data
// starts with the compression tag, which overrides what the dictionary said.
enum EFilter
{
    kFilterNone = 0,
    kFilterFlate = 1,
    kFilterUnsupported = 2
};

// The characters that separate tokens here. Zero is not among them, so the 0 that PeekCharacter
// gives at the end of the data does not count as a blank.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters that end a running token and begin one of their own. The slash is left out because it
// ends only names, which ProcessToken handles itself.
bool IsSelfDelimiter(int c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']';
}

// Returns 0 to 15, or -1 for anything that is not a hex digit; callers test for >= 0 before using
// it.
int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Clamps instead of truncating: a digit run that saturated at kNumberCeiling becomes INT32_MAX,
// not the 0 its low 32 bits would give.
std::int32_t ToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The identification dictionary's entries: PDF key, record key, string or number.
struct SGlyphSealKey
{
    // The leading slash is part of the key. It keeps a search for "/Checksum" from matching inside
    // "/GlyphSeal_1_2_Checksum".
    const char* pdfKey;
    // Held by address, so the constant's value is read at lookup time and not while this table is
    // being initialized.
    const CFStringRef* recordKey;
    // Chooses the written form: a string goes out as "(value)", a number as bare digits.
    bool isString;
};
// Used in both directions, by ConvertPDFFontToFontRecord for reading and by
// ConvertFontRecordToPDFFont for writing, so an entry added here takes effect in both.
const SGlyphSealKey kGlyphSealKeys[] = {
    {"/Foundry", &kGM_FoundryKey, true},
    {"/Version", &kGM_VersionKey, true},
    {"/Kerning", &kGM_KerningChecksumKey, false},
    {"/OutlineFileSize", &kGM_OutlineFileSizeKey, false},
    {"/Kind", &kGM_KindKey, true},
    {"/Checksum", &kGM_ChecksumKey, false},
    {"/GlyphSeal_1_2_Checksum", &kGM_GlyphSeal_1_2_Key, false},
    {"/Family", &kGM_FamilyKey, true},
};

// Returns null for a null key and for record keys without a PDF counterpart. CFEqual must not be
// given null, hence the test before it.
const SGlyphSealKey* PDFKeyForGlyphSealKey(CFStringRef key)
{
    for (const auto& k : kGlyphSealKeys)
        if (key && CFEqual(key, *k.recordKey))
            return &k;
    return nullptr;
}

// The inflated data's file: unnamed (O_TMPFILE) in the temporary folder, so
// no name ever appears there and the space goes back with the descriptor,
// also when the process is killed in the middle of a scan. Where the file
// system has no unnamed files, a named one (0600) is unlinked at once. The
// EPS parser reaches it through the descriptor's /proc path.
class CTempFile
{
public:
    CTempFile()
    {
        // An empty TMPDIR counts as unset; otherwise the named fallback would land in the root
        // folder.
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = tmp && *tmp ? tmp : "/tmp";
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0)
        {
            // mkostemp replaces the X's in this buffer, so the string has to be writable and holds
            // the real name for the unlink that follows.
            std::string name = folder + "/fm-aidata-XXXXXX";
            m_fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_fd >= 0)
                ::unlink(name.c_str());
        }
        // Descriptor 7 gives "/proc/self/fd/7". The path works only while this object holds the
        // descriptor open. Opening it makes a separate open file with its own offset, so a reader
        // starts at byte 0 without a rewind after the writes.
        if (m_fd >= 0)
            m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~CTempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps after the number had
    // been given to another file.
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    bool Write(const void* data, std::size_t n) { return WriteAllToDescriptor(m_fd, data, n); }

private:
    std::string m_path;
    int m_fd = -1;
};
}  // namespace

FontParserPDF::FontParserPDF(const std::string& path, std::uint64_t inflateLimit)
    : m_path(path), m_inflateLimit(inflateLimit)
{
}

FontParserPDF::~FontParserPDF()
{
    // The array is created in DecodeAIPrivateData and owned by this object. It stays null when no
    // Illustrator text was parsed, and CFRelease does not accept null.
    if (m_illustratorFonts)
        CFRelease(m_illustratorFonts);
}

// ---- scanner ----

void FontParserPDF::ReadBlock()
{
    // Replaces the whole buffer with the bytes at the stream's current place. Code that moves
    // m_stream for its own reads must therefore put it back behind the block before scanning goes
    // on.
    const std::int64_t n = m_stream.read(m_block, kBlockBytes);
    m_blockSize = n;
    // Terminates the bytes for code that looks at the block as text; it does not count in
    // m_blockSize.
    m_block[n] = 0;
    m_index = 0;
    m_filePosition = m_stream.tellg();
    // A short read is normal for the last block. The stream state is cleared so that later seeks
    // to other objects still work.
    if (n < kBlockBytes)
    {
        OutputIndentedAndFormattedString(0, "FontParserPDF::ReadBlock() got error %d after reading %d bytes", -1,
                                         static_cast<int>(n));
        m_stream.clear();
    }
    // Only an empty read is the end. ReadCharacter refills as soon as it hands out a block's last
    // byte, so m_error can already be set while the file's final character or token is still
    // valid. Neither this method nor SeekTo resets the error.
    if (n == 0)
        m_error = kEndOfFile;
}

void FontParserPDF::SeekTo(std::int64_t offset)
{
    // A negative target, possible once m_headerOffset has been lowered below zero, becomes the
    // start of the file. The block is read at once, so peeking is valid right after a seek.
    m_stream.seekg(std::max<std::int64_t>(offset, 0));
    ReadBlock();
}

// Refills when the last byte is taken and not on the next call. That keeps a rule the scanner
// relies on: unless the data has ended, m_index is below m_blockSize and PeekCharacter sees the
// next byte even across a block border. The result 0 can be the end or a zero byte in the file, so
// callers compare m_index with m_blockSize to tell them apart.
int FontParserPDF::ReadCharacter()
{
    if (m_index >= m_blockSize)
        return 0;
    const int c = m_block[m_index++];
    if (m_index == m_blockSize)
        ReadBlock();
    return c;
}

int FontParserPDF::PeekCharacter() const
{
    return m_index < m_blockSize ? m_block[m_index] : 0;
}

void FontParserPDF::SkipWhitespace()
{
    while (m_index < m_blockSize && IsBlank(PeekCharacter()))
        ReadCharacter();
}

// Splits off the next token: "<</Size 12>>" gives "<<", "/Size", "12" and ">>". The returned
// reference is m_sWork itself, which the next token or line overwrites, so callers that read on
// copy it. An empty result can mean the end of the data or a lone backslash, which is why most
// loops go by m_error instead.
const std::string& FontParserPDF::ProcessToken()
{
    m_sWork.clear();
    SkipWhitespace();
    // Taken after the blanks, so it is the offset of the token's first byte. ProcessFonts uses it
    // to cut a dictionary out of the file.
    m_tokenStart = GetCurrentPosition();
    if (m_index >= m_blockSize)
        return m_sWork;
    const int first = ReadCharacter();
    if (first == '<' || first == '>')
    {
        m_sWork.push_back(static_cast<char>(first));
        // Doubled brackets become one token, which keeps "<<" and ">>" of a dictionary apart from
        // the single brackets of a hex string or an XML tag.
        if (PeekCharacter() == first && m_index < m_blockSize)
            m_sWork.push_back(static_cast<char>(ReadCharacter()));
        return m_sWork;
    }
    if (IsSelfDelimiter(first))
    {
        m_sWork.push_back(static_cast<char>(first));
        return m_sWork;
    }
    if (first == '\\')
        return m_sWork;
    m_sWork.push_back(static_cast<char>(first));
    const bool isName = first == '/';
    // A longer token is cut here and its remainder comes back as the next token, so file content
    // cannot grow m_sWork without bound.
    while (m_index < m_blockSize && m_sWork.size() < kMaxTokenBytes)
    {
        const int c = PeekCharacter();
        // Exactly one blank after a token is consumed, with CR LF counting as one.
        // ProcessXRefSection depends on this: after the generation number the very next character
        // is the entry's "n" or "f".
        if (IsBlank(c) || c == '\\')
        {
            ReadCharacter();
            if (c == '\r' && PeekCharacter() == '\n' && m_index < m_blockSize)
                ReadCharacter();
            break;
        }
        // The delimiter stays unread and starts the next token. A slash does the same inside a
        // name, so "/Type/Font" yields two tokens.
        if (IsSelfDelimiter(c) || (isName && c == '/'))
            break;
        ReadCharacter();
        // Decodes the hex escape of PDF names: "/A#20B" becomes "/A B", and the decoded blank does
        // not end the token. With a single hex digit, as in "#4G", the number sign and digit are
        // kept as text and the G is read as an ordinary character.
        if (isName && c == '#' && m_index < m_blockSize && HexValue(PeekCharacter()) >= 0)
        {
            const int high = HexValue(ReadCharacter());
            if (m_index < m_blockSize && HexValue(PeekCharacter()) >= 0)
            {
                m_sWork.push_back(static_cast<char>(high * 16 + HexValue(ReadCharacter())));
                continue;
            }
            m_sWork.push_back('#');
            m_sWork.push_back("0123456789ABCDEF"[high]);
            continue;
        }
        m_sWork.push_back(static_cast<char>(c));
    }
    return m_sWork;
}

// Collects what is left of the current line without its ending; CR, LF and CR LF each count as one
// ending. It shares m_sWork with ProcessToken and stops at the same length, leaving the rest of a
// longer line unread.
const std::string& FontParserPDF::ProcessLine()
{
    m_sWork.clear();
    while (m_index < m_blockSize && m_sWork.size() < kMaxTokenBytes)
    {
        const int c = ReadCharacter();
        if (c == '\r')
        {
            if (PeekCharacter() == '\n' && m_index < m_blockSize)
                ReadCharacter();
            break;
        }
        if (c == '\n')
            break;
        m_sWork.push_back(static_cast<char>(c));
    }
    return m_sWork;
}

// Accepts digits only, so a sign or decimal point fails. Empty text passes as 0, and callers for
// which that matters test for empty first. Value is untouched on failure and may be null.
bool FontParserPDF::IsNumber(const std::string& text, std::int64_t* value)
{
    std::int64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = std::min(v * 10 + (c - '0'), kNumberCeiling);
    }
    if (value)
        *value = v;
    return true;
}

// Consumes one token whatever it is and takes its leading digits: "12abc" gives 12, while "-5" or
// a name gives 0. A caller cannot tell a real 0 from a token that was no number.
std::int64_t FontParserPDF::GetCurrentNumber()
{
    const std::string& t = ProcessToken();
    std::int64_t v = 0;
    for (char c : t)
    {
        if (c < '0' || c > '9')
            break;
        v = std::min(v * 10 + (c - '0'), kNumberCeiling);
    }
    return v;
}

// Reads characters instead of tokens, because identifier strings may hold arbitrary bytes that
// would otherwise be taken for keys or for the ">>" that ends the trailer.
void FontParserPDF::ReadID()
{
    for (std::size_t i = 0; i < kMaxIDBytes && m_index < m_blockSize; ++i)
        if (ReadCharacter() == ']')
            break;
}

bool FontParserPDF::IsBoxKey(const std::string& t) const
{
    return t == "/MediaBox" || t == "/CropBox" || t == "/BleedBox" || t == "/TrimBox" || t == "/ArtBox";
}

void FontParserPDF::SkipMediaBox()
{
    if (ProcessToken() != "[")
        return;
    // Four numbers and the closing bracket make five tokens. If the value is no array, as in "12 0
    // R", only its first token has been consumed; the calling loops pass over the other two as
    // unknown.
    for (int i = 0; i < 5 && m_error == 0; ++i)
        ProcessToken();
}

// Steps over one value by counting brackets of all three kinds together. For "<</GS0 7 0 R>>" the
// count goes to 1, stays there through the reference and returns to 0 at ">>". A plain value
// leaves the count at 0 and ends after one token.
void FontParserPDF::SkipObject()
{
    int count = 0;
    do
    {
        const std::string& t = ProcessToken();
        if (t == "<<" || t == "[" || t == "(")
            ++count;
        else if (t == ">>" || t == "]" || t == ")")
            --count;
    } while (count >= 1 && m_error == 0);
}

// ---- cross-reference sections and objects ----

std::int64_t FontParserPDF::GetOffsetOfLastXRefSection()
{
    const std::int64_t length = m_stream.GetStreamLength();
    // The tail is smaller than a block, so one read covers it and the search below needs no
    // refill. Files shorter than the tail are searched from their start.
    SeekTo(std::max<std::int64_t>(length - kStartXRefTailBytes, 0));
    const char* block = reinterpret_cast<const char*>(m_block);
    const char* end = block + m_blockSize;
    const char* at = std::search(block, end, "startxref", "startxref" + 9);
    std::int64_t offset = 0;
    // For "startxref", a line end and "116", the pointer moves past the keyword and the line end
    // and collects 116. Without the keyword the result is 0; ProcessXRefSection then meets the
    // header line instead of "xref" and reads no section.
    if (at != end)
    {
        at += 9;
        while (at < end && (*at < '0' || *at > '9'))
            ++at;
        while (at < end && *at >= '0' && *at <= '9')
            offset = std::min(offset * 10 + (*at++ - '0'), kNumberCeiling);
    }
    OutputIndentedAndFormattedString(-1, "%s returning %d (0x%08x)", "FontParserPDF::GetOffsetOfLastXRefSection",
                                     static_cast<int>(offset), static_cast<unsigned>(offset));
    return offset;
}

// Follows the chain from the newest section to the oldest and appends to m_sections in that order.
// FindObject takes the first match, so an object changed by a later update is found in its newest
// place.
void FontParserPDF::ProcessXRefSection(std::int64_t offset)
{
    // Each section offset is read once: a /Prev chain that comes back ends.
    std::set<std::int64_t> read;
    while (read.insert(offset).second)
    {
        OutputIndentedAndFormattedString(0, "Entering %s; seeking to offset %d (0x%08x)",
                                         "FontParserPDF::ProcessXRefSection", static_cast<int>(m_headerOffset + offset),
                                         static_cast<unsigned>(m_headerOffset + offset));
        SeekTo(m_headerOffset + offset);
        std::string line = ProcessLine();
        // The keyword may be followed by blanks before the line end, which must not make the
        // comparison fail.
        while (!line.empty() && IsBlank(line.back()))
            line.pop_back();
        // The correction stays in m_headerOffset and so moves later object offsets too. If the
        // stored offset 116 lands on "ref", the keyword starts at 115, the header offset drops
        // from 0 to -1 and an object listed at 500 is looked for at 499. Any other line, such as
        // the "12 0 obj" of a cross-reference stream, ends the walk with what was read so far.
        if (line != "xref")
        {
            // The offset pointed into the keyword: the writer counted from
            // before the file's start.
            if (line == "ref")
                m_headerOffset -= 1;
            else if (line == "ef")
                m_headerOffset -= 2;
            else if (line == "f")
                m_headerOffset -= 3;
            else
                break;
        }
        bool sawTrailer = false;
        bool broken = false;
        // Reads subsections, each introduced by its first object number and a count, until the
        // trailer keyword. Anything else that is not a number marks the table as broken:
        // subsections already stored stay usable, but the trailer and older sections are not
        // visited.
        while (m_error == 0)
        {
            const std::string t = ProcessToken();
            if (t.empty())
                continue;
            if (t == "trailer")
            {
                sawTrailer = true;
                break;
            }
            std::int64_t first = 0;
            if (!IsNumber(t, &first))
            {
                broken = true;
                break;
            }
            const std::int64_t count = GetCurrentNumber();
            OutputIndentedAndFormattedString(0, "Number of objects found:  %d", static_cast<int>(count));
            XREFSection section;
            section.nFirstObject = first;
            // Entries are stored as they are read, so the count from the
            // file sizes nothing.
            for (std::int64_t i = 0; i < count && m_error == 0; ++i)
            {
                XREFSubsection entry;
                entry.nOffset = GetCurrentNumber();
                entry.nGenerationNumber = ToInt32(GetCurrentNumber());
                // Works because the blank after the generation number is already consumed: in
                // "0000000016 00000 n" the next character is the "n". The flag is only recorded;
                // FindObject goes by the object header it finds at the offset.
                entry.bInUse = ReadCharacter() != 'f';
                OutputIndentedAndFormattedString(0, "Subsection at offset %d (0x%08x), nGenerationNumber=%d, bInUse=%d",
                                                 static_cast<int>(entry.nOffset), static_cast<unsigned>(entry.nOffset),
                                                 entry.nGenerationNumber, entry.bInUse);
                section.entries.push_back(entry);
            }
            m_sections.push_back(std::move(section));
        }
        if (broken || !sawTrailer)
            break;
        bool hasPrev = false;
        std::int64_t prev = 0;
        // Unknown keys and their values are passed over token by token until the closing brackets.
        while (m_error == 0)
        {
            const std::string t = ProcessToken();
            OutputIndentedAndFormattedString(0, "Processing XRefSection type '%s'", t.c_str());
            if (t == ">>")
                break;
            if (t.empty() || t == "<<")
                continue;
            if (t == "/Size")
                m_size = std::max(m_size, GetCurrentNumber());
            else if (t == "/Prev")
            {
                prev = GetCurrentNumber();
                hasPrev = true;
            }
            else if (t == "/Root" || t == "/Encrypt")
            {
                std::vector<PDFObject> found;
                ProcessObject(&found);
                PDFObject& keep = t == "/Root" ? m_catalog : m_encrypt;
                // The first nonzero reference wins. As the chain runs from new to old, that is the
                // one from the newest trailer that has it; object number 0 stands for not set.
                if (keep.nObjectNumber == 0 && !found.empty())
                    keep = found.front();
            }
            else if (t == "/ID")
                ReadID();
        }
        if (!hasPrev)
            break;
        // An older section's offset is also relative to the header, so it goes through the same
        // addition and correction on the next round.
        offset = prev;
    }
    OutputIndentedAndFormattedString(0, "Exiting %s", "FontParserPDF::ProcessXRefSection");
}

// Positions the scanner behind the two numbers of an object header, ready for "obj". False means
// the object is unset, is in no section, or has a different number or generation at its offset;
// the scanner may have moved by then. An m_error set earlier also makes it false.
bool FontParserPDF::FindObject(const PDFObject& object)
{
    if (object.nObjectNumber <= 0)
        return false;
    for (const auto& section : m_sections)
    {
        // For object 12 in a section starting at 10 the index is 2. The first section that covers
        // the number decides; older ones are not tried when the check there fails.
        const std::int64_t index = object.nObjectNumber - section.nFirstObject;
        if (index < 0 || index >= static_cast<std::int64_t>(section.entries.size()))
            continue;
        const std::int64_t at = section.entries[static_cast<std::size_t>(index)].nOffset + m_headerOffset;
        OutputIndentedAndFormattedString(0, "Reading block at file offset %d (0x%08x)", static_cast<int>(at),
                                         static_cast<unsigned>(at));
        SeekTo(at);
        const std::int64_t number = GetCurrentNumber();
        const std::int64_t generation = GetCurrentNumber();
        return m_error == 0 && number == object.nObjectNumber && generation == object.nGenerationNumber;
    }
    return false;
}

// On success the next token is the first of the object's content. The order of the two tests
// matters, since the keyword is read from where FindObject stopped.
bool FontParserPDF::FindObjectStart(const PDFObject& object)
{
    return FindObject(object) && ProcessToken() == "obj";
}

// Reads one reference or an array of them: "[3 0 R 5 0 R]" adds objects 3 and 5, "7 0 R" adds one,
// and "[]" adds none. A null list just steps over the value. Text in the place of an object number
// still uses up three tokens and is stored as object 0, which FindObject refuses.
void FontParserPDF::ProcessObject(std::vector<PDFObject>* list)
{
    std::string t = ProcessToken();
    const bool inArray = t == "[";
    if (inArray)
    {
        t = ProcessToken();
        if (t.empty() || t == "]")
            return;
    }
    for (;;)
    {
        PDFObject object;
        std::int64_t number = 0;
        object.nObjectNumber = IsNumber(t, &number) ? ToInt32(number) : 0;
        object.nGenerationNumber = ToInt32(GetCurrentNumber());
        object.bReference = ProcessToken() == "R";
        OutputIndentedAndFormattedString(0, "   found object %d", object.nObjectNumber);
        if (list)
            list->push_back(object);
        if (!inArray || m_error != 0)
            break;
        t = ProcessToken();
        if (t.empty() || t == "]")
            break;
    }
}

void FontParserPDF::AppendPage(const PDFObject& page)
{
    // A page is listed once: a kid that names itself or an ancestor adds nothing.
    if (page.nObjectNumber > 0 && m_listedPages.insert(page.nObjectNumber).second)
        m_pageList.push_back(page);
}

// ---- catalog, pages, resources, fonts ----

void FontParserPDF::ProcessCatalog()
{
    if (!FindObjectStart(m_catalog))
    {
        OutputIndentedAndFormattedString(0, "Unexpected token at start of catalog; exiting %s",
                                         "FontParserPDF::ProcessCatalog");
        return;
    }
    while (m_error == 0)
    {
        const std::string t = ProcessToken();
        if (t == "endobj")
            break;
        // The value is consumed together with its key, so a name standing as a value is not
        // examined as a key.
        if (t == "/Type" || t == "/PageMode")
            ProcessToken();
        else if (t == "/Metadata" || t == "/Pages")
        {
            std::vector<PDFObject> found;
            ProcessObject(&found);
            PDFObject& keep = t == "/Metadata" ? m_metadata : m_pages;
            // Keeps the first usable reference; a repeated key does not replace it.
            if (keep.nObjectNumber == 0 && !found.empty())
            {
                keep = found.front();
                if (t == "/Metadata")
                    OutputIndentedAndFormattedString(0, "Found metadata:  object %d", keep.nObjectNumber);
            }
        }
        else if (t == "/Names")
            ProcessObject(nullptr);
    }
}

// Reads the root of the page tree, queues all its kids and returns /Count, which Parse uses as the
// upper bound for the nodes it visits. A root that cannot be found gives 0, so no page is visited.
std::int64_t FontParserPDF::ProcessPages()
{
    if (!FindObjectStart(m_pages))
    {
        OutputIndentedAndFormattedString(0, "Warning:  unexpected token.  Exiting %s", "FontParserPDF::ProcessPages");
        return 0;
    }
    // Marks the root as listed before its kids are read, so a kid that points back to it is not
    // queued.
    m_listedPages.insert(m_pages.nObjectNumber);
    std::int64_t pages = 0;
    while (m_error == 0)
    {
        const std::string t = ProcessToken();
        if (t == "endobj")
            break;
        if (t == "/Type")
            ProcessToken();
        else if (t == "/Kids")
        {
            std::vector<PDFObject> kids;
            ProcessObject(&kids);
            for (const auto& kid : kids)
                AppendPage(kid);
        }
        else if (t == "/Count")
            pages = GetCurrentNumber();
        else if (IsBoxKey(t))
            SkipMediaBox();
        else if (t == "/Rotate")
            GetCurrentNumber();
        else if (t == "/Font")
            ProcessFontObject();
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s; returning nNumPages=%d", "FontParserPDF::ProcessPages",
                                     static_cast<int>(pages));
    return pages;
}

// Handles one queued node, which may be a page or an inner node of the tree. It collects font
// references in m_fontObjects and the Illustrator reference, and may lengthen m_pageList while
// Parse is walking it.
void FontParserPDF::ProcessKids(const PDFObject& kid)
{
    OutputIndentedAndFormattedString(1, "Entering FontParserPDF::ProcessKids(kid.nObjectNumber=%d)", kid.nObjectNumber);
    // Of an inner node's kids only the first is queued, so below the root the walk follows one
    // branch per node.
    auto firstKid = [this]
    {
        std::vector<PDFObject> kids;
        ProcessObject(&kids);
        if (!kids.empty())
        {
            OutputIndentedAndFormattedString(0, " appending kid %d", kids.front().nObjectNumber);
            AppendPage(kids.front());
        }
    };
    if (FindObjectStart(kid))
    {
        while (m_error == 0)
        {
            const std::string t = ProcessToken();
            if (t == "endobj")
                break;
            if (t == "/Type")
            {
                const std::string type = ProcessToken();
                if (type != "/Page" && type != "/Pages")
                    continue;
                const std::string next = ProcessToken();
                if (next == "/Kids")
                    firstKid();
                else if (next == "/Parent")
                {
                    ProcessObject(nullptr);
                    OutputIndentedAndFormattedString(0, "   ignoring parent...");
                }
                else if (IsBoxKey(next))
                    SkipMediaBox();
                else if (next == "/Rotate")
                    GetCurrentNumber();
            }
            else if (t == "/Kids")
                firstKid();
            else if (t == "/Count" || t == "/Rotate")
                GetCurrentNumber();
            else if (t == "/Parent")
                ProcessObject(nullptr);
            else if (t == "/Resources")
            {
                // The set is new for each node, so resources shared by several pages are entered
                // for each of them and their fonts listed again. The repeats drop out by name in
                // GetObsoleteGlyphsealData.
                std::set<std::int32_t> entered;
                ProcessResources(entered, 0);
            }
            else if (IsBoxKey(t))
                SkipMediaBox();
            else if (t == "/Font")
                ProcessFontObject();
            else if (t == "/Illustrator")
            {
                std::vector<PDFObject> found;
                ProcessObject(&found);
                if (!found.empty())
                    m_illustrator = found.front();
                OutputIndentedAndFormattedString(0, "   found illustrator data...");
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting FontParserPDF::ProcessKids(kid.nObjectNumber=%d)", kid.nObjectNumber);
}

// Takes either a dictionary in place or a reference to one. For a reference it reads the other
// object through the same scanner and then returns to the remembered place, so the caller
// continues behind the reference in both cases.
void FontParserPDF::ProcessResources(std::set<std::int32_t>& entered, int nesting)
{
    std::string t = ProcessToken();
    std::int64_t number = 0;
    if (!t.empty() && IsNumber(t, &number))
    {
        PDFObject object;
        object.nObjectNumber = ToInt32(number);
        object.nGenerationNumber = ToInt32(GetCurrentNumber());
        ProcessToken();  // "R"
        // Has to be taken after the "R": in "/Resources 8 0 R /Rotate 0" scanning then resumes at
        // "/Rotate". The seek back happens whether or not the object was entered.
        const std::int64_t back = GetCurrentPosition();
        // Entered once per walk and not too deep: a resource object naming
        // itself, or a long chain of them, ends here.
        if (nesting < kMaxResourceDepth && entered.insert(object.nObjectNumber).second && FindObjectStart(object))
            ProcessResources(entered, nesting + 1);
        OutputIndentedAndFormattedString(0, "Reading block at file offset %d (0x%08x)", static_cast<int>(back),
                                         static_cast<unsigned>(back));
        SeekTo(back);
        return;
    }
    // Counts the dictionaries opened here and stops at the bracket that closes the first one.
    // Branches that consume a whole value, such as the one for /Font, eat its brackets too, so the
    // depth is not disturbed.
    int depth = 0;
    for (;;)
    {
        if (t == "endobj" || m_error != 0 || t == "]")
            break;
        if (t == "<<")
            ++depth;
        else if (t == ">>")
        {
            if (--depth < 1)
                break;
        }
        else if (t == "/ProcSet")
        {
            // The array is read through its own "]", because a "]" seen by the outer loop would
            // end the whole dictionary.
            if (ProcessToken() == "[")
                while (m_error == 0 && ProcessToken() != "]")
                {
                }
        }
        else if (t == "/Font")
            ProcessFontObject();
        else if (t == "/Pattern")
            ProcessLine();
        else if (t == "/Properties" || t == "/ExtGState")
            SkipObject();
        t = ProcessToken();
    }
}

// For "<</F1 7 0 R /F2 9 0 R>>" it adds objects 7 and 9 and drops the resource names. It consumes
// the closing ">>", which ProcessResources counts on.
void FontParserPDF::ProcessFontObject()
{
    while (m_error == 0)
    {
        const std::string t = ProcessToken();
        if (t == ">>")
            break;
        if (t.empty() || t == "<<")
            continue;
        ProcessObject(&m_fontObjects);
    }
}

// Turns the collected references into records with a cleaned name and the raw text of the font
// dictionary. It runs after the page walk, when m_fontObjects is complete.
void FontParserPDF::ProcessFonts()
{
    OutputIndentedAndFormattedString(1, "Entering FontParserPDF::ProcessFonts()");
    for (std::size_t i = 0; i < m_fontObjects.size(); ++i)
    {
        const PDFObject object = m_fontObjects[i];
        OutputIndentedAndFormattedString(0, " processing font %d ...", object.nObjectNumber);
        if (!FindObjectStart(object))
            break;
        PDFFontRecord record;
        record.object = object;
        int depth = 0;
        std::int64_t dictionaryStart = -1;
        bool dictionaryRead = false;
        while (m_error == 0)
        {
            const std::string t = ProcessToken();
            if (t == "endobj")
                break;
            if (t == "<<")
            {
                if (dictionaryStart < 0)
                    dictionaryStart = m_tokenStart;
                ++depth;
            }
            else if (t == ">>")
            {
                // Only the outermost dictionary is captured, and only once. m_tokenStart is now
                // the offset of its ">>", so the copied bytes run from "<<" up to but not
                // including the closing brackets. That open form is what
                // ConvertFontRecordToPDFFont needs in order to append entries.
                if (--depth == 0 && dictionaryStart >= 0 && !dictionaryRead)
                {
                    dictionaryRead = true;
                    // Caps the memory one font can take; a longer dictionary is kept only up to
                    // the limit.
                    std::int64_t count = std::min(m_tokenStart - dictionaryStart, kMaxFontDictionaryBytes);
                    std::string raw(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), '\0');
                    m_stream.seekg(dictionaryStart);
                    if (ReadStream(m_stream, &count, raw.data()) != 0)
                        m_error = kEndOfFile;
                    // ReadStream gets the count by pointer, so the text is fitted to the value it
                    // left there.
                    raw.resize(static_cast<std::size_t>(count));
                    record.sGlyphSealDictionary = std::move(raw);
                    // The direct read moved the stream while the scanner still holds its block.
                    // Without this seek the next refill would continue from the wrong place.
                    m_stream.seekg(GetFilePosition());
                }
            }
            else if (t == "/BaseFont" || t == "/FontName")
                record.sFontName = StripPDFFontName(ProcessToken());
            else if (t == "/Type" || t == "/Subtype" || t == "/Encoding" || t == "/FirstChar" || t == "/LastChar")
                ProcessToken();
            else if (t == "/Widths")
            {
                if (ProcessToken() == "[")
                    while (m_error == 0 && ProcessToken() != "]")
                    {
                    }
                else
                {
                    // Here the value is a reference such as "12 0 R". The test already took the
                    // 12, so two tokens are left.
                    ProcessToken();
                    ProcessToken();
                }
            }
            else if (t == "/CharSet" || t == "/FontFile" || t == "/FontFile2" || t == "/FontFile3")
                ProcessLine();
        }
        OutputIndentedAndFormattedString(0, "Adding '%s' to m_vFontRecords", record.sFontName.c_str());
        m_vFontRecords.push_back(std::move(record));
    }
    OutputIndentedAndFormattedString(-1, "Exiting FontParserPDF::ProcessFonts()");
}

// Gives the plain font name: "/ABCDEF+Sample,Bold" loses its slash, then its subset tag, and
// becomes "Sample-Bold". Scanning from the end means the last "+" decides and commas before it
// need no change.
std::string FontParserPDF::StripPDFFontName(const std::string& name)
{
    std::string s = name;
    if (!s.empty() && s[0] == '/')
        s.erase(0, 1);
    for (std::size_t i = s.size(); i-- > 0;)
    {
        if (s[i] == '+')
        {
            s.erase(0, i + 1);
            break;
        }
        if (s[i] == ',')
            s[i] = '-';
    }
    static const char kCorpID[] = "AdobeCorpID-";
    // Done after the tag is gone, since this prefix can only be recognized at the start of the
    // string.
    if (s.compare(0, sizeof kCorpID - 1, kCorpID) == 0)
        s.erase(0, sizeof kCorpID - 1);
    return s;
}

// ---- Illustrator data and XMP ----

void FontParserPDF::ProcessIllustratorData()
{
    // Moves from the Illustrator object through /Private to the object listing the private data,
    // then decodes the data stream it finds there. Following /Private abandons the current object
    // without coming back.
    OutputIndentedAndFormattedString(1, "Entering FontParserPDF::ProcessIllustratorData(objectNumber=%d)",
                                     m_illustrator.nObjectNumber);
    // Objects entered by /Private: each once, so a chain back ends the scan.
    std::set<std::int32_t> entered{m_illustrator.nObjectNumber};
    bool go = FindObjectStart(m_illustrator);
    while (go && m_error == 0)
    {
        const std::string t = ProcessToken();
        if (t == "endobj")
            break;
        if (t != "/Private" && t != "/AIPrivateData2")
            continue;
        std::vector<PDFObject> found;
        ProcessObject(&found);
        // Just one reference is accepted; an array of several is passed over.
        if (found.size() != 1)
            continue;
        if (t == "/Private")
        {
            go = entered.insert(found.front().nObjectNumber).second && FindObjectStart(found.front());
            continue;
        }
        if (!FindObjectStart(found.front()))
            break;
        int filter = kFilterNone;
        std::int64_t length = 0;
        int depth = 0;
        while (m_error == 0)
        {
            const std::string k = ProcessToken();
            if (k == "<<")
                ++depth;
            else if (k == ">>")
            {
                if (--depth <= 0)
                    break;
            }
            else if (k == "/Filter")
            {
                std::string name = ProcessToken();
                // In an array each name replaces the one before, so the last one decides the
                // filter.
                if (name == "[")
                    for (std::string n = ProcessToken(); m_error == 0 && !n.empty() && n != "]"; n = ProcessToken())
                        name = n;
                filter = name == "/FlateDecode" ? kFilterFlate : kFilterUnsupported;
            }
            else if (k == "/Length")
                length = GetCurrentNumber();
        }
        if (ProcessToken() != "stream")
            continue;
        SkipWhitespace();
        // The stream stands behind the buffered block, usually beyond the point the scanner has
        // reached. Decoding reads m_stream directly, so it is first set to the data's start and
        // afterwards back, after which the scanner goes on with its block.
        const std::int64_t remembered = GetFilePosition();
        m_stream.seekg(GetCurrentPosition());
        DecodeAIPrivateData(filter, length);
        m_stream.seekg(remembered);
        // Decoding may have run to the end of the file; the state it left must not block later
        // reads.
        m_stream.clear();
    }
    OutputIndentedAndFormattedString(-1, "Exiting FontParserPDF::ProcessIllustratorData()");
}

// Unpacks the stream into a temporary file and, when that proves to be EPS text, lets
// FontParserEPS read it. Failures end quietly: no fonts are added and m_error stays as it was.
void FontParserPDF::DecodeAIPrivateData(int filterType, std::int64_t streamLength)
{
    OutputIndentedAndFormattedString(1, "Entering FontParserPDF::DecodeAIPrivateData(filterType=%d, nStreamLength=%d)",
                                     filterType, static_cast<int>(streamLength));
    char tag[kAITagBytes + 1] = {};
    std::int64_t remaining = streamLength;
    if (m_stream.read(tag, kAITagBytes) == static_cast<std::int64_t>(kAITagBytes) &&
        std::memcmp(tag, kAICompressedTag, kAITagBytes) == 0)
    {
        OutputIndentedAndFormattedString(0, "Handling tag '%s' with kFilterFlate decoding", tag);
        // The tag outranks the dictionary's filter: zlib data starts right behind it. A stream
        // length of 5000 leaves 4980 bytes to inflate.
        filterType = kFilterFlate;
        remaining -= static_cast<std::int64_t>(kAITagBytes);
    }
    else
    {
        OutputIndentedAndFormattedString(0, "Handling tag '%s' with NO decoding", tag);
        m_stream.clear();
        // Goes back by the number of bytes the last read delivered, so a short read is undone
        // correctly too. The state is cleared first, because a failed stream may refuse to seek.
        m_stream.seekg(-m_stream.gcount(), std::ios_base::cur);
    }

    bool written = false;
    {
        // The inner block ties the file's life to its use: the parser below opens it through the
        // descriptor, which closes when the block ends.
        CTempFile temp;
        if (!temp.IsOpen())
        {
            OutputIndentedAndFormattedString(-1, "Exiting FontParserPDF::DecodeAIPrivateData()");
            return;
        }
        OutputIndentedAndFormattedString(0, "Inflating into \"%s\"", temp.Path().c_str());
        unsigned char in[kAIChunkBytes], out[kAIChunkBytes];
        std::uint64_t total = 0;
        bool failed = false;
        // Unfiltered data needs its full length. If the file ends sooner, the copy counts as
        // failed and nothing is parsed; a length of 0 likewise yields nothing.
        if (filterType == kFilterNone)
        {
            OutputIndentedAndFormattedString(0, "   filter type: none");
            while (remaining > 0 && !failed)
            {
                const std::int64_t n =
                    m_stream.read(in, std::min<std::int64_t>(remaining, static_cast<std::int64_t>(kAIChunkBytes)));
                if (n <= 0)
                {
                    failed = true;
                    break;
                }
                total += static_cast<std::uint64_t>(n);
                // The limit is tested before the write, so bytes beyond it do not reach the disk.
                // Reaching the limit exactly is still accepted.
                failed = total > m_inflateLimit || !temp.Write(in, static_cast<std::size_t>(n));
                remaining -= n;
            }
            written = !failed && total > 0;
        }
        else if (filterType == kFilterFlate)
        {
            OutputIndentedAndFormattedString(0, "   filter type: flate");
            // Zeroing is required: inflateInit reads the allocator and input fields, and null
            // allocators select zlib's own.
            z_stream z{};
            if (inflateInit(&z) == Z_OK)
            {
                int status = Z_OK;
                // A stream without /Length runs to the end of the file.
                bool bounded = remaining > 0;
                while (status == Z_OK && !failed && (!bounded || remaining > 0))
                {
                    const std::int64_t want =
                        bounded ? std::min<std::int64_t>(remaining, static_cast<std::int64_t>(kAIChunkBytes))
                                : static_cast<std::int64_t>(kAIChunkBytes);
                    const std::int64_t n = m_stream.read(in, want);
                    // The end of the file leaves status at Z_OK, so a stream that was cut off
                    // still delivers what could be inflated.
                    if (n <= 0)
                        break;
                    remaining -= n;
                    z.next_in = in;
                    z.avail_in = static_cast<uInt>(n);
                    // One input chunk can expand to many output buffers. 3000 bytes come out as
                    // 1024, 1024 and 952; the last round leaves room in the buffer, which shows
                    // that zlib needs more input.
                    do
                    {
                        z.next_out = out;
                        z.avail_out = sizeof out;
                        status = inflate(&z, Z_SYNC_FLUSH);
                        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                            break;
                        const std::size_t produced = sizeof out - z.avail_out;
                        total += produced;
                        // Past the limit the data is not a font list: stop
                        // before it can fill the disk.
                        if (total > m_inflateLimit)
                        {
                            failed = true;
                            break;
                        }
                        if (produced > 0 && !temp.Write(out, produced))
                        {
                            failed = true;
                            break;
                        }
                        // This status only says that no progress was possible, as when the output
                        // ended exactly at the buffer's end. It is turned back into Z_OK so that
                        // the outer loop supplies the next chunk.
                        if (status == Z_BUF_ERROR)
                            status = Z_OK;
                    } while (z.avail_out == 0 && status == Z_OK);
                }
                inflateEnd(&z);
                // Accepts a finished stream or one that merely ran out of input. A data error
                // leaves another status and discards the text, even though part of it was already
                // written.
                written = !failed && total > 0 && (status == Z_OK || status == Z_STREAM_END);
            }
        }
        if (written)
        {
            // The text is PostScript: only the EPS parser reads it. A PDF
            // parser here could meet Illustrator data again inside, without end.
            if (FontParser::DetermineFileTypeOfFile(temp.Path()) == FontParser::kFileTypeEPS)
            {
                FontParserEPS parser(temp.Path());
                // The inflated text counts against what this parse may read.
                if (m_readLimit >= 0)
                    parser.SetReadLimit(std::max<std::int64_t>(0, m_readLimit - m_stream.BytesRead() - m_bytesRead));
                parser.Parse();
                m_bytesRead += parser.GetBytesRead();
                // Created on first need and shared by further data streams of the same document.
                if (!m_illustratorFonts)
                    m_illustratorFonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
                if (m_illustratorFonts)
                    parser.GetObsoleteGlyphsealData(false, m_illustratorFonts);
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting FontParserPDF::DecodeAIPrivateData()");
}

// Reads the XMP font list with the PDF tokenizer, which splits
// "<stFnt:fontName>Sample</stFnt:fontName>" into "<", the tag name, ">", "Sample", "<" and the
// closing tag's name with its slash. This works on metadata stored as plain text.
void FontParserPDF::ProcessFontMetadata()
{
    OutputIndentedAndFormattedString(1, "Entering %s", "FontParserPDF::ProcessFontMetadata");
    // Skips attributes and the rest of a tag, leaving the scanner at the element's content.
    auto dropThroughClose = [this]
    {
        while (m_error == 0 && ProcessToken() != ">")
        {
        }
    };
    if (!FindObjectStart(m_metadata))
        OutputIndentedAndFormattedString(0, "Unexpected token at start of XMP font metadata; exiting %s",
                                         "FontParserPDF::ProcessFontMetadata");
    else
    {
        bool inList = false;
        while (m_error == 0)
        {
            const std::string t = ProcessToken();
            if (t == "endobj")
                break;
            if (t != "<")
                continue;
            const std::string tag = ProcessToken();
            // Until the font list opens, other elements are ignored, so an rdf:li belonging to a
            // different list is not taken for a font.
            if (!inList)
            {
                if (tag == "xmpTPg:Fonts")
                {
                    inList = true;
                    OutputIndentedAndFormattedString(0, "Found beginning of XMP font metadata");
                }
                continue;
            }
            if (tag == "/xmpTPg:Fonts")
            {
                OutputIndentedAndFormattedString(0, "Found end of XMP font metadata. m_sWork='%s'", m_sWork.c_str());
                dropThroughClose();
                inList = false;
                continue;
            }
            if (tag != "rdf:li")
                continue;
            OutputIndentedAndFormattedString(0, "Found beginning of one font record");
            std::string name;
            while (m_error == 0)
            {
                const std::string u = ProcessToken();
                if (u != "<")
                    continue;
                const std::string inner = ProcessToken();
                if (inner == "/rdf:li")
                    break;
                if (inner == "stFnt:fontName")
                {
                    dropThroughClose();
                    name = ProcessToken();
                }
            }
            if (!name.empty())
            {
                // Compares with names ProcessFonts has already cleaned, which is why the metadata
                // has to be read after the fonts.
                const bool known = std::any_of(m_vFontRecords.begin(), m_vFontRecords.end(),
                                               [&](const PDFFontRecord& r) { return r.sFontName == name; });
                if (known)
                    OutputIndentedAndFormattedString(0, "Found '%s' but it's already in m_vFontRecords.  Ignoring it.",
                                                     name.c_str());
                else
                {
                    PDFFontRecord record;
                    // Names known only from XMP have no font object, so the record points to the
                    // metadata object and its dictionary text stays empty.
                    record.object = m_metadata;
                    record.sFontName = name;
                    OutputIndentedAndFormattedString(0, "Adding '%s' to m_vFontRecords", name.c_str());
                    m_vFontRecords.push_back(std::move(record));
                }
            }
            OutputIndentedAndFormattedString(0, "Found end of one font record. m_sWork='%s'", m_sWork.c_str());
            dropThroughClose();
        }
    }
    // Clears an end of file met here or in an earlier step; the names gathered up to then are
    // kept.
    m_error = 0;
    OutputIndentedAndFormattedString(-1, "Exiting %s", "FontParserPDF::ProcessFontMetadata");
}

// ---- Parse and results ----

void FontParserPDF::Parse()
{
    OutputIndentedAndFormattedString(1, "Entering FontParserPDF::Parse");
    if (OpenFileStreamFromPath(m_path, m_stream, true))
    {
        // Set before the first read, so the header search counts against the limit as well.
        m_stream.SetReadLimit(m_readLimit);
        ReadBlock();
        bool found = false;
        for (int attempts = 0; attempts < kMaxHeaderAttempts && m_index < m_blockSize && !found; ++attempts)
        {
            const std::int64_t at = GetCurrentPosition();
            if (ReadCharacter() != '%')
                continue;
            found = ReadCharacter() == 'P' && ReadCharacter() == 'D' && ReadCharacter() == 'F';
            // Offsets inside the file are relative to this place. With 128 bytes in front of the
            // header, a section listed at 116 is read at 244.
            if (found)
                m_headerOffset = at;
        }
        if (found)
        {
            ProcessToken();
            m_lastXRefOffset = GetOffsetOfLastXRefSection();
            // Fills m_sections and the catalog reference, without which none of the lookups below
            // can succeed.
            ProcessXRefSection(m_lastXRefOffset);
            std::int64_t pages = 0;
            if (m_catalog.nObjectNumber != 0)
                ProcessCatalog();
            if (m_pages.nObjectNumber != 0)
                pages = ProcessPages();
            // The list can grow during the loop, so its size is read anew each time, while /Count
            // limits how many nodes are visited. The entry is passed as a copy because AppendPage
            // may reallocate the vector while ProcessKids still uses its argument.
            for (std::size_t j = 0; static_cast<std::int64_t>(j) < pages && j < m_pageList.size() && m_error == 0; ++j)
                ProcessKids(PDFObject(m_pageList[j]));
            ProcessFonts();
            if (m_illustrator.nObjectNumber != 0)
                ProcessIllustratorData();
            if (m_metadata.nObjectNumber != 0)
            {
                if (!m_vFontRecords.empty())
                    ProcessFontMetadata();
                else
                    OutputIndentedAndFormattedString(
                        0,
                        "Ignoring XMP metadata because no fonts were listed in the PDF Info records; document "
                        "is probably not PDF compatible.");
            }
        }
        m_bytesRead += m_stream.BytesRead();
        m_stream.close();
    }
    OutputIndentedAndFormattedString(-1, "Exiting FontParserPDF::Parse");
}

// Returns the value behind the key's first occurrence, or an empty string when there is none:
// "/Foundry (Sample)" gives "Sample" and "/Kerning 123/Kind" gives "123". Backslash escapes are
// not interpreted.
std::string FontParserPDF::ParseKeyFromGlyphSealBuffer(const std::string& text, const char* key)
{
    std::size_t p = text.find(key);
    if (p == std::string::npos)
        return {};
    p += std::strlen(key);
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    if (p >= text.size())
        return {};
    if (text[p] == '(')
    {
        std::size_t close = text.find(')', p + 1);
        const std::size_t nested = text.find('(', p + 1);
        // For "(A (B) C)" the first ")" belongs to the inner pair, so the next one is taken. When
        // no "(" follows, nested is npos, the largest value, and the test is false.
        if (close != std::string::npos && nested < close)
            close = text.find(')', close + 1);
        if (close == std::string::npos)
            return {};
        return text.substr(p + 1, close - p - 1);
    }
    const std::size_t end = text.find_first_of(" \t\r\n/>", p);
    return text.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

// The caller owns the returned record and must release it; null means none could be created.
CFMutableDictionaryRef FontParserPDF::ConvertPDFFontToFontRecord(const PDFFontRecord& font, bool bWantGlyphSeal)
{
    CFMutableDictionaryRef record = ParserRecords::CreateRecordWithPostScriptName(font.sFontName);
    if (!record)
        return nullptr;
    GlyphSealSupport::ResolveDictionaryMMFontName(record);
    const std::string& text = font.sGlyphSealDictionary;
    // The other keys are looked for only if the dictionary has an identification entry, since
    // names as general as /Kind or /Version could otherwise belong to something else.
    if (bWantGlyphSeal && text.find("/FontIdentifier") != std::string::npos)
    {
        OutputIndentedAndFormattedString(0, "sGlyphSealBuffer.length=%d", static_cast<int>(text.size()));
        for (const auto& k : kGlyphSealKeys)
        {
            const std::string value = ParseKeyFromGlyphSealBuffer(text, k.pdfKey);
            if (value.empty())
                continue;
            if (CFStringRef v = ParserRecords::CreateStringFromUTF8(value))
            {
                OutputIndentedAndFormattedString(0, "AddKeyValueToFontRecord adding '%s'='%s'", k.pdfKey,
                                                 value.c_str());
                CFDictionarySetValue(record, *k.recordKey, v);
                // The string was created here, so this reference is given up once the record has
                // it.
                CFRelease(v);
            }
        }
    }
    return record;
}

// Appends to the caller's array, and names already in it count as duplicates too. PDF fonts go
// first, so for a name found in both places the PDF record is the one kept. The flag does not
// affect Illustrator fonts, which Parse collected without identification data.
void FontParserPDF::GetObsoleteGlyphsealData(bool bWantGlyphSeal, CFMutableArrayRef records)
{
    OutputIndentedAndFormattedString(1, "Entering FontParserPDF::GetObsoleteGlyphsealData(bWantGlyphSeal=%d)",
                                     bWantGlyphSeal);
    if (!records)
        return;
    auto appendNew = [records](CFMutableDictionaryRef record)
    {
        auto name = static_cast<CFStringRef>(CFDictionaryGetValue(record, kGM_PostScriptNameKey));
        // A record without a name cannot be compared and is appended as it is.
        if (!name || ParserRecords::IndexOfPostScriptName(records, name) < 0)
            CFArrayAppendValue(records, record);
    };
    for (const auto& font : m_vFontRecords)
    {
        CFMutableDictionaryRef record = ConvertPDFFontToFontRecord(font, bWantGlyphSeal);
        if (!record)
            continue;
        (void)GlyphSealSupport::PostProcessSingleFontForSlug(record);
        appendNew(record);
        CFRelease(record);
    }
    if (m_illustratorFonts)
    {
        const CFIndex n = CFArrayGetCount(m_illustratorFonts);
        for (CFIndex i = 0; i < n; ++i)
            appendNew(
                static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(m_illustratorFonts, i))));
    }
    OutputIndentedAndFormattedString(-1, "FontParserPDF::GetObsoleteGlyphsealData() returning CFArray of %d records",
                                     static_cast<int>(CFArrayGetCount(records)));
}

// ---- writing helpers ----

void FontParserPDF::ConvertFontRecordToPDFFont(CFDictionaryRef record, PDFFontRecord& font)
{
    // A null record counts as empty. One entry or fewer, such as a name alone, gives nothing to
    // identify the font by, and the dictionary is left unchanged.
    const CFIndex count = record ? CFDictionaryGetCount(record) : 0;
    OutputIndentedAndFormattedString(
        0, "Entering ConvertFontRecordToPDFFont(fontRecord count=%d, pOutRecord->sGlyphSealDictionary='%s'...)",
        static_cast<int>(count), font.sGlyphSealDictionary.c_str());
    if (count <= 1)
        return;
    // Expects the open form that ProcessFonts stores, beginning with "<<" and lacking its final
    // ">>". The text appended below closes only the inner identification dictionary, so the caller
    // still has to close the outer one.
    if (font.sGlyphSealDictionary.size() < 3 || font.sGlyphSealDictionary.compare(0, 2, "<<") != 0)
    {
        OutputIndentedAndFormattedString(
            0,
            "ERROR:  FontParserPDF::ConvertFontRecordToPDFFont wants to append GlyphSeal data to a "
            "PDF_BASEFONT dict that is valid except for the closing PDF_ENDDICT");
        return;
    }
    std::string text = "/FontIdentifier\r\n<<\r\n/Type /GlyphSeal\r\n";
    // CFDictionaryGetKeysAndValues fills both arrays without checking their size, so each needs
    // room for the full count.
    std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
    CFDictionaryGetKeysAndValues(record, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
    {
        // cfdictionaryiterator_convertkey: one entry.
        const SGlyphSealKey* k = PDFKeyForGlyphSealKey(static_cast<CFStringRef>(keys[i]));
        if (!k)
            continue;
        std::string value = ParserRecords::UTF8Of(values[i]);
        // The cut comes before the character test, so a parenthesis beyond byte 254 does not cause
        // the value to be left out.
        if (value.size() > 254)
            value.resize(254);
        if (k->isString)
        {
            // The reader ends a string at its first ")" (one nested pair
            // allowed); a value with parentheses or backslashes could not be
            // read back as written, so it is left out.
            if (value.find_first_of("()\\\r\n") != std::string::npos)
                continue;
            text += std::string(k->pdfKey) + " (" + value + ")\r\n";
        }
        else if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
            text += std::string(k->pdfKey) + " " + value + "\r\n";
    }
    text += ">>\r\n";
    OutputIndentedAndFormattedString(
        0, "ConvertFontRecordToPDFFont() is appending this to pOutRecord->sGlyphSealDictionary: '%s'", text.c_str());
    font.sGlyphSealDictionary += text;
}

// Offset 1234 with generation 0 gives "0000001234 00000 n" and CR LF, the 20 bytes a
// cross-reference entry must have. Negative or very large arguments would lengthen it, but even
// the widest pair fits the buffer.
std::string FontParserPDF::CreateXRefEntry(std::int32_t offset, std::int32_t generation)
{
    char line[32];
    std::snprintf(line, sizeof line, "%010d %05d n\r\n", offset, generation);
    return line;
}

// Counts how many records from index on have consecutive object numbers, as one cross-reference
// subsection needs. For objects 7, 8, 9 and 12, index 0 gives 3 with first object 7, and index 3
// gives 1. The records are taken in their present order. An index past the end returns 0 and
// leaves firstObject untouched.
std::int32_t FontParserPDF::CalculateSubsection(std::size_t index, std::int32_t* firstObject) const
{
    if (index >= m_vFontRecords.size())
        return 0;
    const std::int32_t first = m_vFontRecords[index].object.nObjectNumber;
    if (firstObject)
        *firstObject = first;
    std::int32_t count = 1;
    // Compared in 64 bits, so adding to an object number near INT32_MAX cannot overflow.
    while (index + static_cast<std::size_t>(count) < m_vFontRecords.size() &&
           static_cast<std::int64_t>(m_vFontRecords[index + static_cast<std::size_t>(count)].object.nObjectNumber) ==
               static_cast<std::int64_t>(first) + count)
        ++count;
    return count;
}

// Relies on Parse having filled m_encrypt from the trailer. The search for the PDF/X marker opens
// the file a second time with its own stream, leaving the scanner's place alone; a file that
// cannot be opened gives false.
bool FontParserPDF::IsUnsluggableDocument()
{
    OutputIndentedAndFormattedString(1, "Entering %s", "FontParserPDF::IsUnsluggableDocument");
    bool result = false;
    if (m_encrypt.nObjectNumber != 0)
    {
        OutputIndentedAndFormattedString(0, "Document cannot be slugged because it is encrypted");
        result = true;
    }
    else
    {
        FStreamWrapper stream;
        if (stream.open(m_path, true))
        {
            char block[kBlockBytes];
            for (std::int64_t n; !result && (n = stream.read(block, kBlockBytes)) > 0;)
            {
                const std::size_t len = strnlen(block, static_cast<std::size_t>(n));
                if (std::string_view(block, len).find("GTS_PDFX") != std::string_view::npos)
                {
                    OutputIndentedAndFormattedString(0, "Document cannot be slugged because it is PDFX");
                    result = true;
                }
            }
        }
    }
    // Also discards an error left by Parse, so m_error says nothing about the parse after this
    // call.
    m_error = 0;
    OutputIndentedAndFormattedString(-1, "%s returning %d", "FontParserPDF::IsUnsluggableDocument", result);
    return result;
}
