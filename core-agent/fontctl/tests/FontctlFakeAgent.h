#pragma once

// A fake agent that fontctl processes started by the test reach: it lives in
// the test's sandbox name server and tells fontctl's start-up its mode.
#include <gtest/gtest.h>

#include "FontctlTestSupport.h"
#include "GFakeAgent.h"
#include "GFileSystemSpec.h"
#include "GKVTree.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"

class FontctlFakeAgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GFileSystemSpec nameServer;
        ASSERT_EQ(0u, GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServer));
        GNameServer::GetSharedInstance().SetNameServerFileSpec(nameServer);
        GKVTree mode;
        mode.SetValueForKey(GValue(std::string("standalone")), "productMode");
        mAgent.ReplyWithData("getProductMode", mode);
        ASSERT_EQ(0u, mAgent.Start());
    }
    void TearDown() override { mAgent.Stop(); }

    // The data tree of the one request of the action the agent received.
    GKVTree RequestData(const std::string& action)
    {
        const std::vector<GKVMessage> requests = mAgent.GetReceivedWithAction(action);
        EXPECT_EQ(1u, requests.size()) << action;
        if (requests.empty() || requests.front().GetMessageData() == nullptr)
            return GKVTree();
        return *requests.front().GetMessageData();
    }

    // Constructed before the agent, which registers in this home's name server.
    FontctlTestHome mHome;
    GFakeAgent mAgent;
};
