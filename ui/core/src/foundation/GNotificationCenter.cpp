#include "GNotificationCenter.h"

#include <boost/container/small_vector.hpp>

#include "GMainThread.h"

GNotificationCenter& GNotificationCenter::Default()
{
    // Never destroyed: the shared objects of the process (the operation
    // queue, the controllers) remove their observers as they go at its exit,
    // after a center that was itself a static would have gone.
    static GNotificationCenter* const center = new GNotificationCenter;
    return *center;
}

void GNotificationCenter::AddObserver(const void* observer, const std::string& name, const void* sender,
                                      FObserver callback, EDelivery delivery)
{
    auto entry = std::make_shared<SEntry>();
    entry->observer = observer;
    entry->name = name;
    entry->sender = sender;
    entry->callback = std::move(callback);
    entry->delivery = delivery;
    std::lock_guard<std::mutex> guard(mLock);
    mEntries.push_back(std::move(entry));
}

void GNotificationCenter::RemoveObserver(const void* observer)
{
    std::vector<std::shared_ptr<SEntry>> removed;
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (auto it = mEntries.begin(); it != mEntries.end();)
        {
            if ((*it)->observer == observer)
            {
                removed.push_back(*it);
                it = mEntries.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    for (const auto& entry : removed)
        entry->removed.store(true, std::memory_order_release);
}

void GNotificationCenter::RemoveObserver(const void* observer, const std::string& name, const void* sender)
{
    std::vector<std::shared_ptr<SEntry>> removed;
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (auto it = mEntries.begin(); it != mEntries.end();)
        {
            if ((*it)->observer == observer && (*it)->name == name && (*it)->sender == sender)
            {
                removed.push_back(*it);
                it = mEntries.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    for (const auto& entry : removed)
        entry->removed.store(true, std::memory_order_release);
}

void GNotificationCenter::Deliver(const std::shared_ptr<SEntry>& entry, const GNotification& notification)
{
    if (entry->removed.load(std::memory_order_acquire))
        return;
    // The callback is never changed once registered, and the caller's
    // reference keeps the entry alive: it is called without a copy.
    entry->callback(notification);
}

void GNotificationCenter::Post(const GNotification& notification)
{
    // A name has few observers: they are gathered without a block of their
    // own, and the main thread is looked up only for one that asks for it.
    boost::container::small_vector<std::shared_ptr<SEntry>, 4> matching;
    bool toMainThread = false;
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (const auto& entry : mEntries)
            if (entry->name == notification.name && (entry->sender == nullptr || entry->sender == notification.sender))
            {
                matching.push_back(entry);
                toMainThread = toMainThread || entry->delivery == kDelivery_MainThread;
            }
    }
    const std::shared_ptr<GMainThread> mainThread = toMainThread ? GMainThread::GetShared() : nullptr;
    for (const auto& entry : matching)
    {
        if (entry->delivery == kDelivery_MainThread && mainThread && !mainThread->IsMainThread())
            mainThread->Post([this, entry, notification] { Deliver(entry, notification); });
        else
            Deliver(entry, notification);
    }
}

void GNotificationCenter::PostWhenIdle(const GNotification& notification)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread)
    {
        Post(notification);
        return;
    }
    mainThread->PostWhenIdle(notification.name, [this, notification] { Post(notification); });
}
