#pragma once

// The agent's message path inside the test process: the shared task manager
// running with the notification manager as its poster, the handlers of the
// table registered, and intake fed directly with payload bytes. Replies go
// out through the real IPC manager to test clients' receivers.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "GAgentMessageHandlerTable.h"
#include "GAgentNotificationManager.h"
#include "GKVMessageHandlerFactory.h"
#include "GTaskManager.h"
#include "GUuid.h"

class FcAgentInProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAgentMessageHandlers();
        GAgentNotificationManager::GetSharedInstance().InstallAsTaskNotificationPoster(GTaskManager::GetSharedInstance());
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    }
    void TearDown() override { GTaskManager::GetSharedInstance().Stop(); }

    // Hands the message to the agent's intake as the client's request.
    std::string Deliver(GKVMessage& msg, const FcTestClient& client, GIPCDataHandler* intake = nullptr)
    {
        if (msg.GetMessageID().empty())
            msg.SetMessageID(GUuid().GetString());
        msg.SetMessageSender(client.GetName());
        std::ostringstream stream;
        msg.WriteToXMLStream(stream, "", true, 0);
        const std::string bytes = stream.str();
        GIPCDataHandler& handler =
            intake != nullptr ? *intake : GAgentIPCManager::GetSharedInstance().GetMessageDataHandler();
        handler.HandleData(bytes.data(), bytes.size());
        return msg.GetMessageID();
    }
    bool Ask(GKVMessage& msg, FcTestClient& client, GKVMessage& reply)
    {
        return client.WaitForReply(Deliver(msg, client), reply);
    }
    static GKVMessage Message(const std::string& action)
    {
        GKVMessage msg;
        msg.SetMessageAction(action);
        return msg;
    }

private:
    FcFastIPCSettings mFastIPC;
};
