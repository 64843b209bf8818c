// Writing XML property lists.
#include "CoreFoundationLite.h"

extern "C" CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef)
{
    return nullptr;
}
