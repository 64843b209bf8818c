/*
 * Runs notices one at a time, in the order they were queued. Post queues a notice under mLock and
 * sees to it that somebody sends it; Send takes each one out under the lock but runs it outside,
 * so that more can be handed over meanwhile.
 */
#include "GTaskNoticeSender.h"

#include <system_error>
#include <thread>

GTaskNoticeSender& GTaskNoticeSender::GetSharedInstance()
{
    static GTaskNoticeSender* const sender = new GTaskNoticeSender();
    return *sender;
}

std::shared_future<TUInt32> GTaskNoticeSender::Post(std::function<TUInt32()> notice)
{
    std::packaged_task<TUInt32()> job(std::move(notice));
    std::shared_future<TUInt32> result = job.get_future().share();
    bool bSendHere = false;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mNotices.push_back(std::move(job));
        // One sender at a time keeps the order: the thread is started only
        // while no caller sends the queue, and no caller sends once it runs.
        if (!mThreadStarted && !mSending)
        {
            try
            {
                // The new thread first needs mLock, which is held here, so it finds the notice
                // already queued.
                std::thread([this] { Send(true); }).detach();
                mThreadStarted = true;
            }
            catch (const std::system_error&)
            {
                mSending = bSendHere = true;
            }
        }
    }
    mQueued.notify_one();
    if (bSendHere)
        Send(false);
    return result;
}

void GTaskNoticeSender::Send(bool bWait)
{
    for (;;)
    {
        std::packaged_task<TUInt32()> job;
        {
            std::unique_lock<std::mutex> guard(mLock);
            if (bWait)
                mQueued.wait(guard, [this] { return !mNotices.empty(); });
            else if (mNotices.empty())
            {
                // Cleared under the same lock that found the queue empty, so a later Post sees
                // that nobody sends.
                mSending = false;
                return;
            }
            job = std::move(mNotices.front());
            mNotices.pop_front();
        }
        job();
    }
}
