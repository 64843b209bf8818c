#include "GAgentOutbox.h"

#include <algorithm>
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

GAgentOutbox::GAgentOutbox(TDeliver deliver)
    : mDeliver([deliver = std::move(deliver)](const std::string& recipient, TBytes bytes, bool bWaitForAck,
                                              TFinished finished)
               { finished(deliver(recipient, *bytes, bWaitForAck)); })
{
}

GAgentOutbox::GAgentOutbox(SAsyncDelivery, TDeliverAsync deliver, TOwnerOf ownerOf)
    : mDeliver(std::move(deliver)), mOwnerOf(std::move(ownerOf))
{
}

GAgentOutbox::~GAgentOutbox()
{
    Stop();
}

void GAgentOutbox::Stop()
{
    TCompletions failed;
    std::unique_lock<std::mutex> guard(mLock);
    if (!mStopping)
    {
        mStopping = true;
        for (auto& entry : mLanes)
            FailQueued(entry.second, nullptr, CoreErrorCodes::kStopped, failed);
        mWaiting.clear();
        mWork.notify_all();
    }
    // Each thread ends after its current message.
    mThreadsEnded.wait(guard, [this] { return mThreadCount == 0; });
    // A delivery that ended while its lane waited for a thread is
    // completed here; one still under way is when it ends.
    std::vector<std::string> ended;
    for (const auto& entry : mLanes)
    {
        if (entry.second.bHasInFlight && entry.second.bResultReady)
            ended.push_back(entry.first);
    }
    for (const std::string& lane : ended)
    {
        FinishInFlight(guard, lane);
        EndTurn(lane);
    }
    guard.unlock();
    Complete(failed);
}

TUInt32 GAgentOutbox::CheckNewLane(const std::string& lane, const std::string& recipient, TUInt32 owner)
{
    GLogger& logger = GLogger::GetSharedInstance();
    auto counted = mRecipientLaneCounts.find(recipient);
    if (counted != mRecipientLaneCounts.end() && counted->second >= kMaxLanesPerRecipient)
    {
        logger.Log(kLogId, RefusalLevel(kRefusal_RecipientLanes),
                   "%zu lanes of messages to %s wait: one more (%s) refused", counted->second, recipient.c_str(),
                   lane.c_str());
        return kQueueFull;
    }
    if (mOwnerOf)
    {
        auto use = mOwnerUse.find(owner);
        const size_t ownerLanes = use == mOwnerUse.end() ? 0 : use->second.lanes;
        if (ownerLanes >= kMaxLanesPerOwner || (ownerLanes >= kFewLanes && mLanes.size() + kReservedLanes >= kMaxLanes))
        {
            logger.Log(kLogId, RefusalLevel(kRefusal_OwnerLanes),
                       "%zu lanes of messages to the receivers of process %u wait: one more (%s) refused", ownerLanes,
                       owner, lane.c_str());
            return kQueueFull;
        }
    }
    if (mLanes.size() < kMaxLanes)
        return CoreErrorCodes::kSuccess;
    logger.Log(kLogId, RefusalLevel(kRefusal_Lanes), "%zu lanes of messages wait: one more for %s refused",
               mLanes.size(), lane.c_str());
    return kQueueFull;
}

