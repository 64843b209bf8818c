// The parser factory, file types, the "%%DocumentFiles:" lookup and the
// small helpers beside them.
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include "FStreamWrapper.h"
#include "FontParser.h"
#include "FontParserEPS.h"
#include "FontParserPDF.h"
#include "ParserTestFiles.h"

namespace
{
// The caller owns the returned string and has to release it.
CFStringRef CFPath(const std::string& path)
{
    return CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

// The path string is released once the factory has returned, and the unique_ptr takes over the
// parser. The result is null when the factory refuses the file.
std::unique_ptr<FontParser> MakeParser(const std::string& path, bool readOnly = true)
{
    CFStringRef s = CFPath(path);
    std::unique_ptr<FontParser> parser(FontParser::CreateParserWithFile(s, readOnly, 0));
    CFRelease(s);
    return parser;
}
}  // namespace

TEST(FontParserFactory, TypesAFileByPdfHeaderInItsFirst1000Bytes)
{
    struct SCase
    {
        const char* name;
        std::string bytes;
        FontParser::EFileType type;
    };
    // The header has to lie wholly within the first 1000 bytes: at 996 its four characters end
    // exactly at 1000, while at 1000 it is out of reach. Without a header the size decides, so
    // 1000 bytes count as EPS and 500 are unknown. A PDF has no such minimum, as the 11 bytes of
    // the second case show.
    const SCase cases[] = {
        {"header at 0", "%PDF-1.4\n" + std::string(1200, 'x'), FontParser::kFileTypePDF},
        {"header at 2", "ab%PDF-1.4\n", FontParser::kFileTypePDF},
        {"header at 996", std::string(996, ' ') + "%PDF", FontParser::kFileTypePDF},
        {"header after 1000 bytes", std::string(1000, ' ') + "%PDF", FontParser::kFileTypeEPS},
        {"1000 bytes without header", std::string(1000, 'x'), FontParser::kFileTypeEPS},
        {"500 bytes without header", std::string(500, 'x'), FontParser::kFileTypeUnknown},
        {"empty", "", FontParser::kFileTypeUnknown},
    };
    const std::string folder = FmTestMakeTempFolder();
    for (const auto& c : cases)
    {
        // The same name is written again for each case, so the type cannot come from the file
        // name.
        const std::string path = folder + "/f";
        WriteWholeFile(path, c.bytes);
        EXPECT_EQ(FontParser::DetermineFileTypeOfFile(path), c.type) << c.name;
        auto parser = MakeParser(path);
        switch (c.type)
        {
            case FontParser::kFileTypePDF:
                EXPECT_NE(dynamic_cast<FontParserPDF*>(parser.get()), nullptr) << c.name;
                break;
            case FontParser::kFileTypeEPS:
                EXPECT_NE(dynamic_cast<FontParserEPS*>(parser.get()), nullptr) << c.name;
                break;
            // For an unknown type the factory makes no parser at all.
            default:
                EXPECT_EQ(parser, nullptr) << c.name;
        }
    }
}

TEST(FontParserFactory, RefusesWhatIsNotARegularFile)
{
    const std::string folder = FmTestMakeTempFolder();
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO to read normally blocks until a writer comes, and /dev/zero has no end. Code
    // that opened or read these before checking the kind of file could hang here instead of
    // failing.
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder, folder + "/missing"})
    {
        EXPECT_EQ(MakeParser(path), nullptr) << path;
        EXPECT_EQ(FontParser::DetermineFileTypeOfFile(path), FontParser::kFileTypeUnknown) << path;
        FStreamWrapper stream;
        EXPECT_FALSE(stream.open(path, true)) << path;
    }
}

TEST(FontParserFactory, ForWritingRefusesAFileWithoutWritePermission)
{
    // Permission bits do not stop root, so the refusal could not be seen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes every file";
    const std::string path = FmTestMakeTempFolder() + "/locked.eps";
    WriteWholeFile(path, std::string(1200, 'x'));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The pair shows that the refusal comes from asking for write access, as the same file opens
    // for reading.
    EXPECT_EQ(MakeParser(path, false), nullptr);
    EXPECT_NE(MakeParser(path, true), nullptr);
}

