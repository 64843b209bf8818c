#include "GScopedManagedMemory.h"

// No autorelease pools on Linux: nothing to open or drain.
void GScopedManagedMemory::OSSetupManagedMemory()
{
    mOSManagedMemory = nullptr;
}

void GScopedManagedMemory::OSTearDownManagedMemory()
{
    mOSManagedMemory = nullptr;
}
