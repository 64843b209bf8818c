/*
 * Checks fontctl's commands for keywords, styles, foundries, favourites and web fonts against a
 * fake agent. Each test scripts the agent's replies, inserts the database rows its ids refer to
 * where it needs them, runs fontctl, and compares exit status, printed text and often the request
 * data. Across the tests, status 0 means success, 1 a fault from the agent and 2 an argument that
 * was refused.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"

namespace
{
// Adds nothing to the base fixture but a name for this group of tests. The unnamed namespaces
// further down are the same namespace within this file, so they can use it and Reply too.
class FontctlAttributeTest : public FontctlFakeAgentTest
{
};

// Builds reply data with the given id and an error code of 0. Some handlers send it along with a
// fault action, so the 0 alone does not mean that the reply is a success.
GKVTree Reply(unsigned int id)
{
    GKVTree data;
    data.SetValueForKey(GValue(id), "ID");
    data.SetValueForKey(GValue(0u), "TModuleErrorCode");
    return data;
}

TEST_F(FontctlAttributeTest, AddEditAndDeleteValues)
{
    mAgent.ReplyWithData("addKeyword", Reply(41));
    mAgent.ReplyWithData("editCustomStyle", Reply(0));
    SRun run = RunFontctl({"-sql", "query=no",
                           "sql=" + FontctlRowsSql("FontStyle", "style", {"2"}) +
                               FontctlRowsSql("FontFoundry", "value", {"3"})});
    ASSERT_EQ(0, run.status) << run.out;
    // Two commands share one line and run in order. Parameter names match in any case (VALUE), and
    // only the first "=" separates name from value, so "Serif = old" arrives whole.
    run = RunFontctl({"-AddKeyword", "VALUE=Serif = old", "-editCustomStyle", "styleId=2", "value=Bold"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ("keywordId = 41\nSuccess\n", run.out);
    std::string value;
    const GKVTree data = RequestData("addKeyword");
    // Takes the first entry that reads as a string, whatever its key; GetUTF8StringValue returns 0
    // when it succeeds.
    for (const auto& entry : data)
        if (entry.second.GetUTF8StringValue(value, 0) == 0)
            break;
    EXPECT_EQ("Serif = old", value);

    mAgent.ReplyWithCode("editCustomFoundry", CoreErrorCodes::kNotFound);
    run = RunFontctl({"-editCustomFoundry", "foundryId=3", "value=X"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512)\nAn error occurred executing command: editCustomFoundry\n\n"
              "Error code: 'CoreErrorCodes::kNotFound' (117440512)\n",
              run.out);
    // An id must be a number to its last character: 12abc is refused and not read as 12.
    run = RunFontctl({"-editKeyword", "keywordId=12abc", "value=X"});
    EXPECT_EQ(2, run.status);

    mAgent.SetHandler("deleteKeywords", [](GFakeAgent& agent, const GKVMessage& request) {
        agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
        (void)agent.SendReply(GKVReplyMessage(request, "success.ok", Reply(0)));
    });
    // Only keywords that exist are deleted.
    run = RunFontctl({"-sql", "query=no",
                      "sql=INSERT OR IGNORE INTO FontKeyword (id, keyword) VALUES (3, 'a'), (5, 'b'), (6, 'c'), "
                      "(7, 'd');"});
    ASSERT_EQ(0, run.status) << run.out;
    // 5:7 is a range with both ends included, and neither order nor duplicates change: 3,5:7,3 is
    // sent as 3, 5, 6, 7, 3.
    run = RunFontctl({"-deleteKeywords", "keywordIds=3,5:7,3"});
    EXPECT_EQ(0, run.status) << run.out;
    // Only the start of the output is fixed; what follows "ID = " is left open.
    EXPECT_EQ(0u, run.out.find("Started deleting keywords\nFinished deleting keywords\nError code = success.ok\nID = "))
        << run.out;
    std::ostringstream ids;
    RequestData("deleteKeywords").WriteToXMLStream(ids, "", false, 0);
    EXPECT_NE(std::string::npos, ids.str().find("<integer>3</integer><integer>5</integer><integer>6</integer>"
                                                "<integer>7</integer><integer>3</integer>"))
        << ids.str();
}
} // namespace

namespace
{
std::string DataXML(const GKVTree& data, const char* key)
{
    const GValue* value = data.GetValuePtrForKey(key);
    if (value == nullptr)
        return "<none>";
    std::ostringstream xml;
    value->WriteToXMLStream(xml, "", false, 0);
    return xml.str();
}

TEST_F(FontctlAttributeTest, FontAttributeTasksSendTheirKeys)
{
    // These are the action names the agent receives, which differ from the command names:
    // addKeywordsToFonts sends addKeywordsToFont.
    for (const char* action : {"addKeywordsToFont", "assignFoundryToFont", "revertToScannedFoundry"})
    {
        const bool fails = std::string(action) == "revertToScannedFoundry";
        // The flag is captured by value because the handler runs long after this turn of the loop
        // has ended.
        mAgent.SetHandler(action, [fails](GFakeAgent& agent, const GKVMessage& request) {
            agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
            (void)agent.SendReply(
                GKVReplyMessage(request, fails ? "fault.error.CoreErrorCodes::kNotFound" : "success.ok", Reply(0)));
        });
    }
    SRun run = RunFontctl({"-sql", "query=no",
                           "sql=" + FontctlFacesSql({"1", "3", "10", "12", "13", "14"}) +
                               FontctlRowsSql("FontKeyword", "keyword", {"4"}) +
                               FontctlRowsSql("FontWorkgroup", "name", {"2"})});
    ASSERT_EQ(0, run.status) << run.out;
    run = RunFontctl({"-addKeywordsToFonts", "keywordIds=4", "FONTIDS=10,12:14", "workgroupId=2"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("Started adding keywords to fonts\nFinished adding keywords to fonts\n")) << run.out;
    GKVTree data = RequestData("addKeywordsToFont");
    EXPECT_NE(std::string::npos, DataXML(data, "IDs").find("<integer>4</integer>")) << DataXML(data, "IDs");
    // 13 was never typed; it is there only if 12:14 was expanded before sending.
    EXPECT_NE(std::string::npos, DataXML(data, "fontIDs").find("<integer>13</integer>"));
    EXPECT_NE(std::string::npos, DataXML(data, "WorkgroupID").find("<integer>2</integer>"));

    // Zero is a valid value for both ids here and must be sent as 0, not dropped or refused.
    run = RunFontctl({"-assignFoundryToFonts", "foundryID=0", "fontids=3", "workgroupId=0"});
    EXPECT_EQ(0, run.status) << run.out;
    data = RequestData("assignFoundryToFont");
    EXPECT_NE(std::string::npos, DataXML(data, "foundryID").find("<integer>0</integer>")) << DataXML(data, "foundryID");

    // The fault reply still carries an error code of 0 in its data, so status 1 has to come from
    // the reply's action. Unlike editCustomFoundry above, no "An error occurred" text is printed.
    run = RunFontctl({"-revertToScannedFoundries", "fontIds=3", "workgroupId=1"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.out.find("Error code = fault.error.CoreErrorCodes::kNotFound\n")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("An error occurred")) << run.out;

    // A range is refused where a single id is wanted.
    run = RunFontctl({"-assignClassificationToFonts", "classificationID=2:5", "fontIDs=1", "workgroupId=1"});
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.err.find("' must be a positive integer.")) << run.err;
}
} // namespace

namespace
{
TEST_F(FontctlAttributeTest, FavouritesWaitForTheirTask)
{
    // The reply depends on the flag in the request, so the exit status shows which value fontctl
    // sent. The flag starts as false, so a request without it would get the fault.
    mAgent.SetHandler("setFavoriteFonts", [](GFakeAgent& agent, const GKVMessage& request) {
        bool favorite = false;
        (void)request.GetMessageDataValue("isFavorite", favorite);
        GKVTree data = Reply(0);
        if (!favorite)
            data.SetValueForKey(GValue(117440512u), "TModuleErrorCode");
        (void)agent.SendReply(
            GKVReplyMessage(request, favorite ? "success.ok" : "fault.error.CoreErrorCodes::kNotFound", data));
    });
    SRun run = RunFontctl({"-sql", "query=no", "sql=" + FontctlFacesSql({"3", "4"})});
    ASSERT_EQ(0, run.status) << run.out;
    run = RunFontctl({"-setFavoriteFonts", "fontIDs=3,4", "isFavorite=YES"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("Success\n", run.out);
    run = RunFontctl({"-setFavoriteFonts", "fontIDs=3", "isFavorite=False"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512)\n", run.out);
    // Yes/no words are taken in any case (YES, False), but a digit is not one of them.
    run = RunFontctl({"-setFavoriteFonts", "fontIDs=3", "isFavorite=1"});
    EXPECT_EQ(2, run.status);
}
} // namespace

namespace
{
TEST_F(FontctlAttributeTest, WebFonts)
{
    // Without enable the command reports the current setting. Either answer passes, since the test
    // does not set it beforehand.
    SRun run = RunFontctl({"-enableGoogleWebFonts"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(run.out == "Enabled=Yes\n" || run.out == "Enabled=No\n") << run.out;

    mAgent.SetHandler("enableGoogleWebFonts", [](GFakeAgent& agent, const GKVMessage& request) {
        // Starts as true, so the fault below comes only when the request really carries enabled as
        // false.
        bool enabled = true;
        (void)request.GetMessageDataValue("enabled", enabled);
        GKVTree data = Reply(0);
        data.SetValueForKey(GValue(enabled ? 0u : 16777216u), "TModuleErrorCode");
        (void)agent.SendReply(GKVReplyMessage(request, enabled ? "success.ok" : "fault.error.CoreErrorCodes::kError", data));
    });
    run = RunFontctl({"-enableGoogleWebFonts", "enable=yes"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
    // With enable given, nothing goes to stdout even on a fault; only the exit status tells the
    // two outcomes apart.
    run = RunFontctl({"-enableGoogleWebFonts", "enable=no"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    run = RunFontctl({"-enableGoogleWebFonts", "enable=maybe"});
    EXPECT_EQ(2, run.status);

    // The "started" post and the final reply give the first two lines of output, and the reply's
    // action gives the third.
    mAgent.SetHandler("replicateWebFontData", [](GFakeAgent& agent, const GKVMessage& request) {
        agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
        (void)agent.SendReply(GKVReplyMessage(request, "success.ok", Reply(0)));
    });
    run = RunFontctl({"-replicateWebFontData"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("Replication started\nReplication complete\nError code = success.ok\n")) << run.out;
}
} // namespace
