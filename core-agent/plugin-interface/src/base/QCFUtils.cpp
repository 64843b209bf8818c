#include "QCFUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Always on, Release builds included: a broken precondition is a
// programming error of the caller.
#define QCF_REQUIRE(condition)                                                                   \
    do                                                                                           \
    {                                                                                            \
        if (!(condition))                                                                        \
        {                                                                                        \
            std::fprintf(stderr, "QCFUtils: precondition failed: %s (%s:%d)\n", #condition,      \
                         __FILE__, __LINE__);                                                    \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

bool IsDictionary(CFTypeRef value)
{
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID();
}

bool IsNonEmptyString(CFTypeRef value)
{
    return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() &&
           CFStringGetLength(static_cast<CFStringRef>(value)) > 0;
}

// Stores value under key and gives up this function's reference.
bool PutValue(CFMutableDictionaryRef dict, CFStringRef key, CFTypeRef value)
{
    if (value == nullptr)
        return false;
    CFDictionarySetValue(dict, key, value);
    CFRelease(value);
    return true;
}

bool AppendValue(CFMutableArrayRef array, CFTypeRef value)
{
    if (value == nullptr)
        return false;
    CFArrayAppendValue(array, value);
    CFRelease(value);
    return true;
}

CFNumberRef MakeNumber(CFNumberType type, const void* value)
{
    return CFNumberCreate(kCFAllocatorDefault, type, value);
}

// The path as UTF-8 in a buffer of the string's largest UTF-8 size plus a
// terminator; false when that buffer cannot be had.
bool PathAsUtf8(const std::string& path, std::vector<char>& buffer)
{
    try
    {
        buffer.assign(path.size() + 1, '\0');
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    std::memcpy(buffer.data(), path.c_str(), path.size());
    return true;
}

int GetFileLengthAndRewind(FILE* file, unsigned long& length)
{
    length = 0;
    if (file == nullptr)
        return -1;
    int result = 0;
    if (std::fseek(file, 0, SEEK_END) != 0)
        result = errno;
    const long end = std::ftell(file);
    if (end > 0)
        length = static_cast<unsigned long>(end);
    if (std::fseek(file, 0, SEEK_SET) != 0 && result == 0)
        result = errno;
    return result;
}
}  // namespace

namespace QCFUtils
{
CFDataRef QCFCreateCFDataRefFromPath(const std::string& path)
{
    std::vector<char> utf8Path;
    if (!PathAsUtf8(path, utf8Path))
    {
        std::fputs("QCFUtils::QCFCreateCFDataRefFromPath: failed to allocate buffer for path string as utf8", stdout);
        return nullptr;
    }
    FILE* file = std::fopen(utf8Path.data(), "rb");
    if (file == nullptr)
        return nullptr;
    unsigned long length = 0;
    if (GetFileLengthAndRewind(file, length) != 0 || length == 0)
    {
        std::fputs("QCFUtils::QCFCreateCFDataRefFromPath:  error getting file length & rewinding file ", stdout);
        std::fclose(file);
        return nullptr;
    }
    UInt8* bytes = static_cast<UInt8*>(std::malloc(length));
    if (bytes == nullptr)
    {
        std::fputs("QCFUtils::QCFCreateCFDataRefFromPath:  failed to create buffer.", stdout);
        std::fclose(file);
        return nullptr;
    }
    const size_t read = std::fread(bytes, 1, length, file);
    std::fclose(file);
    if (read != length)
    {
        std::fputs("QCFUtils::QCFCreateCFDataRefFromPath: error reading file ", stdout);
        std::free(bytes);
        return nullptr;
    }
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, static_cast<CFIndex>(length));
    std::free(bytes);
    return data;
}

CFPropertyListRef QCFCreateCFPropertyListFromPath(const std::string& path, CFOptionFlags mutability)
{
    if (path.empty())
        return nullptr;
    CFDataRef data = QCFCreateCFDataRefFromPath(path);
    if (data == nullptr)
        return nullptr;
    CFStringRef errorString = nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, mutability, &errorString);
    CFRelease(data);
    if (errorString != nullptr)
    {
        std::fputs("QCFUtils::QCFCreateCFPropertyListFromPath:  error returned.", stdout);
        std::fputs(CFStringGetUTF8StdString(errorString).c_str(), stdout);
        CFRelease(errorString);
    }
    return list;
}

bool QCFWriteCFDataRefToXMLFile(CFDataRef data, const std::string& path)
{
    if (path.empty())
        return false;
    std::vector<char> utf8Path;
    if (!PathAsUtf8(path, utf8Path))
        return false;
    FILE* file = std::fopen(utf8Path.data(), "wb");
    if (file == nullptr)
    {
        std::fputs("*** QCFUtils::QCFWriteCFDataRefToXMLFile:  Error opening file for writing.\n", stdout);
        return false;
    }
    const UInt8* bytes = CFDataGetBytePtr(data);
    const CFIndex length = CFDataGetLength(data);
    if (bytes == nullptr && length > 0)
    {
        std::fputs("*** QCFUtils::QCFWriteCFDataRefToXMLFile:  Failed to create buffer from CFDataRef.\n", stdout);
        std::fclose(file);
        return false;
    }
    const size_t written = length > 0 ? std::fwrite(bytes, 1, static_cast<size_t>(length), file) : 0;
    const bool closed = std::fclose(file) == 0;
    if (written != static_cast<size_t>(length) || !closed)
    {
        std::fputs("*** QCFUtils::QCFWriteCFDataRefToXMLFile:  Error writing to file.\n", stdout);
        return false;
    }
    return true;
}

bool QCFWriteCFPropertyListToXMLFile(CFPropertyListRef propertyList, const std::string& path)
{
    if (path.empty())
        return false;
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, propertyList);
    if (xml == nullptr)
    {
        std::fputs("*** QCFUtils::QCFWriteCFPropertyListToXMLFile:  Failed to create XML CFData from property list "
                   "for writing.\n",
                   stdout);
        return false;
    }
    const bool written = QCFWriteCFDataRefToXMLFile(xml, path);
    CFRelease(xml);
    return written;
}

