// The account, sharing and permission actions through the agent's message
// path: the keys each reads, the reply values on every path and the codes,
// with the session manager and the font-server client scripted.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "CoreErrorCodes.h"
#include "FcAgentHandlersTest.h"
#include "GAgentConstants.h"
#include "GLogCapture.h"
#include "GOrchidraServerFacade.h"
#include "GTressoryServerFacade.h"
#include "GTressorySessionManager.h"

namespace
{
typedef GTressorySessionManager M;

class FcScriptedAccount : public GTressorySessionManager
{
public:
    TUInt32 Login(const std::string& userName, const std::string& password, std::string& storedUUID,
                  std::string& serverUUID) override
    {
        calls.push_back("Login " + userName + " " + password);
        storedUUID = stored;
        serverUUID = server;
        return result;
    }
    TUInt32 Logout() override
    {
        calls.push_back("Logout");
        return result;
    }
    TUInt32 ForceLogout(const std::string& userName, const std::string& password) override
    {
        calls.push_back("ForceLogout " + userName + " " + password);
        return result;
    }
    TUInt32 GetLoggedInUserName(std::string& userName) override
    {
        calls.push_back("GetLoggedInUserName");
        if (user.empty())
            return GOrchidraServerFacade::kNotLoggedIn;
        userName = user;
        return 0;
    }
    TUInt32 GetIsLoggedIn(bool& bLoggedIn) override
    {
        calls.push_back("GetIsLoggedIn");
        bLoggedIn = !user.empty();
        return result;
    }

    std::vector<std::string> calls;
    TUInt32 result = 0;
    std::string stored, server, user;
};

class FcScriptedSharing : public GLocalOnlyFontServerProxy
{
public:
    TUInt32 ShareLibrary(TUInt32 workgroupID) override
    {
        calls.push_back("ShareLibrary " + std::to_string(workgroupID));
        return result;
    }
    TUInt32 UnshareLibrary(TUInt32 workgroupID) override
    {
        calls.push_back("UnshareLibrary " + std::to_string(workgroupID));
        return result;
    }
    TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions) override
    {
        calls.push_back("GetLibraryPermissions " + std::to_string(workgroupID));
        permissions = answer;
        return result;
    }
    std::vector<std::string> calls;
    TUInt32 result = 0;
    SWorkgroupPermissions answer;
};

// A reply value as text; "{absent}" when the reply lacks the key.
std::string ValueText(const GKVMessage& msg, const std::string& key)
{
    const GKVTree* data = msg.GetMessageData();
    const GValue* value = data != nullptr ? data->GetValuePtrForKey(key) : nullptr;
    std::string text;
    if (value != nullptr)
        (void)value->GetValueAsUTF8String(text);
    return value == nullptr ? "{absent}" : text;
}

class GTressorySessionHandlersTest : public FcAgentHandlersTest
{
protected:
    void SetUp() override
    {
        FcAgentHandlersTest::SetUp();
        GTressorySessionManager::SetSharedInstance(mAccount);
        GFontServerProxy::SetSharedInstance(mSharing);
    }
    void TearDown() override
    {
        GTressorySessionManager::SetSharedInstance(nullptr);
        FcAgentHandlersTest::TearDown();
    }

    std::shared_ptr<FcScriptedAccount> mAccount = std::make_shared<FcScriptedAccount>();
    boost::shared_ptr<FcScriptedSharing> mSharing = boost::make_shared<FcScriptedSharing>();
};

const std::string kNone = "{absent}";
}  // namespace

