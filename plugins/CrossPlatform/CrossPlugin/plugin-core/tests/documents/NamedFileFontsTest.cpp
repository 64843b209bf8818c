// The files a document names: each read once, only as far as its fonts
// need, within the document's caps. What was read is taken from the
// kernel's count of bytes this process read (/proc/self/io), not from the
// reader's own count.
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FmTestSandbox.h"
#include "FontParser.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "NamedFileFonts.h"
#include "ParserRecords.h"
#include "PluginCoreTestSupport.h"

namespace
{
// 64-bit, so that products such as 200 * kMiB and sums of file sizes are computed in 64 bits
// throughout.
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// Bytes this process has read through read system calls so far.
std::int64_t BytesReadByProcess()
{
    // The file is opened anew for each reading to get the current values. Its "rchar" line counts
    // bytes returned by read calls even when they come from the page cache or from a hole in a
    // file, so sparse files count in full.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    // Marks a counter that could not be read, as a real count is not negative.
    return -1;
}

// A minimal EPS whose header comment names one font. The body follows "%%EndComments", where
// binary data or an XMP packet would sit.
std::string Eps(const std::string& font, const std::string& body = "")
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%DocumentFonts: " + font + "\n%%EndComments\n" + body +
           "%%EOF\n";
}

// A file of size bytes that starts with head; the rest a hole.
void WriteSparse(const std::string& path, const std::string& head, std::int64_t size)
{
    // The head has to be written first: truncate then only extends the file, and the added part
    // reads as zeros without being written out.
    WriteWholeFile(path, head);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// An XMP packet that lists one font in its paged-text font bag, the place looked at with
// EXmp::kPagedFonts.
std::string PagedFontsPacket(const std::string& font)
{
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\" "
           "xmlns:stFnt=\"http://ns.adobe.com/xap/1.0/sType/Font#\"><xmpTPg:Fonts><rdf:Bag>"
           "<rdf:li rdf:parseType=\"Resource\"><stFnt:fontName>" +
           font +
           "</stFnt:fontName></rdf:li></rdf:Bag></xmpTPg:Fonts></rdf:Description></rdf:RDF></x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>\n";
}

// Fonts are kept as a set, so a file read twice would not show there; filesRead and bytesRead are
// what reveal it.
struct SResult
{
    std::set<std::string> fonts;
    std::size_t filesRead = 0;
    std::int64_t bytesRead = 0;  // by the kernel's count
};

// One reader takes all the paths, as for one document. What it remembers about files already read,
// and its caps, only work across calls on the same object.
SResult ReadAll(const std::vector<std::string>& paths, const NamedFileFonts::SOptions& options)
{
    SResult result;
    NamedFileFonts named(options);
    CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The two readings of the counter enclose just the Read calls, so collecting the names
    // afterwards adds nothing to the total.
    const std::int64_t before = BytesReadByProcess();
    // The return value is ignored on purpose, since several cases name files that are not read;
    // the totals are checked instead.
    for (const std::string& path : paths)
        (void)named.Read(path, found);
    result.bytesRead = BytesReadByProcess() - before;
    for (CFIndex i = 0; i < CFArrayGetCount(found); ++i)
        result.fonts.insert(ParserRecords::UTF8Of(CFDictionaryGetValue(
            static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(found, i)), kGM_PostScriptNameKey)));
    CFRelease(found);
    result.filesRead = named.FilesRead();
    return result;
}

// XMP is initialised once for the suite, before any test reads a packet.
class NamedFileFontsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(InitializeGlyphsealXMP(), 0); }
};
}  // namespace

