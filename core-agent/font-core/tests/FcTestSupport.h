#pragma once

// Test helpers of the agent shell: a gate that holds task bodies, a task
// whose body the test gives, a recorder of task notifications, a small task
// pool and fast IPC settings.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FmTestWait.h"
#include "GAgentConstants.h"
#include "GAgentIFTaskProxy.h"
#include "GIPCSettings.h"
#include "GKVTree.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"

// Closed until Open; Wait blocks while closed.
class FcGate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mOpen = true;
        mChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> guard(mLock);
        mChanged.wait(guard, [this] { return mOpen; });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// A task whose body is a function; counts its runs.
class FcTestTask : public GTaskHandler
{
public:
    typedef std::function<void(FcTestTask&)> TBody;

    explicit FcTestTask(const std::string& taskID, TBody body = TBody()) : GTaskHandler(taskID), mBody(std::move(body))
    {
    }

    TUInt32 HandleTask() override
    {
        const int running = ++mRunning;
        int seen = mMaxRunning.load();
        while (running > seen && !mMaxRunning.compare_exchange_weak(seen, running))
        {
        }
        if (mBody)
            mBody(*this);
        --mRunning;
        ++mRuns;
        return 0;
    }
    void HandleStoppedBeforeRun() override { mStoppedBeforeRun = true; }

    std::atomic<int> mRuns{0};
    std::atomic<int> mRunning{0};
    std::atomic<int> mMaxRunning{0};
    std::atomic<bool> mStoppedBeforeRun{false};

private:
    TBody mBody;
};

// Records every notification posted through it.
class FcNotificationRecorder
{
public:
    TUInt32 Post(const std::string& name, const GKVTree& data)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mPosted.emplace_back(name, data);
        return 0;
    }
    std::vector<std::pair<std::string, GKVTree>> Get()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mPosted;
    }
    // The "type" texts posted under a name, in order.
    std::vector<std::string> TypesFor(const std::string& name)
    {
        std::vector<std::string> types;
        for (const auto& posted : Get())
        {
            const GValue* type = posted.second.GetValuePtrForKey("type");
            std::string text;
            if (posted.first == name && type != nullptr && type->GetUTF8StringValue(text, 0) == 0)
                types.push_back(text);
        }
        return types;
    }
    // The "data" trees of the reports of one type ("progress", "error" ...)
    // that the task posted to its client, in order.
    std::vector<GKVTree> TaskReports(const std::string& taskID, const std::string& type)
    {
        std::vector<GKVTree> reports;
        for (const auto& posted : Get())
        {
            std::string text;
            const GValue* typeValue = posted.second.GetValuePtrForKey(GAgentConstants::kStrTaskProgress_typeKey);
            const GValue* data = posted.second.GetValuePtrForKey(GAgentConstants::kStrTaskProgress_dataKey);
            if (posted.first != GAgentIFTaskProxy::GetNotificationNameForTaskID(taskID) || typeValue == nullptr ||
                typeValue->GetUTF8StringValue(text, 0) != 0 || text != type || data == nullptr)
                continue;
            GValue::TreePtr tree;
            EXPECT_EQ(0u, data->GetKVTreeValuePtr(tree, 0));
            reports.push_back(tree ? *tree : GKVTree());
        }
        return reports;
    }

private:
    std::mutex mLock;
    std::vector<std::pair<std::string, GKVTree>> mPosted;
};

// A task manager with a pool of a chosen size, so a test can keep a task
// waiting in the queue.
class FcSmallPoolTaskManager : public GTaskManager
{
public:
    explicit FcSmallPoolTaskManager(TUInt32 maxThreads) : mMaxThreads(maxThreads) {}

protected:
    TUInt32 GetMaxNumTaskThreads() const override { return mMaxThreads; }

private:
    TUInt32 mMaxThreads;
};

// For one test: a client that is gone fails at the first connection attempt;
// an acknowledgement time-out other than 0 replaces the default one.
class FcFastIPCSettings
{
public:
    explicit FcFastIPCSettings(TUInt32 ackTimeoutMs = 0) : mSaved(GIPCSettings::Get())
    {
        SIPCSettings fast = mSaved;
        fast.connectAttempts = 1;
        fast.connectRetryIntervalMs = 10;
        if (ackTimeoutMs != 0)
            fast.ackTimeoutMs = ackTimeoutMs;
        GIPCSettings::Set(fast);
    }
    ~FcFastIPCSettings() { GIPCSettings::Set(mSaved); }

private:
    SIPCSettings mSaved;
};
