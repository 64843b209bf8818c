#include "GAgentOutbox.h"

#include <chrono>
#include <system_error>

#include "GCheck.h"
#include "GLogger.h"
#include "GThread.h"
#include "GWaitable.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
}

GAgentOutbox::GAgentOutbox(TDeliver deliver) : mDeliver(std::move(deliver))
{
}

GAgentOutbox::~GAgentOutbox()
{
    Stop();
}

void GAgentOutbox::Stop()
{
    TCompletions failed;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mStopping)
            return;
        mStopping = true;
        for (auto& entry : mRecipients)
            FailQueued(entry.second, CoreErrorCodes::kStopped, failed);
        mWaiting.clear();
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
    Complete(failed);
}

TUInt32 GAgentOutbox::Queue(const std::string& recipient, std::vector<char> bytes, bool bWaitForAck, TDone done)
{
    std::lock_guard<std::mutex> guard(mLock);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mStopping, CoreErrorCodes::kStopped);
    SRecipient& entry = mRecipients[recipient];
    // A message larger than the bound still goes alone.
    if (!entry.messages.empty() &&
        (entry.messages.size() >= kMaxQueuedMessages || entry.bytes + bytes.size() > kMaxQueuedBytes))
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "%zu messages (%zu bytes) to %s not taken yet: one more dropped",
                                                entry.messages.size(), entry.bytes, recipient.c_str());
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, kQueueFull);
    }
    entry.bytes += bytes.size();
    entry.messages.push_back(SMessage{std::move(bytes), bWaitForAck, std::move(done)});
    if (entry.bBeingDelivered || entry.messages.size() > 1)
        return CoreErrorCodes::kSuccess;
    mWaiting.push_back(recipient);
    // A thread for each recipient waiting, up to the bound: one that is
    // idle now may be about to take a recipient that will hang.
    if (mWaiting.size() > mIdleThreads && mThreads.size() < kMaxDeliveryThreads)
    {
        try
        {
            mThreads.emplace_back([this] { RunDeliveryThread(); });
            ++mIdleThreads;
        }
        catch (const std::system_error&)
        {
            // The threads there are serve it in turn.
            CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, mThreads.empty(), CoreErrorCodes::kError);
        }
    }
    mWork.notify_one();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentOutbox::WaitUntilDelivered(TUInt32 milliseconds)
{
    std::unique_lock<std::mutex> guard(mLock);
    const bool bDone = mDelivered.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                           [this] { return mRecipients.empty() && mActiveDeliveries == 0; });
    return bDone ? CoreErrorCodes::kSuccess : GTimedWaitable::kWaitTimedOutErr;
}

void GAgentOutbox::RunDeliveryThread()
{
    GThread::SetCurrentThreadName("Agent outbox");
    std::unique_lock<std::mutex> guard(mLock);
    for (;;)
    {
        mWork.wait(guard, [this] { return mStopping || !mWaiting.empty(); });
        if (mStopping)
            return;
        const std::string recipient = mWaiting.front();
        mWaiting.pop_front();
        --mIdleThreads;
        DeliverTurn(guard, recipient);
        ++mIdleThreads;
    }
}

void GAgentOutbox::DeliverTurn(std::unique_lock<std::mutex>& guard, const std::string& recipient)
{
    auto it = mRecipients.find(recipient);
    if (it == mRecipients.end())
        return;
    it->second.bBeingDelivered = true;
    ++mActiveDeliveries;
    for (size_t n = 0; n < kMessagesPerTurn && !mStopping; ++n)
    {
        SRecipient& entry = mRecipients[recipient];
        if (entry.messages.empty())
            break;
        SMessage message = std::move(entry.messages.front());
        entry.messages.pop_front();
        entry.bytes -= message.bytes.size();
        guard.unlock();
        const TUInt32 err = mDeliver(recipient, message.bytes, message.bWaitForAck);
        TCompletions completions;
        if (message.done)
            completions.emplace_back(std::move(message.done), err);
        guard.lock();
        if (err != CoreErrorCodes::kSuccess)
            FailQueued(mRecipients[recipient], err, completions);
        if (!completions.empty())
        {
            guard.unlock();
            Complete(completions);
            guard.lock();
        }
    }
    --mActiveDeliveries;
    it = mRecipients.find(recipient);
    if (it != mRecipients.end())
    {
        it->second.bBeingDelivered = false;
        if (it->second.messages.empty())
            mRecipients.erase(it);
        else if (!mStopping)
        {
            // The others' turn first.
            mWaiting.push_back(recipient);
            mWork.notify_one();
        }
    }
    if (mRecipients.empty() && mActiveDeliveries == 0)
        mDelivered.notify_all();
}

void GAgentOutbox::FailQueued(SRecipient& entry, TUInt32 err, TCompletions& failed)
{
    if (!entry.messages.empty())
        GLogger::GetSharedInstance().LogDebug(kLogId, "Dropping %zu messages queued behind a failed delivery",
                                              entry.messages.size());
    for (SMessage& message : entry.messages)
    {
        if (message.done)
            failed.emplace_back(std::move(message.done), err);
    }
    entry.messages.clear();
    entry.bytes = 0;
}

void GAgentOutbox::Complete(TCompletions& completions)
{
    for (auto& completion : completions)
        completion.first(completion.second);
    completions.clear();
}
