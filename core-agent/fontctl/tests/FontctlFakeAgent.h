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
#include "GProgressInfo.h"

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

    // Answers each task of action: its started report, then the reply
    // replyAction with code as "TModuleErrorCode".
    void AnswerTask(const std::string& action, const std::string& replyAction, TUInt32 code)
    {
        mAgent.SetHandler(action, [=](GFakeAgent& agent, const GKVMessage& request) {
            agent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
            GKVTree data;
            data.SetValueForKey(GValue(static_cast<unsigned int>(code)), "TModuleErrorCode");
            (void)agent.SendReply(GKVReplyMessage(request, replyAction, data));
        });
    }

    // A request's value as text ("<none>" when missing), or as an id list.
    static std::string TextAt(const GKVTree& data, const std::string& key)
    {
        const GValue* value = data.GetValuePtrForKey(key);
        std::string text;
        return value != nullptr && value->GetValueAsUTF8String(text) == 0 ? text : "<none>";
    }
    static std::vector<unsigned int> IdsAt(const GKVTree& data, const std::string& key)
    {
        std::vector<unsigned int> ids;
        const GValue* value = data.GetValuePtrForKey(key);
        if (value != nullptr)
            (void)value->GetULongVectorValue(ids);
        return ids;
    }

    // Constructed before the agent, which registers in this home's name server.
    FontctlTestHome mHome;
    GFakeAgent mAgent;
};
