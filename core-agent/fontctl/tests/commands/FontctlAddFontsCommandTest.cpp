/*
 * Runs fontctl's addFonts command against a fake agent and checks both the request it sends and
 * what it prints. The fixture first puts two libraries with a set each into the database, then
 * installs a handler that posts task progress before it replies with success. One test follows a
 * good add from the argument to the request data and the printed progress. The other feeds in
 * lines that must stop before anything is sent, checks that the agent received none of them, and
 * only then lets one request through to a handler that answers with a fault.
 */
#include <gtest/gtest.h>

#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"
#include "GProgressInfo.h"

namespace
{
const char* const kFonts = "/usr/share/fonts/truetype/dejavu";

class FontctlAddFontsTest : public FontctlFakeAgentTest
{
protected:
    void SetUp() override
    {
        FontctlFakeAgentTest::SetUp();
        // Two libraries and a set in each, made straight in the database.
        const SRun run = RunFontctl(
            {"-sql", "query=no",
             "sql=insert into FontWorkgroup(name, type) values('One', '1'), ('Two', '1');"
             "insert into FontSet(workgroup_id, name, lineage, type) values(1, 'A', '', 0), (2, 'B', '', 0);"});
        // The tests count on the ids: library One is 1 and holds set A as 1, library Two is 2 and
        // holds set B as 2. A fatal failure here keeps the test body from running on an empty
        // database.
        ASSERT_EQ(0, run.status) << run.out;
        mAgent.SetHandler("addFontsMessage", [](GFakeAgent& agent, const GKVMessage& request) {
            GProgressInfo progress;
            // The ampersand is deliberate: progress is printed as XML, so the test looks for it as
            // &amp; in the output.
            progress.SetTitle("Adding & checking");
            progress.SetValue(1);
            progress.SetMaximum(2);
            agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
            agent.PostTaskProgress(request.GetMessageID(), "progress", &progress);
            (void)agent.SendReply(GKVReplyMessage(request, "success.ok", GKVTree()));
        });
    }