TEST_F(GTressorySessionHandlersTest, EachActionReadsItsKeysCallsOnceAndRepliesWithItsValues)
{
    AddLibrary(7, kWorkgroupType_LocalPersonal);
    // The set the server-permanent requests name: the mode, not the id, refuses them.
    AddSet(1, 7);
    const std::string user = "ann@example.com";
    const std::string stopped = GAgentConstants::kStrFault_taskStopped;
    const struct
    {
        const char* name;
        const char* action;
        TRequestData data;
        std::function<void()> script;
        TUInt32 code;
        std::vector<std::string> calls; // of the account and the sharing client, in that order
        // Reply values; "{reply}" the reply's action when not the code's own.
        std::map<std::string, std::string> values;
    } cases[] = {
        {"login", "TressoryLogin", {{"Username", GValue(user)}, {"Password", GValue("pw")}},
         [&] { mAccount->stored = "V-UUID", mAccount->server = "V-UUID"; }, 0, {"Login ann@example.com pw"},
         {{"storedUUID", "V-UUID"}, {"serverUUID", "V-UUID"}}},
        {"login of another account", "TressoryLogin", {{"Username", GValue(user)}, {"Password", GValue("pw")}},
         [&] { mAccount->stored = "V-UUID", mAccount->server = "B-UUID", mAccount->result = M::kDatabaseSessionMismatch; },
         M::kDatabaseSessionMismatch, {"Login ann@example.com pw"}, {{"storedUUID", "V-UUID"}, {"serverUUID", "B-UUID"}}},
        {"login without a password", "TressoryLogin", {{"Username", GValue(user)}}, [] {}, CoreErrorCodes::kMissingParam,
         {}, {{"storedUUID", ""}, {"serverUUID", ""}}},
        {"login refused", "TressoryLogin", {{"Username", GValue(user)}, {"Password", GValue("pw")}},
         [&] { mAccount->result = M::kSignInFailed; }, M::kSignInFailed, {"Login ann@example.com pw"},
         {{"storedUUID", ""}, {"serverUUID", ""}}},
        {"logout", "TressoryLogout", {}, [] {}, 0, {"Logout"}, {}},
        {"logout with the server away", "TressoryLogout", {}, [&] { mAccount->result = M::kConnectionFailed; },
         M::kConnectionFailed, {"Logout"}, {}},
        {"force logout", "TressoryForceLogout", {{"Username", GValue(user)}, {"Password", GValue("pw")}}, [] {}, 0,
         {"ForceLogout ann@example.com pw"}, {}},
        {"force logout without a user", "TressoryForceLogout", {{"Password", GValue("pw")}}, [] {},
         CoreErrorCodes::kMissingParam, {}, {}},
        {"force logout refused", "TressoryForceLogout", {{"Username", GValue(user)}, {"Password", GValue("pw")}},
         [&] { mAccount->result = M::kSignInFailed; }, M::kSignInFailed, {"ForceLogout ann@example.com pw"}, {}},
        {"user name", "TressoryGetLoggedInUsername", {}, [&] { mAccount->user = user; }, 0, {"GetLoggedInUserName"},
         {{"Username", user}}},
        {"user name of nobody", "TressoryGetLoggedInUsername", {}, [] {}, GOrchidraServerFacade::kNotLoggedIn,
         {"GetLoggedInUserName"}, {{"Username", ""}}},
        {"login state, logged in", "TressoryGetLoginState", {}, [&] { mAccount->user = user; }, 0, {"GetIsLoggedIn"},
         {{"LoginState", "1"}}},
        {"login state, nobody", "TressoryGetLoginState", {}, [] {}, 0, {"GetIsLoggedIn"}, {{"LoginState", "2"}}},
        {"login state that cannot be read", "TressoryGetLoginState", {},
         [&] { mAccount->result = M::kSessionExpired; }, 0, {"GetIsLoggedIn"}, {{"LoginState", "2"}}},
        {"share", "ShareLibrary", {{"WorkgroupID", GValue(7u)}}, [] {}, 0, {"ShareLibrary 7"}, {}},
        {"share without a library", "ShareLibrary", {}, [] {}, CoreErrorCodes::kNullPointer, {}, {}},
        // A library that is not there is refused before the server is asked.
        {"share of a library that is not there", "ShareLibrary", {{"WorkgroupID", GValue(99u)}},
         [&] { mSharing->result = CoreErrorCodes::kNotFound; }, CoreErrorCodes::kNotFound, {}, {}},
        {"share not found of a library that is there", "ShareLibrary", {{"WorkgroupID", GValue(7u)}},
         [&] { mSharing->result = CoreErrorCodes::kNotFound; }, CoreErrorCodes::kNotFound, {"ShareLibrary 7"}, {}},
        {"share refused", "ShareLibrary", {{"WorkgroupID", GValue(7u)}},
         [&] { mSharing->result = CoreErrorCodes::kNotSupported; }, CoreErrorCodes::kNotSupported, {"ShareLibrary 7"},
         {}},
        {"share stopped", "ShareLibrary", {{"WorkgroupID", GValue(7u)}},
         [&] { mSharing->result = CoreErrorCodes::kStopped; }, CoreErrorCodes::kStopped, {"ShareLibrary 7"},
         {{"TModuleErrorCode", std::to_string(CoreErrorCodes::kStopped)}, {"{reply}", stopped}}},
        {"unshare", "UnshareLibrary", {{"WorkgroupID", GValue(7u)}}, [] {}, 0, {"UnshareLibrary 7"}, {}},
        {"unshare of a library named by text", "UnshareLibrary", {{"WorkgroupID", GValue("seven")}}, [] {},
         GValue::kValueTypeError, {}, {}},
        {"unshare with fonts not downloaded", "UnshareLibrary", {{"WorkgroupID", GValue(7u)}},
         [&] { mSharing->result = GFontServerProxy::kFontsNotDownloaded; }, GFontServerProxy::kFontsNotDownloaded,
         {"UnshareLibrary 7"}, {}},
        {"permissions", "GetLibraryPermissions", {{"WorkgroupID", GValue(7u)}},
         [&] { mSharing->answer = {true, false}; }, 0, {"GetLibraryPermissions 7"},
         {{"LibraryPermission_IsReadOnly", "true"}, {"LibraryPermission_CanCollect", "false"}}},
        {"permissions without a library", "GetLibraryPermissions", {}, [] {}, CoreErrorCodes::kNullPointer, {},
         {{"LibraryPermission_IsReadOnly", "false"}, {"LibraryPermission_CanCollect", "false"}}},
        {"permissions that failed", "GetLibraryPermissions", {{"WorkgroupID", GValue(7u)}},
         [&] { mSharing->answer = {false, true}, mSharing->result = GFontServerProxy::kFailedToConnect; },
         GFontServerProxy::kFailedToConnect, {"GetLibraryPermissions 7"},
         {{"LibraryPermission_IsReadOnly", "false"}, {"LibraryPermission_CanCollect", "true"}}},
        {"server-permanent sets without the flag", "setIsServerPermActiveSet",
         {{"setIDs", GValue(std::vector<unsigned int>{1})}}, [] {}, CoreErrorCodes::kNullPointer, {}, {}},
        {"server-permanent sets in standalone mode", "setIsServerPermActiveSet",
         {{"setIDs", GValue(std::vector<unsigned int>{1})}, {"SetIsServerPermActiveFlag", GValue(true)}}, [] {},
         CoreErrorCodes::kNotSupported, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mAccount->calls.clear();
        mAccount->result = 0;
        mAccount->stored.clear();
        mAccount->server.clear();
        mAccount->user.clear();
        mSharing->calls.clear();
        mSharing->result = 0;
        mSharing->answer = SWorkgroupPermissions();
        c.script();
        GKVMessage msg;
        msg.SetMessageAction(c.action);
        for (const auto& entry : c.data)
            msg.SetMessageDataValue(entry.first, entry.second);
        GKVMessage reply;
        ASSERT_TRUE(Ask(msg, reply));
        const auto replyAction = c.values.find("{reply}");
        const bool ownAction = replyAction == c.values.end();
        EXPECT_EQ(ownAction ? ReplyAction(c.code) : replyAction->second, reply.GetMessageAction());
        std::vector<std::string> calls = mAccount->calls;
        calls.insert(calls.end(), mSharing->calls.begin(), mSharing->calls.end());
        EXPECT_EQ(c.calls, calls);
        for (const auto& value : c.values)
        {
            if (value.first != "{reply}")
            {
                EXPECT_EQ(value.second, ValueText(reply, value.first)) << value.first;
            }
        }
        if (c.code != 0 && ownAction)
        {
            EXPECT_EQ(std::to_string(c.code), ValueText(reply, "TModuleErrorCode"));
        }
    }
}

TEST_F(GTressorySessionHandlersTest, ThePasswordNeverReachesTheLog)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    mAccount->result = M::kSignInFailed;
    for (const char* action : {"TressoryLogin", "TressoryForceLogout"})
    {
        GKVMessage reply;
        ExpectReply(action, {{"Username", GValue("ann@example.com")}, {"Password", GValue("Sw0rdf1sh-secret")}},
                    M::kSignInFailed, reply);
    }
    EXPECT_GT(capture.Lines().size(), 0u);
    EXPECT_EQ(std::string::npos, capture.All().find("Sw0rdf1sh-secret"));
}

