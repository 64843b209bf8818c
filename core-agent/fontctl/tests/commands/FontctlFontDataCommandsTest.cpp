/*
 * Checks the fontctl commands that read font data: rows by id, XML queries, library membership,
 * attribute relationships and the similar-font search. No agent is scripted here: the fixtures
 * write rows with -sql, and the derived one also writes a similarity index to disk, before the
 * commands read them back. Results are compared as printed text, often by position, so the order
 * of rows and the absence of anything before them count too. Status 2 stands for a line refused
 * for its arguments, 1 for a command that failed while running.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <sys/stat.h>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "FontctlTestSupport.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKSBucket.h"
#include "GOrchidraConfig.h"

namespace
{
// Two faces of one family group, both in library 1, made straight in the
// database the way the library keeps them.
class FontctlFontDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string sql = FontctlFacesSql({"1", "2"});
        const SRun run = RunFontctl({"-sql", "query=no", "sql=" + sql});
        ASSERT_EQ(0, run.status) << run.out;
    }

    // Lives as long as the fixture object, which gtest makes anew for each test: it is there
    // before SetUp starts the first fontctl and outlasts the last one.
    FontctlTestHome mHome;

    static std::string WriteFile(const std::string& text)
    {
        // The unnamed stream is destroyed at the end of its statement, so the text is flushed and
        // the file closed before a command gets the path.
        const std::string path = FmTestMakeTempFolder("in") + "/in.xml";
        std::ofstream(path) << text;
        return path;
    }
};

// Counts occurrences by moving on one character after each hit, so overlapping ones count too:
// "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(FontctlFontDataTest, FontsAndFamilyGroupsById)
{
    // There is no font 9: an unknown id among known ones is passed over, leaving two rows and
    // status 0.
    SRun run = RunFontctl({"-getFontDataByIDs", "font-IDs=2,1,9"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"2\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("FontFace__postscript_name")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("AssetFile__file_size")) << run.out;
    EXPECT_EQ("\n", run.out.substr(run.out.size() - 1));

    const std::string spec = WriteFile("<result-spec-vector><column-spec id=\"FontFace__display_name\" "
                                       "sort-option=\"descending\"/><paging-options offset=\"1\" size=\"1\"/>"
                                       "</result-spec-vector>");
    // The range 1:2 stands for ids 1 and 2. The spec's columns replace the default ones, so the
    // PostScript name printed above is gone here.
    run = RunFontctl({"-getFontDataByIDs", "font-IDs=1:2", "result-spec-file=" + spec});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("FontFace__postscript_name")) << run.out;
    // The spec's sorting is applied but its paging is not. Descending order puts Face 2 first; a
    // page that skipped one row would hold Face 1 alone, find would return npos for Face 2, the
    // largest size_t, and this check would fail.
    EXPECT_LT(run.out.find("Face 2"), run.out.find("Face 1")) << run.out;

    run = RunFontctl({"-getFamilyGroupDataByIDs", "familyGroupIDs=1"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("FamilyGroup__scanned_name")) << run.out;
    // The ampersand must come out escaped, or the printed rows would not be well-formed XML.
    EXPECT_NE(std::string::npos, run.out.find("Lib &amp; Co")) << run.out;
}

TEST_F(FontctlFontDataTest, RefusedIdsAndColumns)
{
    // A lone comma holds no id at all, so the line is refused. The refusal spells the parameter in
    // lower case, although it was typed font-IDs.
    SRun run = RunFontctl({"-getFontDataByIDs", "font-IDs=,"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(FontctlRefusal("ERROR : The parameter 'font-ids' must be a comma-separated list of ids or ranges of ids "
                             "(such as 4,7:9).\nUsage : -getFontDataByIDs font-ids=string [result-spec-file=string] \n"),
              run.err);

    // A column id that is no column of the library never reaches the statement.
    const std::string spec = WriteFile(
        "<result-spec-vector><column-spec id=\"FontFace__id FROM FontFace; DELETE FROM FontFace; --\"/>"
        "</result-spec-vector>");
    // The line itself is well formed and the bad column id sits in the file, hence status 1 and
    // not 2.
    run = RunFontctl({"-getFontDataByIDs", "font-IDs=1", "result-spec-file=" + spec});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("An error occurred executing command: getFontDataByIDs")) << run.out;
    // Counting the rows shows that the DELETE carried by the column id did not run: both faces are
    // still there.
    run = RunFontctl({"-sql", "query=yes", "sql=SELECT COUNT(*) AS n FROM FontFace"});
    EXPECT_NE(std::string::npos, run.out.find(">2<")) << run.out;

    run = RunFontctl({"-getFontDataByIDs", "font-IDs=1", "result-spec-file=/nowhere.xml"});
    EXPECT_EQ(1, run.status);
    // Well-formed XML with another root element is still no result spec, and the error names that
    // reason.
    run = RunFontctl({"-getFontDataByIDs", "font-IDs=1", "result-spec-file=" + WriteFile("<columns/>")});
    EXPECT_NE(std::string::npos, run.out.find("'GResultSpecVectorXMLParser::kInvalidResultSpecContents'")) << run.out;
}

// Names no library, so both faces of the fixture match; sorting by PostScript name downwards puts
// PS2 before PS1.
const char* const kFontQuery = "<font-query><column-specs><column-spec id=\"FontFace__postscript_name\" "
                               "sort-option=\"Descending\"/></column-specs></font-query>";

TEST_F(FontctlFontDataTest, QueriesAndMembership)
{
    SRun run = RunFontctl({"-queryForFontData", std::string("xml=") + kFontQuery});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(1u, Count(run.out, "<results-set row-count=\"2\">")) << run.out;
    // A query's rows are followed by a blank line, so the output ends with two newlines.
    EXPECT_EQ("\n\n", run.out.substr(run.out.size() - 2));

    // The file wins over xml, and a file= that names no file is no query
    // at all: its real problem is named, and a FIFO is not waited on.
    EXPECT_LT(run.out.find("PS2"), run.out.find("PS1")) << run.out;
    const std::string folder = FmTestMakeTempFolder("query-files");
    const std::string fifo = folder + "/query.fifo";
    // Nobody writes to this FIFO. A plain blocking open for reading would wait for a writer, and
    // the test would hang instead of failing.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string unreadable = WriteFile(kFontQuery);
    ASSERT_EQ(0, ::chmod(unreadable.c_str(), 0));
    const std::string statements = folder + "/statements.fifo";
    ASSERT_EQ(0, ::mkfifo(statements.c_str(), 0600));
    // Builds the start of an error line from a code's name and number, such as "Error:
    // GFileSystem::kFileNotFound (16781317): ".
    const auto line = [](const char* name, TUInt32 code) {
        return std::string("Error: GFileSystem::") + name + " (" + std::to_string(code) + "): ";
    };
    const std::string notFound = line("kFileNotFound", GFileSystem::kFileNotFound);
    const std::string invalid = line("kInvalidPath", GFileSystem::kInvalidPath);
    const std::string locked = line("kFileIsLocked", GFileSystem::kFileIsLocked);
    const struct
    {
        std::vector<std::string> words;
        std::string err;
        // Mode 0 does not stop root from reading a file, so the row that depends on it runs
        // fontctl without that privilege.
        bool asItsOwner;
    } refused[] = {
        {{"-queryForFontData", "file=/nowhere.xml", std::string("xml=") + kFontQuery},
         notFound + "no file at '/nowhere.xml'\n", false},
        {{"-queryForFontData", "file=" + folder}, invalid + "'" + folder +
                                                      "' is a folder, not a file\n", false},
        {{"-queryForFontData", "file=" + fifo},
         invalid + "'" + fifo +
             "' is not a regular file (a pipe, a socket or a device)\n", false},
        {{"-queryForFontData", "file=" + unreadable},
         locked + "permission denied: '" + unreadable + "' may not be read\n",
         true},
        {{"-sql", "query=yes", "file=" + statements},
         invalid + "'" + statements +
             "' is not a regular file (a pipe, a socket or a device)\n", false},
    };
    // The rows are labelled by their second word, so each needs at least two. The whole of stderr
    // is compared; in the first row the valid xml does not stand in for the missing file.
    for (const auto& c : refused)
    {
        run = c.asItsOwner ? RunFontctlAsItsOwner(c.words) : RunFontctl(c.words);
        EXPECT_EQ(1, run.status) << c.words[1];
        EXPECT_EQ(c.err, run.err) << c.words[1];
    }
    run = RunFontctl({"-queryForFamilyGroupData", "xml=<a/>"});
    EXPECT_EQ(1, run.status);

    run = RunFontctl({"-queryForFamilyGroupData", "file=" + WriteFile("<font-query><column-specs><column-spec id=\"FamilyGroup__id\" sort-option=\"NoSorting\"/>"
                                                                  "</column-specs></font-query>")});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set")) << run.out;

    run = RunFontctl({"-getFontWorkgroupMembershipInfo", "fontID=1"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"1\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("FontWorkgroup__serverAssignedUuid")) << run.out;
    // An unknown font is an answer here, not a failure: an empty result set with status 0. Only an
    // id that is no number is refused, with status 2.
    run = RunFontctl({"-getFontWorkgroupMembershipInfo", "fontID=99"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"0\">")) << run.out;
    run = RunFontctl({"-getFontWorkgroupMembershipInfo", "fontID=x"});
    EXPECT_EQ(2, run.status);
}
} // namespace

namespace
{
TEST_F(FontctlFontDataTest, AttributeRelationshipsCountEachFontOnce)
{
    // Keyword 7 goes to both fonts and keyword 9 to font 2 alone, which gives one attribute
    // carried by all the fonts asked about and one carried by some.
    const SRun setup = RunFontctl({"-sql", "query=no",
                                   "sql=INSERT OR IGNORE INTO FontKeyword (id, keyword) VALUES (7, 'k7'), (9, 'k9');"
                                   "INSERT OR IGNORE INTO FontFaceKeyword (FontFace_id, FontKeyword_id) "
                                   "VALUES (1, 7), (2, 7), (2, 9);"});
    ASSERT_EQ(0, setup.status) << setup.out;
    // Keyword 11 is on neither font and gets no row, so three ids asked for yield two rows.
    SRun run = RunFontctl({"-getFontAttributeRelationships", "fontIDs=1,2", "attributeIDs=7,9,11",
                           "attributeType=KEYWORD"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"2\">")) << run.out;
    const size_t seven = run.out.find(">7<");
    const size_t nine = run.out.find(">9<");
    // Both positions must be real before they are used: adding 20 to npos would wrap around to 19
    // and compare unrelated text.
    ASSERT_NE(std::string::npos, seven) << run.out;
    ASSERT_NE(std::string::npos, nine) << run.out;
    // "attributeStateAlias" has 19 letters and a closing quote follows it, so 20 characters on
    // stands the ">" before the value. Searching from the id's position finds the state in that
    // keyword's row: 1 means all the fonts carry it, 2 only some.
    EXPECT_EQ(">1<", run.out.substr(run.out.find("attributeStateAlias", seven) + 20, 3)) << run.out;
    EXPECT_EQ(">2<", run.out.substr(run.out.find("attributeStateAlias", nine) + 20, 3)) << run.out;

    // Font 1 named twice is one font that carries keyword 7: all of them.
    run = RunFontctl({"-getFontAttributeRelationships", "fontIDs=1,1", "attributeIDs=7", "attributeType=Keyword"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(">1<", run.out.substr(run.out.find("attributeStateAlias", run.out.find(">7<")) + 20, 3)) << run.out;

    // Case is ignored, as KEYWORD and Keyword above show, but the word must match in full: the
    // plural is refused.
    run = RunFontctl({"-getFontAttributeRelationships", "fontIDs=1", "attributeIDs=7", "attributeType=Keywords"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'attributetype' must be one of keyword, style, foundry, "
                               "classification.\n"))
        << run.err;
}
} // namespace

namespace
{
// Faces 3, 4, 7 and 9 join library 1 beside 1 and 2, and the test writes the
// similar-font index of the vault fontctl finds. Against font 1's blank
// glyphs, a font whose a and b differ in d1 and d2 pixels scores
// d1 * d1 + d2 * d2 of the zero-percent score 5e7: 7 scores 90 %, 3 and 9
// 75 %, 4 36 %; 2 has no glyphs and is left out.
class FontctlKinseekerTest : public FontctlFontDataTest
{
protected:
    void SetUp() override
    {
        // The base makes faces 1 and 2, which the index and the searches below refer to.
        FontctlFontDataTest::SetUp();
        const std::string sql = FontctlFacesSql({"3", "4", "7", "9"});
        const SRun run = RunFontctl({"-sql", "query=no", "sql=" + sql});
        ASSERT_EQ(0, run.status) << run.out;

        // This sets the mode in the test's own process, and it comes before the vault folder is
        // asked for, so that the index lands where fontctl looks for it.
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        GFileSystemSpec vault;
        ASSERT_EQ(0u, GOrchidraConfig::GetDefaultVaultDirectory(vault));
        const std::string folder = vault.GetFullPath() + "/Kinseeker/KSB-0";
        std::filesystem::create_directories(folder);
        GKSBucket bucket;
        // Inked pixels of a and b for each font. Font 7 scores 1000 * 1000 + 2000 * 2000 = 5e6, a
        // tenth of 5e7, hence 90 %; font 4 scores 3.2e7, which leaves 36 %.
        const std::map<TUInt32, std::pair<int, int>> ink = {
            {1, {0, 0}}, {7, {1000, 2000}}, {3, {2500, 2500}}, {9, {2500, 2500}}, {4, {4000, 4000}}};
        for (const auto& font : ink)
        {
            ASSERT_EQ(0u, bucket.AddMaskForCodepoint(font.first, 'a', Mask(font.second.first)));
            ASSERT_EQ(0u, bucket.AddMaskForCodepoint(font.first, 'b', Mask(font.second.second)));
        }
        // The masks are only in memory until this call, so it has to follow the loop.
        ASSERT_EQ(0u, bucket.WriteToDisk(folder));
    }

    // 64 x 100 with the first pixels inked.
    static GKSBitmaskPtr Mask(int ink)
    {
        GKSBitmaskPtr mask = boost::make_shared<GKSBitmask>(64, 100);
        // Fills row by row: 1000 pixels are 15 full rows of 64 and 40 pixels of the next. The mask
        // holds 6400 pixels, so ink must not exceed that; the largest used is 4000.
        for (int i = 0; i < ink; ++i)
            mask->SetPixel(static_cast<TUInt16>(i % 64), static_cast<TUInt16>(i / 64), true);
        return mask;
    }
};

TEST_F(FontctlKinseekerTest, PrintsMatchesFromTheMostRelevantDown)
{
    const std::string header = "    Relevance    |  Font ID  \n-----------------------------\n";
    // What is printed without minRelevance: font 4 with its 36 % stays out, and appears once
    // minRelevance=0 is given. The searched font 1 is not among its own matches, and of the two
    // equal scores font 9 comes before font 3.
    const std::string top = header +
                            "           90.00 |         7\n"
                            "           75.00 |         9\n"
                            "           75.00 |         3\n";
    const std::string all = top + "           36.00 |         4\n";
    const std::string noLibrary = "Error: CoreErrorCodes::kNotFound (117440512): no library with id ";
    const struct
    {
        std::vector<std::string> words;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        // The libraries to search are required with the line.
        {{"fontID=1", "codepoints=ab"}, 2, "", ""},
        // A type outside the words is refused, with or without a library.
        {{"fontID=1", "codepoints=ab", "workgroupType=team"}, 2, "", ""},
        {{"fontID=1", "codepoints=ab", "workgroupID=1"}, 0, top, ""},
        {{"fontID=1", "codepoints=ba", "workgroupType=global"}, 0, top, ""},
        {{"fontID=1", "codepoints=ab", "workgroupType=GLOBAL"}, 0, top, ""},
        {{"fontID=1", "codepoints=ab", "workgroupType=Personal"}, 0, "No results\n", ""},
        {{"fontID=1", "codepoints=ab", "workgroupID=1", "workgroupType=team"}, 2, "", ""},
        {{"fontID=1", "codepoints=ab", "workgroupID=1", "minRelevance=0"}, 0, all, ""},
        {{"fontID=1", "codepoints=ab", "workgroupID=1", "minRelevance=91"}, 0, "No results\n", ""},
        // A library id that names none is refused, not searched for nothing.
        {{"fontID=1", "codepoints=ab", "workgroupID=3"}, 1, "", noLibrary + "3\n"},
        {{"fontID=1", "codepoints=ab", "workgroupID=0"}, 1, "", noLibrary + "0\n"},
        // A search from a font the index has no glyphs of would rank every
        // font against blank glyphs: refused, as an unknown font is.
        {{"fontID=2", "codepoints=ab", "workgroupID=1"}, 1, "",
         "Error: CoreErrorCodes::kNotFound (117440512): the font with id 2 is not indexed yet; the agent indexes "
         "added fonts in the background\n"},
        {{"fontID=99", "codepoints=ab", "workgroupID=1"}, 1, "",
         "Error: CoreErrorCodes::kNotFound (117440512): no font with id 99\n"},
        {{"fontID=1", "workgroupID=3"}, 2, "", ""},
        {{"fontID=x", "codepoints=ab", "workgroupID=1"}, 2, "", ""},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> words{"-kinseeker"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const SRun run = RunFontctl(words);
        EXPECT_EQ(c.status, run.status) << c.words.back() << run.out << run.err;
        // Rows with status 2 leave their texts empty because they are not compared. In the other
        // rows an empty text means that nothing may be printed on that stream.
        if (c.status == 2)
            continue;
        EXPECT_EQ(c.out, run.out) << c.words.back();
        EXPECT_EQ(c.err, run.err) << c.words.back();
    }
}
} // namespace
