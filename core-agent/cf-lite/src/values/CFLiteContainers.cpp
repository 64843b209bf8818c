// Arrays and dictionaries, holding their values through the callbacks they
// were made with; the standard callbacks retain objects and compare them by
// content.
#include "CFLiteObject.h"

#include <cstring>
#include <new>

using namespace CFLite;

namespace {

const void* RetainValue(CFAllocatorRef, const void* value)
{
    return CFRetain(value);
}

void ReleaseValue(CFAllocatorRef, const void* value)
{
    CFRelease(value);
}

Boolean EqualValues(const void* a, const void* b)
{
    return CFEqual(a, b);
}

CFHashCode HashValue(const void* value)
{
    return CFHash(value);
}

// Room for one more element, doubling when full: reserve() of exactly one
// more would reallocate on every append and make building a list quadratic.
template <typename V> void ReserveOneMore(V& v)
{
    if (v.size() == v.capacity())
        v.reserve(v.size() < 8 ? 8 : v.size() * 2);
}

} // namespace

extern "C" {
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainValue, ReleaseValue, nullptr, EqualValues};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainValue, ReleaseValue, nullptr,
                                                               EqualValues, HashValue};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainValue, ReleaseValue,
                                                                   nullptr, EqualValues};
}

// ---------------------------------------------------------------------------
// Arrays

__CFArray::__CFArray(const CFArrayCallBacks* cb, bool isMutable)
    : CFLiteObject(kTypeID), callBacks(cb ? *cb : CFArrayCallBacks{}), isMutable(isMutable)
{
}

__CFArray::~__CFArray()
{
    if (callBacks.release)
        for (const void* v : values)
            callBacks.release(nullptr, v);
}

void __CFArray::Append(const void* value)
{
    ReserveOneMore(values); // so that a failing push_back cannot leak the retain
    values.push_back(callBacks.retain ? callBacks.retain(nullptr, value) : value);
}

bool __CFArray::Equals(const CFLiteObject& other) const
{
    const auto& o = static_cast<const __CFArray&>(other);
    if (values.size() != o.values.size())
        return false;
    for (size_t i = 0; i < values.size(); ++i) {
        bool same = callBacks.equal ? callBacks.equal(values[i], o.values[i]) : values[i] == o.values[i];
        if (!same)
            return false;
    }
    return true;
}

CFHashCode __CFArray::Hash() const
{
    // The count: cheap, and agrees with every equality the callbacks may define.
    return values.size();
}

