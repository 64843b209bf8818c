/*
 * Checks the fontctl commands that list, create and delete libraries and that place fonts in them.
 * Listings are answered from the database, which the fixture fills through -sql, while changes go
 * to a scripted agent whose replies and progress messages the command turns into text. The tests
 * therefore look at the printed output and, for some changes, also at the data of the request the
 * agent received. A handler must be set before the command that needs it runs, and it stays for
 * later runs of the same test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"
#include "GProgressInfo.h"

namespace
{
class FontctlLibraryTest : public FontctlFakeAgentTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the two libraries are then written by a fontctl run of
        // their own. The tests rely on ids 1 and 2 being taken.
        FontctlFakeAgentTest::SetUp();
        const SRun run = RunFontctl({"-sql", "query=no",
                                     "sql=INSERT OR IGNORE INTO FontWorkgroup (id, name, type) "
                                     "VALUES (1, 'Drafts', '3'), (2, 'Web', '1');"});
        ASSERT_EQ(0, run.status) << run.out;
    }
};

TEST_F(FontctlLibraryTest, ReadingLibraries)
{
    SRun run = RunFontctl({"-getWorkgroups"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"2\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("FontWorkgroup__fontCount")) << run.out;
    EXPECT_EQ("\n", run.out.substr(run.out.size() - 1));

    // The id column comes first even when the result spec leaves it out;
    // nothing follows the rows, so the next command's output joins the line.
    const std::string spec = FmTestMakeTempFolder("spec") + "/spec.xml";
    std::ofstream(spec) << "<result-spec-vector><column-spec id=\"FontWorkgroup__name\"/></result-spec-vector>";
    // Library 7 does not exist and is passed over, so one row comes back for two ids.
    run = RunFontctl({"-getWorkgroupDataByIDs", "workgroupIds=2,7", "result-spec-file=" + spec, "-about"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("<results-set row-count=\"1\">")) << run.out;
    EXPECT_LT(run.out.find("FontWorkgroup__id"), run.out.find("FontWorkgroup__name")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("FontWorkgroup__type")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("</results-set> \nTool to interact")) << run.out;

    run = RunFontctl({"-getWorkgroupDataByIDs", "workgroupIds=1", "result-spec-file=/nowhere.xml"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(0u, run.out.find("Error: GFileSystem::")) << run.out;
    // The reason comes first and the general line about the command after it, both on stdout; the
    // ")" ends the reason's error code.
    EXPECT_NE(std::string::npos, run.out.find(")\nAn error occurred executing command: getWorkgroupDataByIDs"))
        << run.out;
}

// The built-in libraries are stored under keys ("System Fonts (LOCALIZE
// ME)"); a listing shows their names, while the database keeps the keys.
TEST_F(FontctlLibraryTest, BuiltInLibrariesAreListedByTheirNamesNotTheirStoredKeys)
{
    SRun run = RunFontctl({"-sql", "query=no",
                           "sql=INSERT INTO FontWorkgroup (id, name, type) VALUES "
                           "(3, 'System Fonts (LOCALIZE ME)', '4'), (4, 'Font Library (LOCALIZE ME)', '3'), "
                           "(5, 'Google Library (LOCALIZE ME)', '8');"});
    ASSERT_EQ(0, run.status) << run.out;
    // The shown name is not simply the key without its suffix: "Google Library (LOCALIZE ME)" is
    // listed as "Google Fonts".
    const std::pair<std::vector<std::string>, std::vector<std::string>> listings[] = {
        {{"-getWorkgroups"}, {"System Fonts", "Font Library", "Drafts"}},
        {{"-getWorkgroupDataByIDs", "workgroupIds=3,5"}, {"System Fonts", "Google Fonts"}},
    };
    for (const auto& [words, names] : listings)
    {
        SCOPED_TRACE(words.front());
        run = RunFontctl(words);
        EXPECT_EQ(0, run.status) << run.out;
        // Enclosed by the end of the opening tag and the closing tag, the name must fill the whole
        // cell, so a stored key that merely starts with it does not match.
        for (const std::string& name : names)
            EXPECT_NE(std::string::npos, run.out.find("\">" + name + "</column>")) << name << "\n" << run.out;
        EXPECT_EQ(std::string::npos, run.out.find("LOCALIZE ME")) << run.out;
    }
    // Plain SQL shows the stored value untouched, which proves that the listings translate the
    // names only when they print them.
    run = RunFontctl({"-sql", "query=true", "sql=SELECT name FROM FontWorkgroup WHERE id = 3"});
    EXPECT_NE(std::string::npos, run.out.find(">System Fonts (LOCALIZE ME)</column>")) << run.out;
}

TEST_F(FontctlLibraryTest, CreatingAndDeletingGoThroughTheAgent)
{
    GKVTree created;
    // The id in the agent's reply is what the command prints as "WorkgroupId = 5".
    created.SetValueForKey(GValue(5u), "WorkgroupID");
    created.SetValueForKey(GValue(0u), "TModuleErrorCode");
    mAgent.ReplyWithData("createWorkgroup", created);
    SRun run = RunFontctl({"-createWorkgroup", "name=My & Fonts"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("WorkgroupId = 5\n", run.out);
    const GKVTree data = RequestData("createWorkgroup");
    std::string name;
    int type = 0;
    ASSERT_NE(nullptr, data.GetValuePtrForKey("name"));
    EXPECT_EQ(0u, data.GetValuePtrForKey("name")->GetUTF8StringValue(name, 0));
    // The name travels as typed: the ampersand is not escaped in the request.
    EXPECT_EQ("My & Fonts", name);
    ASSERT_NE(nullptr, data.GetValuePtrForKey("WorkgroupType"));
    EXPECT_EQ(0u, data.GetValuePtrForKey("WorkgroupType")->GetLongValue(type, 0));
    // No type was given on the line; the command fills in 3, the type that Drafts has in the
    // fixture.
    EXPECT_EQ(3, type);

    mAgent.ReplyWithCode("createWorkgroup", CoreErrorCodes::kInvalidParam);
    run = RunFontctl({"-createWorkgroup", "name=x"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("An error occurred executing command: createWorkgroup\n\nError code: 'CoreErrorCodes::kInvalidParam' "
              "(67108864)\n",
              run.out);

    // Plays the agent's part of a deletion: two progress messages, then the reply that ends the
    // task. Library 2 succeeds, and any other id gets the not-found fault. The progress must be
    // posted before the reply, as the command prints its lines in that order.
    mAgent.SetHandler("deleteWorkgroup", [](GFakeAgent& agent, const GKVMessage& request) {
        unsigned int id = 0;
        (void)request.GetMessageDataValue("WorkgroupID", id);
        GProgressInfo progress;
        progress.SetTitle("Deleting");
        progress.SetMessage("library " + std::to_string(id));
        progress.SetIndeterminate(true);
        agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
        agent.PostTaskProgress(request.GetMessageID(), "progress", &progress);
        GKVTree data;
        data.SetValueForKey(GValue(id == 2 ? 0u : 117440512u), "TModuleErrorCode");
        (void)agent.SendReply(
            GKVReplyMessage(request, id == 2 ? "success.ok" : "fault.error.CoreErrorCodes::kNotFound", data));
    });
    run = RunFontctl({"-deleteWorkgroup", "workgroupId=2"});
    EXPECT_EQ(0, run.status) << run.out;
    // The first line comes from "started", the indented one from the title and message of the
    // progress record. The handler posts nothing for "Finished"; that line follows from the
    // successful reply.
    EXPECT_EQ("Started deleting workgroup\n\tDeleting - library 2\nFinished deleting workgroup\nError code = "
              "success.ok\n",
              run.out);
    run = RunFontctl({"-deleteWorkgroup", "workgroupId=0"});
    EXPECT_EQ(1, run.status);
    // The handler posts "started" for any id, so an empty stdout shows that library 0 was refused
    // without it.
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512): no library with id 0\n", run.err);
    run = RunFontctl({"-deleteWorkgroup", "workgroupId=abc"});
    EXPECT_EQ(2, run.status);
}
} // namespace

namespace
{
TEST_F(FontctlLibraryTest, PlacingFonts)
{
    // One handler serves both actions and accepts whatever it is sent, so the refusals further
    // down are fontctl's own.
    for (const char* action : {"moveFonts", "deleteFontsFromWorkgroup"})
    {
        mAgent.SetHandler(action, [](GFakeAgent& agent, const GKVMessage& request) {
            agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
            GKVTree data;
            data.SetValueForKey(GValue(0u), "TModuleErrorCode");
            (void)agent.SendReply(GKVReplyMessage(request, "success.ok", data));
        });
    }
    // The container words are taken in any case and sent as numbers: set becomes 0 and WORKGROUP
    // becomes 1.
    SRun run = RunFontctl({"-moveFonts", "fontIds=1", "srcContainerIds=2", "srcType=set", "destContainerId=1",
                           "destType=WORKGROUP"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("Started Move fonts\nFinished Move fonts\n")) << run.out;
    const GKVTree data = RequestData("moveFonts");
    int srcType = -1;
    int destType = -1;
    ASSERT_NE(nullptr, data.GetValuePtrForKey("srcContainerType"));
    ASSERT_NE(nullptr, data.GetValuePtrForKey("destContainerType"));
    std::string text;
    // Reading the value as text works whichever number type the request stored; std::stoi would
    // throw if it were no number.
    EXPECT_EQ(0u, data.GetValuePtrForKey("srcContainerType")->GetValueAsUTF8String(text));
    srcType = std::stoi(text);
    EXPECT_EQ(0u, data.GetValuePtrForKey("destContainerType")->GetValueAsUTF8String(text));
    destType = std::stoi(text);
    EXPECT_EQ(0, srcType);
    EXPECT_EQ(1, destType);

    run = RunFontctl({"-moveFonts", "fontIds=1", "srcContainerIds=2", "srcType=Library", "destContainerId=1",
                      "destType=bogus"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'desttype' must be one of set, workgroup.\n")) << run.err;

    // Font 3 must be in library 1 first: a font the library does not hold is refused before any
    // progress is printed.
    run = RunFontctl({"-sql", "query=no", "sql=" + FontctlFacesSql({"3"})});
    ASSERT_EQ(0, run.status) << run.out;
    run = RunFontctl({"-deleteFontsFromWorkgroup", "workgroupId=1", "fontIds=3"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("Started deleting fonts from workgroup\n")) << run.out;
    run = RunFontctl({"-deleteFontsFromWorkgroup", "workgroupId=abc", "fontIds=3"});
    EXPECT_EQ(2, run.status);

    // Refused before sending: a library that is no number, no fonts.
    run = RunFontctl({"-addFontsToWorkgroup", "workgroupId=abc", "fontIds=3"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'workgroupid' must be a positive integer.\n")) << run.err;
    // A comma alone is a list without ids, refused with status 2 like a word in place of a number.
    run = RunFontctl({"-addFontsToWorkgroup", "workgroupId=1", "fontIds=,"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'fontids' must be a comma-separated list")) << run.err;
}
} // namespace
