// Data objects: an owned copy of bytes.
#include "CFLiteObject.h"

#include <cstring>
#include <new>

using namespace CFLite;

bool __CFData::Equals(const CFLiteObject& other) const
{
    return bytes == static_cast<const __CFData&>(other).bytes;
}

CFHashCode __CFData::Hash() const
{
    return HashBytes(bytes.data(), bytes.size());
}

extern "C" {

CFTypeID CFDataGetTypeID(void)
{
    return kTypeID_Data;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    if (length < 0 || (bytes == nullptr && length > 0))
        return nullptr;
    try {
        auto* d = new __CFData();
        d->bytes.assign(bytes, bytes + length);
        return d;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    return static_cast<CFIndex>(Checked<const __CFData>(theData, "CFDataGetLength")->bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    static const UInt8 kEmpty = 0;
    const __CFData* d = Checked<const __CFData>(theData, "CFDataGetBytePtr");
    return d->bytes.empty() ? &kEmpty : d->bytes.data();
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer)
{
    const __CFData* d = Checked<const __CFData>(theData, "CFDataGetBytes");
    const auto size = static_cast<CFIndex>(d->bytes.size());
    Require(range.location >= 0 && range.length >= 0 && range.location <= size &&
                range.length <= size - range.location,
            "CFDataGetBytes", "range outside the data");
    if (range.length > 0)
        std::memcpy(buffer, d->bytes.data() + range.location, static_cast<size_t>(range.length));
}

} // extern "C"
