// The real agent in a sandboxed home: the account's refresh task stands only
// when the configuration names a cloud service, and the agent's login state
// follows from the same choice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../fontserver/FcFontServerTestSupport.h"
#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "GKVControlMessages.h"

namespace
{
void WriteConfiguration(const std::string& text)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GFileSystemSpec config;
    ASSERT_EQ(0u, GOrchidraConfig::GetConfigFileSpec(config));
    std::filesystem::create_directories(std::filesystem::path(config.GetFullPath()).parent_path());
    std::ofstream(config.GetFullPath()) << text;
}

// A reply value as text; "{absent}" when the reply lacks the key.
std::string ValueOf(const GKVMessage& msg, const std::string& key)
{
    const GKVTree* data = msg.GetMessageData();
    const GValue* value = data != nullptr ? data->GetValuePtrForKey(key) : nullptr;
    std::string text;
    if (value != nullptr)
        (void)value->GetValueAsUTF8String(text);
    return value == nullptr ? "{absent}" : text;
}
}  // namespace

TEST(TypewardenSessionTasksTest, TheRefreshTaskAndTheLoginStateFollowTheConfiguredService)
{
    // Nothing listens on the port: no request can leave the machine.
    FcClosedPort closed;
    const struct
    {
        const char* name;
        std::string configuration;
        bool refreshTask;
        const char* loginState;
        const char* loginReply;
    } cases[] = {
        {"no service", "", false, "1", "fault.error.GTressorySessionManager::kConnectionFailed"},
        {"a service", "font-manager.cloud-url-base = " + closed.Url("https", "/api/") + "\n", true, "2",
         "fault.error.GTressorySessionManager::kConnectionFailed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteConfiguration(c.configuration);
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        FcTestClient client;
        GKVMessage top;
        top.SetMessageAction("top");
        GKVMessage reply;
        ASSERT_TRUE(client.Request(top, reply, 20000));
        EXPECT_EQ(c.refreshTask, ValueOf(reply, "tressorysession") != "{absent}");

        GKVMessage state;
        state.SetMessageAction("TressoryGetLoginState");
        ASSERT_TRUE(client.Request(state, reply, 20000));
        EXPECT_EQ("success.ok", reply.GetMessageAction());
        EXPECT_EQ(c.loginState, ValueOf(reply, "LoginState"));

        GKVMessage login;
        login.SetMessageAction("TressoryLogin");
        login.SetMessageDataValue("Username", GValue("ann@example.com"));
        login.SetMessageDataValue("Password", GValue("pa55word"));
        ASSERT_TRUE(client.Request(login, reply, 20000));
        EXPECT_EQ(c.loginReply, reply.GetMessageAction());

        GKVMessage_Shutdown shutdown;
        ASSERT_TRUE(client.Request(shutdown, reply, 20000));
        EXPECT_EQ(0, agent.WaitForExit());
    }
}
