// The login gate of activation and intake, through the agent's message path
// with the real fontconfig registry in the sandbox: without a service the
// user running the agent may use the vault; with a service named, only a
// logged-in account may, from "TressoryLogin" until "TressoryLogout".

#include <gtest/gtest.h>

#include "../activation/ActivationTestSupport.h"
#include "../session/FcSessionTestSupport.h"
#include "CoreErrorCodes.h"
#include "FcAgentInProcess.h"
#include "GAgentConstants.h"
#include "GAgentManagerLinks.h"
#include "GFontActivationManager.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GKVMessage_ActivateFonts.h"
#include "GOrchidraAssetManager.h"

namespace
{
typedef GTressorySessionManager M;

class GTressorySessionGateTest : public FcAgentInProcessTest, public ActivationDatabase
{
protected:
    void SetUp() override
    {
        OpenDatabase();
        GTressorySessionManager::SetSharedInstance(nullptr);
        FcAgentInProcessTest::SetUp();
        ASSERT_EQ(0u, GOSFontRegistry::GetDefaultFolders(mActive, mConf));
        mSavedSettings = GHTTP::GetSettings();
    }
    void TearDown() override
    {
        FcAgentInProcessTest::TearDown();
        GFontServerProxy::SetSharedInstance(nullptr);
        GOrchidraAssetManager::GetSharedInstance().SetServerLink(nullptr);
        GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), "");
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        mServer.reset();
        GHTTP::SetSettings(mSavedSettings);
        CloseDatabase();
    }

    // The fake service named in the configuration, and the agent's links
    // installed as the agent installs them.
    void ConfigureService()
    {
        mServer = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("fake-font-server"));
        ASSERT_TRUE(mServer->IsRunning());
        GHTTP::SSettings settings = mSavedSettings;
        settings.extraCAFile = mServer->GetCAFilePath();
        GHTTP::SetSettings(settings);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), mServer->GetBaseURL());
        GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), mServer->UseSessionEnvelopes());
        mServer->AddAccount("ann@example.com", "pa55word");
        InstallAgentManagerLinks();
    }

    GKVMessage Ask(const std::string& action, const std::vector<std::pair<std::string, GValue>>& data = {})
    {
        GKVMessage msg = Message(action);
        for (const auto& entry : data)
            msg.SetMessageDataValue(entry.first, entry.second);
        GKVMessage reply;
        EXPECT_TRUE(FcAgentInProcessTest::Ask(msg, mClient, reply)) << action;
        return reply;
    }
    std::string Activate(TUInt32 face)
    {
        GKVMessage_ActivateFonts msg;
        EXPECT_EQ(0u, msg.SetFontIDs({face}));
        EXPECT_EQ(0u, msg.SetActivationMode("user-temporary"));
        GKVMessage reply;
        EXPECT_TRUE(FcAgentInProcessTest::Ask(msg, mClient, reply));
        return reply.GetMessageAction();
    }
    std::string Deactivate(TUInt32 face)
    {
        GKVMessage_ActivateFonts msg;
        msg.SetMessageAction("deactivateFonts");
        EXPECT_EQ(0u, msg.SetFontIDs({face}));
        GKVMessage reply;
        EXPECT_TRUE(FcAgentInProcessTest::Ask(msg, mClient, reply));
        return reply.GetMessageAction();
    }
    bool Listed(const std::string& file)
    {
        const SFontconfigView view = FreshFontconfigView();
        char real[PATH_MAX];
        const std::string path = ::realpath(file.c_str(), real) != nullptr ? std::string(real) : file;
        return view.faces.count(path + "#0") != 0;
    }
    // What the gate answers now: login state, activation, intake.
    struct SGate
    {
        std::string loginState;
        bool canActivate;
        bool canAdd;
    };
    SGate Gate()
    {
        SGate gate;
        const GKVMessage reply = Ask("TressoryGetLoginState");
        const GValue* state = reply.GetMessageData() != nullptr
                                  ? reply.GetMessageData()->GetValuePtrForKey("LoginState")
                                  : nullptr;
        if (state != nullptr)
            (void)state->GetValueAsUTF8String(gate.loginState);
        GFontActivationManager activation(false);
        gate.canActivate = false;
        EXPECT_EQ(0u, activation.CanActivateFonts(gate.canActivate));
        GKVMessageHandler_FontAdder adder;
        gate.canAdd = false;
        EXPECT_EQ(0u, adder.CanAddFonts(gate.canAdd));
        return gate;
    }
    // Open: logged in (state 1), activation and intake allowed.
    void ExpectGate(const char* when, bool open)
    {
        SCOPED_TRACE(when);
        const SGate gate = Gate();
        EXPECT_EQ(open ? "1" : "2", gate.loginState);
        EXPECT_EQ(open, gate.canActivate);
        EXPECT_EQ(open, gate.canAdd);
    }

    FcTestClient mClient;
    GFileSystemSpec mActive;
    GFileSystemSpec mConf;
    GHTTP::SSettings mSavedSettings;
    std::unique_ptr<GFakeFontServer> mServer;
};

}  // namespace