TUInt32 GAgentOutbox::CheckBounds(const std::string& lane, const SLane* entry, const std::string& recipient,
                                  TUInt32 owner, size_t bytes, bool bFirst)
{
    // The agent's stop goes out whatever its clients left waiting.
    if (entry == nullptr)
        return bFirst ? CoreErrorCodes::kSuccess : CheckNewLane(lane, recipient, owner);
    // A message larger than the bound still goes alone.
    if (entry->messages.empty())
        return CoreErrorCodes::kSuccess;
    GLogger& logger = GLogger::GetSharedInstance();
    if (entry->messages.size() >= kMaxQueuedMessages || entry->bytes + bytes > kMaxQueuedBytes)
    {
        logger.Log(kLogId, RefusalLevel(kRefusal_LaneMessages),
                   "%zu messages (%zu bytes) of %s not taken yet: one more dropped", entry->messages.size(),
                   entry->bytes, lane.c_str());
        return kQueueFull;
    }
    auto use = mOwnerOf ? mOwnerUse.find(entry->owner) : mOwnerUse.end();
    if (use != mOwnerUse.end() &&
        (use->second.messages >= kMaxOwnerQueuedMessages || use->second.bytes + bytes > kMaxOwnerQueuedBytes))
    {
        logger.Log(kLogId, RefusalLevel(kRefusal_OwnerMessages),
                   "%zu messages (%zu bytes) to the receivers of process %u wait: one more of %s dropped",
                   use->second.messages, use->second.bytes, entry->owner, lane.c_str());
        return kQueueFull;
    }
    if (mTotalMessages >= kMaxTotalQueuedMessages || mTotalBytes + bytes > kMaxTotalQueuedBytes)
    {
        logger.Log(kLogId, RefusalLevel(kRefusal_Messages),
                   "%zu messages (%zu bytes) wait in all: one more of %s (%zu waiting) dropped", mTotalMessages,
                   mTotalBytes, lane.c_str(), entry->messages.size());
        return kQueueFull;
    }
    return CoreErrorCodes::kSuccess;
}

GLogger::LoggingLevel GAgentOutbox::RefusalLevel(ERefusal kind)
{
    const auto now = std::chrono::steady_clock::now();
    auto& told = mRefusalToldAt[kind];
    if (told != std::chrono::steady_clock::time_point() && now - told < std::chrono::milliseconds(kRefusalLogMs))
        return GLogger::kLoggingLevel_Debug;
    told = now;
    return GLogger::kLoggingLevel_Warning;
}

GAgentOutbox::SOwnerUse* GAgentOutbox::OwnerUseOf(const SLane& entry)
{
    if (!mOwnerOf)
        return nullptr;
    auto use = mOwnerUse.find(entry.owner);
    return use == mOwnerUse.end() ? nullptr : &use->second;
}

void GAgentOutbox::CountOwned(const SLane& entry, size_t bytes, bool bIn)
{
    SOwnerUse* use = OwnerUseOf(entry);
    if (use == nullptr)
        return;
    if (bIn)
    {
        ++use->messages;
        use->bytes += bytes;
    }
    else
    {
        --use->messages;
        use->bytes -= bytes;
    }
}

TUInt32 GAgentOutbox::Queue(const std::string& lane, const std::string& recipient, std::vector<char> bytes,
                            bool bWaitForAck, TDone done, bool bFirst)
{
    // Asked before the lock: the owner's table guards itself.
    const TUInt32 owner = mOwnerOf ? mOwnerOf(recipient) : 0;
    std::lock_guard<std::mutex> guard(mLock);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mStopping, CoreErrorCodes::kStopped);
    auto found = mLanes.find(lane);
    CHK_ERR(
        GLogger::kLoggingLevel_Debug, kLogId,
        CheckBounds(lane, found == mLanes.end() ? nullptr : &found->second, recipient, owner, bytes.size(), bFirst));
    if (found == mLanes.end())
    {
        found = mLanes.emplace(lane, SLane()).first;
        found->second.recipient = recipient;
        found->second.owner = owner;
        ++mRecipientLaneCounts[recipient];
        if (mOwnerOf)
            ++mOwnerUse[owner].lanes;
    }
    SLane& entry = found->second;
    entry.bytes += bytes.size();
    mTotalBytes += bytes.size();
    ++mTotalMessages;
    CountOwned(entry, bytes.size(), true);
    entry.messages.push_back(
        SMessage{recipient, std::make_shared<const std::vector<char>>(std::move(bytes)), bWaitForAck, std::move(done)});
    entry.bFirst = entry.bFirst || bFirst;
    if (entry.bBeingDelivered)
        return CoreErrorCodes::kSuccess;
    if (bFirst)
    {
        // Ahead of the others, whether or not it waited already.
        auto waiting = std::find(mWaiting.begin(), mWaiting.end(), lane);
        if (waiting != mWaiting.end())
            mWaiting.erase(waiting);
        mWaiting.push_front(lane);
    }
    else if (entry.messages.size() == 1)
    {
        mWaiting.push_back(lane);
    }
    else
    {
        return CoreErrorCodes::kSuccess;
    }
    StartThreadIfNeeded(bFirst);
    mWork.notify_one();
    return CoreErrorCodes::kSuccess;
}

