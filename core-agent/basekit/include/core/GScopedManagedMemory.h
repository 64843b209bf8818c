#pragma once

// GScopedManagedMemory: a scope around code that makes temporary OS objects.
// On macOS it opened an autorelease pool; Linux has no such pools, so the
// scope is kept for the callers' structure and costs nothing. A local object
// of one function on one thread.

#include <boost/noncopyable.hpp>

class GScopedManagedMemory : private boost::noncopyable
{
public:
    GScopedManagedMemory();
    ~GScopedManagedMemory();

private:
    void OSSetupManagedMemory();
    void OSTearDownManagedMemory();

    void* mOSManagedMemory;
};