    std::string DataText(const char* key)
    {
        const GKVTree data = RequestData("addFontsMessage");
        const GValue* value = data.GetValuePtrForKey(key);
        std::string text;
        if (value == nullptr)
            return "<none>";
        std::ostringstream xml;
        value->WriteToXMLStream(xml, "", false, 0);
        return xml.str();
    }
};

TEST_F(FontctlAddFontsTest, SendsTheRequestAndPrintsTheTask)
{
    // The list mixes a file and a folder, split at the comma. Set 1 belongs to library 1, so the
    // line passes the checks that the next test makes fail.
    const SRun run = RunFontctl({"-addFonts", std::string("paths=") + kFonts + "/DejaVuSans.ttf," + kFonts,
                                 "targetWorkgroupID=1", "targetSetIDs=1", "location=System", "autoCreateSets=yes"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"Progress 0\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<str>Adding &amp; checking</str>")) << run.out;
    EXPECT_NE(std::string::npos, DataText("paths").find("DejaVuSans.ttf")) << DataText("paths");
}

TEST_F(FontctlAddFontsTest, RefusalsBeforeSendingAndAFailedTask)
{
    const std::string font = std::string("paths=") + kFonts + "/DejaVuSans.ttf";
    // Ids that are well formed but name no row end with status 1 and this prefix; arguments that
    // are malformed end with status 2 and an "ERROR : " line.
    const std::string notFound = "Error: CoreErrorCodes::kNotFound (117440512): ";
    struct
    {
        std::vector<std::string> words;
        int status;
        // For rows with status 2 this is the start of the expected stderr, so a row may give just
        // the first part of a long message. Rows with status 1 leave it empty, which matches any
        // text, and rely on err.
        std::string outStart;
        std::string err;
    } const cases[] = {
        // A path that names no place of its own would be found from the
        // working folder: the line is refused before anything is sent.
        {{"-addFonts", "paths=,,", "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' names no file or folder: its list is empty.\n", ""},
        {{"-addFonts", "paths=\"\"", "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' holds an empty path ('\"\"' once its quotes go): name each file or folder "
         "by its full path.\n",
         ""},
        {{"-addFonts", "paths=\"\"\"\"", "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' holds an empty path ('\"\"\"\"' once its quotes go)", ""},
        {{"-addFonts", font + ",\"\"," + kFonts, "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' holds an empty path ('\"\"' once its quotes go)", ""},
        {{"-addFonts", font + ",fonts/A.ttf", "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' holds the relative path 'fonts/A.ttf': name each file or folder by its full "
         "path, starting at '/'.\n",
         ""},
        // A comma in a folder's name splits it: the piece after it is no full path.
        {{"-addFonts", "paths=/tmp/Fonts, Old/A.ttf", "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' holds the relative path ' Old/A.ttf'", ""},
        {{"-addFonts", "paths=\"./A.ttf\"", "targetWorkgroupID=1"}, 2,
         "ERROR : The parameter 'paths' holds the relative path '\"./A.ttf\"'", ""},
        {{"-addFonts", font, "targetWorkgroupID=9"}, 1, "", notFound + "no library with id 9\n"},
        // A set of another library, and a set that does not exist.
        {{"-addFonts", font, "targetWorkgroupID=1", "targetSetIDs=2"}, 1, "",
         notFound + "no set with id 2 in library 1\n"},
        {{"-addFonts", font, "targetWorkgroupID=1", "targetSetIDs=1,7"}, 1, "",
         notFound + "no set with id 7 in library 1\n"},
        {{"-addFonts", font, "targetWorkgroupID=1", "location=cloud"}, 2,
         "ERROR : The parameter 'location' must be one of vault, leftinplace, temporary, system, google.\n", ""},
    };
    for (const auto& c : cases)
    {
        const SRun run = RunFontctl(c.words);
        EXPECT_EQ(c.status, run.status) << c.words[1];
        // A refused line says why on stderr only.
        EXPECT_EQ(0u, (c.status == 2 ? run.err : run.out).find(c.outStart)) << run.out << run.err;
        // Only rows with status 1 compare stderr whole. For example targetSetIDs=1,7 passes set 1,
        // which is in library 1, and must name 7 as the missing one.
        if (c.status != 2)
        {
            EXPECT_EQ(c.err, run.err);
        }
    }
    // A path that names nothing is named on stderr, the pieces of the
    // argument as split at its commas.
    const struct
    {
        // The whole paths argument as one word; fontctl does the splitting.
        std::string words;
        const char* missing;
    } missingPaths[] = {
        {font + ",/nowhere", "/nowhere"},
        // A path that is not UTF-8 names no file of the library.
        {"paths=/tmp/\xff\xfe.ttf", "/tmp/\xff\xfe.ttf"},
        {"paths=/tmp/Fonts,/tmp/Old/A.ttf", "/tmp/Fonts"},
    };
    // The first piece that does not exist is the one named: the last row splits into /tmp/Fonts
    // and /tmp/Old/A.ttf, and the message must give /tmp/Fonts. That folder therefore has to be
    // absent on the machine that runs the test.
    for (const auto& c : missingPaths)
    {
        const SRun run = RunFontctl({"-addFonts", c.words, "targetWorkgroupID=1"});
        EXPECT_EQ(1, run.status) << c.words;
        EXPECT_EQ("", run.out) << c.words;
        EXPECT_EQ(std::string("Error: GFileSystem::kFileNotFound (16781317): no file or folder at '") + c.missing +
                      "'\n",
                  run.err);
    }
    // This has to stay ahead of the run below, which does send a request. It covers both tables at
    // once: no line in them may have reached the agent.
    EXPECT_TRUE(mAgent.GetReceivedWithAction("addFontsMessage").empty());

    // From here the agent answers with a fault at once and posts no progress. The number is the
    // same code that the notFound text above shows.
    mAgent.SetHandler("addFontsMessage", [](GFakeAgent& agent, const GKVMessage& request) {
        GKVTree data;
        data.SetValueForKey(GValue(117440512u), "TModuleErrorCode");
        (void)agent.SendReply(GKVReplyMessage(request, "fault.error.CoreErrorCodes::kNotFound", data));
    });
    const SRun run = RunFontctl({"-addFonts", font, "targetWorkgroupID=1"});
    EXPECT_EQ(1, run.status);
    // A failed add is reported through the reply's own code on stdout, without the general "An
    // error occurred" text.
    EXPECT_EQ(std::string::npos, run.out.find("An error occurred")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("fault.error.CoreErrorCodes::kNotFound")) << run.out;
}
} // namespace