TEST_F(GTressorySessionGateTest, WithoutAServiceTheUserRunningTheAgentUsesTheVaultWithoutAnAccount)
{
    ASSERT_FALSE(GOrchidraConfig::IsCloudServiceConfigured());
    InstallAgentManagerLinks();
    const std::string font = CopyFont("DejaVuSans.ttf", "Open.ttf");
    AddFace(1, "DejaVuSans", font);

    const struct
    {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"at start", [] {}},
        {"after a login, which nothing answers",
         [&] {
             const GKVMessage reply = Ask("TressoryLogin", {{"Username", GValue("ann@example.com")},
                                                            {"Password", GValue("pa55word")}});
             EXPECT_EQ("fault.error.GTressorySessionManager::kConnectionFailed", reply.GetMessageAction());
         }},
        {"after a logout",
         [&] {
             EXPECT_EQ("fault.error.GOrchidraServerFacade::kNotLoggedIn", Ask("TressoryLogout").GetMessageAction());
             EXPECT_EQ("fault.error.GOrchidraServerFacade::kNotLoggedIn",
                       Ask("TressoryGetLoggedInUsername").GetMessageAction());
         }},
    };
    for (const auto& s : steps)
    {
        s.step();
        ExpectGate(s.name, true);
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, Activate(1)) << s.name;
        EXPECT_TRUE(Listed(font)) << s.name;
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, Deactivate(1)) << s.name;
        EXPECT_FALSE(Listed(font)) << s.name;
    }
    // No request could have left: there is only the local-only client.
    EXPECT_EQ(nullptr, dynamic_cast<GRestFontServerProxy*>(&GFontServerProxy::GetSharedInstance()));
}

TEST_F(GTressorySessionGateTest, WithAServiceOnlyALoggedInAccountUsesTheVault)
{
    ConfigureService();
    const std::string font = CopyFont("DejaVuSans.ttf", "Gated.ttf");
    AddFace(1, "DejaVuSans", font);
    const std::string refused = "fault.error.CoreErrorCodes::kError";

    ExpectGate("before the login", false);
    EXPECT_EQ(refused, Activate(1));
    EXPECT_FALSE(Listed(font));

    GKVMessage reply = Ask("TressoryLogin", {{"Username", GValue("ann@example.com")}, {"Password", GValue("wrong")}});
    EXPECT_EQ("fault.error.GTressorySessionManager::kSignInFailed", reply.GetMessageAction());
    ExpectGate("after a refused login", false);

    reply = Ask("TressoryLogin", {{"Username", GValue("ann@example.com")}, {"Password", GValue("pa55word")}});
    ASSERT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    std::string serverUUID;
    ASSERT_EQ(0u, reply.GetMessageDataValue("serverUUID", serverUUID));
    EXPECT_EQ(mServer->GetAccountUUID("ann@example.com"), serverUUID);
    ExpectGate("after the login", true);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Activate(1));
    EXPECT_TRUE(Listed(font));
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Deactivate(1));

    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Ask("TressoryLogout").GetMessageAction());
    EXPECT_TRUE(mServer->GetLiveSessionIDs().empty());
    ExpectGate("after the logout", false);
    EXPECT_EQ(refused, Activate(1));
    EXPECT_FALSE(Listed(font));
}

// The answers of the session without an account, and of the client modes,
// as the activation engine and the intake read them.
TEST_F(GTressorySessionGateTest, TheSessionWithoutAnAccountOpensForTheVaultOwnerAndForAServerSession)
{
    GTressorySessionManager& session = GTressorySessionManager::GetSharedInstance();
    ASSERT_EQ(nullptr, dynamic_cast<GTressoryAccountSessionManager*>(&session));
    const struct
    {
        const char* name;
        GOrchidraConfig::EProductMode mode;
        bool serverSession;
        bool open;
    } cases[] = {
        {"standalone", GOrchidraConfig::eStandalone, false, true},
        {"client without a server session", GOrchidraConfig::eClientServer, false, false},
        {"client with a server session", GOrchidraConfig::eClientServer, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM ServerSession; DELETE FROM User; DELETE FROM Server;");
        if (c.serverSession)
            Exec("INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (1, 'h', 1, 'S', 1, 0);"
                 "INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, isServerAdmin, "
                 "serverAssignedUuid) VALUES (4, 1, 'u', 'p', 0, 0, 0, 'U4');"
                 "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
                 "VALUES (4, 1, 'S4', 1, '');");
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(c.mode, true));
        bool loggedIn = !c.open;
        EXPECT_EQ(0u, session.GetIsLoggedIn(loggedIn));
        EXPECT_EQ(c.open, loggedIn);
        GFontActivationManager activation(false);
        bool canActivate = !c.open;
        EXPECT_EQ(0u, activation.CanActivateFonts(canActivate));
        EXPECT_EQ(c.open, canActivate);
        std::string text = "unchanged";
        TUInt64 seconds = 1;
        EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, session.GetLoggedInUserName(text));
        EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, session.GetSessionID(text, false));
        EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, session.GetSyncIntervalSeconds(seconds));
        EXPECT_EQ(0u, seconds);
        std::string stored = "x", server = "y";
        EXPECT_EQ(M::kConnectionFailed, session.Login("ann@example.com", "pa55word", stored, server));
        EXPECT_EQ("", stored + server);
    }
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
}
