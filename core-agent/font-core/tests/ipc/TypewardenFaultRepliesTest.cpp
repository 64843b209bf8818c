// The real agent asked for what it refuses, by requests whose handlers
// answer with an error code and no words of their own: every fault reply
// still says why in a sentence, which is all a client can show its user.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "FcVaultFaces.h"
#include "FmTestSandbox.h"
#include "FmTreeWalk.h"
#include "GKVMessage_ActivateFonts.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacadeConstants.h"

namespace
{
constexpr unsigned kLibrary = 901;

class TypewardenFaultRepliesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        ASSERT_TRUE(FcMakeVaultWithAFirstRun());
        ASSERT_TRUE(FcLogAgentTasks());
        sFile = FmTestMakeTempFolder("fault-replies") + "/DejaVuSans.ttf";
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", sFile);
        // The library the requests name.
        FcVaultFaces vault;
        ASSERT_TRUE(vault.Open());
        ASSERT_TRUE(vault.Commit());
    }

    // The activation below waits for no start task of the agent.
    void SetUp() override { ASSERT_EQ("", mAgent.StartServiceAndSettle()); }

    GKVMessage Ask(const std::string& action, const std::vector<std::pair<std::string, GValue>>& data)
    {
        GKVMessage msg;
        msg.SetMessageAction(action);
        msg.SetMessageID("fault-" + std::to_string(++mRound));
        msg.SetMessageSender(mClient.GetName());
        for (const auto& [key, value] : data)
            msg.SetMessageDataValue(key, value);
        GKVMessage reply;
        EXPECT_TRUE(mClient.Request(msg, reply, 30000)) << action;
        return reply;
    }

    // A second name, made with link(2), of the agent's activation link of a
    // face it copied into its vault: the link leads into the agent's own
    // folder, which no add takes from.
    std::string HardLinkOfAnActivationFile()
    {
        const GKVMessage added = Ask("addFontsMessage", {{"paths", GValue(std::vector<std::string>{sFile})},
                                                         {"fontIds", GValue(std::vector<unsigned int>{})},
                                                         {"targetWorkgroupID", GValue(kLibrary)}});
        std::vector<unsigned int> faces;
        EXPECT_EQ(0u, added.GetMessageDataValue("fontIDs", faces)) << added.GetMessageFault();
        EXPECT_EQ(1u, faces.size());
        GKVMessage_ActivateFonts activation;
        (void)activation.SetFontIDs(std::vector<TUInt32>(faces.begin(), faces.end()));
        (void)activation.SetActivationMode("user-temporary");
        (void)activation.SetSystemOverride(true);
        activation.SetMessageID("activate");
        activation.SetMessageSender(mClient.GetName());
        GKVMessage reply;
        EXPECT_TRUE(mClient.Request(activation, reply, 30000));
        EXPECT_EQ("success.ok", reply.GetMessageAction()) << reply.GetMessageFault();
        const std::string second = FmTestMakeTempFolder("second-name") + "/active.ttf";
        for (const auto& entry : FmEntriesBelow(FmTestSandboxRoot()))
            if (entry.is_symlink() && FmLinkTarget(entry.path()).filename() == "DejaVuSans.ttf" &&
                FmLinkTarget(entry.path()) != sFile &&
                ::link(entry.path().c_str(), second.c_str()) == 0)
                return second;
        ADD_FAILURE() << "no activation link of the face";
        return second;
    }

    static std::string sFile;
    FcAgentProcess mAgent;
    FcTestClient mClient;
    int mRound = 0;
};
std::string TypewardenFaultRepliesTest::sFile;
}  // namespace

TEST_F(TypewardenFaultRepliesTest, EveryFaultReplySaysWhyInASentence)
{
    const std::string name = GOrchidraDataFacadeConstants::GetOptionsKeyString_name();
    const std::string workgroupID = GOrchidraDataFacadeConstants::GetOptionsKeyString_workgroupID();
    struct SCase
    {
        const char* what;
        const char* action;
        std::vector<std::pair<std::string, GValue>> data;
        const char* faultAction;
        std::string fault;  // empty: any sentence
    };
    // The add's fault keeps the text its clients know and goes on with why.
    const std::string kRefusedAdd =
        "Error handling request: The path leads to a file of the vault by a name the library does not know (a "
        "second name of an activation link, for instance); add the font from its own file.";
    const SCase cases[] = {
        {"a library without a name",
         "createWorkgroup",
         {},
         "fault.error.CoreErrorCodes::kNullPointer",
         "A value the request needs is missing or empty."},
        {"a library named by a number",
         "createWorkgroup",
         {{name, GValue(5u)}},
         "fault.error.CoreErrorCodes::kNullPointer",
         "A value the request needs is missing or empty."},
        {"a keyword without its words",
         "addKeyword",
         {},
         "fault.error.CoreErrorCodes::kNullPointer",
         "A value the request needs is missing or empty."},
        {"a rename without the new name", "renameWorkgroup", {{workgroupID, GValue(kLibrary)}}, nullptr, ""},
        {"the name of a file that is none",
         "getFontNameFromPath",
         {{"path", GValue("/nonexistent/font.ttf")}},
         "fault.error.CoreErrorCodes::kInvalidParam",
         "A value given is not one the request takes."},
        {"an add of the agent's own activation file",
         "addFontsMessage",
         {{"paths", GValue(std::vector<std::string>{HardLinkOfAnActivationFile()})},
          {"fontIds", GValue(std::vector<unsigned int>{})},
          {"targetWorkgroupID", GValue(kLibrary)}},
         "fault.invalidData",
         kRefusedAdd},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const GKVMessage reply = Ask(c.action, c.data);
        const std::string action = reply.GetMessageAction();
        ASSERT_EQ(0u, action.rfind("fault.", 0)) << action;
        if (c.faultAction != nullptr)
        {
            EXPECT_EQ(c.faultAction, action);
        }
        const std::string fault = reply.GetMessageFault();
        // A sentence, never a code's name or the bare start of one.
        EXPECT_GT(fault.size(), 10u) << action;
        EXPECT_EQ(std::string::npos, fault.find("::")) << fault;
        if (!c.fault.empty())
        {
            EXPECT_EQ(c.fault, fault);
        }
    }
    EXPECT_FALSE(mAgent.HasExited());
}
