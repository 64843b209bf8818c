#pragma once

// GInstalledFactory<T>: the factory of T that an upper layer installs for a
// lower one (the font manager's font-analysis helper and font adder live in
// the intake layer above it). Set before the agent's tasks start, or
// between tests; Create from any thread. Without a factory Create gives null.

#include <functional>
#include <memory>
#include <mutex>

template <class T>
class GInstalledFactory
{
public:
    typedef std::function<std::unique_ptr<T>()> TFactory;

    static void Set(const TFactory& factory)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Stored() = factory;
    }
    static std::unique_ptr<T> Create()
    {
        TFactory factory;
        {
            std::lock_guard<std::mutex> guard(Lock());
            factory = Stored();
        }
        return factory ? factory() : std::unique_ptr<T>();
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex sLock;
        return sLock;
    }
    static TFactory& Stored()
    {
        static TFactory sFactory;
        return sFactory;
    }
};
