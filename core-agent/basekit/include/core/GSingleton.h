#pragma once

// One lazily created, process-wide instance of T, made with T's default
// constructor on first use and never destroyed, so that code running in
// exit handlers may still use it. T's constructor runs under the singleton's
// own lock: it may use other singletons but must not ask for its own.
// Any thread may ask for the instance: the first request creates it under
// the lock, later ones read one atomic pointer. What the instance allows
// from several threads is T's own rule.
#include <atomic>

#include "GMutex.h"
#include "GScopedLock.h"

template <class T>
class GSingleton
{
public:
    static T& GetSharedInstance()
    {
        // Trivially destructible, so the fast path still works at exit.
        static std::atomic<T*> sInstance{nullptr};
        T* instance = sInstance.load(std::memory_order_acquire);
        if (instance != nullptr)
        {
            return *instance;
        }
        static GMutex sInstanceLock;
        GScopedLock lock(sInstanceLock, true, new GBlockingLockStrategy());
        instance = sInstance.load(std::memory_order_relaxed);
        if (instance == nullptr)
        {
            // A throwing constructor leaves sInstance null; the next call retries.
            instance = new T();
            sInstance.store(instance, std::memory_order_release);
        }
        return *instance;
    }
};
