// Reading XML property lists.
#include "CoreFoundationLite.h"

extern "C" CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef, CFOptionFlags,
                                                             CFStringRef* errorString)
{
    if (errorString)
        *errorString = nullptr;
    return nullptr;
}
