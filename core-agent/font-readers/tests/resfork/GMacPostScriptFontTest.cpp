// Classic Mac PostScript fonts read by our resource-fork readers: the
// printer-file names of PostScript names, and the families and printer files
// of bitmap suitcases.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GFondReader.h"
#include "GSuitcaseReader.h"
#include "SfMacFonts.h"

TEST(GMacPostScriptFontTest, PrinterFileNamesFollowTheClassicRule)
{
    const struct
    {
        const char* postScriptName;
        const char* fileName;
    } kCases[] = {
        {"Helvetica", "Helve"},
        {"Times-BoldItalic", "TimesBolIta"},
        {"Helvetica-Narrow-Bold", "HelveNarBol"},
        {"AvantGarde-Book", "AvantGarBoo"},
        {"Times-Roman", "TimesRom"},
        {"Foo-bar", "Foobar"},  // a word starts after '-' too
        {"Abc", "Abc"},         // shorter than its cut
        {"Univers-55Oblique", "Unive55Obl"},
        {"My_Font-Bold", "My_FonBol"},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.fileName, GFondReader::PrinterFileName(c.postScriptName)) << c.postScriptName;
}

TEST(GMacPostScriptFontTest, FamilyNamesEveryBitmapStyleAndItsPrinterFile)
{
    const std::vector<SSfFondStyle> styles = {{0, 1000, {"-", "Roman"}},
                                              {1, 1001, {"-", "Bold"}},
                                              {2, 1002, {"-", "Italic"}},
                                              {3, 1003, {"-", "Bold", "Italic"}},
                                              {0x21, 1004, {"-", "Bold", "Condensed"}}};
    const std::vector<TByte> fond = SfMakeFond(300, "Times", styles);
    SFondFamily family;
    ASSERT_EQ(0u, GFondReader::ReadFamily(fond.data(), fond.size(), family));
    EXPECT_EQ(300, family.nFamilyID);
    EXPECT_EQ(5u, family.vFonts.size());
    std::string name;
    const std::vector<std::pair<TUInt16, std::string>> expected = {
        {0, "Times-Roman"},
        {1, "Times-Bold"},
        {2, "Times-Italic"},
        {3, "Times-BoldItalic"},
        {0x21, "Times-BoldCondensed"},
        {0x25, "Times-BoldCondensed"}};  // underline makes no font
    for (const auto& e : expected)
    {
        ASSERT_EQ(0u, GFondReader::GetPostScriptName(family, e.first, name)) << e.first;
        EXPECT_EQ(e.second, name);
    }

    // The printer files of the suitcase: every style's once, in order; the
    // second family's italic shares the first's file and is not repeated.
    std::vector<SSfResource> resources = {{"FOND", 300, fond, "Times"},
                                          {"FOND", 301, SfMakeFond(301, "Times", {{2, 1010, {"-", "Italic"}}}), ""}};
    for (TSInt16 id : {1000, 1001, 1002, 1003, 1004, 1010})
        resources.push_back({"NFNT", id, std::vector<TByte>(8, 0), ""});
    const std::vector<TByte> fork = SfMakeResourceFork(resources);
    std::vector<std::string> files;
    ASSERT_EQ(0u, GSuitcaseReader::GetPrinterFiles("/fonts/Times", fork, files));
    EXPECT_EQ((std::vector<std::string>{"/fonts/TimesRom", "/fonts/TimesBol", "/fonts/TimesIta", "/fonts/TimesBolIta",
                                        "/fonts/TimesBolCon"}),
              files);

    // A name of no letters names no file (never the folder itself); a
    // style's high byte is not part of it.
    const std::vector<TByte> odd = SfMakeBitmapSuitcase("Odd", "--", {{0x0100, 1000, {}}, {1, 1001, {"Bold"}}});
    ASSERT_EQ(0u, GSuitcaseReader::GetPrinterFiles("/fonts/Odd", odd, files));
    EXPECT_EQ((std::vector<std::string>{"/fonts/Bold"}), files);

    // A family without bitmaps here (its fonts are elsewhere) names none.
    const std::vector<TByte> outlineOnly =
        SfMakeResourceFork({{"FOND", 300, fond, "Times"}, {"NFNT", 999, std::vector<TByte>(8, 0), ""}});
    EXPECT_EQ(CoreErrorCodes::kError, GSuitcaseReader::GetPrinterFiles("/fonts/Times", outlineOnly, files));
    EXPECT_TRUE(files.empty());
}
