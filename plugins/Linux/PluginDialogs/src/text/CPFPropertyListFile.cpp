/*
 * Wraps cf-lite for code that works with C++ strings: reading a property-list file, and building
 * and reading dictionaries. CopyPropertyListFile gets the bytes through ReadFileText and parses
 * them; the text and number setters create a CF value and pass it to SetValueForKey. Functions
 * named Copy or Create hand over a reference to release, while ValueForKey returns one that the
 * dictionary still owns.
 */
#include "CPFPropertyListFile.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace CPF
{
bool ReadFileText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

CFPropertyListRef CopyPropertyListFile(const std::string& path)
{
    std::string text;
    // The size is checked before parsing, so a file above the cf-lite limit is refused with null,
    // like an unreadable one.
    if (!ReadFileText(path, text) || text.size() > kCFLitePropertyListMaxBytes)
        return nullptr;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                  static_cast<CFIndex>(text.size()));
    if (data == nullptr)
        return nullptr;
    CFPropertyListRef list =
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainers, nullptr);
    CFRelease(data);
    return list;
}

CFStringRef CreateString(const std::string& text)
{
    CFStringRef string = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
    // The fallback spares callers a null check: they pass the result straight on to dictionary
    // calls and to CFRelease, which does not take null.
    return string != nullptr ? string : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

CFMutableDictionaryRef CreateDictionary()
{
    return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

CFTypeRef ValueForKey(CFDictionaryRef dictionary, const char* key)
{
    if (dictionary == nullptr)
        return nullptr;
    CFStringRef name = CreateString(key);
    CFTypeRef value = CFDictionaryGetValue(dictionary, name);
    CFRelease(name);
    return value;
}

void SetValueForKey(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value)
{
    CFStringRef name = CreateString(key);
    CFDictionarySetValue(dictionary, name, value);
    // A dictionary from CreateDictionary retains its keys and values, so the local reference can
    // go as soon as the value is set.
    CFRelease(name);
}

void SetTextForKey(CFMutableDictionaryRef dictionary, const char* key, const std::string& text)
{
    CFStringRef value = CreateString(text);
    SetValueForKey(dictionary, key, value);
    CFRelease(value);
}

void SetNumberForKey(CFMutableDictionaryRef dictionary, const char* key, int value)
{
    const SInt32 stored = value;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &stored);
    SetValueForKey(dictionary, key, number);
    CFRelease(number);
}

void MergeInto(CFMutableDictionaryRef target, CFDictionaryRef source)
{
    const CFIndex count = CFDictionaryGetCount(source);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
    // The copy is shallow: nested containers are shared by both dictionaries afterwards, and a
    // nested dictionary under an existing key is replaced whole, not merged.
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(target, keys[i], values[i]);
}

std::string StdString(CFTypeRef value)
{
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return std::string();
    CFStringRef string = static_cast<CFStringRef>(value);
    // CFStringGetCStringPtr may give null for a perfectly good string that has no UTF-8 form to
    // point to; the buffer below then takes a converted copy, with one byte more for the
    // terminating zero.
    if (const char* direct = CFStringGetCStringPtr(string, kCFStringEncodingUTF8))
        return direct;
    std::vector<char> buffer(
        static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8)) + 1);
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
        return std::string();
    return buffer.data();
}
}  // namespace CPF
