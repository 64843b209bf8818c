// The real fontctl with the real Typewarden: a set creation the agent
// refuses for its faces changes nothing, and the control with faces of the
// library makes its set.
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

TEST(FontctlRefusedSetCreationTest, ASetRefusedForItsSystemFacesLeavesTheSetRowsAsTheyWere)
{
    FontctlTestHome home;
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    SRun run;
    const std::string library = FontctlCreateLibrary("Mine", run);
    ASSERT_FALSE(library.empty()) << run.out;
    // A face of the system's, which the agent takes into its system library
    // while it starts.
    std::string system;
    ASSERT_TRUE(EventuallyTrue(
        [&] {
            system = FirstValue(RunFontctl(
                {"-sql", "query=yes", "sql=select id from FontFace where fontLocation = '8' limit 1"}).out);
            return !system.empty();
        },
        60000));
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
    run = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, agent.WaitForExit());
}
}  // namespace
