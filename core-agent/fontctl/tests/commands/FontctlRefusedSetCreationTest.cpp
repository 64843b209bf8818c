// The real fontctl with the real Typewarden: a set creation the agent
// refuses for its faces changes nothing, and the control with faces of the
// library makes its set; the refusals for the ids given say why.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "FontctlTestSupport.h"

namespace
{
std::string SetRows()
{
    const SRun run = RunFontctl(
        {"-sql", "query=yes", "sql=select group_concat(id || ':' || name, ',') as rows from FontSet"});
    EXPECT_EQ(0, run.status) << run.out;
    return run.out;
}

std::string FirstValue(const std::string& out)
{
    std::smatch match;
    return std::regex_search(out, match, std::regex("<column name=\"[A-Za-z_]+\">([0-9]+)</column>")) ? match[1].str()
                                                                                                  : std::string();
}

// A face of the system's, which the agent takes into its system library
// while it starts; empty when none came.
std::string SystemFace()
{
    std::string system;
    (void)EventuallyTrue(
        [&] {
            system = FirstValue(RunFontctl(
                {"-sql", "query=yes", "sql=select id from FontFace where fontLocation = '8' limit 1"}).out);
            return !system.empty();
        },
        60000);
    return system;
}

// The real agent, a library of the user's and a face of the system's.
class FontctlRefusedSetCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started = agent.StartService());
        SRun run;
        library = FontctlCreateLibrary("Mine", run);
        ASSERT_FALSE(library.empty()) << run.out;
        system = SystemFace();
        ASSERT_FALSE(system.empty());
    }
    void TearDown() override
    {
        if (!started)
            return;
        (void)RunFontctl({"-shutdown"});
        EXPECT_EQ(0, agent.WaitForExit());
    }

    FontctlTestHome home;
    FcAgentProcess agent;
    bool started = false;
    std::string library;
    std::string system;
};

TEST_F(FontctlRefusedSetCreationTest, ASetRefusedForItsSystemFacesLeavesTheSetRowsAsTheyWere)
{
    SRun run;
    const std::string before = SetRows();

    run = RunFontctl({"-createTopLevelSet", "workgroupId=" + library, "type=private", "name=Refused",
                      "fontids=" + system});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("kCannotAddSystemFontsToSet")) << run.out;
    EXPECT_EQ(before, SetRows());

    run = RunFontctl({"-addFonts", "paths=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      "targetWorkgroupID=" + library});
    ASSERT_EQ(0, run.status) << run.out;
    const std::string mine = FirstValue(RunFontctl({"-sql", "query=yes",
                                                    "sql=select FontFace_id from FontFaceWorkgroup where "
                                                    "FontWorkgroup_id = " + library + " limit 1"})
                                            .out);
    ASSERT_FALSE(mine.empty());
    run = RunFontctl({"-createTopLevelSet", "workgroupId=" + library, "type=private", "name=Made", "fontids=" + mine});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, SetRows().find(":Made")) << SetRows();
}
// What the agent refuses for the ids given says so in words, and an id
// given twice is the one library it names.
TEST_F(FontctlRefusedSetCreationTest, RefusalsForTheIdsGivenSayWhy)
{
    SRun run = RunFontctl({"-createTopLevelSet", "workgroupId=" + library, "type=private", "name=Empty"});
    std::smatch made;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("setId = ([0-9]+)"))) << run.out;
    const std::string set = made[1].str();
    const std::string kSystemFonts = "fonts of the system's font folders cannot be added to a ";
    const struct
    {
        std::vector<std::string> words;
        std::string code;
        std::string said;
    } cases[] = {
        {{"-addFontsToSets", "setIds=" + set, "fontIds=" + system}, "GOrchidraDataFacade::kCannotAddSystemFontsToSet",
         kSystemFonts + "set"},
        {{"-addFontsToWorkgroup", "workgroupId=" + library, "fontIds=" + system},
         "GOrchidraDataFacade::kCannotAddSystemFontsToWorkgroup", kSystemFonts + "library"},
        {{"-kinseeker", "workgroupId=0", "fontId=" + system, "codepoints=ab"}, "CoreErrorCodes::kNotFound",
         "no library with id 0"},
    };
    for (const auto& c : cases)
    {
        run = RunFontctl(c.words);
        EXPECT_EQ(1, run.status) << c.words.front();
        EXPECT_EQ(0u, run.err.find("Error: " + c.code + " (")) << c.words.front() << ": " << run.err;
        EXPECT_NE(std::string::npos, run.err.find("): " + c.said)) << c.words.front() << ": " << run.err;
    }
    run = RunFontctl({"-activateWorkgroups", "ids=" + library + "," + library});
    EXPECT_EQ(0, run.status) << run.out << run.err;
}
}  // namespace