void GAgentOutbox::StartThreadIfNeeded(bool bPastBound)
{
    // A thread for each lane waiting, up to the bound: one that is idle now
    // may be about to take a lane that will hang.
    if (mWaiting.size() <= mIdleThreads || (mThreadCount >= kMaxDeliveryThreads && !bPastBound))
        return;
    try
    {
        std::thread([this] { RunDeliveryThread(); }).detach();
        ++mThreadCount;
        ++mIdleThreads;
    }
    catch (const std::system_error&)
    {
        // The threads there are serve it in turn.
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, mThreadCount == 0, CoreErrorCodes::kError);
    }
}

TUInt32 GAgentOutbox::WaitUntilDelivered(TUInt32 milliseconds)
{
    std::unique_lock<std::mutex> guard(mLock);
    const bool bDone = mDelivered.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                           [this] { return mLanes.empty() && mActiveDeliveries == 0; });
    return bDone ? CoreErrorCodes::kSuccess : GTimedWaitable::kWaitTimedOutErr;
}

TUInt32 GAgentOutbox::GetThreadCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mThreadCount;
}

void GAgentOutbox::RunDeliveryThread()
{
    GThread::SetCurrentThreadName("Agent outbox");
    std::unique_lock<std::mutex> guard(mLock);
    for (;;)
    {
        const bool bWork = mWork.wait_for(guard, std::chrono::milliseconds(kIdleThreadMs),
                                          [this] { return mStopping || !mWaiting.empty(); });
        if (mStopping || !bWork)
            break;
        const std::string lane = mWaiting.front();
        mWaiting.pop_front();
        --mIdleThreads;
        DeliverTurn(guard, lane);
        ++mIdleThreads;
    }
    --mIdleThreads;
    --mThreadCount;
    // The last touch of the outbox: Stop may destroy it as soon as the lock
    // is given back.
    mThreadsEnded.notify_all();
}

void GAgentOutbox::DeliverTurn(std::unique_lock<std::mutex>& guard, const std::string& lane)
{
    auto it = mLanes.find(lane);
    if (it == mLanes.end())
        return;
    if (!it->second.bBeingDelivered)
    {
        it->second.bBeingDelivered = true;
        ++mActiveDeliveries;
    }
    for (size_t n = 0; n < kMessagesPerTurn; ++n)
    {
        SLane& entry = mLanes[lane];
        if (entry.bHasInFlight)
        {
            if (!SettleInFlight(guard, lane))
                return;
            continue;
        }
        if (mStopping || entry.messages.empty())
            break;
        entry.inFlight = std::move(entry.messages.front());
        entry.messages.pop_front();
        entry.bHasInFlight = true;
        entry.bResultReady = false;
        entry.bytes -= entry.inFlight.bytes->size();
        mTotalBytes -= entry.inFlight.bytes->size();
        --mTotalMessages;
        CountOwned(entry, entry.inFlight.bytes->size(), false);
        const std::string recipient = entry.inFlight.recipient;
        const TBytes bytes = entry.inFlight.bytes;
        const bool bWaitForAck = entry.inFlight.bWaitForAck;
        guard.unlock();
        mDeliver(recipient, bytes, bWaitForAck, [this, lane](TUInt32 err) { OnDelivered(lane, err); });
        guard.lock();
    }
    // The turn's last delivery is the lane's until it ends.
    if (!SettleInFlight(guard, lane))
        return;
    EndTurn(lane);
}

