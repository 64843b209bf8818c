/*
 * Checks the RTF text that RTFWriter makes from styled runs or from a PreviewAttributedString,
 * comparing it with literal expected output. MakeRun builds the input runs, and Body cuts off the
 * header so that escapes and per-run formatting can be compared apart from the font and colour
 * tables. Header tests search the whole document instead. The last test writes a file and has
 * LibreOffice convert it, which checks that another program can read the format; it needs soffice
 * on the path and is skipped otherwise.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DrawableFont.h"
#include "PreviewTestSupport.h"
#include "RTFWriter.h"

namespace
{
RTFWriter::SRun MakeRun(const std::u32string& text, const std::string& family = "DejaVu Sans", double size = 12)
{
    RTFWriter::SRun run;
    run.text = text;
    run.fontFamily = family;
    run.pointSize = size;
    return run;
}

// The body after the header: what follows "\pard\plain".
std::string Body(const std::string& rtf)
{
    // The searched mark is 11 characters long, hence the offset below. Without the mark the result
    // is empty, so a comparison with an expected body fails instead of throwing.
    size_t at = rtf.find("\\pard\\plain");
    return at == std::string::npos ? std::string() : rtf.substr(at + 11);
}
}  // namespace

TEST(RTFWriterTest, TextIsEscapedForReaders)
{
    struct SCase
    {
        const char* name;
        std::u32string text;
        std::string body;
    };
    const SCase cases[] = {
        {"plain ASCII", U"Abc 1", "\\f0\\fs24\\cf0 Abc 1}"},
        {"control characters of RTF", U"a\\b{c}", "\\f0\\fs24\\cf0 a\\\\b\\{c\\}}"},
        {"Latin-1 letter", U"\u00E9", "\\f0\\fs24\\cf0 \\u233?}"},
        {"above 0x7FFF is negative", U"\uFFFD", "\\f0\\fs24\\cf0 \\u-3?}"},
        {"CJK", U"\u4E00", "\\f0\\fs24\\cf0 \\u19968?}"},
        {"beyond the BMP as a surrogate pair", U"\U0001F600", "\\f0\\fs24\\cf0 \\u-10179?\\u-8704?}"},
        {"line feed ends a paragraph, tab", U"a\nb\tc", "\\f0\\fs24\\cf0 a\\par\nb\\tab c}"},
        {"line separator", U"a\u2028b", "\\f0\\fs24\\cf0 a\\line b}"},
        {"other controls and lone surrogates left out", std::u32string(U"a\u0001b") + char32_t(0xD800) + U"c",
         "\\f0\\fs24\\cf0 abc}"},
        {"digits after an escape stay text", U"\u00E95", "\\f0\\fs24\\cf0 \\u233?5}"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Body(RTFWriter::RTFFromRuns({MakeRun(c.text)})), c.body) << c.name;
}

TEST(RTFWriterTest, FontTableNamesEachFamilyOnceAndSizesAreHalfPoints)
{
    std::string rtf = RTFWriter::RTFFromRuns(
        {MakeRun(U"a", "DejaVu Sans", 40), MakeRun(U"b", "Noto Sans CJK SC", 10.5), MakeRun(U"c", "DejaVu Sans", 0.2)});
    // rfind with position 0 can match only at the start, so this is a prefix check. The third run
    // repeats the first family and must add no third entry.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl"
                        "{\\f0\\fnil\\fcharset0 DejaVu Sans;}{\\f1\\fnil\\fcharset0 Noto Sans CJK SC;}}",
                        0),
              0u)
        << rtf;
    // Sizes double: 40 gives 80 and 10.5 gives 21. Doubling 0.2 would give 0.4, so the expected 2
    // shows a lower bound of one point.
    EXPECT_EQ(Body(rtf), "\\f0\\fs80\\cf0 a\\f1\\fs21\\cf0 b\\f0\\fs2\\cf0 c}");
    // No document attributes and no colour table without colours.
    for (const char* word : {"\\info", "\\paperw", "\\margl", "\\colortbl"})
        EXPECT_EQ(rtf.find(word), std::string::npos) << word;

    std::string huge = RTFWriter::RTFFromRuns({MakeRun(U"a", "X", 1e9)});
    // The upper bound is 3276 half-points. The text after the number is part of the search so that
    // a longer number starting with 3276 does not match.
    EXPECT_NE(huge.find("\\fs3276\\cf0 "), std::string::npos) << huge;
}

TEST(RTFWriterTest, FontNamesCannotBreakTheTable)
{
    std::string rtf = RTFWriter::RTFFromRuns({MakeRun(U"a", "Odd;Name {x}\\ \u00E9")});
    // A semicolon ends a font table entry, so one inside a name must be written as the hex escape
    // 3b. Braces and backslashes are escaped as in body text.
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset0 Odd\\'3bName \\{x\\}\\\\ \\u233?;}}"), std::string::npos) << rtf;
    // A run without a family takes the reader's default font.
    EXPECT_NE(RTFWriter::RTFFromRuns({MakeRun(U"a", "")}).find("{\\f0\\fnil\\fcharset0 ;}"), std::string::npos);
    // Even with no runs the table keeps entry 0, because \deff0 in the header refers to it.
    EXPECT_NE(RTFWriter::RTFFromRuns({}).find("{\\fonttbl{\\f0\\fnil\\fcharset0 ;}}"), std::string::npos);
}

TEST(RTFWriterTest, ColoursShareOneTableEntry)
{
    RTFWriter::SRun blue = MakeRun(U"a");
    blue.color = SColorComponents{0, 0, 1, 1};
    RTFWriter::SRun plain = MakeRun(U"b");
    RTFWriter::SRun blueAgain = MakeRun(U"c");
    blueAgain.color = blue.color;
    RTFWriter::SRun grey = MakeRun(U"d");
    grey.color = SColorComponents{0.5, 0.5, 0.5, 1};
    std::string rtf = RTFWriter::RTFFromRuns({blue, plain, blueAgain, grey});
    // The empty entry before the first semicolon is index 0, the reader's automatic colour, so
    // blue becomes 1 and grey 2. A component of 0.5 gives 127.5, rounded up to 128.
    EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green0\\blue255;\\red128\\green128\\blue128;}"), std::string::npos) << rtf;
    EXPECT_EQ(Body(rtf), "\\f0\\fs24\\cf1 a\\f0\\fs24\\cf0 b\\f0\\fs24\\cf1 c\\f0\\fs24\\cf2 d}");
}

TEST(RTFWriterTest, AttributedStringRunsCarryTheirFaces)
{
    DrawableFont::TPtr dejaVu;
    ASSERT_EQ(DrawableFont::CreateFromFile(PreviewFonts::kDejaVuSans, "", 40, dejaVu), 0u);
    DrawableFont::TPtr cjk;
    ASSERT_EQ(DrawableFont::CreateFromFile(PreviewFonts::kCJKCollection, PreviewFonts::kCJKSimplifiedChinese, 18, cjk),
              0u);
    PreviewAttributedString text(U"A\u4E00", SPreviewAttributes{dejaVu, std::nullopt});
    // The range covers one character from index 1, so the text splits into two runs with different
    // fonts. The appended "z" has no font at all.
    text.setFont(cjk, SPreviewRange{1, 1});
    text.append(PreviewAttributedString(U"z", SPreviewAttributes{}));
    std::string rtf = RTFWriter::RTFFromAttributedString(text, SColorComponents{1, 0, 0, 1});
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset0 DejaVu Sans;}{\\f1\\fnil\\fcharset0 Noto Sans CJK SC;}{\\f2\\fnil"
                       "\\fcharset0 ;}}{\\colortbl;\\red255\\green0\\blue0;}"),
              std::string::npos)
        << rtf;
    // The red passed as second argument colours the runs, none of which has a colour of its own.
    // The run without a font gets the unnamed family and 12 points.
    EXPECT_EQ(Body(rtf), "\\f0\\fs80\\cf1 A\\f1\\fs36\\cf1 \\u19968?\\f2\\fs24\\cf1 z}");
}

// A real reader takes the document: LibreOffice's RTF import turns it into
// a flat OpenDocument file with the text and its fonts.
TEST(RTFWriterTest, LibreOfficeReadsTextAndFonts)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no soffice";
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "rtf-writer-test";
    // Leftovers of an earlier run go first, or an old glyph.fodt could be read as the result of
    // this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        // The inner scope closes the stream, so the file is fully written before soffice opens it.
        RTFWriter::SRun cjk = MakeRun(U"\u4E00\U0001F600", "Noto Sans CJK SC", 20);
        std::ofstream out(folder / "glyph.rtf", std::ios::binary);
        out << RTFWriter::RTFFromRuns({MakeRun(U"Caf\u00E9 {x}", "DejaVu Serif", 30), cjk});
    }
    // A profile inside the test folder keeps the conversion apart from the user's own LibreOffice
    // settings and from an instance already running.
    std::string command = "cd '" + folder.string() + "' && soffice --headless -env:UserInstallation=file://" +
                          folder.string() + "/profile --convert-to fodt glyph.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(folder / "glyph.fodt", std::ios::binary);
    std::stringstream xml;
    xml << in.rdbuf();
    const std::string page = xml.str();
    EXPECT_NE(page.find("DejaVu Serif"), std::string::npos) << page;
    EXPECT_NE(page.find("Noto Sans CJK SC"), std::string::npos) << page;
    EXPECT_NE(page.find("Caf\u00E9 {x}"), std::string::npos) << page;
    // The surrogate pair comes back as one character.
    EXPECT_NE(page.find("\u4E00\U0001F600"), std::string::npos) << page;
    std::filesystem::remove_all(folder);
}
