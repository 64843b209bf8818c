// The real agent and fontctl run from a working folder that holds fonts: a
// path that names no place of its own (empty once its quotes go, relative,
// or a list of none) refuses the add before anything is sent, so nothing of
// the working folder is added; a full path is added as always.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FontctlTestSupport.h"
#include "SfTestFonts.h"

namespace
{
// The faces of the library, as the font database counts them.
std::string FaceCount(const std::string& library)
{
    const SRun rows = RunFontctl({"-sql", "query=yes",
                                  "sql=SELECT count(*) AS n FROM FontFaceWorkgroup WHERE FontWorkgroup_id = " +
                                      library});
    std::smatch match;
    return std::regex_search(rows.out, match, std::regex("<column name=\"n\">([0-9]+)</column>")) ? match[1].str()
                                                                                                  : rows.out;
}

// fontctl with the words, run from folder.
SRun RunFontctlIn(const std::string& folder, const std::vector<std::string>& words)
{
    std::vector<std::string> line = {"/usr/bin/env", "-C", folder, FM_FONTCTL_PATH};
    line.insert(line.end(), words.begin(), words.end());
    return RunFontctlProgram(line, nullptr);
}

TEST(FontctlAddNamedPathsTest, APathThatNamesNoPlaceOfItsOwnAddsNothingFromTheWorkingFolder)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    SRun made;
    const std::string library = FontctlCreateLibrary("Named Only", made);
    ASSERT_FALSE(library.empty()) << made.out << made.err;

    // The working folder holds fonts, one in a folder below it.
    const std::string work = FmTestMakeTempFolder("work");
    std::filesystem::create_directories(work + "/more");
    const std::vector<TByte> dejaVu = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    SfWriteFile(work + "/Named Sans.ttf", SfWithNameTexts(dejaVu, {{1, U"Named Sans"}, {6, U"NamedSans-Book"}}));
    SfWriteFile(work + "/more/Named Serif.ttf",
                SfWithNameTexts(dejaVu, {{1, U"Named Serif"}, {6, U"NamedSerif-Book"}}));

    const std::string target = "targetWorkgroupID=" + library;
    const std::string named = work + "/Named Sans.ttf";
    const struct
    {
        const char* what;
        std::string paths;
        std::string said;
    } cases[] = {
        {"an empty path in quotes", "paths=\"\"", "holds an empty path ('\"\"' once its quotes go)"},
        {"two pairs of quotes", "paths=\"\"\"\"", "holds an empty path ('\"\"\"\"' once its quotes go)"},
        {"an empty path between full ones", "paths=" + named + ",\"\"," + work + "/more",
         "holds an empty path ('\"\"' once its quotes go)"},
        {"a list of none", "paths=,", "names no file or folder: its list is empty"},
        {"a relative path", "paths=more", "holds the relative path 'more'"},
        {"a relative path in quotes", "paths=\"Named Sans.ttf\"", "holds the relative path '\"Named Sans.ttf\"'"},
    };
    for (const auto& c : cases)
    {
        const SRun run = RunFontctlIn(work, {"-addFonts", c.paths, target});
        EXPECT_EQ(2, run.status) << c.what << ": " << run.out << run.err;
        EXPECT_EQ("", run.out) << c.what;
        EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'paths' " + c.said)) << c.what << ": " << run.err;
        EXPECT_EQ("0", FaceCount(library)) << c.what;
    }

    // The control: the full path is added, and only what it names.
    const SRun added = RunFontctlIn(work, {"-addFonts", "paths=" + named, target});
    EXPECT_EQ(0, added.status) << added.out << added.err;
    EXPECT_EQ("1", FaceCount(library));

    EXPECT_EQ(0, RunFontctl({"-shutdown"}).status);
    EXPECT_EQ(0, agent.WaitForExit());
}
}  // namespace
