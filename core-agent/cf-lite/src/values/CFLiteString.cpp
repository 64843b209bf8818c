// Strings: UTF-16 code units, with their UTF-8 form kept beside them so
// that CFStringGetCStringPtr hands it out without a copy.
#include "CFLiteEightBit.h"
#include "CFLiteObject.h"
#include "CFLiteUnicode.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

using namespace CFLite;

namespace {

bool AllASCII(const std::u16string& units)
{
    for (char16_t u : units)
        if (u >= 0x80)
            return false;
    return true;
}

// The UTF-16 form of count bytes in a C-text encoding (UTF-8 or ASCII).
bool DecodeBytes(const unsigned char* bytes, size_t count, CFStringEncoding encoding,
                 std::u16string& out)
{
    if (encoding == kCFStringEncodingUTF8)
        return DecodeUTF8(bytes, count, out);
    if (encoding == kCFStringEncodingASCII) {
        std::u16string decoded(count, u'\0');
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] >= 0x80)
                return false;
            decoded[i] = bytes[i];
        }
        out += decoded;
        return true;
    }
    if (IsEightBitEncoding(encoding))
        return DecodeEightBit(bytes, count, encoding, out);
    return false;
}

// The bytes of s in encoding; false when it has no form there.
bool EncodeBytes(const __CFString* s, CFStringEncoding encoding, std::string& out)
{
    if ((encoding == kCFStringEncodingUTF8 && s->hasUTF8) || (encoding == kCFStringEncodingASCII && s->isASCII)) {
        out = s->utf8;
        return true;
    }
    out.clear();
    return IsEightBitEncoding(encoding) && EncodeEightBit(s->units, encoding, out);
}

char16_t Fold(char16_t u)
{
    // ASCII and Latin-1 capitals (not U+00D7, the multiplication sign).
    if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char16_t>(u + 0x20);
    return u;
}

std::u16string Folded(const std::u16string& units)
{
    std::u16string out(units);
    for (char16_t& u : out)
        u = Fold(u);
    return out;
}

