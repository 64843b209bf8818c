#pragma once

// The agent bridge's fixture: the GUI services of UiServicesTest, the SDK
// started once per process in the sandbox (standalone), and the test
// fixtures' fake agent under this user's agent name with short connect
// retries. The fake agent answers "getDatabaseSchemaVersion" from a script
// of failure codes, then with the version set.

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "GFakeAgent.h"
#include "GIPCSettings.h"
#include "GKVReplyMessage.h"
#include "GOrchidraFacade.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSdk.h"
#include "OperationQueue.h"
#include "UiTestSupport.h"

// Whether a thread of this process carries the name (as the OS keeps it,
// cut to 15 bytes).
inline bool ThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}

class BridgeTest : public UiServicesTest
{
protected:
    static constexpr TUInt32 kSchemaVersion = 1011;

    void SetUp() override
    {
        UiServicesTest::SetUp();
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mSavedSettings = GIPCSettings::Get();
        SIPCSettings settings = mSavedSettings;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        mAgent.SetHandler(GOrchidraFacadeConstants::GetMessageActionString_getDatabaseSchemaVersion(),
                          [this](GFakeAgent& agent, const GKVMessage& request)
                          { AnswerSchemaVersion(agent, request); });
        ASSERT_EQ(0u, mAgent.Start());
    }

    void TearDown() override
    {
        OperationQueue::prepareToBeDeallocated();
        mAgent.Stop();
        GIPCSettings::Set(mSavedSettings);
        UiServicesTest::TearDown();
    }

    // The next answers to the version request: these codes, then success.
    void ScriptFailures(std::vector<TUInt32> codes)
    {
        std::lock_guard<std::mutex> guard(mScriptLock);
        mFailures.assign(codes.begin(), codes.end());
    }
    void SetAgentVersion(TUInt32 version)
    {
        std::lock_guard<std::mutex> guard(mScriptLock);
        mVersion = version;
    }

    // The agent's schema version through the controller's guarded form.
    static TUInt32 AskVersion(CoreAgentController& controller, TUInt32* version = nullptr)
    {
        TUInt32 value = 0;
        const TUInt32 err =
            controller.withFacade([&](GOrchidraFacade& facade) { return facade.GetAgentDatabaseSchemaVersion(value); });
        if (version != nullptr)
            *version = value;
        return err;
    }

    GFakeAgent mAgent;

private:
    void AnswerSchemaVersion(GFakeAgent& agent, const GKVMessage& request)
    {
        TUInt32 failure = 0;
        TUInt32 version = 0;
        {
            std::lock_guard<std::mutex> guard(mScriptLock);
            if (!mFailures.empty())
            {
                failure = mFailures.front();
                mFailures.pop_front();
            }
            version = mVersion;
        }
        if (failure != 0)
        {
            (void)agent.SendReply(GKVReplyMessage(request, failure));
            return;
        }
        GKVTree data;
        data.SetValueForKey(GValue(version), GOrchidraFacadeConstants::GetOptionsKeyString_databaseSchemaVersion());
        data.SetValueForKey(GValue(0u), "TModuleErrorCode");
        (void)agent.SendReply(GKVReplyMessage(request, "success.ok", data));
    }

    SIPCSettings mSavedSettings;
    std::mutex mScriptLock;
    std::deque<TUInt32> mFailures;
    TUInt32 mVersion = kSchemaVersion;
};
