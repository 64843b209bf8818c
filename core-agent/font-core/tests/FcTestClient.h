#pragma once

// A bare client of the agent for tests, on basekit's IPC alone: a receiver
// under its own name, on which replies and notifications arrive and are
// kept in arrival order, and a sender to the agent's receiver.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "GAgentIPCManager.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GKVMessage.h"
#include "GOrchidraConfig.h"
#include "GUuid.h"

class FcTestClient : public GIPCDataHandler
{
public:
    explicit FcTestClient(const std::string& name = "test.client." + GUuid().GetString())
        : mName(name), mAgentName(GAgentIPCManager::MakeReceiverName(GOrchidraConfig::GetAgentIPCReceiverBaseName()))
    {
        mOpened = mReceiver.Create(mName, this) == 0;
        if (mOpened)
            mThread = std::thread([this] { (void)mReceiver.OSWaitForData(); });
        (void)mReceiver.BlockUntilWaitingForData(5000);
    }
    ~FcTestClient() override { Quit(); }

    // Ends the client as a process that quits: its name leaves the name server.
    void Quit()
    {
        if (!mOpened)
            return;
        mOpened = false;
        (void)mReceiver.OSStopWaitingForData();
        if (mThread.joinable())
            mThread.join();
        (void)mReceiver.Destroy();
        mSender.reset();
    }

    const std::string& GetName() const { return mName; }
    const std::string& GetAgentName() const { return mAgentName; }

    void HandleData(const void* pData, unsigned long nLength) override
    {
        GKVMessage msg;
        if (msg.SetFromXMLBuffer(static_cast<const char*>(pData), nLength) != 0)
            return;
        std::lock_guard<std::mutex> guard(mLock);
        mReceived.push_back(msg);
        mArrived.notify_all();
    }

    // Gives the message an id (when it has none) and this client's name as
    // sender, and sends it to the agent; the id.
    std::string Send(GKVMessage& msg, TUInt32* result = nullptr)
    {
        if (msg.GetMessageID().empty())
            msg.SetMessageID(GUuid().GetString());
        msg.SetMessageSender(mName);
        std::ostringstream stream;
        msg.WriteToXMLStream(stream, "", true, 0);
        const TUInt32 err = SendBytes(stream.str());
        if (result != nullptr)
            *result = err;
        return msg.GetMessageID();
    }
    TUInt32 SendBytes(const std::string& bytes)
    {
        if (!mSender)
            mSender = std::make_unique<GIPCSender>(mAgentName);
        return mSender->SendData(bytes);
    }

    // Takes the first message that the predicate accepts, waiting for it.
    bool WaitFor(const std::function<bool(const GKVMessage&)>& accept, GKVMessage& out, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> guard(mLock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            for (auto it = mReceived.begin(); it != mReceived.end(); ++it)
            {
                if (accept(*it))
                {
                    out = *it;
                    mReceived.erase(it);
                    return true;
                }
            }
            if (mArrived.wait_until(guard, deadline) == std::cv_status::timeout)
                return false;
        }
    }
    bool WaitForReply(const std::string& id, GKVMessage& out, int timeoutMs = 10000)
    {
        return WaitFor([&](const GKVMessage& m) { return m.GetMessageID() == id; }, out, timeoutMs);
    }
    bool WaitForAction(const std::string& action, GKVMessage& out, int timeoutMs = 10000)
    {
        return WaitFor([&](const GKVMessage& m) { return m.GetMessageAction() == action; }, out, timeoutMs);
    }
    // Sends and waits for the reply.
    bool Request(GKVMessage& msg, GKVMessage& reply, int timeoutMs = 10000)
    {
        TUInt32 err = 0;
        const std::string id = Send(msg, &err);
        return err == 0 && WaitForReply(id, reply, timeoutMs);
    }
    // Every message kept so far, oldest first.
    std::deque<GKVMessage> Received()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReceived;
    }

private:
    const std::string mName;
    const std::string mAgentName;
    GIPCReceiver mReceiver;
    bool mOpened = false;
    std::thread mThread;
    std::unique_ptr<GIPCSender> mSender;
    std::mutex mLock;
    std::condition_variable mArrived;
    std::deque<GKVMessage> mReceived;
};

// Text of a data value or a header, empty when absent.
inline std::string DataText(const GKVMessage& msg, const std::string& key)
{
    std::string text;
    (void)msg.GetMessageDataValue(key, text);
    return text;
}
