// The real agent in the test's sandboxed home, spoken to at the level of
// bytes and bare messages: what no well-behaved client sends.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <unistd.h>

#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "FmTestSandbox.h"
#include "GAgentConstants.h"
#include "GAgentMessageHandlerTable.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GKVControlMessages.h"
#include "GOrchidraAgentAppController.h"
#include "GStringUtils.h"
#include "GSystem.h"

namespace
{
class TypewardenProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mAgent.StartService()) << "the agent did not start"; }

    GKVMessage Request(const std::string& action)
    {
        GKVMessage msg;
        msg.SetMessageAction(action);
        return msg;
    }

    FcAgentProcess mAgent;
};

}  // namespace

TEST_F(TypewardenProcessTest, UnknownActionsAndUnreadableRequestsLeaveTheAgentServing)
{
    FcTestClient client;
    GKVMessage reply;
    // An action of the table whose handler has not landed yet, if any.
    std::string unlanded = "noSuchAction";
    size_t count = 0;
    const SAgentMessageAction* actions = GetAgentMessageActions(count);
    for (size_t i = count; i-- > 0;)
    {
        if (actions[i].buildPrototype == nullptr)
            unlanded = actions[i].action;
    }
    for (const std::string& action : {std::string("noSuchAction"), std::string("HANDSHAKE"), unlanded})
    {
        GKVMessage msg = Request(action);
        ASSERT_TRUE(client.Request(msg, reply)) << action;
        EXPECT_EQ("fault.unknownMessage", reply.GetMessageAction()) << action;
        EXPECT_EQ("Unknown message received", reply.GetMessageFault());
    }
    // Garbage and a message without id get nothing; the connection goes on.
    EXPECT_EQ(0u, client.SendBytes("not a key/value tree"));
    EXPECT_EQ(0u, client.SendBytes("<kvtree><kv key=\"msg.action\"><value type=\"string\" size=\"1\"><str>handshake"
                                   "</str></value></kv></kvtree>"));
    GKVMessage_Handshake handshake;
    ASSERT_TRUE(client.Request(handshake, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    EXPECT_EQ(0u, client.Received().size());
}

TEST_F(TypewardenProcessTest, ClientThatVanishedLosesItsRegistrationsAndOthersStillHearThem)
{
    FcTestClient poster;
    auto leaver = std::make_unique<FcTestClient>();
    GKVMessage reply;
    for (FcTestClient* client : {&poster, leaver.get()})
    {
        GKVMessage_RegisterForNotifications subscribe(std::string("Test.Changed"));
        ASSERT_TRUE(client->Request(subscribe, reply));
        EXPECT_EQ("success.ok", reply.GetMessageAction());
    }
    GKVTree data;
    data.SetValueForKey(GValue(7u), "count");
    GKVMessage_PostNotification post("test.CHANGED", &data);
    ASSERT_TRUE(poster.Request(post, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    GKVMessage first;
    GKVMessage second;
    ASSERT_TRUE(poster.WaitForAction("test.changed", first));
    ASSERT_TRUE(leaver->WaitForAction("test.changed", second));
    unsigned int count = 0;
    EXPECT_EQ(0u, first.GetMessageDataValue("count", count));
    EXPECT_EQ(7u, count);
    EXPECT_NE(first.GetMessageID(), second.GetMessageID());

    leaver->Quit();
    GKVMessage_PostNotification again("test.changed", nullptr);
    ASSERT_TRUE(poster.Request(again, reply, 20000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    GKVMessage note;
    ASSERT_TRUE(poster.WaitForAction("test.changed", note));
    EXPECT_EQ(nullptr, note.GetMessageData());
}

TEST(TypewardenCommandLineTest, WordsThatRunNoServiceEndTheProgramWithoutTouchingFiles)
{
    // No mode word, a first word that is none, a test-command word that is
    // none wherever it stands: the usage on stderr, naming the word, and
    // status 2. --help or -h: the usage on stdout and status 0. A thin
    // client without a server for its test commands fails as a run does.
    struct SCase
    {
        std::vector<std::string> words;
        int status;
        const char* said;  // on stderr before the usage; null: no usage
    };
    const SCase cases[] = {
        {{}, 2, "Typewarden needs a mode word.\n"},
        {{"--help"}, 0, nullptr},
        {{"-standalone", "-h"}, 0, nullptr},
        {{"-bogus", "-standalone"}, 2, "Typewarden does not take '-bogus'.\n"},
        // A help word asks for the usage alone: the word after it is named.
        {{"--help", "frobnicate"}, 2, "Typewarden does not take 'frobnicate'.\n"},
        {{"-standalone", "-h", "-about"}, 2, "Typewarden does not take '-about'.\n"},
        {{"-standalone", "-help"}, 2, "Typewarden does not take '-help' (ERROR: '-help' is not a valid command).\n"},
        {{"-standalone", "-nologinatlaunch"}, 2,
         "Typewarden does not take '-nologinatlaunch' (ERROR: '-nologinatlaunch' is not a valid command).\n"},
        {{"-standalone", "--about"}, 2,
         "Typewarden does not take '--about' (ERROR: '--about' is not a command word; did you mean -about?).\n"},
        {{"-standalone", "--frobnicate"}, 2,
         "Typewarden does not take '--frobnicate' (ERROR: '--frobnicate' is not a valid command).\n"},
        {{"-standalone", "-about", "bogus"}, 2,
         "Typewarden does not take '-about bogus' (ERROR: Incorrect format (in 'bogus') while parsing command "
         "'-about'. All arguments must be in the format 'Argument=Value').\n"},
        {{"-thinclient", "-launch-ui-if-no-login", "-about"}, 1, nullptr},
    };
    const std::string errPath = FmTestMakeTempFolder("words") + "/err";
    for (const SCase& c : cases)
    {
        const std::string line = GStringUtils::EnstringTokens(c.words, " ");
        // Leftovers of agents killed by earlier tests of this process.
        ::unlink(FcAgentProcess::RuntimeFile("Typewarden.pid").c_str());
        ::unlink(FcAgentProcess::RuntimeFile("Typewarden_agent").c_str());
        FcAgentProcess agent;
        agent.SendStderrTo(errPath);
        ASSERT_TRUE(agent.Start(c.words));
        EXPECT_EQ(c.status, agent.WaitForExit()) << line;
        EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden.pid")) << line;
        EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden_agent")) << line;
        std::ifstream in(errPath);
        const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.said == nullptr)
            continue;
        EXPECT_EQ(0u, err.find(c.said)) << line << ": " << err;
        EXPECT_NE(std::string::npos, err.find("Usage: Typewarden -standalone\n")) << line << ": " << err;
        EXPECT_NE(std::string::npos, err.find("Typewarden -clientserver [-nologinatlaunch | -launch-ui-if-no-login]"))
            << line << ": " << err;
    }
}

// Text after the mode word runs as command-line commands; a service agent
// running beside such a run keeps its files and goes on serving.
TEST(TypewardenCommandLineTest, TestCommandsRunBesideTheServiceAndReportTheirOutcome)
{
    FcAgentProcess service;
    ASSERT_TRUE(service.StartService());
    ASSERT_TRUE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
    std::string outputFile = FM_TYPEWARDEN_PATH;
    outputFile = outputFile.substr(0, outputFile.rfind('/')) + "/test-output.txt";

    // The output goes to the file and to stderr; words that are no test
    // commands are refused before any file is made (the words above).
    const std::string errPath = FmTestMakeTempFolder("commands") + "/err";
    ::unlink(outputFile.c_str());
    FcAgentProcess run;
    run.SendStderrTo(errPath);
    ASSERT_TRUE(run.Start({"-standalone", "-about"}));
    EXPECT_EQ(0, run.WaitForExit());
    GFile file;
    std::string text;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(outputFile), GFile::eRead));
    ASSERT_EQ(0u, file.Read(text));
    EXPECT_EQ("ALL ABOUT CLI.\n", text);
    std::ifstream in(errPath);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("ALL ABOUT CLI.\n", err);
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
    ::unlink(outputFile.c_str());

    FcTestClient client;
    GKVMessage_Handshake handshake;
    GKVMessage reply;
    ASSERT_TRUE(client.Request(handshake, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
}

TEST(TypewardenStartupTest, VaultFolderHoldingSomethingElseStopsTheStartAndLeavesNoAgentFiles)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GFileSystemSpec vault;
    ASSERT_EQ(0u, GOrchidraConfig::GetDefaultVaultDirectory(vault));
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(vault, true));
    GFileSystemSpec stranger(vault);
    stranger.AppendPathComponent("notes.txt");
    GFile file;
    ASSERT_EQ(0u, file.Open(stranger, GFile::eWrite | GFile::eTruncate));
    ASSERT_EQ(0u, file.Write(std::string("not a vault")));
    ASSERT_EQ(0u, file.Close());

    FcAgentProcess agent;
    ASSERT_TRUE(agent.Start({"-standalone"}));
    // The user must move the files first: the user unit does not retry.
    EXPECT_EQ(GOrchidraAgentAppController::kExitStatus_StartRefused, agent.WaitForExit());
    EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
    EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(stranger));
}
