// Font names outside XMP: the four pattern sets, escapes, the extension test
// and the two passes.
#include <gtest/gtest.h>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmTestSandbox.h"
#include "GlyphSealSupport.h"
#include "NonXMPByteWindow.h"
#include "NonXMPFontScan.h"
#include "PluginCoreTestSupport.h"

namespace
{
using Names = std::vector<std::string>;

// Starts each scan from an empty vector, so callers can compare the whole result, including order
// and repeated names.
Names Scan(const std::string& path)
{
    Names names;
    NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(path, names);
    return names;
}

// Writes big-endian UTF-16 with its byte-order mark: "Ab" becomes the six bytes FE FF 00 41 00 62.
// The zero high byte is right only for ASCII input.
std::string Utf16(const std::string& ascii)
{
    std::string out("\xFE\xFF", 2);
    for (char c : ascii)
    {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

// The name follows "/FontName" directly and ends at the next slash. The six letters and plus sign
// in front are the subset tag, so "ABCDEF+Minion-Bold" must come out as "Minion-Bold".
const std::string kIllustrator1 = "<< /Type /Font /FontName/ABCDEF+Minion-Bold/Subtype /Type1 >>";
// Here a blank stands before the name's slash and another after the name; neither may show up in
// the result.
const std::string kIllustrator2 = "<</FontName /Myriad-Roman /Encoding /Std>>";
// The UTF-16 part holds zero bytes. They survive because Utf16 returns a std::string that knows
// its length; a plain C string would be cut at the first zero.
const std::string kPhotoshop = "/FontSet [ << /Name (" + Utf16("Arial-BoldMT") + ") /Script 0 >> ]";
const std::string kAfterEffects = "<< /99 /CoolTypeFont /0 << /0 (" + Utf16("Helvetica") + ") /1 0 >> >>";
}  // namespace

TEST(NonXMPFontScan, EachPatternSetFindsItsNamesInAFileOfItsKind)
{
    struct SCase
    {
        const char* name;
        const char* file;
        std::string bytes;
        Names names;
    };
    // In the "Ab" row the escaped parenthesis does not close the name, which runs on to the next
    // bare one, and the backslash stays in the result. In the doc.txt row the file holds After
    // Effects, Photoshop, Illustrator, yet the names come back as Illustrator, Photoshop, After
    // Effects: order follows the pattern sets, not file positions. Repeated names are kept, as the
    // doc.psb row shows.
    const SCase cases[] = {
        {"Illustrator, no blank, subset tag dropped", "doc.ai", "junk" + kIllustrator1 + "junk", {"Minion-Bold"}},
        {"Illustrator with a blank", "doc.ait", kIllustrator2, {"Myriad-Roman"}},
        {"Photoshop UTF-16 after a byte-order mark", "doc.psd", kPhotoshop, {"Arial-BoldMT"}},
        {"Photoshop big document", "doc.psb", kPhotoshop + kPhotoshop, {"Arial-BoldMT", "Arial-BoldMT"}},
        {"After Effects", "doc.aep", kAfterEffects, {"Helvetica"}},
        {"an escaped inner end is passed over",
         "doc.psd",
         "/FontSet [ /Name (" + Utf16("Ab") + "\\)Cd) ]",
         {"Ab\\)Cd"}},
        {"an escaped delimiter at the start of the range", "doc.psd", "/FontSet [ /Name (\\)Bold) ]", {"\\)Bold"}},
        {"an escaped outer begin does not start a range", "doc.ai", "\\<< /FontName /Gone/ >>", {}},
        {"capital extension", "DOC.AI", kIllustrator1, {"Minion-Bold"}},
        {"the first pass takes only the sets of the extension", "doc.ai", kPhotoshop + kIllustrator2, {"Myriad-Roman"}},
        {"another extension gets the second pass, all sets in order",
         "doc.txt",
         kAfterEffects + kPhotoshop + kIllustrator1,
         {"Minion-Bold", "Arial-BoldMT", "Helvetica"}},
        {"a first pass that finds nothing is followed by the second", "doc.ai", kPhotoshop, {"Arial-BoldMT"}},
        {"no pattern", "doc.ai", "<< /Type /Font >>", {}},
    };
    for (const auto& c : cases)
    {
        // The file name matters as much as the bytes, since its extension selects the pattern sets
        // of the first pass.
        const std::string path = FmTestMakeTempFolder() + "/" + c.file;
        WriteWholeFile(path, c.bytes);
        EXPECT_EQ(Scan(path), c.names) << c.name;
    }
}

TEST(NonXMPFontScan, AFolderNameDotIsNoExtensionAndUnreadableFilesGiveNothing)
{
    // The folder carries the ".ai" and the file has no dot, so looking for the last dot in the
    // whole path would wrongly pick the Illustrator sets.
    const std::string folder = FmTestMakeTempFolder() + "/folder.ai";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    WriteWholeFile(folder + "/doc", kPhotoshop + kIllustrator1);
    // No extension: only the second pass, which finds both.
    EXPECT_EQ(Scan(folder + "/doc"), (Names{"Minion-Bold", "Arial-BoldMT"}));

    ASSERT_EQ(mkfifo((folder + "/fifo.ai").c_str(), 0600), 0);
    // These paths could trap a careless reader: opening a FIFO without a writer normally blocks,
    // and /dev/zero never reaches an end. With the missing file, the folder and the empty path,
    // each must return promptly with no names.
    for (const std::string& path :
         {folder + "/missing.ai", folder + "/fifo.ai", std::string("/dev/zero"), folder, std::string()})
        EXPECT_EQ(Scan(path), Names{}) << path;
}

TEST(NonXMPFontScan, FileExtensionIsComparesTheLastExtensionIgnoringCase)
{
    struct SCase
    {
        const char* path;
        const char* extension;
        bool is;
    };
    // The wanted extension may come with or without its dot. Only the part after the last dot of
    // the last path component counts, and it must match whole: ".aip" is not ".ai", while
    // "b.tar.ai" is. A path ending in a dot has the empty extension.
    const SCase cases[] = {
        {"/a/b.AI", ".ai", true},   {"/a/b.ai", "ai", true},    {"/a/b.Psd", "PSD", true},    {"/a.ai/b", ".ai", false},
        {"/a/noext", ".ai", false}, {"/a/b.aip", ".ai", false}, {"/a/b.tar.ai", ".ai", true}, {"/a/b.", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NonXMPFontScan::FileExtensionIs(c.path, c.extension), c.is) << c.path << " " << c.extension;
}

TEST(NonXMPFontScan, ByteSearchSkipsEscapedMatchesAndRefusesEmptyArguments)
{
    // Seven bytes: a, b, backslash, c, d, c, d. "cd" therefore occurs at 3, right after the
    // backslash, and at 5.
    const auto* hay = reinterpret_cast<const unsigned char*>("ab\\cdcd");
    const auto* cd = reinterpret_cast<const unsigned char*>("cd");
    EXPECT_EQ(NonXMPByteSearch::memmem(hay, 7, cd, 2, '\\'), hay + 5);
    // An escape byte of 0 turns escaping off, so the first occurrence at 3 is returned.
    EXPECT_EQ(NonXMPByteSearch::memmem(hay, 7, cd, 2, 0), hay + 3);
    // The range begins after the backslash, and the search does not look at bytes before its
    // range.
    EXPECT_EQ(NonXMPByteSearch::memmem(hay + 3, 4, cd, 2, '\\'), hay + 3) << "a match at the range's start counts";
    EXPECT_EQ(NonXMPByteSearch::memmem(nullptr, 7, cd, 2, 0), nullptr);
    EXPECT_EQ(NonXMPByteSearch::memmem(hay, 0, cd, 2, 0), nullptr);
    EXPECT_EQ(NonXMPByteSearch::memmem(hay, 7, cd, 0, 0), nullptr);
    EXPECT_EQ(NonXMPByteSearch::memmem(hay, 1, cd, 2, 0), nullptr);

    const NonXMPByteSearch::SBytes bytes{hay, 7};
    // An offset beyond the 7 bytes must fail without reading, and a failed search leaves the
    // offset as it was.
    std::size_t offset = 9;
    EXPECT_FALSE(NonXMPByteSearch::FindPatternInByteVector(bytes, &offset, "cd"));
    EXPECT_EQ(offset, 9u);
    offset = 0;
    EXPECT_FALSE(NonXMPByteSearch::FindPatternInByteVectorRange(bytes, &offset, 4, "cd"));
    EXPECT_EQ(offset, 0u);
    // On success the offset moves to the match. It lands on 5 and not 3, so this search skips the
    // escaped occurrence too.
    EXPECT_TRUE(NonXMPByteSearch::FindPatternInByteVectorRange(bytes, &offset, 7, "cd"));
    EXPECT_EQ(offset, 5u);
}

TEST(NonXMPFontScan, TheFontArrayHoldsOnePostScriptNameRecordPerName)
{
    const std::string path = FmTestMakeTempFolder() + "/doc.ai";
    // The Myriad text lies between two Minion texts, so index 2 holding "Myriad-Roman" shows that
    // one pattern set covers the whole file before the next. The repeated Minion name gets a
    // record of its own, which makes 3.
    WriteWholeFile(path, kIllustrator1 + kIllustrator2 + kIllustrator1);
    CFMutableArrayRef records = NonXMPFontScan::CreateFontArrayFromNonXMPSectionOfAdobeDocument(path);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(CFArrayGetCount(records), 3);
    for (CFIndex i = 0; i < 3; ++i)
        EXPECT_TRUE(
            GlyphSealSupport::IsPostScriptNameOnly(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i))));
    // The first set's names, then the second's.
    EXPECT_EQ(GlyphSealSupport::GetStringValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, 2)),
                                               kGM_PostScriptNameKey),
              "Myriad-Roman");
    // The test owns the array. Elements read with CFArrayGetValueAtIndex are only borrowed and
    // must not be used after this.
    CFRelease(records);
}

