// Reference counts, type ids, equality and hashing of every object, and the
// two booleans.
#include "CFLiteObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace CFLite {

void Fatal(const char* function, const char* what)
{
    std::fprintf(stderr, "cf-lite: %s: %s\n", function, what);
    std::fflush(stderr);
    std::abort();
}

const CFLiteObject* ObjectOf(CFTypeRef cf, const char* function)
{
    if (cf == nullptr)
        Fatal(function, "NULL object");
    return static_cast<const CFLiteObject*>(cf);
}

CFHashCode HashBytes(const void* bytes, size_t count)
{
    // FNV-1a, 64-bit.
    uint64_t hash = 14695981039346656037ULL;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ULL;
    }
    return static_cast<CFHashCode>(hash);
}

CFHashCode HashInteger(int64_t value)
{
    // The splitmix64 finaliser: neighbouring integers land far apart.
    uint64_t x = static_cast<uint64_t>(value);
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return static_cast<CFHashCode>(x);
}

} // namespace CFLite

using namespace CFLite;

bool __CFBoolean::Equals(const CFLiteObject& other) const
{
    return value == static_cast<const __CFBoolean&>(other).value;
}

CFHashCode __CFBoolean::Hash() const
{
    return value ? 1 : 0;
}

namespace {
// Constant-initialised, so that they are whole before any library's static
// constructors run.
constinit __CFBoolean gTrue(true);
constinit __CFBoolean gFalse(false);
} // namespace

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFBooleanRef kCFBooleanTrue = &gTrue;
const CFBooleanRef kCFBooleanFalse = &gFalse;

CFTypeRef CFRetain(CFTypeRef cf)
{
    const CFLiteObject* object = ObjectOf(cf, "CFRetain");
    if (!object->immortal) {
        // A new reference is made from one already held: no ordering needed.
        CFIndex before = const_cast<CFLiteObject*>(object)->refCount.fetch_add(1, std::memory_order_relaxed);
        Require(before > 0, "CFRetain", "object already destroyed");
    }
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    const CFLiteObject* object = ObjectOf(cf, "CFRelease");
    if (object->immortal)
        return;
    auto* o = const_cast<CFLiteObject*>(object);
    // Release order for the writes made through this reference, acquire
    // for the thread that then destroys the object.
    CFIndex before = o->refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1)
        delete o;
    else
        Require(before > 1, "CFRelease", "object released more often than retained");
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    const CFLiteObject* object = ObjectOf(cf, "CFGetRetainCount");
    if (object->immortal)
        return std::numeric_limits<CFIndex>::max();
    return object->refCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    return ObjectOf(cf, "CFGetTypeID")->typeID;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    const CFLiteObject* a = ObjectOf(cf1, "CFEqual");
    const CFLiteObject* b = ObjectOf(cf2, "CFEqual");
    if (a == b)
        return true;
    if (a->typeID != b->typeID)
        return false;
    return a->Equals(*b);
}

CFHashCode CFHash(CFTypeRef cf)
{
    return ObjectOf(cf, "CFHash")->Hash();
}

CFTypeID CFBooleanGetTypeID(void)
{
    return kTypeID_Boolean;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    return Checked<const __CFBoolean>(boolean, "CFBooleanGetValue")->value;
}

} // extern "C"
