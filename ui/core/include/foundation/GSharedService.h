#pragma once

// GSharedService<T>: the one process-wide implementation of a GUI service
// interface (alerts, strings, the application shell ...), installed by the
// program at start-up or by a test, and read by the code that calls it. Any
// thread may read; a reader keeps what it got alive for its call.

#include <memory>
#include <mutex>

template <typename T>
class GSharedService
{
public:
    // The service replaced goes after the lock is let go: its end may join
    // threads that read this service meanwhile.
    static void Install(std::shared_ptr<T> service)
    {
        {
            std::lock_guard<std::mutex> guard(Slot().lock);
            Slot().service.swap(service);
        }
        service.reset();
    }
    // Null while none is installed.
    static std::shared_ptr<T> Get()
    {
        std::lock_guard<std::mutex> guard(Slot().lock);
        return Slot().service;
    }

private:
    struct SSlot
    {
        std::mutex lock;
        std::shared_ptr<T> service;
    };
    static SSlot& Slot()
    {
        static SSlot slot;
        return slot;
    }
};
