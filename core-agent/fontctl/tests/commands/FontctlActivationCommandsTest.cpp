#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FontctlFakeAgent.h"
#include "FontctlTestSupport.h"
#include "GErrorInfo.h"
#include "GProgressInfo.h"

namespace
{
class FontctlActivationTest : public FontctlFakeAgentTest
{
protected:
    // Reports one font, then finishes with the reply given.
    void AnswerActivation(const std::string& action, const std::string& replyAction, TUInt32 code)
    {
        mAgent.SetHandler(action, [=](GFakeAgent& agent, const GKVMessage& request) {
            const std::string taskID = request.GetMessageID();
            GProgressInfo progress;
            GKVTree fontData;
            fontData.SetValueForKey(GValue(5u), "id");
            progress.SetData(fontData);
            agent.PostTaskProgress(taskID, "started", nullptr);
            agent.PostTaskProgress(taskID, "progress", &progress);
            GKVTree data;
            data.SetValueForKey(GValue(static_cast<unsigned int>(code)), "TModuleErrorCode");
            (void)agent.SendReply(GKVReplyMessage(request, replyAction, data));
        });
    }
};

std::string Option(const GKVTree& data, const char* key)
{
    const GValue* options = data.GetValuePtrForKey("options");
    GValue::TreePtr tree;
    if (options == nullptr || options->GetKVTreeValuePtr(tree, 0) != 0 || !tree)
        return "<none>";
    const GValue* value = tree->GetValuePtrForKey(key);
    std::string text;
    return value != nullptr && value->GetValueAsUTF8String(text) == 0 ? text : "<none>";
}

std::vector<unsigned int> Ids(const GKVTree& data)
{
    std::vector<unsigned int> ids;
    const GValue* value = data.GetValuePtrForKey("ids");
    if (value != nullptr)
        (void)value->GetULongVectorValue(ids);
    return ids;
}

TEST_F(FontctlActivationTest, ActivateSendsTheOptionsAndPrintsEachFont)
{
    AnswerActivation("activateFonts", "success.ok", 0);
    const SRun run = RunFontctl({"-activateFonts", "ids=5,5,9", "mode=permanent", "override=no", "system-override=yes"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(0u, run.out.find("<kvtree>\n\t<kv key=\"results\">")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("\t\t\t\t<kv key=\"5\">\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"reply\">")) << run.out;
    const GKVTree data = RequestData("activateFonts");
    EXPECT_EQ((std::vector<unsigned int>{5, 5, 9}), Ids(data));
    EXPECT_EQ("user-permanent", Option(data, "mode"));
    EXPECT_EQ("false", Option(data, "override"));
    EXPECT_EQ("true", Option(data, "system-override"));
}

TEST_F(FontctlActivationTest, DefaultsAndDeactivation)
{
    AnswerActivation("activateFonts", "success.ok", 0);
    AnswerActivation("deactivateFonts", "success.ok", 0);
    const SRun run = RunFontctl({"-activateFonts", "ids=1:3", "-deactivateFonts", "ids=2"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    const GKVTree data = RequestData("activateFonts");
    EXPECT_EQ((std::vector<unsigned int>{1, 2, 3}), Ids(data));
    EXPECT_EQ("user-temporary", Option(data, "mode"));
    EXPECT_EQ("true", Option(data, "override"));
    EXPECT_EQ("false", Option(data, "system-override"));
    EXPECT_EQ((std::vector<unsigned int>{2}), Ids(RequestData("deactivateFonts")));
}

TEST_F(FontctlActivationTest, FailuresEndWithStatusOne)
{
    // A task that the agent fails: the printed reply stays as it came.
    AnswerActivation("activateFonts", "fault.error.CoreErrorCodes::kNotFound", CoreErrorCodes::kNotFound);
    SRun run = RunFontctl({"-activateFonts", "ids=5", "-about"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("fault.error.CoreErrorCodes::kNotFound")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Tool to interact with the Typewarden.")) << run.out;

    // An undeclared argument, a mode word outside the table (case counts)
    // and ids that are no id list are validation errors: nothing is sent.
    mAgent.ClearReceived();
    const std::string activateUsage =
        "Usage : -activateFonts ids=string [mode=system|server|permanent|temporary|global|plugin] "
        "[override=true-or-false] [system-override=true-or-false] \n";
    const auto idsError = [](const std::string& word) {
        return "ERROR : The parameter 'ids' must be a comma-separated list of ids or ranges of ids (such as 4,7:9)" +
               (word.empty() ? std::string(".\n") : ", not '" + word + "'.\n");
    };
    const struct
    {
        std::vector<std::string> words;
        std::string out;
    } refused[] = {
        {{"-deactivateFonts", "ids=5", "mode=temporary"},
         "ERROR : The parameter 'mode' was not expected for this command.\nUsage : -deactivateFonts ids=string \n"},
        {{"-activateFonts", "ids=5", "mode=Temporary"},
         "ERROR : The parameter 'mode' must be one of system, server, permanent, temporary, global, plugin.\n" +
             activateUsage},
        {{"-activateFonts", "ids=abc"}, idsError("abc") + activateUsage},
        {{"-activateFonts", "ids=5,-1"}, idsError("-1") + activateUsage},
        {{"-deactivateFonts", "ids=5 "}, idsError("5 ") + "Usage : -deactivateFonts ids=string \n"},
        {{"-deactivateStaticSets", "ids=,,"}, idsError("") + "Usage : -deactivateStaticSets ids=string "
                                                         "[recursive=true-or-false] \n"},
    };
    for (const auto& c : refused)
    {
        run = RunFontctl(c.words);
        EXPECT_EQ(2, run.status) << c.words[1];
        EXPECT_EQ("", run.out);
        EXPECT_EQ(FontctlRefusal(c.out), run.err);
    }
    for (const char* action : {"activateFonts", "deactivateFonts"})
        EXPECT_TRUE(mAgent.GetReceivedWithAction(action).empty()) << action;

    // Without a logged-in user there are no server-permanent sets, and the
    // answer says so.
    run = RunFontctl({"-activateServerPermActiveSets"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512): no user is logged in, so no set is active on the server "
              "for one\n",
              run.err);
    // A set that does not exist is named, as the deactivating twin names it.
    run = RunFontctl({"-activateStaticSets", "ids=77"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("Error: CoreErrorCodes::kNotFound (117440512): no set with id 77\n", run.err);
}

TEST_F(FontctlActivationTest, AgentDyingMidTaskEndsTheWaitWithStatusOne)
{
    mAgent.Hold("activateFonts");
    std::thread killer([&] {
        if (mAgent.WaitForHeld("activateFonts", 1, 30000))
            mAgent.Crash();
    });
    const SRun run = RunFontctl({"-activateFonts", "ids=5"});
    killer.join();
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("<kv key=\"reply\">")) << run.out;
    // A crash is not a shutdown: the reply says the agent was lost.
    EXPECT_NE(std::string::npos, run.out.find("fault.error.GIPCClient::kServiceUnavailable")) << run.out;
    EXPECT_EQ(std::string::npos, run.out.find("Core is shutting down")) << run.out;
}
} // namespace

namespace
{
TEST_F(FontctlActivationTest, AcquireFontFaceFilesPrintsItsTaskAndFailsWithIt)
{
    mAgent.SetHandler("acquireFontFaceAssets", [](GFakeAgent& agent, const GKVMessage& request) {
        unsigned int id = 0;
        (void)request.GetMessageDataValue("fontFaceID", id);
        GProgressInfo progress;
        progress.SetTitle("Downloading");
        progress.SetValue(1);
        progress.SetMaximum(1);
        GKVTree file;
        file.SetValueForKey(GValue(std::string("A.otf")), "fontFile");
        progress.SetData(file);
        agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
        agent.PostTaskProgress(request.GetMessageID(), "progress", &progress);
        agent.PostTaskProgress(request.GetMessageID(), "progress", nullptr);
        GKVTree data;
        data.SetValueForKey(GValue(id == 5 ? 0u : 117440512u), "TModuleErrorCode");
        (void)agent.SendReply(
            GKVReplyMessage(request, id == 5 ? "success.ok" : "fault.error.CoreErrorCodes::kNotFound", data));
    });
    SRun run = RunFontctl({"-acquireFontFaceFiles", "id=5", "hint=EXPORT"});
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_EQ(0u, run.out.find("---\nStarted acquiring font face files\nDownloading: A.otf (1 of 1)\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Done.  Error=CoreErrorCodes::kSuccess\n")) << run.out;
    unsigned int hint = 0;
    EXPECT_EQ(0u, RequestData("acquireFontFaceAssets").GetValuePtrForKey("hint")->GetULongValue(hint, 0));
    EXPECT_EQ(4u, hint);

    run = RunFontctl({"-acquireFontFaceFiles", "id=6", "hint=activate"});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.out.find("Done.  Error=CoreErrorCodes::kNotFound\nAn error occurred executing "
                                              "command: acquireFontFaceFiles"))
        << run.out;
    // A purpose outside the words is refused before anything is sent.
    run = RunFontctl({"-acquireFontFaceFiles", "id=6", "hint=preview"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(0u, run.err.find("ERROR : The parameter 'hint' must be one of recycle, activate, previewactivate, "
                               "export.\n"))
        << run.err;
}
} // namespace

namespace
{
TEST_F(FontctlActivationTest, RecycleAssetsAsksForTheRecyclingAndPrintsNothing)
{
    mAgent.ReplyWithData("recycleAssets", GKVTree());
    // The request's flag asks for a delay, so "immediately" goes inverted.
    const struct
    {
        std::vector<std::string> words;
        const char* delay;
    } cases[] = {{{"-recycleAssets"}, "false"}, {{"-recycleAssets", "immediately=no"}, "true"}};
    for (const auto& c : cases)
    {
        mAgent.ClearReceived();
        const SRun run = RunFontctl(c.words);
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_EQ("", run.out);
        ASSERT_TRUE(mAgent.WaitForAction("recycleAssets", 1, 10000));
        EXPECT_EQ(c.delay, FontctlFakeAgentTest::TextAt(RequestData("recycleAssets"), "recycleAssets"))
            << c.words.size();
    }
    const SRun run = RunFontctl({"-recycleAssets", "immediately=maybe"});
    EXPECT_EQ(2, run.status) << run.out;
}
} // namespace
