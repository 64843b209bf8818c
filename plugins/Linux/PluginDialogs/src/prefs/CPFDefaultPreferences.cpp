/*
 * Builds a family's default preferences by walking a table generated from CPFPreferenceKeys.def,
 * taking the server or the other column and skipping keys that column marks as absent.
 */
#include "CPFDefaultPreferences.h"

#include <cstdint>

#include "CPFPropertyListFile.h"

namespace CPF
{
namespace
{
enum EKind
{
    kBool,
    kLong
};
// Lies outside the 32-bit range of the stored numbers, so it cannot be mistaken for a real default
// such as 0 or -1.
const int64_t CPF_ABSENT = INT64_MIN;

struct SPreference
{
    const char* key;
    EKind kind;
    int64_t serverDefault;  // the InDesignServer family
    int64_t otherDefault;
};

// Pasting k before the kind turns Bool into kBool and Long into kLong.
const SPreference kPreferences[] = {
#define CPF_PREFERENCE(constant, key, kind, serverDefault, otherDefault) {key, k##kind, serverDefault, otherDefault},
#include "CPFPreferenceKeys.def"
#undef CPF_PREFERENCE
};
}  // namespace

CFMutableDictionaryRef CreateDefaultPreferences(const std::string& family)
{
    CFMutableDictionaryRef defaults = CreateDictionary();
    if (family.empty())
        return defaults;
    const bool bServer = family == "InDesignServer";
    for (const SPreference& preference : kPreferences)
    {
        const int64_t value = bServer ? preference.serverDefault : preference.otherDefault;
        // An absent default leaves the key out altogether, which differs from storing 0.
        if (value == CPF_ABSENT)
            continue;
        CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, preference.key, kCFStringEncodingUTF8);
        if (preference.kind == kBool)
        {
            CFDictionarySetValue(defaults, key, value != 0 ? kCFBooleanTrue : kCFBooleanFalse);
        }
        else
        {
            const SInt32 number = static_cast<SInt32>(value);
            CFNumberRef stored = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &number);
            CFDictionarySetValue(defaults, key, stored);
            CFRelease(stored);
        }
        CFRelease(key);
    }
    return defaults;
}
}  // namespace CPF
