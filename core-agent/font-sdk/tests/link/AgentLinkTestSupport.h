#pragma once

// Shared by the agent-link tests: a fake agent under this user's agent name,
// short IPC connect retries (so a dead agent is found in milliseconds), and
// links made the way the SDK makes them.

#include <gtest/gtest.h>

#include <memory>

#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GFakeAgent.h"
#include "FmTestWait.h"
#include "GIPCSettings.h"

class AgentLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = GIPCSettings::Get();
        SIPCSettings settings = mSavedSettings;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        GIPCSettings::Set(settings);
        ASSERT_EQ(0u, mAgent.Start());
    }

    void TearDown() override
    {
        mAgent.Stop();
        GIPCSettings::Set(mSavedSettings);
    }

    // A link initialised against the fake agent.
    std::unique_ptr<GAgentIF> MakeLink()
    {
        std::unique_ptr<GAgentIF> link(new GAgentIF());
        const TUInt32 err = link->Initialize("TWClient", GAgentConstants::GetAgentIPCReceiverNameStem(), 15000);
        EXPECT_EQ(0u, err);
        return err == 0 ? std::move(link) : std::unique_ptr<GAgentIF>();
    }

    GFakeAgent mAgent;

private:
    SIPCSettings mSavedSettings;
};
