/*
 * Runs fontctl's -exportFonts against a scripted agent and checks both ends: the request the agent
 * received, and the status and text the command left. A test scripts the answer first, then runs
 * the command, then reads the recorded request back by its action name. The fixture's mAgent keeps
 * those requests, so the first test clears them between its runs. The first two tests also put
 * their library into the database through -sql before they export.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"

namespace
{
using FontctlExportTest = FontctlFakeAgentTest;

TEST_F(FontctlExportTest, SendsTheListsSortedWithoutRepeatsAndPrintsTheTask)
{
    AnswerTask("exportFonts", "success.ok", 0);
    const std::string folder = FmTestMakeTempFolder("export");
    SRun run = RunFontctl({"-sql", "query=no", "sql=" + FontctlRowsSql("FontWorkgroup", "name", {"2"})});
    ASSERT_EQ(0, run.status) << run.out;
    run = RunFontctl({"-exportFonts", "path=" + folder, "workgroupId=2", "fontIds=9,3,9",
                           "ignoreUnavailableFonts=YES"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("<kvtree>\n\t<kv key=\"results\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"reply\">")) << run.out;
    GKVTree data = RequestData("exportFonts");
    // fontIds=9,3,9 must arrive as 3,9; comparing whole vectors pins both the order and the
    // dropped repeat.
    EXPECT_EQ((std::vector<unsigned int>{3, 9}), IdsAt(data, "fontIDs"));
    // A list that was not given is left out of the request altogether, not sent empty.
    EXPECT_EQ(nullptr, data.GetValuePtrForKey("setIDs"));
    EXPECT_EQ(nullptr, data.GetValuePtrForKey("smartSetIDs"));
    EXPECT_EQ("2", TextAt(data, "workgroupID"));
    EXPECT_EQ(folder, TextAt(data, "fsDestinationFolder"));
    EXPECT_EQ("true", TextAt(data, "ignoreUnavailableFonts"));
    mAgent.ClearReceived();
    run = RunFontctl({"-exportFonts", "path=" + folder, "workgroupId=2", "setIds=4,4"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ((std::vector<unsigned int>{4}), IdsAt(RequestData("exportFonts"), "setIDs"));

    // No list: the library, the folder and the flag only.
    mAgent.ClearReceived();
    run = RunFontctl({"-exportFonts", "path=" + folder, "workgroupId=2"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    data = RequestData("exportFonts");
    for (const char* key : {"fontIDs", "smartSetIDs", "setIDs"})
        EXPECT_EQ(nullptr, data.GetValuePtrForKey(key)) << key;
    EXPECT_EQ("false", TextAt(data, "ignoreUnavailableFonts"));
}

TEST_F(FontctlExportTest, FailuresEndWithStatusOne)
{
    // A failed task is shown by the printer alone.
    AnswerTask("exportFonts", "fault.error.CoreErrorCodes::kNotFound", CoreErrorCodes::kNotFound);
    const std::string folder = FmTestMakeTempFolder("export");
    SRun run = RunFontctl({"-sql", "query=no", "sql=" + FontctlRowsSql("FontWorkgroup", "name", {"1"})});
    ASSERT_EQ(0, run.status) << run.out;
    // The -about behind the failed export still runs, as its text in the output shows, but it does
    // not turn the status back to 0.
    run = RunFontctl({"-exportFonts", "path=" + folder, "workgroupId=1", "smartSetIds=7", "-about"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("fault.error.CoreErrorCodes::kNotFound")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("An error occurred executing command")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Tool to interact with the Typewarden.")) << run.out;
    EXPECT_EQ((std::vector<unsigned int>{7}), IdsAt(RequestData("exportFonts"), "smartSetIDs"));

    // The agent dying mid-task ends the wait.
    mAgent.Hold("exportFonts");
    // RunFontctl returns only once the command has ended, so the crash has to come from a second
    // thread, and only after the agent holds the request.
    std::thread killer([&] {
        if (mAgent.WaitForHeld("exportFonts", 1, 30000))
            mAgent.Crash();
    });
    run = RunFontctl({"-exportFonts", "path=" + folder, "workgroupId=1"});
    killer.join();
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"reply\">")) << run.out;

    // Leaving path out is a fault of the line itself: status 2, against 1 for a task that failed.
    run = RunFontctl({"-exportFonts", "workgroupId=1"});
    EXPECT_EQ(2, run.status) << run.out;
}
// A destination the user left empty or gave relative would be completed
// from fontctl's own working folder: it is refused, and the agent is never
// asked to write anything.
TEST_F(FontctlExportTest, AnEmptyOrRelativeDestinationIsRefusedWithoutAsking)
{
    // With success scripted, a request that did reach the agent would end with status 0 and fail
    // the checks below.
    AnswerTask("exportFonts", "success.ok", 0);
    // A "~" the shell did not expand (quoted) names no home folder either.
    for (const char* path : {"path=", "path=out", "path=C059/export", "path=~/x", "path=~", "path=~nobody/x"})
    {
        SRun run = RunFontctl({"-exportFonts", path, "workgroupId=1", "fontIds=3"});
        EXPECT_NE(0, run.status) << path << "\n" << run.out << run.err;
        EXPECT_NE("", run.err) << path;
    }
    EXPECT_TRUE(mAgent.GetReceivedWithAction("exportFonts").empty());
}
} // namespace