void CFShowX(CFTypeRef value)
{
    (void)value;
}

bool GetCFTypeFromDict(CFDictionaryRef dict, CFStringRef key, CFTypeID typeID, CFTypeRef& value)
{
    const void* found = nullptr;
    if (!CFDictionaryGetValueIfPresent(dict, key, &found) || found == nullptr || CFGetTypeID(found) != typeID)
        return false;
    value = found;
    return true;
}

CFStringRef GetCFStringFromDict(CFDictionaryRef dict, CFStringRef key)
{
    CFTypeRef value = nullptr;
    return GetCFTypeFromDict(dict, key, CFStringGetTypeID(), value) ? static_cast<CFStringRef>(value) : nullptr;
}

CFBooleanRef GetCFBooleanFromDict(CFDictionaryRef dict, CFStringRef key)
{
    CFTypeRef value = nullptr;
    return GetCFTypeFromDict(dict, key, CFBooleanGetTypeID(), value) ? static_cast<CFBooleanRef>(value) : nullptr;
}

CFNumberRef GetCFNumberFromDict(CFDictionaryRef dict, CFStringRef key)
{
    CFTypeRef value = nullptr;
    return GetCFTypeFromDict(dict, key, CFNumberGetTypeID(), value) ? static_cast<CFNumberRef>(value) : nullptr;
}

CFArrayRef GetCFArrayFromDict(CFDictionaryRef dict, CFStringRef key)
{
    CFTypeRef value = nullptr;
    return GetCFTypeFromDict(dict, key, CFArrayGetTypeID(), value) ? static_cast<CFArrayRef>(value) : nullptr;
}

CFStringRef QCFGetCFStringFromDictionary(CFDictionaryRef dict, CFStringRef key)
{
    QCF_REQUIRE(IsDictionary(dict));
    QCF_REQUIRE(IsNonEmptyString(key));
    return GetCFStringFromDict(dict, key);
}

long GetLongFromDictString(CFDictionaryRef dict, CFStringRef key, CFStringEncoding encoding)
{
    CFStringRef string = GetCFStringFromDict(dict, key);
    if (string == nullptr)
        return 0;
    const char* text = CFStringGetCStringPtr(string, encoding);
    if (text != nullptr)
        return std::strtol(text, nullptr, 10);
    return static_cast<long>(CFStringGetIntValue(string));
}