TEST_F(NamedFileFontsTest, ReadsEachFileOnceAndOnlyAsFarAsItsFontsNeed)
{
    // A case makes its own files and states what may come of them. maxBytesRead is an upper bound
    // with some slack, not an exact figure.
    struct SCase
    {
        const char* name;
        // Makes the files in folder; the paths the document names.
        std::function<std::vector<std::string>(const std::string& folder)> make;
        std::set<std::string> fonts;
        std::size_t filesRead;
        std::int64_t maxBytesRead;
    };
    const SCase cases[] = {
        {"the same path 20 times",
         [](const std::string& folder)
         {
             // Two passes over 8 MiB plus 1 MiB of slack allow 17 MiB; reading the file once for
             // each of its 20 mentions would take 160 MiB.
             WriteSparse(folder + "/big.eps", Eps("Repeated-Bold"), 8 * kMiB);
             return std::vector<std::string>(20, folder + "/big.eps");
         },
         {"Repeated-Bold"}, 1, 2 * 8 * kMiB + kMiB},
        {"one file by a link, a hard link and another spelling",
         [](const std::string& folder)
         {
             WriteSparse(folder + "/big.eps", Eps("Linked-Regular"), 8 * kMiB);
             // The four names share one file but differ as text, so comparing path strings would
             // read it four times: 32 MiB against the 17 MiB allowed.
             EXPECT_EQ(::symlink((folder + "/big.eps").c_str(), (folder + "/soft.eps").c_str()), 0);
             EXPECT_EQ(::link((folder + "/big.eps").c_str(), (folder + "/hard.eps").c_str()), 0);
             return std::vector<std::string>{folder + "/big.eps", folder + "/soft.eps", folder + "/hard.eps",
                                             folder + "/./big.eps"};
         },
         {"Linked-Regular"}, 1, 2 * 8 * kMiB + kMiB},
        {"a non-font file of some MB named 20 times",
         [](const std::string& folder)
         {
             // A PNG whose data happens to hold DSC text.
             WriteSparse(folder + "/photo.png", std::string("\x89PNG\r\n\x1a\n", 8) + Eps("NotAFont"), 5 * kMiB);
             // Neither the font comment inside nor the repeated naming may cause a full read: the
             // 64 KiB limit covers all 20 mentions together, and the file does not count as read.
             return std::vector<std::string>(20, folder + "/photo.png");
         },
         {}, 0, 64 * 1024},
        {"an EPS with a large binary body",
         [](const std::string& folder)
         {
             // The binary section claims 209715200 bytes, which is 200 MiB, as large as the whole
             // file. The bound rests on the cap per file instead, so the file's size must not
             // matter.
             WriteSparse(folder + "/art.eps", Eps("BigBody-Italic", "%%BeginBinary: 209715200\n"), 200 * kMiB);
             return std::vector<std::string>{folder + "/art.eps"};
         },
         {"BigBody-Italic"}, 1, 2 * NamedFileFonts::kMaxBytesPerFile + kMiB},
        {"a DOS EPS and a PDF",
         [](const std::string& folder)
         {
             // The 32-byte binary header holds the signature, then the offset of the PostScript
             // part as a little-endian number, here 32, and then its length.
             std::string dos(32, '\0');
             const std::string ps = Eps("Dos-Regular");
             const unsigned char header[] = {0xC5, 0xD0, 0xD3, 0xC6, 32, 0, 0, 0};
             dos.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
             // One byte is enough for the length, since this EPS has 98 bytes. A text of 256 bytes
             // or more would need the next byte as well.
             dos[8] = static_cast<char>(ps.size());
             WriteWholeFile(folder + "/dos.eps", dos + ps);
             // The PDF names no fonts but still counts as read, hence two files and one font.
             WriteWholeFile(folder + "/doc.pdf", "%PDF-1.4\n" + std::string(2000, ' ') + "\n%%EOF\n");
             return std::vector<std::string>{folder + "/dos.eps", folder + "/doc.pdf"};
         },
         {"Dos-Regular"}, 2, kMiB},
        {"an EPS whose XMP packet lists its fonts",
         [](const std::string& folder)
         {
             // The comment and the packet name different fonts, and only the packet's is expected:
             // its list replaces the comment's instead of adding to it.
             WriteWholeFile(folder + "/xmp.eps", Eps("Comment-Regular", PagedFontsPacket("Packet-Bold")));
             return std::vector<std::string>{folder + "/xmp.eps"};
         },
         {"Packet-Bold"}, 1, kMiB},
        {"more files than the cap",
         [](const std::string& folder)
         {
             std::vector<std::string> paths;
             // Ten files more than allowed, each with a font of its own, so the number of fonts
             // found equals the number of files read.
             for (std::size_t i = 0; i < NamedFileFonts::kMaxFiles + 10; ++i)
             {
                 paths.push_back(folder + "/f" + std::to_string(i) + ".eps");
                 WriteWholeFile(paths.back(), Eps("Font" + std::to_string(i)));
             }
             return paths;
         },
         {}, NamedFileFonts::kMaxFiles, 4 * kMiB},
        {"more bytes than the cap",
         [](const std::string& folder)
         {
             // A font comment before "%%EndComments" sends the parser on
             // to the end of the file: every parse runs to its limit.
             std::vector<std::string> paths;
             // Eight files of 40 MiB make 320 MiB. Files are taken in the order named until the
             // byte cap stops further reading, so just the first two fonts are found.
             for (int i = 0; i < 8; ++i)
             {
                 paths.push_back(folder + "/large" + std::to_string(i) + ".eps");
                 WriteSparse(paths.back(), Eps("Large" + std::to_string(i)), 40 * kMiB);
             }
             return paths;
         },
         {"Large0", "Large1"}, 2, NamedFileFonts::kMaxBytes + kMiB},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = FmTestMakeTempFolder("named");
        // The files are made before ReadAll takes its first counter reading, so setting them up
        // does not count.
        const std::vector<std::string> paths = c.make(folder);
        NamedFileFonts::SOptions options;
        options.xmp = NamedFileFonts::EXmp::kPagedFonts;
        const SResult result = ReadAll(paths, options);
        // The case with too many files leaves its font set empty and is recognised by its file
        // count; only the number of fonts is checked for it. The PNG case also has an empty set,
        // but with 0 files read it takes the exact comparison.
        if (c.fonts.empty() && c.filesRead == NamedFileFonts::kMaxFiles)
            EXPECT_EQ(result.fonts.size(), NamedFileFonts::kMaxFiles);
        else
            EXPECT_EQ(result.fonts, c.fonts);
        EXPECT_EQ(result.filesRead, c.filesRead);
        // A negative difference would mean that the second reading of the counter failed.
        EXPECT_GE(result.bytesRead, 0);
        EXPECT_LE(result.bytesRead, c.maxBytesRead);
    }
}

