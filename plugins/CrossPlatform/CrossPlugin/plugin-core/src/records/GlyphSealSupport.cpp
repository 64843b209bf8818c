#include "GlyphSealSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

#define GM_KEY(constant, text) const CFStringRef constant = CFSTR(text);
#include "GlyphSealKeys.def"
#undef GM_KEY

const CFStringRef kGM_Kind_OpenType = CFSTR("OpenType");
const CFStringRef kGM_Kind_Postscript = CFSTR("Postscript");
const CFStringRef kGM_Kind_TrueType = CFSTR("TrueType");

namespace
{
CFMutableDictionaryRef CreateRecordWith(CFStringRef key, CFStringRef value)
{
    CFMutableDictionaryRef record = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                              &kCFTypeDictionaryValueCallBacks);
    if (record == nullptr)
    {
        OutputIndentedAndFormattedString(0, "CFDictionaryCreateMutable failed for: '%s'",
                                         value != nullptr ? GetStdString(value).c_str() : "");
        return nullptr;
    }
    if (value != nullptr)
        CFDictionarySetValue(record, key, value);
    return record;
}
}  // namespace

CFMutableDictionaryRef GlyphSealSupport::CreateGlyphSealDictionary(CFStringRef postScriptName)
{
    return CreateRecordWith(kGM_PostScriptNameKey, postScriptName);
}

CFMutableDictionaryRef GlyphSealSupport::CreateGlyphSealDictionaryWithFamilyName(CFStringRef familyName)
{
    return CreateRecordWith(kGM_FamilyKey, familyName);
}

CFStringRef GlyphSealSupport::GetString(CFDictionaryRef record, CFStringRef key)
{
    if (record == nullptr || key == nullptr)
        return nullptr;
    CFTypeRef value = CFDictionaryGetValue(record, key);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return nullptr;
    return static_cast<CFStringRef>(value);
}

bool GlyphSealSupport::KeyValueIs(CFDictionaryRef record, CFStringRef key, CFStringRef text)
{
    CFStringRef value = GetString(record, key);
    if (value == nullptr || text == nullptr)
        return false;
    return CFStringGetLength(value) == CFStringGetLength(text) &&
           CFStringCompare(value, text, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

bool GlyphSealSupport::KeyValueContains(CFDictionaryRef record, CFStringRef key, CFStringRef text)
{
    CFStringRef value = GetString(record, key);
    if (value == nullptr || text == nullptr || CFStringGetLength(value) < CFStringGetLength(text))
        return false;
    return CFStringFind(value, text, kCFCompareCaseInsensitive).location != kCFNotFound;
}

bool GlyphSealSupport::IsPostScriptNameOnly(CFDictionaryRef record)
{
    return record != nullptr && CFDictionaryGetCount(record) == 1 &&
           CFDictionaryContainsKey(record, kGM_PostScriptNameKey);
}

bool GlyphSealSupport::FontRefContainsGlyphsealData(CFDictionaryRef record)
{
    if (record == nullptr)
        return false;
    const CFStringRef keys[] = {kGM_KindKey,     kGM_FamilyKey,          kGM_FoundryKey,
                                kGM_VersionKey,  kGM_PrinterFontKey,     kGM_GlyphSeal_1_2_Key,
                                kGM_ChecksumKey, kGM_KerningChecksumKey, kGM_OutlineFileSizeKey};
    for (CFStringRef key : keys)
        if (CFDictionaryContainsKey(record, key))
            return true;
    return false;
}

bool GlyphSealSupport::FontRefContainsXMPData(CFDictionaryRef record)
{
    return record != nullptr && (CFDictionaryContainsKey(record, kAdobeXMPFontData_FamilyKey) ||
                                 CFDictionaryContainsKey(record, kAdobeXMPFontData_TypeKey) ||
                                 CFDictionaryContainsKey(record, kAdobeXMPFontData_VersionStringKey));
}

std::string GlyphSealSupport::GetStringValue(CFDictionaryRef record, CFStringRef key)
{
    return GetStdString(GetString(record, key));
}

long GlyphSealSupport::GetDecimalValue(CFDictionaryRef record, CFStringRef key, long missing)
{
    if (GetString(record, key) == nullptr)
        return missing;
    const std::string text = GetStringValue(record, key);
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE)
        return missing;
    return number;
}

bool GlyphSealSupport::SetDecimalValue(CFMutableDictionaryRef record, CFStringRef key, long value)
{
    if (record == nullptr || key == nullptr)
        return false;
    char text[32];
    std::snprintf(text, sizeof(text), "%ld", value);
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
    if (string == nullptr)
        return false;
    CFDictionarySetValue(record, key, string);
    CFRelease(string);
    return true;
}

CFIndex GlyphSealSupport::CountMissingFonts(CFArrayRef fonts)
{
    CFIndex missing = 0;
    const CFIndex count = fonts != nullptr ? CFArrayGetCount(fonts) : 0;
    for (CFIndex i = 0; i < count; ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i));
        if (record == nullptr || CFGetTypeID(record) != CFDictionaryGetTypeID())
            continue;
        CFTypeRef replacements = CFDictionaryGetValue(record, kGM_PossibleReplacementsKey);
        if (replacements == nullptr || CFGetTypeID(replacements) != CFArrayGetTypeID() ||
            CFArrayGetCount(static_cast<CFArrayRef>(replacements)) == 0)
            ++missing;
    }
    return missing;
}