SInt32 QCFGetUniStringFromDictionary(CFDictionaryRef dict, CFStringRef key, UniChar* buffer, CFIndex capacity)
{
    QCF_REQUIRE(IsDictionary(dict));
    QCF_REQUIRE(IsNonEmptyString(key));
    QCF_REQUIRE(buffer != nullptr);
    QCF_REQUIRE(capacity > 0);
    CFStringRef string = GetCFStringFromDict(dict, key);
    if (string == nullptr)
        return 0;
    const CFIndex length = CFStringGetLength(string);
    if (length > capacity)
        return -static_cast<SInt32>(length);
    CFStringGetCharacters(string, CFRangeMake(0, length), buffer);
    return static_cast<SInt32>(length);
}

SInt32 QCFGetUniStringNullTermFromDictionary(CFDictionaryRef dict, CFStringRef key, UniChar* buffer,
                                             CFIndex capacity)
{
    const SInt32 count = QCFGetUniStringFromDictionary(dict, key, buffer, capacity);
    if (count > 0 && count < capacity)
        buffer[count] = 0;
    return count;
}

bool CFDictionaryDoesStringValueContain(CFDictionaryRef dict, CFTypeRef key, CFStringRef text,
                                        CFStringCompareFlags options)
{
    QCF_REQUIRE(dict != nullptr);
    QCF_REQUIRE(key != nullptr);
    QCF_REQUIRE(text != nullptr);
    const void* value = nullptr;
    if (!CFDictionaryGetValueIfPresent(dict, key, &value) || value == nullptr ||
        CFGetTypeID(value) != CFStringGetTypeID())
        return false;
    return CFStringFind(static_cast<CFStringRef>(value), text, options).location != kCFNotFound;
}

bool GetNumberFromCFValue(CFTypeRef value, CFNumberType type, void* out)
{
    QCF_REQUIRE(out != nullptr);
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID())
        return false;
    return CFNumberGetValue(static_cast<CFNumberRef>(value), type, out);
}

bool GetBoolFromCFValue(CFTypeRef value, bool& out)
{
    if (value == nullptr || CFGetTypeID(value) != CFBooleanGetTypeID())
        return false;
    out = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) != 0;
    return true;
}

bool GetBoolFromDict(CFDictionaryRef dict, CFStringRef key, bool& out)
{
    CFBooleanRef value = GetCFBooleanFromDict(dict, key);
    return value != nullptr && GetBoolFromCFValue(value, out);
}

#define QCF_SCALAR_GETTERS(Name, T, numberType)                                  \
    bool Get##Name##FromCFValue(CFTypeRef value, T& out)                         \
    {                                                                            \
        return GetNumberFromCFValue(value, numberType, &out);                    \
    }                                                                            \
    bool Get##Name##FromDict(CFDictionaryRef dict, CFStringRef key, T& out)      \
    {                                                                            \
        CFNumberRef value = GetCFNumberFromDict(dict, key);                      \
        return value != nullptr && Get##Name##FromCFValue(value, out);           \
    }

QCF_SCALAR_GETTERS(Char, char, kCFNumberCharType)
QCF_SCALAR_GETTERS(Short, short, kCFNumberShortType)
QCF_SCALAR_GETTERS(Long, long, kCFNumberLongType)
QCF_SCALAR_GETTERS(LongLong, unsigned long long, kCFNumberLongLongType)
QCF_SCALAR_GETTERS(Float, float, kCFNumberFloatType)
QCF_SCALAR_GETTERS(Double, double, kCFNumberDoubleType)
#undef QCF_SCALAR_GETTERS

bool GetStringFromCFValue(CFTypeRef value, UniChar*& out)
{
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return false;
    CFStringRef string = static_cast<CFStringRef>(value);
    const CFIndex length = CFStringGetLength(string);
    UniChar* buffer = static_cast<UniChar*>(std::malloc(sizeof(UniChar) * static_cast<size_t>(length + 1)));
    if (buffer == nullptr)
        return false;
    CFStringGetCharacters(string, CFRangeMake(0, length), buffer);
    buffer[length] = 0;
    out = buffer;
    return true;
}

