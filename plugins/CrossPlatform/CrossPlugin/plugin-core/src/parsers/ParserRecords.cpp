/*
 * Turns UTF-8 names into font records and merges records or bare names into an array without
 * repeating a PostScript name. Both merge functions build a GlyphSealNameIndex over the target
 * array, look each name up in it and report each append back to it; an append without that report
 * would let a later duplicate through. Text becomes a CF string first, so a name that is not valid
 * UTF-8 gives no string and is skipped in a merge.
 */
#include "ParserRecords.h"

namespace ParserRecords
{

CFStringRef CreateStringFromUTF8(const std::string& text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

std::string UTF8Of(CFTypeRef value)
{
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    auto s = static_cast<CFStringRef>(value);
    // The worst-case byte count plus one for the terminator, so the conversion cannot run short of
    // room; the resize below cuts the unused tail.
    const CFIndex max = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
    std::string out(static_cast<std::size_t>(max), '\0');
    if (!CFStringGetCString(s, out.data(), max, kCFStringEncodingUTF8))
        return {};
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

CFMutableDictionaryRef CreateRecordWithPostScriptName(const std::string& name)
{
    // Invalid UTF-8 leaves value null too, so the record is then made just as for an empty name.
    CFStringRef value = name.empty() ? nullptr : CreateStringFromUTF8(name);
    CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(value);
    if (value)
        CFRelease(value);
    return record;
}

CFIndex IndexOfPostScriptName(CFArrayRef records, CFStringRef name)
{
    if (!records || !name)
        return -1;
    const CFIndex n = CFArrayGetCount(records);
    for (CFIndex i = 0; i < n; ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(records, i));
        const void* value = record ? CFDictionaryGetValue(record, kGM_PostScriptNameKey) : nullptr;
        if (value && CFEqual(value, name))
            return i;
    }
    return -1;
}

void AppendRecordsWithNewPostScriptNames(CFArrayRef from, CFMutableArrayRef records)
{
    if (!from || !records)
        return;
    GlyphSealNameIndex index(records);
    for (CFIndex i = 0; i < CFArrayGetCount(from); ++i)
    {
        CFTypeRef record = CFArrayGetValueAtIndex(from, i);
        if (!record || CFGetTypeID(record) != CFDictionaryGetTypeID())
            continue;
        CFStringRef name = GlyphSealSupport::GetString(static_cast<CFDictionaryRef>(record), kGM_PostScriptNameKey);
        // The index also knows what this loop has appended, so of two new records with one name
        // the first is kept. The record is shared with from, not copied.
        if (name && index.Find(records, name) < 0)
        {
            CFArrayAppendValue(records, record);
            index.Appended(records, CFArrayGetCount(records) - 1);
        }
    }
}

void AppendRecordsOfNewNames(const std::vector<std::string>& names, CFMutableArrayRef records)
{
    if (!records)
        return;
    GlyphSealNameIndex index(records);
    for (const std::string& name : names)
    {
        CFStringRef text = name.empty() ? nullptr : CreateStringFromUTF8(name);
        if (!text)
            continue;
        if (index.Find(records, text) < 0)
        {
            CFMutableDictionaryRef record = CreateRecordWithPostScriptName(name);
            CFArrayAppendValue(records, record);
            CFRelease(record);
            index.Appended(records, CFArrayGetCount(records) - 1);
        }
        CFRelease(text);
    }
}
}  // namespace ParserRecords
