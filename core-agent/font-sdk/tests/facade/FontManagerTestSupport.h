#pragma once

// Shared by the font-manager facade tests: a fresh font database cached as
// the test thread's connection (OrchidraSqlFaceTest), a fake agent under this
// user's agent name with short connect retries, a client facade with its
// font-manager facade, and a task proxy that records what reaches it.

#include <condition_variable>
#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>

#include "OrchidraSqlTestSupport.h"
#include "FmTestWait.h"
#include "GFakeAgent.h"
#include "GFileSystem.h"
#include "GFontManagerFacade.h"
#include "GIPCSettings.h"
#include "GOrchidraFacade.h"
#include "GTaskProxy.h"

// Records the finished reports and errors of a task.
class RecordingTaskProxy : public GTaskProxy
{
public:
    void HandleTaskFinished(const GErrorInfo& errorInfo) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mFinished.push_back(errorInfo);
        mChanged.notify_all();
    }
    void HandleError(const GErrorInfo& errorInfo) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mErrors.push_back(errorInfo);
    }
    std::vector<GErrorInfo> Finished()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mFinished;
    }
    bool WaitFinished(size_t count, long long timeoutMs = 5000)
    {
        return EventuallyTrue([&] { return Finished().size() >= count; }, timeoutMs);
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<GErrorInfo> mFinished;
    std::vector<GErrorInfo> mErrors;
};

class FontManagerFacadeTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        // The facade's own threads open the same file.
        GSqliteDatabaseConnMgr& connections = GSqliteDatabaseConnMgr::GetSharedInstance();
        ASSERT_EQ(0u, connections.SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
        ASSERT_EQ(0u, connections.CacheDatabaseConnection(m_spDb));
        // The vault folder exists, as it does once the library has started.
        GFileSystemSpec vault;
        ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
        GFileSystem::OSCreateDirectory(vault, true);
        mSavedSettings = GIPCSettings::Get();
        SIPCSettings settings = mSavedSettings;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        ASSERT_EQ(0u, mAgent.Start());
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mFacade));
        ASSERT_EQ(0u, mFacade->GetFontManagerFacade(mFontManager));
    }

    void TearDown() override
    {
        mFontManager.reset();
        GOrchidraFacade::DeleteInstance(mFacade);
        mFacade.reset();
        mAgent.Stop();
        GIPCSettings::Set(mSavedSettings);
        OrchidraSqlFaceTest::TearDown();
        GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
    }

    // The one message of the action the agent got, waiting for it.
    GKVMessage Received(const std::string& action)
    {
        EXPECT_TRUE(mAgent.WaitForAction(action, 1, 5000)) << action;
        std::vector<GKVMessage> messages = mAgent.GetReceivedWithAction(action);
        EXPECT_EQ(1u, messages.size()) << action;
        return messages.empty() ? GKVMessage() : messages.back();
    }

    boost::shared_ptr<RecordingTaskProxy> NewProxy() { return boost::make_shared<RecordingTaskProxy>(); }

    GFakeAgent mAgent;
    boost::shared_ptr<GOrchidraFacade> mFacade;
    boost::shared_ptr<GFontManagerFacade> mFontManager;

private:
    SIPCSettings mSavedSettings;
};