TEST(NonXMPFontScan, ManyUnclosedNamesAreScannedInLinearTime)
{
    // Each font set holds a name that never ends; were every search run to
    // the end of the file, this would be quadratic and take many seconds.
    std::string bytes;
    // Builds one mebibyte from a 35-byte piece, which makes about 30,000 unclosed names.
    while (bytes.size() < (std::size_t{1} << 20))
        bytes += "/FontSet [ /Name ( ] <</FontName /x";
    const std::string path = FmTestMakeTempFolder() + "/doc.psd";
    WriteWholeFile(path, bytes);
    // The scan runs in a child process so that a runaway one can be stopped without taking the
    // test program down.
    const pid_t pid = fork();
    if (pid == 0)
    {
        // If the scan takes over ten seconds, SIGALRM kills the child; WIFEXITED is then false and
        // the parent reports a failure instead of hanging.
        alarm(10);
        Names names;
        NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(path, names);
        // Leaves without running exit handlers or flushing stdio buffers inherited from the
        // parent, which could otherwise print test output twice.
        _exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(seconds, 1.0);
}

TEST(NonXMPFontScan, FindsTheSameNamesWhereverTheFileIsCutIntoReadBlocks)
{
    // Every split of each pattern set's text by a block boundary, the first
    // and a later one; an escape as the last byte before a boundary; a range
    // held open across blocks; a name that ends the file.
    constexpr std::size_t kBlock = NonXMPByteWindow::kBlockBytes;
    // Three blocks of filler keep a range open over several reads. The tail is longer than one
    // block, so in the second write of each split the text is followed by at least one more block
    // boundary.
    const std::string filler(3 * kBlock, 'x');
    const std::string tail(kBlock + 7, 'x');
    struct SCase
    {
        const char* name;
        const char* file;
        std::string text;
        Names names;
    };
    const SCase cases[] = {
        {"Illustrator", "doc.ai", kIllustrator1, {"Minion-Bold"}},
        {"Photoshop", "doc.psd", kPhotoshop, {"Arial-BoldMT"}},
        {"After Effects", "doc.aep", kAfterEffects, {"Helvetica"}},
        {"escaped outer begin", "doc.ai", "\\<< /FontName /Gone/ >>", {}},
        {"escaped inner end", "doc.psd", "/FontSet [ /Name (" + Utf16("Ab") + "\\)Cd) ]", {"Ab\\)Cd"}},
        {"a range across blocks", "doc.psd", "/FontSet [ /Name (" + Utf16("Long") + ")" + filler + "]", {"Long"}},
    };
    const std::string folder = FmTestMakeTempFolder();
    for (const auto& c : cases)
        for (const std::size_t boundary : {kBlock, 2 * kBlock})
            for (std::size_t split = 0; split <= std::min<std::size_t>(c.text.size(), 64); ++split)
            {
                // Places exactly "split" bytes of the text before the boundary: 0 starts the text
                // on it, 5 leaves five bytes in the earlier block. The cap of 64 on the split also
                // keeps this subtraction from wrapping around for the last case, whose text is
                // longer than three blocks.
                const std::string bytes = std::string(boundary - split, 'x') + c.text;
                const std::string path = folder + "/" + c.file;
                WriteWholeFile(path, bytes);
                EXPECT_EQ(Scan(path), c.names) << c.name << ", split at " << split << " of block " << boundary;
                // The same text again, no longer at the end of the file: a name must be found once
                // whether or not more data follows.
                WriteWholeFile(path, bytes + tail);
                EXPECT_EQ(Scan(path), c.names) << c.name << " then more, split at " << split;
            }
}
