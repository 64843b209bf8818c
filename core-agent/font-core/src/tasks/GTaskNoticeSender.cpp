#include "GTaskNoticeSender.h"

#include "GKeptThreads.h"

GTaskNoticeSender& GTaskNoticeSender::GetSharedInstance()
{
    static GTaskNoticeSender* const sender = new GTaskNoticeSender();
    return *sender;
}

std::shared_future<TUInt32> GTaskNoticeSender::Post(std::function<TUInt32()> notice)
{
    std::packaged_task<TUInt32()> job(std::move(notice));
    std::shared_future<TUInt32> result = job.get_future().share();
    bool bStart = false;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mNotices.push_back(std::move(job));
        bStart = !mSending;
        mSending = true;
    }
    // One sender at a time keeps the order; it takes what comes meanwhile.
    if (bStart)
        GKeptThreads::Post([this] { SendQueued(); });
    return result;
}

void GTaskNoticeSender::SendQueued()
{
    for (;;)
    {
        std::packaged_task<TUInt32()> job;
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (mNotices.empty())
            {
                mSending = false;
                return;
            }
            job = std::move(mNotices.front());
            mNotices.pop_front();
        }
        job();
    }
}