extern "C" {

CFTypeID CFArrayGetTypeID(void)
{
    return kTypeID_Array;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks)
{
    if (numValues < 0 || (values == nullptr && numValues > 0))
        return nullptr;
    __CFArray* a = nullptr;
    try {
        a = new __CFArray(callBacks, false);
        a->values.reserve(static_cast<size_t>(numValues));
        for (CFIndex i = 0; i < numValues; ++i)
            a->Append(values[i]);
        return a;
    } catch (const std::bad_alloc&) {
        delete a;
        return nullptr;
    }
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks)
{
    try {
        auto* a = new __CFArray(callBacks, true);
        if (capacity > 0 && capacity <= 1 << 20)
            a->values.reserve(static_cast<size_t>(capacity));
        return a;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    return static_cast<CFIndex>(Checked<const __CFArray>(theArray, "CFArrayGetCount")->values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    const __CFArray* a = Checked<const __CFArray>(theArray, "CFArrayGetValueAtIndex");
    Require(idx >= 0 && idx < static_cast<CFIndex>(a->values.size()), "CFArrayGetValueAtIndex",
            "index outside the array");
    return a->values[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value)
{
    __CFArray* a = Checked<__CFArray>(theArray, "CFArrayAppendValue");
    Require(a->isMutable, "CFArrayAppendValue", "array is immutable");
    a->Append(value);
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value)
{
    __CFArray* a = Checked<__CFArray>(theArray, "CFArraySetValueAtIndex");
    Require(a->isMutable, "CFArraySetValueAtIndex", "array is immutable");
    Require(idx >= 0 && static_cast<size_t>(idx) <= a->values.size(), "CFArraySetValueAtIndex", "index out of range");
    if (static_cast<size_t>(idx) == a->values.size()) {
        a->Append(value);
        return;
    }
    const void* old = a->values[static_cast<size_t>(idx)];
    a->values[static_cast<size_t>(idx)] = a->callBacks.retain ? a->callBacks.retain(nullptr, value) : value;
    // Released after the retain: value may be the same object.
    if (a->callBacks.release)
        a->callBacks.release(nullptr, old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx)
{
    __CFArray* a = Checked<__CFArray>(theArray, "CFArrayRemoveValueAtIndex");
    Require(a->isMutable, "CFArrayRemoveValueAtIndex", "array is immutable");
    Require(idx >= 0 && static_cast<size_t>(idx) < a->values.size(), "CFArrayRemoveValueAtIndex", "index out of range");
    const void* removed = a->values[static_cast<size_t>(idx)];
    a->values.erase(a->values.begin() + idx);
    if (a->callBacks.release)
        a->callBacks.release(nullptr, removed);
}

} // extern "C"

// ---------------------------------------------------------------------------
// Dictionaries

__CFDictionary::__CFDictionary(const CFDictionaryKeyCallBacks* keyCB,
                               const CFDictionaryValueCallBacks* valueCB, bool isMutable)
    : CFLiteObject(kTypeID),
      keyCallBacks(keyCB ? *keyCB : CFDictionaryKeyCallBacks{}),
      valueCallBacks(valueCB ? *valueCB : CFDictionaryValueCallBacks{}),
      isMutable(isMutable)
{
}

__CFDictionary::~__CFDictionary()
{
    for (const auto& [key, value, hash] : entries) {
        if (keyCallBacks.release)
            keyCallBacks.release(nullptr, key);
        if (valueCallBacks.release)
            valueCallBacks.release(nullptr, value);
    }
}

CFHashCode __CFDictionary::HashOf(const void* key) const
{
    return keyCallBacks.hash ? keyCallBacks.hash(key) : static_cast<CFHashCode>(reinterpret_cast<uintptr_t>(key));
}

ptrdiff_t __CFDictionary::Find(const void* key) const
{
    const CFHashCode hash = HashOf(key);
    auto matches = [&](size_t at) {
        const SEntry& entry = entries[at];
        if (entry.hash != hash)
            return false;
        return entry.first == key || (keyCallBacks.equal && keyCallBacks.equal(entry.first, key));
    };
    if (!indexed) {
        for (size_t at = 0; at < entries.size(); ++at)
            if (matches(at))
                return static_cast<ptrdiff_t>(at);
        return -1;
    }
    auto [first, last] = index.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (matches(it->second))
            return static_cast<ptrdiff_t>(it->second);
    return -1;
}

void __CFDictionary::Put(const void* key, const void* value, bool replace)
{
    ptrdiff_t at = Find(key);
    if (at >= 0) {
        if (!replace)
            return;
        const void* old = entries[static_cast<size_t>(at)].second;
        entries[static_cast<size_t>(at)].second =
            valueCallBacks.retain ? valueCallBacks.retain(nullptr, value) : value;
        // Released after the retain: value may be the same object.
        if (valueCallBacks.release)
            valueCallBacks.release(nullptr, old);
        return;
    }
    const CFHashCode hash = HashOf(key);
    // Room first, so that a failing allocation cannot leave a retained pair behind.
    ReserveOneMore(entries);
    if (!indexed && entries.size() + 1 >= kIndexedFrom) {
        index.reserve(entries.size() * 2 + 2);
        for (size_t at = 0; at < entries.size(); ++at)
            index.emplace(entries[at].hash, at);
        indexed = true;
    }
    auto slot = indexed ? index.emplace(hash, entries.size()) : index.end();
    try {
        const void* k = keyCallBacks.retain ? keyCallBacks.retain(nullptr, key) : key;
        const void* v = valueCallBacks.retain ? valueCallBacks.retain(nullptr, value) : value;
        entries.push_back(SEntry{k, v, hash});
    } catch (...) {
        if (indexed)
            index.erase(slot);
        throw;
    }
}

void __CFDictionary::Erase(size_t at)
{
    entries.erase(entries.begin() + static_cast<ptrdiff_t>(at));
    if (!indexed)
        return;
    // The later pairs moved down one place: their index entries follow.
    for (auto it = index.begin(); it != index.end();) {
        if (it->second == at) {
            it = index.erase(it);
            continue;
        }
        if (it->second > at)
            --it->second;
        ++it;
    }
}

bool __CFDictionary::Equals(const CFLiteObject& other) const
{
    const auto& o = static_cast<const __CFDictionary&>(other);
    if (entries.size() != o.entries.size())
        return false;
    for (const auto& [key, value, hash] : entries) {
        ptrdiff_t at = o.Find(key);
        if (at < 0)
            return false;
        const void* theirs = o.entries[static_cast<size_t>(at)].second;
        bool same = valueCallBacks.equal ? valueCallBacks.equal(value, theirs) : value == theirs;
        if (!same)
            return false;
    }
    return true;
}

CFHashCode __CFDictionary::Hash() const
{
    return entries.size();
}

extern "C" {

CFTypeID CFDictionaryGetTypeID(void)
{
    return kTypeID_Dictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (numValues < 0 || ((keys == nullptr || values == nullptr) && numValues > 0))
        return nullptr;
    __CFDictionary* d = nullptr;
    try {
        d = new __CFDictionary(keyCallBacks, valueCallBacks, false);
        for (CFIndex i = 0; i < numValues; ++i)
            d->Put(keys[i], values[i], true);
        return d;
    } catch (const std::bad_alloc&) {
        delete d;
        return nullptr;
    }
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    try {
        auto* d = new __CFDictionary(keyCallBacks, valueCallBacks, true);
        if (capacity > 0 && capacity <= 1 << 20)
            d->entries.reserve(static_cast<size_t>(capacity));
        return d;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDictionaryRef theDict)
{
    const __CFDictionary* source = Checked<__CFDictionary>(theDict, "CFDictionaryCreateMutableCopy");
    __CFDictionary* d = nullptr;
    try {
        d = new __CFDictionary(&source->keyCallBacks, &source->valueCallBacks, true);
        if (capacity > 0 && capacity <= 1 << 20)
            d->entries.reserve(static_cast<size_t>(capacity));
        for (const auto& [key, value, hash] : source->entries)
            d->Put(key, value, true);
        return d;
    } catch (const std::bad_alloc&) {
        delete d;
        return nullptr;
    }
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    return static_cast<CFIndex>(Checked<const __CFDictionary>(theDict, "CFDictionaryGetCount")->entries.size());
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value)
{
    const __CFDictionary* d = Checked<const __CFDictionary>(theDict, "CFDictionaryGetValueIfPresent");
    ptrdiff_t at = d->Find(key);
    if (at < 0)
        return false;
    if (value)
        *value = d->entries[static_cast<size_t>(at)].second;
    return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(theDict, key, &value);
    return value;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key)
{
    return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
    const __CFDictionary* d = Checked<const __CFDictionary>(theDict, "CFDictionaryGetKeysAndValues");
    for (size_t i = 0; i < d->entries.size(); ++i) {
        if (keys)
            keys[i] = d->entries[i].first;
        if (values)
            values[i] = d->entries[i].second;
    }
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = Checked<__CFDictionary>(theDict, "CFDictionaryAddValue");
    Require(d->isMutable, "CFDictionaryAddValue", "dictionary is immutable");
    d->Put(key, value, false);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = Checked<__CFDictionary>(theDict, "CFDictionarySetValue");
    Require(d->isMutable, "CFDictionarySetValue", "dictionary is immutable");
    d->Put(key, value, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key)
{
    __CFDictionary* d = Checked<__CFDictionary>(theDict, "CFDictionaryRemoveValue");
    Require(d->isMutable, "CFDictionaryRemoveValue", "dictionary is immutable");
    const ptrdiff_t at = d->Find(key);
    if (at < 0)
        return;
    const auto removed = d->entries[static_cast<size_t>(at)];
    d->Erase(static_cast<size_t>(at));
    if (d->keyCallBacks.release)
        d->keyCallBacks.release(nullptr, removed.first);
    if (d->valueCallBacks.release)
        d->valueCallBacks.release(nullptr, removed.second);
}

} // extern "C"