TEST(FontParserFactory, DocumentFilesAreFoundWhereNamedOrBesideTheDocument)
{
    const std::string folder = FmTestMakeTempFolder();
    const std::string elsewhere = FmTestMakeTempFolder();
    WriteWholeFile(elsewhere + "/placed.tif", "x");
    WriteWholeFile(folder + "/moved.eps", "x");
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A line longer than a 399-byte piece: its second piece is no line start.
    // A name given twice is one file.
    const std::string longLine = "%%Title: " + std::string(390, 't') + "%%DocumentFiles:" + elsewhere + "/placed.tif";
    const std::string doc = folder + "/doc.eps";
    // Two names should come out of this list. The first line ends in a carriage return that must
    // not stay in the name. The file moved.eps is gone from its named folder but lies beside the
    // document. The missing file, the empty name, the FIFO, the device and the line with a leading
    // space give nothing.
    WriteWholeFile(doc,
                   "%!PS-Adobe-3.0\n"
                   "%%DocumentFiles:" +
                       elsewhere + "/placed.tif\r\n" + "%%DocumentFiles:/gone/away/moved.eps\n" +
                       "%%DocumentFiles:/gone/away/missing.eps\n" + "%%DocumentFiles:" + elsewhere + "/placed.tif\n" +
                       "%%DocumentFiles:/gone/away/moved.eps\n" + "%%DocumentFiles:\n" + "%%DocumentFiles:" + fifo +
                       "\n" + "%%DocumentFiles:/dev/zero\n" + longLine + "\n" + " %%DocumentFiles:" + elsewhere +
                       "/placed.tif\n");
    std::vector<CFStringRef> files;
    CFStringRef path = CFPath(doc);
    FontParser::ExtractEmbeddedFilesFromFile(path, files);
    CFRelease(path);
    std::vector<std::string> names;
    // The references in the vector belong to the caller, so each is released once its text is
    // copied.
    for (CFStringRef f : files)
    {
        char text[1024];
        CFStringGetCString(f, text, sizeof text, kCFStringEncodingUTF8);
        names.emplace_back(text);
        CFRelease(f);
    }
    EXPECT_EQ(names, (std::vector<std::string>{elsewhere + "/placed.tif", folder + "/moved.eps"}));
}

TEST(FontParserFactory, DocumentFilesPastTheCapAreNotLookedUp)
{
    const std::string folder = FmTestMakeTempFolder();
    std::string text = "%!PS-Adobe-3.0\n";
    // Each of the names has a real file behind it, so the cap alone can keep the count down.
    const std::size_t named = FontParser::kMaxDocumentFileNames + 10;
    for (std::size_t i = 0; i < named; ++i)
    {
        const std::string placed = folder + "/p" + std::to_string(i);
        WriteWholeFile(placed, "x");
        text += "%%DocumentFiles:" + placed + "\n";
    }
    const std::string doc = folder + "/doc.eps";
    WriteWholeFile(doc, text);
    std::vector<CFStringRef> files;
    CFStringRef path = CFPath(doc);
    FontParser::ExtractEmbeddedFilesFromFile(path, files);
    CFRelease(path);
    EXPECT_EQ(files.size(), FontParser::kMaxDocumentFileNames);
    for (CFStringRef f : files)
        CFRelease(f);
}