// The slug is read from the file's XMP packet when asked for; without a
// packet the parser's identification records count.
TEST_F(NamedFileFontsTest, ReadsTheSlugFromThePacketOrElseTheParsersRecords)
{
    const std::string folder = FmTestMakeTempFolder("named");
    // The seal comment and the packet below carry different names and kinds, so the result shows
    // which of the two it came from.
    const std::string seals = "%%DocumentFontSeals: <FONTSEAL NAME=\"Seal-Bold\" KIND=\"1\"/>\r";
    const std::string packet =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:CorvantaGlyphSeal=\"http://ns.corvanta.com/glyphseal/1.0/\">"
        "<CorvantaGlyphSeal:slug><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
        "<CorvantaGlyphSeal:PostScriptName>Packet-Seal</CorvantaGlyphSeal:PostScriptName>"
        "<CorvantaGlyphSeal:FontKind>2</CorvantaGlyphSeal:FontKind></rdf:li></rdf:Bag></CorvantaGlyphSeal:slug>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
    const struct
    {
        const char* name;
        std::string bytes;
        const char* font;
        const char* kind;
    } cases[] = {
        {"comments only", "%!PS-Adobe-3.0 EPSF-3.0\n" + seals + "%%EndComments\n%%EOF\n", "Seal-Bold", "1"},
        {"a packet after the comments", "%!PS-Adobe-3.0 EPSF-3.0\n" + seals + "%%EndComments\n" + packet + "%%EOF\n",
         "Packet-Seal", "2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both cases write to the same path. That works because each makes a new reader, which
        // does not know the path from the case before.
        const std::string eps = folder + "/seal.eps";
        WriteWholeFile(eps, c.bytes);
        NamedFileFonts::SOptions options;
        // The slug is looked for in the packet, and wantGlyphSeal also asks for the parser's own
        // records, which are used when there is no packet.
        options.xmp = NamedFileFonts::EXmp::kSlug;
        options.wantGlyphSeal = true;
        NamedFileFonts named(options);
        CFMutableArrayRef found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        ASSERT_TRUE(named.Read(eps, found));
        // Exactly one record even when the file has both sources: the packet's slug takes the
        // place of the parser's record. The assertion also guards the access to index 0 below.
        ASSERT_EQ(CFArrayGetCount(found), 1);
        // Borrowed from the array, so it is only valid until found is released.
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(found, 0));
        EXPECT_EQ(ParserRecords::UTF8Of(CFDictionaryGetValue(record, kGM_PostScriptNameKey)), c.font);
        EXPECT_EQ(ParserRecords::UTF8Of(CFDictionaryGetValue(record, kGM_KindKey)), c.kind);
        CFRelease(found);
    }
}

// The format comes from the leading bytes alone, without a file or its extension.
TEST(NamedFileFormat, IsTakenFromTheFirstBytes)
{
    struct SCase
    {
        std::string head;
        NamedFileFonts::EFormat format;
    };
    // A PDF header is still found after 900 spaces, while a single space before "%!PS" already
    // rules out PostScript. Heads with zero bytes are built with explicit lengths, as a plain
    // literal would end at the first zero.
    const SCase cases[] = {
        {"%!PS-Adobe-3.0 EPSF-3.0\n", NamedFileFonts::EFormat::kPostScript},
        {std::string("\xC5\xD0\xD3\xC6", 4) + std::string(28, '\0'), NamedFileFonts::EFormat::kDOSEPS},
        {"%PDF-1.7\n", NamedFileFonts::EFormat::kPDF},
        {std::string(900, ' ') + "%PDF-1.4", NamedFileFonts::EFormat::kPDF},
        {std::string("\x89PNG\r\n\x1a\n", 8), NamedFileFonts::EFormat::kNone},
        {std::string("\xFF\xD8\xFF\xE0", 4), NamedFileFonts::EFormat::kNone},
        {" %!PS", NamedFileFonts::EFormat::kNone},
        {"", NamedFileFonts::EFormat::kNone},
    };
    // The length is passed along with the bytes, so the empty head arrives as 0 bytes and has to
    // give kNone without any byte being looked at.
    for (const SCase& c : cases)
        EXPECT_EQ(NamedFileFonts::FormatOf(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()),
                  c.format)
            << c.head.substr(0, 12);
}