bool GAgentOutbox::SettleInFlight(std::unique_lock<std::mutex>& guard, const std::string& lane)
{
    SLane& entry = mLanes[lane];
    if (!entry.bHasInFlight)
        return true;
    if (!entry.bResultReady)
    {
        // The lane waits for its delivery without this thread.
        entry.bAwaiting = true;
        return false;
    }
    FinishInFlight(guard, lane);
    return true;
}

void GAgentOutbox::OnDelivered(const std::string& lane, TUInt32 err)
{
    std::unique_lock<std::mutex> guard(mLock);
    auto it = mLanes.find(lane);
    if (it == mLanes.end() || !it->second.bHasInFlight)
        return;
    SLane& entry = it->second;
    entry.result = err;
    entry.bResultReady = true;
    // Inside the call that started it, the delivering thread goes on.
    if (!entry.bAwaiting)
        return;
    entry.bAwaiting = false;
    if (mStopping)
    {
        // No thread takes turns any more: the message is completed here.
        FinishInFlight(guard, lane);
        EndTurn(lane);
        return;
    }
    // Its next message goes before the lanes that waited meanwhile: the lane
    // had its turn when the delivery began.
    mWaiting.push_front(lane);
    StartThreadIfNeeded();
    mWork.notify_one();
}

void GAgentOutbox::FinishInFlight(std::unique_lock<std::mutex>& guard, const std::string& lane)
{
    SLane& entry = mLanes[lane];
    SMessage message = std::move(entry.inFlight);
    const TUInt32 err = entry.result;
    entry.bHasInFlight = false;
    entry.bResultReady = false;
    TCompletions completions;
    if (message.done)
        completions.emplace_back(std::move(message.done), err);
    if (err != CoreErrorCodes::kSuccess)
        FailQueued(mLanes[lane], &message.recipient, err, completions);
    if (!completions.empty())
    {
        guard.unlock();
        Complete(completions);
        guard.lock();
    }
}

void GAgentOutbox::EndTurn(const std::string& lane)
{
    auto it = mLanes.find(lane);
    if (it != mLanes.end() && it->second.bBeingDelivered)
    {
        it->second.bBeingDelivered = false;
        --mActiveDeliveries;
        if (it->second.messages.empty())
        {
            auto counted = mRecipientLaneCounts.find(it->second.recipient);
            if (counted != mRecipientLaneCounts.end() && --counted->second == 0)
                mRecipientLaneCounts.erase(counted);
            auto use = mOwnerUse.find(it->second.owner);
            if (mOwnerOf && use != mOwnerUse.end() && --use->second.lanes == 0)
                mOwnerUse.erase(use);
            mLanes.erase(it);
        }
        else if (!mStopping)
        {
            // The others' turn first, unless this lane goes before them.
            if (it->second.bFirst)
                mWaiting.push_front(lane);
            else
                mWaiting.push_back(lane);
            StartThreadIfNeeded(it->second.bFirst);
            mWork.notify_one();
        }
    }
    if (mLanes.empty() && mActiveDeliveries == 0)
        mDelivered.notify_all();
}

void GAgentOutbox::FailQueued(SLane& entry, const std::string* recipient, TUInt32 err, TCompletions& failed)
{
    size_t nDropped = 0;
    for (auto it = entry.messages.begin(); it != entry.messages.end();)
    {
        if (recipient != nullptr && it->recipient != *recipient)
        {
            ++it;
            continue;
        }
        if (it->done)
            failed.emplace_back(std::move(it->done), err);
        entry.bytes -= it->bytes->size();
        mTotalBytes -= it->bytes->size();
        --mTotalMessages;
        CountOwned(entry, it->bytes->size(), false);
        ++nDropped;
        it = entry.messages.erase(it);
    }
    if (nDropped != 0)
        GLogger::GetSharedInstance().LogDebug(kLogId, "Dropping %zu messages queued behind a failed delivery",
                                              nDropped);
}

void GAgentOutbox::Complete(TCompletions& completions)
{
    for (auto& completion : completions)
        completion.first(completion.second);
    completions.clear();
}
