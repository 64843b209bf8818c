// Real PDFs: cairo writes DejaVu text, qpdf rewrites the file with classic
// cross-reference tables and no object streams, and the base fonts the
// parser finds are the names pdffonts lists (without their subset tags).
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

#include "FontParserPDF.h"
#include "ParserTestFiles.h"

#ifdef FM_CAIRO_PDF_TOOL
namespace
{
// Generates PDFs with external programs and checks that FontParserPDF finds the same base fonts as
// pdffonts. Every command runs through one popen helper, which returns the standard output and
// hands back the exit status. In each round the generator writes a file, qpdf rewrites it, and the
// sorted names from both sides are compared. Without the generator at build time, or without the
// programs at run time, the test is skipped.
std::string Capture(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        *status = -1;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    *status = pclose(pipe);
    return out;
}

// The shell looks the name up and signals success by status 0. A pipe that cannot be opened gives
// -1 and so counts as a missing program.
bool HaveProgram(const char* name)
{
    int status = 0;
    Capture(std::string("command -v ") + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::vector<std::string> PdffontsNames(const std::string& path)
{
    int status = 0;
    std::istringstream lines(Capture("pdffonts '" + path + "' 2>/dev/null", &status));
    std::vector<std::string> names;
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i)
    {
        if (i < 2 || line.empty())
            continue;  // the two heading lines
        std::string name = line.substr(0, line.find(' '));
        const auto plus = name.find('+');
        // A subset tag is six characters and a plus, so "ABCDEF+DejaVuSans" loses seven
        // characters. A plus at another position belongs to the name and stays.
        if (plus == 6)
            name.erase(0, 7);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace
#endif

TEST(FontParserPDF, CairoPdfsMadeClassicGiveTheBaseFontsPdffontsLists)
{
#ifndef FM_CAIRO_PDF_TOOL
    GTEST_SKIP() << "built without cairo";
#else
    if (!HaveProgram("qpdf") || !HaveProgram("pdffonts"))
        GTEST_SKIP() << "qpdf or pdffonts missing (scripts/setup installs them)";
    const std::string folder = FmTestMakeTempFolder();
    for (int pages : {1, 3, 12})
    {
        const std::string made = folder + "/cairo.pdf", classic = folder + "/classic.pdf";
        int status = 0;
        Capture(std::string(FM_CAIRO_PDF_TOOL) + " '" + made + "' " + std::to_string(pages), &status);
        ASSERT_EQ(status, 0);
        Capture("qpdf --object-streams=disable '" + made + "' '" + classic + "'", &status);
        ASSERT_EQ(status, 0);
        const auto expected = PdffontsNames(classic);
        // Pinning the expected names first keeps an empty pdffonts listing from matching an empty
        // parse.
        ASSERT_EQ(expected, (std::vector<std::string>{"DejaVuSans", "DejaVuSerif-Bold"}));

        FontParserPDF parser(classic);
        parser.Parse();
        EXPECT_EQ(parser.GetError(), 0u) << pages;
        CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        parser.GetObsoleteGlyphsealData(false, records);
        auto names = PostScriptNames(records);
        CFRelease(records);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected) << pages << " pages";
        // Font records are counted per page while the names above are merged: three pages give six
        // records but two names.
        EXPECT_EQ(parser.GetFontRecords().size(), static_cast<std::size_t>(2 * pages)) << "two fonts on every page";
    }
#endif
}
