#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../attributes/FcAttributesTestSupport.h"
#include "FcTestClient.h"
#include "GAgentIPCManager.h"
#include "GAgentMessageHandlerTable.h"
#include "GAgentNotificationManager.h"
#include "GErrorCodeRegistry.h"
#include "GUuid.h"

// The agent's message path in this process on a fresh database: the
// handlers of the table registered, the shared task manager running with
// the notification manager as its poster, a test client for the replies.
class FcAgentHandlersTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        // Task threads open the same database file.
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(m_spDb));
        RegisterAgentMessageHandlers();
        GAgentNotificationManager::GetSharedInstance().InstallAsTaskNotificationPoster(GTaskManager::GetSharedInstance());
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    }
    void TearDown() override
    {
        GTaskManager::GetSharedInstance().Stop();
        OrchidraSqlFaceTest::TearDown();
    }

    typedef std::vector<std::pair<const char*, GValue>> TRequestData;
    // Sends the action with the data and checks that the reply is the one
    // of the code; the reply is left in `reply`.
    void ExpectReply(const char* action, const TRequestData& data, TUInt32 code, GKVMessage& reply)
    {
        SCOPED_TRACE(std::string(action) + " -> " + ReplyAction(code));
        GKVMessage msg;
        msg.SetMessageAction(action);
        for (const auto& entry : data)
            msg.SetMessageDataValue(entry.first, entry.second);
        ASSERT_TRUE(Ask(msg, reply));
        EXPECT_EQ(ReplyAction(code), reply.GetMessageAction());
    }
    static std::string ReplyAction(TUInt32 code)
    {
        return code == 0 ? "success.ok" : "fault.error." + GetNameForErrorCode(code);
    }

    bool Ask(GKVMessage& msg, GKVMessage& reply, int timeoutMs = 10000)
    {
        msg.SetMessageID(GUuid().GetString());
        msg.SetMessageSender(mClient.GetName());
        std::ostringstream stream;
        msg.WriteToXMLStream(stream, "", true, 0);
        const std::string bytes = stream.str();
        GAgentIPCManager::GetSharedInstance().GetMessageDataHandler().HandleData(bytes.data(), bytes.size());
        return mClient.WaitForReply(msg.GetMessageID(), reply, timeoutMs);
    }

    FcFastIPCSettings mFastIPC;
    FcTestClient mClient;
    FcInstalledFontServer<FcAttributeServer> mServer;
};