bool PutBoolIntoDict(CFMutableDictionaryRef dict, CFStringRef key, bool value)
{
    CFDictionarySetValue(dict, key, value ? kCFBooleanTrue : kCFBooleanFalse);
    return true;
}

bool AppendBoolOntoArray(CFMutableArrayRef array, bool value)
{
    CFArrayAppendValue(array, value ? kCFBooleanTrue : kCFBooleanFalse);
    return true;
}

bool PutCharIntoDict(CFMutableDictionaryRef dict, CFStringRef key, char value)
{
    return PutValue(dict, key, MakeNumber(kCFNumberCharType, &value));
}

bool PutShortIntoDict(CFMutableDictionaryRef dict, CFStringRef key, short value)
{
    return PutValue(dict, key, MakeNumber(kCFNumberShortType, &value));
}

bool AppendShortOntoArray(CFMutableArrayRef array, short value)
{
    return AppendValue(array, MakeNumber(kCFNumberShortType, &value));
}

bool PutLongIntoDict(CFMutableDictionaryRef dict, CFStringRef key, long value)
{
    return PutValue(dict, key, MakeNumber(kCFNumberLongType, &value));
}

bool AppendLongOntoArray(CFMutableArrayRef array, long value)
{
    return AppendValue(array, MakeNumber(kCFNumberLongType, &value));
}

bool PutULongIntoDict(CFMutableDictionaryRef dict, CFStringRef key, unsigned long value)
{
    // The unsigned bits as a signed 64-bit number.
    const long bits = static_cast<long>(value);
    return PutValue(dict, key, MakeNumber(kCFNumberLongType, &bits));
}

bool AppendULongOntoArray(CFMutableArrayRef array, unsigned long value)
{
    const long bits = static_cast<long>(value);
    return AppendValue(array, MakeNumber(kCFNumberLongType, &bits));
}

bool PutLongIntoDictAsString(CFMutableDictionaryRef dict, CFStringRef key, long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", value);
    return PutValue(dict, key, CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII));
}

bool PutULongIntoDictAsString(CFMutableDictionaryRef dict, CFStringRef key, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lu", value);
    return PutValue(dict, key, CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII));
}

bool PutUTF8NullTermCharPtrIntoDict(CFMutableDictionaryRef dict, CFStringRef key, const char* text)
{
    QCF_REQUIRE(text != nullptr);
    return PutValue(dict, key, CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8));
}

bool AppendUTF8NullTermCharPtrOntoArray(CFMutableArrayRef array, const char* text)
{
    QCF_REQUIRE(text != nullptr);
    return AppendValue(array, CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8));
}

bool PutNullTermCharPtrIntoDict(CFMutableDictionaryRef dict, CFStringRef key, const char* text,
                                CFStringEncoding encoding)
{
    QCF_REQUIRE(text != nullptr);
    return PutValue(dict, key, CFStringCreateWithCString(kCFAllocatorDefault, text, encoding));
}

UniChar* CFStringGetAsNewUtf16Buffer(CFStringRef string)
{
    const CFIndex length = string == nullptr ? 0 : CFStringGetLength(string);
    UniChar* buffer = new UniChar[static_cast<size_t>(length + 1)];
    if (length > 0)
        CFStringGetCharacters(string, CFRangeMake(0, length), buffer);
    buffer[length] = 0;
    return buffer;
}

CFStringRef CFStringCreateFromUtf16CString(CFAllocatorRef allocator, const UniChar* text)
{
    CFIndex length = 0;
    while (text[length] != 0)
        ++length;
    return CFStringCreateWithCharacters(allocator, text, length);
}

std::string CFStringGetUTF8StdString(CFStringRef string)
{
    if (string == nullptr)
        return std::string();
    const CFIndex length = CFStringGetLength(string);
    if (length == 0)
        return std::string();
    const char* direct = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
    if (direct != nullptr)
        return std::string(direct);
    const CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    if (size <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(size));
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return std::string();
    return std::string(buffer.data());
}
}  // namespace QCFUtils