CFStringRef NewString(std::u16string units)
{
    try {
        auto* s = new __CFString(false);
        s->AssignUnits(std::move(units));
        return s;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RequireRange(const __CFString* s, CFRange range, const char* function)
{
    Require(range.location >= 0 && range.length >= 0 &&
                range.location <= static_cast<CFIndex>(s->units.size()) &&
                range.length <= static_cast<CFIndex>(s->units.size()) - range.location,
            function, "range outside the string");
}

} // namespace

bool __CFString::Equals(const CFLiteObject& other) const
{
    const auto& o = static_cast<const __CFString&>(other);
    // Two immutable strings of other hashes differ; the hashes are kept, so
    // keys tested again and again are told apart without their texts.
    if (!isMutable && !o.isMutable && Hash() != o.Hash())
        return false;
    return units == o.units;
}

CFHashCode __CFString::Hash() const
{
    CFHashCode hash = knownHash.load(std::memory_order_relaxed);
    if (hash != 0)
        return hash;
    hash = HashBytes(units.data(), units.size() * sizeof(char16_t));
    // A mutable string may change; the rare hash 0 is worked out each time.
    if (!isMutable)
        knownHash.store(hash, std::memory_order_relaxed);
    return hash;
}

void __CFString::AssignUnits(std::u16string newUnits)
{
    units = std::move(newUnits);
    hasUTF8 = EncodeUTF8(units, utf8);
    if (!hasUTF8)
        utf8.clear();
    isASCII = AllASCII(units);
}

void __CFString::AppendValid(const std::u16string& moreUnits, const std::string& moreUTF8)
{
    units += moreUnits;
    if (hasUTF8)
        utf8 += moreUTF8;
    isASCII = isASCII && AllASCII(moreUnits);
}

extern "C" {

CFTypeID CFStringGetTypeID(void)
{
    return kTypeID_String;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding)
{
    if (cStr == nullptr)
        return nullptr;
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(cStr),
                                   static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0))
        return nullptr;
    try {
        std::u16string units;
        if (encoding == kCFStringEncodingUTF16) {
            if (numBytes % 2 != 0)
                return nullptr;
            units.resize(static_cast<size_t>(numBytes / 2));
            if (numBytes > 0)
                std::memcpy(units.data(), bytes, static_cast<size_t>(numBytes));
            if (isExternalRepresentation && !units.empty()) {
                if (units[0] == 0xFEFF) {
                    units.erase(0, 1);
                } else if (units[0] == 0xFFFE) {
                    units.erase(0, 1);
                    for (char16_t& u : units)
                        u = static_cast<char16_t>((u >> 8) | (u << 8));
                }
            }
        } else if (!DecodeBytes(bytes, static_cast<size_t>(numBytes), encoding, units)) {
            return nullptr;
        }
        return NewString(std::move(units));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (chars == nullptr && numChars > 0))
        return nullptr;
    try {
        std::u16string units(static_cast<size_t>(numChars), u'\0');
        if (numChars > 0)
            std::memcpy(units.data(), chars, static_cast<size_t>(numChars) * sizeof(UniChar));
        return NewString(std::move(units));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFLiteStringMakeConstant(const char* cStr)
{
    Require(cStr != nullptr, "CFSTR", "NULL text");
    static std::mutex mutex;
    // Never destroyed: constants stay valid while other libraries' statics go away.
    static auto* constants = new std::unordered_map<std::string, __CFString*>();
    std::lock_guard<std::mutex> lock(mutex);
    auto found = constants->find(cStr);
    if (found != constants->end())
        return found->second;
    std::u16string units;
    Require(DecodeUTF8(reinterpret_cast<const unsigned char*>(cStr), std::strlen(cStr), units), "CFSTR",
            "text is not UTF-8");
    auto* s = new __CFString(false);
    s->AssignUnits(std::move(units));
    s->immortal = true;
    constants->emplace(cStr, s);
    return s;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return new (std::nothrow) __CFString(true);
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    __CFString* s = Checked<__CFString>(theString, "CFStringAppendCString");
    Require(s->isMutable, "CFStringAppendCString", "string is immutable");
    Require(cStr != nullptr, "CFStringAppendCString", "NULL text");
    size_t length = std::strlen(cStr);
    std::u16string more;
    if (!DecodeBytes(reinterpret_cast<const unsigned char*>(cStr), length, encoding, more))
        return;
    s->AppendValid(more, std::string(cStr, length));
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement)
{
    __CFString* s = Checked<__CFString>(theString, "CFStringReplaceAll");
    Require(s->isMutable, "CFStringReplaceAll", "string is immutable");
    const __CFString* with = Checked<const __CFString>(replacement, "CFStringReplaceAll");
    s->AssignUnits(with->units);
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    return static_cast<CFIndex>(Checked<const __CFString>(theString, "CFStringGetLength")->units.size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx)
{
    const __CFString* s = Checked<const __CFString>(theString, "CFStringGetCharacterAtIndex");
    Require(idx >= 0 && idx < static_cast<CFIndex>(s->units.size()), "CFStringGetCharacterAtIndex",
            "index outside the string");
    return s->units[static_cast<size_t>(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    const __CFString* s = Checked<const __CFString>(theString, "CFStringGetCharacters");
    RequireRange(s, range, "CFStringGetCharacters");
    if (range.length > 0)
        std::memcpy(buffer, s->units.data() + range.location,
                    static_cast<size_t>(range.length) * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
    const __CFString* s = Checked<const __CFString>(theString, "CFStringGetCString");
    std::string bytes;
    bool representable = false;
    try {
        representable = EncodeBytes(s, encoding, bytes);
    } catch (const std::bad_alloc&) {
    }
    if (representable && bufferSize > 0 && bytes.size() < static_cast<size_t>(bufferSize)) {
        std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
        return true;
    }
    if (buffer != nullptr && bufferSize > 0)
        buffer[0] = '\0';
    return false;
}

CFStringEncoding CFStringGetSystemEncoding(void)
{
    return kCFStringEncodingUTF8;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, const unsigned char* pStr, CFStringEncoding encoding)
{
    if (pStr == nullptr)
        return nullptr;
    return CFStringCreateWithBytes(nullptr, pStr + 1, pStr[0], encoding, false);
}

Boolean CFStringGetPascalString(CFStringRef theString, unsigned char* buffer, CFIndex bufferSize,
                                CFStringEncoding encoding)
{
    const __CFString* s = Checked<const __CFString>(theString, "CFStringGetPascalString");
    std::string bytes;
    bool representable = false;
    try {
        representable = EncodeBytes(s, encoding, bytes);
    } catch (const std::bad_alloc&) {
    }
    if (representable && bytes.size() <= 255 && bufferSize > 0 &&
        bytes.size() < static_cast<size_t>(bufferSize)) {
        buffer[0] = static_cast<unsigned char>(bytes.size());
        std::memcpy(buffer + 1, bytes.data(), bytes.size());
        return true;
    }
    if (buffer != nullptr && bufferSize > 0)
        buffer[0] = 0;
    return false;
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding)
{
    const __CFString* s = Checked<const __CFString>(theString, "CFStringGetCStringPtr");
    if ((encoding == kCFStringEncodingUTF8 && s->hasUTF8) ||
        (encoding == kCFStringEncodingASCII && s->isASCII))
        return s->utf8.c_str();
    return nullptr;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    CFIndex perUnit;
    switch (encoding) {
    case kCFStringEncodingASCII:
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingISOLatin1:
        perUnit = 1;
        break;
    case kCFStringEncodingNonLossyASCII:
        perUnit = 6;
        break;
    case kCFStringEncodingUTF16:
        perUnit = 2;
        break;
    case kCFStringEncodingUTF8:
        // A surrogate pair (2 units) takes 4 bytes, any other unit at most 3.
        perUnit = 3;
        break;
    default:
        return kCFNotFound;
    }
    if (length < 0 || length > std::numeric_limits<CFIndex>::max() / perUnit)
        return kCFNotFound;
    return length * perUnit;
}

SInt32 CFStringGetIntValue(CFStringRef str)
{
    const std::u16string& u = Checked<const __CFString>(str, "CFStringGetIntValue")->units;
    size_t i = 0;
    while (i < u.size() && (u[i] == u' ' || (u[i] >= u'\t' && u[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < u.size() && (u[i] == u'+' || u[i] == u'-')) {
        negative = u[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t kBeyond = int64_t(std::numeric_limits<SInt32>::max()) + 2;
    for (; i < u.size() && u[i] >= u'0' && u[i] <= u'9'; ++i) {
        value = value * 10 + (u[i] - u'0');
        if (value > kBeyond)
            value = kBeyond; // saturate: only "beyond 32 bits" matters from here
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<SInt32>::max())
        return std::numeric_limits<SInt32>::max();
    if (value < std::numeric_limits<SInt32>::min())
        return std::numeric_limits<SInt32>::min();
    return static_cast<SInt32>(value);
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions)
{
    const __CFString* a = Checked<const __CFString>(theString1, "CFStringCompare");
    const __CFString* b = Checked<const __CFString>(theString2, "CFStringCompare");
    int order = (compareOptions & kCFCompareCaseInsensitive)
                    ? Folded(a->units).compare(Folded(b->units))
                    : a->units.compare(b->units);
    return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags searchOptions, CFRange* result)
{
    const __CFString* s = Checked<const __CFString>(theString, "CFStringFindWithOptions");
    const __CFString* f = Checked<const __CFString>(stringToFind, "CFStringFindWithOptions");
    RequireRange(s, rangeToSearch, "CFStringFindWithOptions");
    const size_t n = f->units.size();
    const size_t span = static_cast<size_t>(rangeToSearch.length);
    if (n == 0 || n > span)
        return false;
    const bool fold = (searchOptions & kCFCompareCaseInsensitive) != 0;
    const char16_t* hay = s->units.data() + rangeToSearch.location;
    const char16_t* needle = f->units.data();
    auto matchesAt = [&](size_t at) {
        for (size_t k = 0; k < n; ++k) {
            char16_t h = hay[at + k], w = needle[k];
            if (h != w && !(fold && Fold(h) == Fold(w)))
                return false;
        }
        return true;
    };
    const size_t last = span - n;
    const bool backwards = (searchOptions & kCFCompareBackwards) != 0;
    const bool anchored = (searchOptions & kCFCompareAnchored) != 0;
    for (size_t step = 0; step <= last; ++step) {
        size_t at = backwards ? last - step : step;
        if (matchesAt(at)) {
            if (result)
                *result = CFRangeMake(rangeToSearch.location + static_cast<CFIndex>(at),
                                      static_cast<CFIndex>(n));
            return true;
        }
        if (anchored)
            break;
    }
    return false;
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions)
{
    CFRange found = CFRangeMake(kCFNotFound, 0);
    CFRange all = CFRangeMake(0, CFStringGetLength(theString));
    CFStringFindWithOptions(theString, stringToFind, all, compareOptions, &found);
    return found;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix)
{
    CFRange all = CFRangeMake(0, CFStringGetLength(theString));
    return CFStringFindWithOptions(theString, prefix, all, kCFCompareAnchored, nullptr);
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix)
{
    CFRange all = CFRangeMake(0, CFStringGetLength(theString));
    return CFStringFindWithOptions(theString, suffix, all, kCFCompareAnchored | kCFCompareBackwards,
                                   nullptr);
}

} // extern "C"