// Two logins at once: the second reaches the session manager only after the
// first one's reply has gone.
TEST_F(GTressorySessionHandlersTest, LoginsOfOneActionRunOneAfterTheOther)
{
    class FcSlowAccount : public FcScriptedAccount
    {
    public:
        TUInt32 Login(const std::string&, const std::string&, std::string&, std::string&) override
        {
            const int now = ++inside;
            maxInside = std::max(maxInside.load(), now);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            --inside;
            return 0;
        }
        std::atomic<int> inside{0};
        std::atomic<int> maxInside{0};
    };
    auto slow = std::make_shared<FcSlowAccount>();
    GTressorySessionManager::SetSharedInstance(slow);
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i)
    {
        GKVMessage msg;
        msg.SetMessageAction("TressoryLogin");
        msg.SetMessageDataValue("Username", GValue("ann@example.com"));
        msg.SetMessageDataValue("Password", GValue("pw"));
        msg.SetMessageID(GUuid().GetString());
        msg.SetMessageSender(mClient.GetName());
        std::ostringstream stream;
        msg.WriteToXMLStream(stream, "", true, 0);
        const std::string bytes = stream.str();
        GAgentIPCManager::GetSharedInstance().GetMessageDataHandler().HandleData(bytes.data(), bytes.size());
        ids.push_back(msg.GetMessageID());
    }
    for (const std::string& id : ids)
    {
        GKVMessage reply;
        ASSERT_TRUE(mClient.WaitForReply(id, reply));
        EXPECT_EQ("success.ok", reply.GetMessageAction());
    }
    EXPECT_EQ(1, slow->maxInside.load());
}