TEST(FontParserHelpers, SplitPathTakesTheLastBackslashElseTheLastSlash)
{
    struct SCase
    {
        const char* path;
        bool split;
        const char* folder;
        const char* file;
    };
    // A backslash wins even when a slash comes later: "a\b/c" splits after "a\" and keeps "b/c" as
    // the file. If there is no separator, or nothing follows it, the result is false and both
    // outputs get the whole path.
    const SCase cases[] = {
        {"/a/b/c.eps", true, "/a/b/", "c.eps"},
        {"/a/b/", false, "/a/b/", "/a/b/"},
        {"C:\\x/y\\z.eps", true, "C:\\x/y\\", "z.eps"},
        {"a\\b/c", true, "a\\", "b/c"},
        {"plain", false, "plain", "plain"},
    };
    for (const auto& c : cases)
    {
        std::string folder, file;
        EXPECT_EQ(SplitPath(c.path, folder, file), c.split) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(FontParserHelpers, NumbersBitFieldsAndLengthPrefixedStrings)
{
    // Masking 0xF0 with 0x30 leaves 0x30, and shifting down by the mask's four low zero bits gives
    // 3. An empty mask has no lowest set bit to shift to and must give 0.
    EXPECT_EQ(GetBitField(0xF0, 0x30), 3u);
    EXPECT_EQ(GetBitField(0xF0, 0), 0u);
    EXPECT_STREQ(NumToString(-42), "-42");
    EXPECT_STREQ(NumToQuotedString(7), "\"7\"");
    EXPECT_EQ(Corvanta_stricmp("Helvetica", "HELVETICA"), 0);
    EXPECT_LT(Corvanta_stricmp("abc", "abd"), 0);

    // The length is kept in one byte, so 300 characters are cut to 255. Both buffers need 256
    // bytes: one for the length byte and the text, the other for the text and its final zero.
    const std::string longText(300, 'q');
    unsigned char pascal[256];
    CopyString(longText.c_str(), pascal);
    EXPECT_EQ(pascal[0], 255);
    char back[256];
    CopyString(pascal, back);
    EXPECT_EQ(std::string(back), std::string(255, 'q'));
    // CompareStrings ignores case and puts a string after its own shorter prefix, while
    // EqualString wants the same bytes.
    unsigned char a[] = {3, 'a', 'b', 'c'}, b[] = {3, 'A', 'B', 'C'}, c[] = {2, 'a', 'b'};
    EXPECT_EQ(CompareStrings(a, b), 0);
    EXPECT_GT(CompareStrings(a, c), 0);
    EXPECT_FALSE(EqualString(a, b));
    unsigned char copy[256];
    CopyString(a, copy);
    EXPECT_TRUE(EqualString(a, copy));
}

TEST(FStreamWrapper, ReadsWritesAndLengthensWithOnePosition)
{
    const std::string path = FmTestMakeTempFolder() + "/s.bin";
    WriteWholeFile(path, "0123456789");
    FStreamWrapper s;
    ASSERT_TRUE(s.open(path, false));
    EXPECT_EQ(s.GetStreamLength(), 10);
    // Reading four bytes from 3 moves the position to 7. The peek leaves it there and the get
    // moves it to 8.
    s.seekg(3);
    char buf[4] = {};
    std::int64_t n = 4;
    EXPECT_EQ(ReadStream(s, &n, buf), 0);
    EXPECT_EQ(std::string(buf, 4), "3456");
    EXPECT_EQ(s.peek(), '7');
    EXPECT_EQ(s.get(), '7');
    // Two bytes are left at position 8, so asking for 8 fails, but n still tells how many arrived.
    n = 8;
    char rest[8];
    EXPECT_EQ(ReadStream(s, &n, rest), -1);
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(s.eof());  // cleared by ReadStream
    s.seekp(0);
    n = 2;
    EXPECT_EQ(WriteStream(s, &n, "AB"), 0);
    // Lengthening must not move the position, which is 2 after writing "AB".
    EXPECT_TRUE(s.LengthenFileStream(16));
    EXPECT_EQ(s.tellp(), 2);
    s.close();
    // The ten original bytes, the first two overwritten, are followed by six zeros up to the new
    // length of 16. The stream is closed first so that what it buffered is in the file.
    EXPECT_EQ(ReadWholeFile(path), std::string("AB23456789") + std::string(6, '\0'));
}
