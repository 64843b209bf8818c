#pragma once

// GNotificationCenter: the GUI's notification center. A post reaches every
// observer registered for its name (and, when the observer named one, for
// its sender). An observer is called on the posting thread, or, when it
// registered with kDelivery_MainThread (views do), on the main thread: a
// post from another thread is then queued for the main thread
// (GMainThread::Post). PostWhenIdle queues the post for the main thread when
// it is idle, coalesced by name.
//
// Observers may post, add and remove observers from inside a delivery; an
// observer removed meanwhile gets nothing more, even from a post already
// under way. Any thread may call.

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GDictionary.h"

struct GNotification
{
    std::string name;
    // The sender's identity, matched against an observer's sender filter.
    const void* sender = nullptr;
    // The notification's object as receivers read it (an operation ...).
    std::any object;
    GDictionaryPtr userInfo;
};

class GNotificationCenter
{
public:
    typedef std::function<void(const GNotification&)> FObserver;
    enum EDelivery
    {
        kDelivery_PostingThread,
        kDelivery_MainThread
    };

    static GNotificationCenter& Default();

    // A null sender observes the name from every sender.
    void AddObserver(const void* observer, const std::string& name, const void* sender, FObserver callback,
                     EDelivery delivery = kDelivery_PostingThread);
    // Every registration of the observer.
    void RemoveObserver(const void* observer);
    void RemoveObserver(const void* observer, const std::string& name, const void* sender);

    void Post(const GNotification& notification);
    void PostWhenIdle(const GNotification& notification);

private:
    struct SEntry
    {
        const void* observer;
        std::string name;
        const void* sender;
        FObserver callback;
        EDelivery delivery;
        // Set once the registration is removed; read before each delivery
        // without a lock, as posts come by the thousand.
        std::atomic<bool> removed{false};
    };
    void Deliver(const std::shared_ptr<SEntry>& entry, const GNotification& notification);

    std::mutex mLock;
    std::vector<std::shared_ptr<SEntry>> mEntries;
};
