/*
 * Drives fontctl's set commands against a fake agent and a database seeded with two libraries,
 * their sets and some font faces. Reading commands are judged by the row count they print,
 * changing commands by the request recorded, the text printed and the exit status. The fake agent
 * either answers a request directly or treats it as a task, posting progress before the final
 * reply. Status 1 means that the command failed, 2 that its parameters did not validate.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"

namespace
{
// Library 1 with sets 2 (top level), 5 (child of 2), 12 (child of 5) and an
// application set 3; library 2 with set 4.
class FontctlSetTest : public FontctlFakeAgentTest
{
protected:
    void SetUp() override
    {
        FontctlFakeAgentTest::SetUp();
        // The columns parentSet_id and lineage must agree: lineage lists the ids of the sets
        // above, outermost first, so set 12 below 5 below 2 has '/2/5/' and a top-level set has
        // '/'. OR IGNORE leaves a row alone if one with its id is already there.
        const SRun run = RunFontctl(
            {"-sql", "query=no",
             "sql=INSERT OR IGNORE INTO FontWorkgroup (id, name, type) VALUES (1, 'One', '3'), (2, 'Two', '3');"
             "INSERT OR IGNORE INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, appIdentifier) "
             "VALUES (2, 1, NULL, 'Top', '/', 0, ''), (5, 1, 2, 'Mid', '/2/', 0, ''), "
             "(12, 1, 5, 'Low', '/2/5/', 0, ''), (3, 1, NULL, 'App', '/', 0, 'com.example.app'), "
             "(4, 2, NULL, 'Other', '/', 0, '');" +
                 FontctlFacesSql({"1", "12", "13", "14"})});
        // A fatal failure here keeps the test body from running, so no test counts rows in a
        // database that was not seeded.
        ASSERT_EQ(0, run.status) << run.out;
    }
};

// Takes the digits between the quotes of the first row-count in the output; 11 is the length of
// the text searched for, its opening quote included. Output without a result set gives "none",
// which no expected count equals.
std::string RowCount(const std::string& out)
{
    const size_t at = out.find("row-count=\"");
    return at == std::string::npos ? "none" : out.substr(at + 11, out.find('"', at + 11) - at - 11);
}

TEST_F(FontctlSetTest, ReadingSets)
{
    // The counts follow from the seeded rows. The top-level sets of libraries 1 and 2 are 2 and 4,
    // as application set 3 is left out, while -queryForSetData on library 1 includes it and gives
    // 2, 3, 5 and 12. The unknown id 99 adds no row and no error. The parents of 12 are 5 and 2;
    // asking for 12 and 5 together still gives 2 rows, because set 2, a parent of both, is counted
    // once.
    struct
    {
        std::vector<std::string> words;
        const char* rows;
    } const cases[] = {
        {{"-getTopLevelSets", "workgroupIds=1,2"}, "2"},
        {{"-getTopLevelAppSets", "workgroupIds=1"}, "1"},
        {{"-getChildSets", "parentSetId=2"}, "1"},
        {{"-getChildSets", "parentSetId=12"}, "0"},
        {{"-getSetDataByIDs", "setIds=5,12,99"}, "2"},
        {{"-queryForSetData", "workgroupIDs=1"}, "4"},
        {{"-getAllParentSetsRecursively", "setIds=12"}, "2"},
        {{"-getAllParentSetsRecursively", "setIds=12,5"}, "2"},
        {{"-getAllParentSetsRecursively", "setIds=2,4"}, "0"},
    };
    for (const auto& c : cases)
    {
        const SRun run = RunFontctl(c.words);
        EXPECT_EQ(0, run.status) << c.words[0] << run.out;
        EXPECT_EQ(c.rows, RowCount(run.out)) << c.words[0] << " " << c.words[1] << "\n" << run.out;
    }

    // The two commands report the same unreadable file in different forms, one with a plain
    // "Error:" line and the other with the block that names the command.
    SRun run = RunFontctl({"-getTopLevelSets", "workgroupIds=1", "result-spec-file=/nowhere.xml"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("Error: GFileSystem::")) << run.out;
    run = RunFontctl({"-getChildSets", "parentSetId=2", "result-spec-file=/nowhere.xml"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("An error occurred executing command: getChildSets")) << run.out;
}

TEST_F(FontctlSetTest, CreatingSets)
{
    // One reply serves both creating commands; its SetID of 31 is what fontctl must print.
    GKVTree created;
    created.SetValueForKey(GValue(31u), "SetID");
    created.SetValueForKey(GValue(0u), "TModuleErrorCode");
    mAgent.ReplyWithData("createTopLevelSet", created);
    mAgent.ReplyWithData("createChildSet", created);
    SRun run = RunFontctl({"-createTopLevelSet", "workgroupId=1", "name=New", "type=shared", "serverPermActive=Yes"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("setId = 31\n", run.out);
    const GKVTree data = RequestData("createTopLevelSet");
    std::string text;
    // The words of the command line are translated before sending: "shared" goes out as 1 and
    // "Yes" as true. The ASSERT lines stop the test before a missing key is dereferenced.
    ASSERT_NE(nullptr, data.GetValuePtrForKey("SetType"));
    EXPECT_EQ(0u, data.GetValuePtrForKey("SetType")->GetValueAsUTF8String(text));
    EXPECT_EQ("1", text);
    ASSERT_NE(nullptr, data.GetValuePtrForKey("SetIsServerPermActiveFlag"));
    EXPECT_EQ(0u, data.GetValuePtrForKey("SetIsServerPermActiveFlag")->GetValueAsUTF8String(text));
    EXPECT_EQ("true", text);

    run = RunFontctl({"-createChildSet", "parentSetId=2", "name=Kid"});
    EXPECT_EQ("setId = 31\n", run.out);

    // A set type outside the two words: a validation error naming them, nothing sent.
    mAgent.ClearReceived();
    run = RunFontctl({"-createTopLevelSet", "workgroupId=1", "name=New", "type=public"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'type' must be one of private, shared.\n")) << run.err;
    EXPECT_TRUE(mAgent.GetReceivedWithAction("createTopLevelSet").empty());
    // The same command without a type went through above, so it is the type that brings status 2.
    run = RunFontctl({"-createChildSet", "parentSetId=2", "name=Kid", "type=Private"});
    EXPECT_EQ(2, run.status);
}
} // namespace

namespace
{
// Finishes every task of the action with the reply given.
void FinishTasks(GFakeAgent& agent, const std::string& action, const std::string& replyAction, unsigned int code)
{
    // The handler runs when a request arrives, after this function has returned, so it captures
    // its values by copy. Progress carries the id of the request, which ties it to the task, and
    // is posted before the reply that ends the task.
    agent.SetHandler(action, [=](GFakeAgent& fake, const GKVMessage& request) {
        fake.PostTaskProgress(request.GetMessageID(), "started", nullptr);
        GKVTree data;
        data.SetValueForKey(GValue(code), "TModuleErrorCode");
        (void)fake.SendReply(GKVReplyMessage(request, replyAction, data));
    });
}

// Renders a request value as XML, so that a list of ids can be searched for one element. A missing
// key gives a text that no such search matches, so the check fails and no null pointer is
// followed.
std::string Value(const GKVTree& data, const char* key)
{
    const GValue* value = data.GetValuePtrForKey(key);
    if (value == nullptr)
        return "<none>";
    std::ostringstream xml;
    value->WriteToXMLStream(xml, "", false, 0);
    return xml.str();
}

TEST_F(FontctlSetTest, TaskCommandsSendTheirKeysAndFailWithTheirTask)
{
    FinishTasks(mAgent, "removeFontsFromSets", "success.ok", 0);
    // The range 12:14 includes both ends. The check below looks for 13, the id that is not written
    // in the command and can only come from expanding the range.
    SRun run = RunFontctl({"-removeFontsFromSets", "setIds=2", "fontIds=12:14", "deepDelete=yes"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("Started remove fonts from sets\nFinished remove fonts from sets\nError code = success.ok\n", run.out);
    GKVTree data = RequestData("removeFontsFromSets");
    EXPECT_NE(std::string::npos, Value(data, "fontIDs").find("<integer>13</integer>")) << Value(data, "fontIDs");
    bool deepDelete = false;
    ASSERT_NE(nullptr, data.GetValuePtrForKey("isDeepDelete"));
    EXPECT_EQ(0u, data.GetValuePtrForKey("isDeepDelete")->GetBooleanValue(deepDelete, 0));
    EXPECT_TRUE(deepDelete);

    FinishTasks(mAgent, "moveSetToSet", "success.ok", 0);
    run = RunFontctl({"-sql", "query=no",
                      "sql=INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type, appIdentifier) "
                      "VALUES (6, 1, NULL, 'Six', '/', 0, ''), (7, 1, NULL, 'Seven', '/', 0, '');"});
    ASSERT_EQ(0, run.status) << run.out;
    // A range may be given backwards: 7:5 still covers 6, which is why sets 6 and 7 are added
    // first. Destination 0 is passed on to the agent as it is, unlike the unknown id 77 below.
    run = RunFontctl({"-moveSetsToSet", "srcSetIds=7:5", "destSetId=0"});
    EXPECT_EQ(0, run.status) << run.out;
    data = RequestData("moveSetToSet");
    EXPECT_NE(std::string::npos, Value(data, "srcID").find("<integer>6</integer>")) << Value(data, "srcID");
    EXPECT_NE(std::string::npos, Value(data, "destID").find("<integer>0</integer>")) << Value(data, "destID");

    // A copy into a set that does not exist is refused before sending.
    run = RunFontctl({"-copySetsToSet", "srcSetIds=5", "destSetId=77"});
    EXPECT_EQ(1, run.status);
    // The refusal comes before the task starts, so not even its "Started" line is printed.
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512): no set with id 77\n", run.err);

    // A task the agent fails: its report, no error block, status 1.
    FinishTasks(mAgent, "moveSetToWorkgroup", "fault.error.CoreErrorCodes::kNotSupported", 0x10000000);
    run = RunFontctl({"-moveSetsToWorkgroup", "srcSetIds=5", "destWorkgroupId=2", "-about"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("Started Moving sets to workgroup\nFinished Moving sets to workgroup\nError code = "
                               "fault.error.CoreErrorCodes::kNotSupported\n"))
        << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("An error occurred")) << run.out;
}

TEST_F(FontctlSetTest, PropertyCommandsEndWithTheirOutcomeLine)
{
    GKVTree ok;
    ok.SetValueForKey(GValue(0u), "TModuleErrorCode");
    mAgent.ReplyWithData("renameSet", ok);
    SRun run = RunFontctl({"-renameSet", "setId=2", "name=Renamed"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("Success\n", run.out);
    mAgent.ReplyWithCode("renameSet", CoreErrorCodes::kNotFound);
    // The -about after the failed rename still runs, and being first on stdout it shows that the
    // rename wrote nothing there. Its success does not reset the status to 0.
    run = RunFontctl({"-renameSet", "setId=0", "name=Renamed", "-about"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("Tool to interact")) << run.out;
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512): no set with id 0\n", run.err);

    FinishTasks(mAgent, "setTopLevelSetType", "success.ok", 0);
    // The type is accepted in capitals here. Sets 2 and 4 belong to different libraries, which
    // this command allows and -addFontsToSets refuses.
    run = RunFontctl({"-setTopLevelSetType", "setIds=2,4", "type=SHARED"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("Started setting top level set types\nFinished setting top level set types\nError code = success.ok\n"
              "Success\n",
              run.out);
    run = RunFontctl({"-setTopLevelSetType", "setIds=2", "type=global"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'type' must be one of private, shared.\n")) << run.err;

    // A task that failed ends with its code, never "Success".
    FinishTasks(mAgent, "setIsServerPermActiveSet", "fault.error.CoreErrorCodes::kError", 0x01000000);
    run = RunFontctl({"-setIsServerPermActiveSet", "setIds=2", "serverPermActive=true"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::string::npos, run.out.find("Success")) << run.out;
    // 0x01000000 is 16777216 in decimal. For a task that failed, this line goes to stdout after
    // the task's report, whereas the refused rename above wrote its error to stderr.
    EXPECT_NE(std::string::npos, run.out.find("Error: CoreErrorCodes::kError (16777216)\n")) << run.out;
    FinishTasks(mAgent, "setTopLevelSetType", "fault.error.CoreErrorCodes::kNotSupported", 0x10000000);
    run = RunFontctl({"-setTopLevelSetType", "setIds=2", "type=shared"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(std::string::npos, run.out.find("Success")) << run.out;
}
} // namespace

namespace
{
TEST_F(FontctlSetTest, AddingFontsToSetsOfTwoLibrariesIsRefusedOnStderr)
{
    // Set 2 is in library 1 and set 4 in library 2, and both exist, so the mix of libraries is the
    // reason left for refusing.
    const SRun run = RunFontctl({"-addFontsToSets", "setIds=2,4", "fontIds=1"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: CoreErrorCodes::kNotSupported (268435456): the sets given belong to more than one library; "
              "fonts are added to the sets of one library at a time\n",
              run.err);
    EXPECT_TRUE(mAgent.GetReceivedWithAction("addFontsToSets").empty());
}
} // namespace
