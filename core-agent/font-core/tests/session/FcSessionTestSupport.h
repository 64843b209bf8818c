#pragma once

// Helpers of the session tests: the account's session manager with the
// clock and the machine the test sets, a replication manager that counts
// its registrations, and a fixture with the fake font server minting
// session envelopes as the configured service, its verification key set
// and the REST client installed.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../fontserver/FcFontServerTestSupport.h"
#include "FcTestClient.h"
#include "GAgentNotificationManager.h"
#include "GFontManagerConstants.h"
#include "GFakeSessionEnvelope.h"
#include "GFontServerReplicationManager.h"
#include "GTressoryAccountSessionManager.h"

inline const char* SessionVerificationKeySetting()
{
    return "font-manager.session-verification-key";
}

// The reasons of the logout notifications posted while `run` ran, in order:
// it waits for `expected` of them, then briefly for any beyond.
inline std::vector<TUInt32> FcLogoutReasons(const std::function<void()>& run, size_t expected = 1)
{
    FcTestClient client;
    const std::string name = GFontManagerConstants::GetNotificationName_TressoryServerLogout();
    EXPECT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(client.GetName(), name));
    run();
    std::vector<TUInt32> reasons;
    GKVMessage note;
    while (client.WaitForAction(name, note, reasons.size() < expected ? 10000 : 200))
    {
        unsigned int code = 0;
        const GKVTree* data = note.GetMessageData();
        const GValue* reason =
            data != nullptr ? data->GetValuePtrForKey(GFontManagerConstants::GetNotificationDataKey_LogoutReason())
                            : nullptr;
        if (reason != nullptr && reason->GetULongValue(code, 0) == 0)
            reasons.push_back(code);
    }
    (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(client.GetName(), name);
    return reasons;
}

// A fault of the fake on one verb and path.
inline SFakeServerFault FcFault(const std::string& method, const std::string& path, EFakeServerFault kind,
                                int status = 500)
{
    SFakeServerFault fault;
    fault.method = method;
    fault.path = path;
    fault.kind = kind;
    fault.status = status;
    return fault;
}

// The manager under test; a clock of 0 is the real one, an empty machine id
// the real machine's.
class FcAccountSessionManager : public GTressoryAccountSessionManager
{
public:
    TUInt32 GetCurrentDateTime(GDateTime& now) override
    {
        const TUInt64 seconds = clock.load();
        if (seconds == 0)
            return GTressoryAccountSessionManager::GetCurrentDateTime(now);
        now = GDateTime(seconds);
        return 0;
    }
    TUInt32 GetMachineID(std::string& id) override
    {
        if (machineID.empty())
            return GTressoryAccountSessionManager::GetMachineID(id);
        id = machineID;
        return 0;
    }
    TUInt32 ParseSession(const std::string& text, GTressoryLoginSession& session) override
    {
        ++parses;
        return GTressoryAccountSessionManager::ParseSession(text, session);
    }

    std::atomic<TUInt64> clock{0};
    std::string machineID;
    std::atomic<int> parses{0};
};

class FcCountingReplicationManager : public GFontServerReplicationManager
{
public:
    TUInt32 RegisterTasks() override
    {
        ++registrations;
        return 0;
    }
    std::atomic<int> registrations{0};
};

// The REST client with its metrics counted (and failing, when asked).
class FcMetricsCountingProxy : public FcRecordingFontServerProxy
{
public:
    TUInt32 SendMetrics(const GFontClientMetrics&) override
    {
        ++metrics;
        return metricsResult;
    }
    std::atomic<int> metrics{0};
    TUInt32 metricsResult = 0;
};

// A fresh font database; the fake server as the configured service, minting
// envelopes, with the accounts "ann@example.com" and "bob@example.com"; the
// REST client installed; the manager under test installed.
class FcAccountSessionTest : public OrchidraSqlTest
{
protected:
    static constexpr const char* kAnn = "ann@example.com";
    static constexpr const char* kBob = "bob@example.com";
    static constexpr const char* kPassword = "pa55word";

    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        mServer = StartConfiguredFakeServer(mSavedSettings);
        ASSERT_TRUE(mServer->IsRunning());
        mKey = mServer->UseSessionEnvelopes();
        GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), mKey);
        mServer->AddAccount(kAnn, kPassword);
        mServer->AddAccount(kBob, kPassword);
        mServer->SetRequireSession(true);
        mProxy = boost::make_shared<FcMetricsCountingProxy>();
        GFontServerProxy::SetSharedInstance(mProxy);
        GFontServerReplicationManager::SetSharedInstance(mReplication);
        GTressorySessionManager::SetSharedInstance(mManager);
    }
    void TearDown() override
    {
        GTressorySessionManager::SetSharedInstance(nullptr);
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        GFontServerProxy::SetSharedInstance(nullptr);
        mProxy.reset();
        GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), "");
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        mServer.reset();
        GHTTP::SetSettings(mSavedSettings);
        OrchidraSqlTest::TearDown();
    }

    TUInt32 Login(const std::string& user, const std::string& password = kPassword)
    {
        mStoredUUID.clear();
        mServerUUID.clear();
        return mManager->Login(user, password, mStoredUUID, mServerUUID);
    }
    bool LoggedIn()
    {
        bool loggedIn = true;
        EXPECT_EQ(0u, mManager->GetIsLoggedIn(loggedIn));
        return loggedIn;
    }
    std::string StoredEnvelope()
    {
        return Text("SELECT sinfo FROM TressoryServerSession");
    }
    std::string Setting(const std::string& key)
    {
        return Text("SELECT value FROM Settings WHERE key = " + Quoted(key));
    }
    // The requests as "VERB path".
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        for (const SFakeServerRequest& request : mServer->GetRequests())
            lines.push_back(request.method + " " + request.GetRelativePath());
        return lines;
    }
    // Seconds since 1970 now, by the real clock.
    static TUInt64 Now() { return static_cast<TUInt64>(::time(nullptr)); }

    GHTTP::SSettings mSavedSettings;
    std::unique_ptr<GFakeFontServer> mServer;
    std::string mKey;
    boost::shared_ptr<FcMetricsCountingProxy> mProxy;
    std::shared_ptr<FcCountingReplicationManager> mReplication = std::make_shared<FcCountingReplicationManager>();
    std::shared_ptr<FcAccountSessionManager> mManager = std::make_shared<FcAccountSessionManager>();
    std::string mStoredUUID;
    std::string mServerUUID;
};
