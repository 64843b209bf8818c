/*
 * Converts between a property's XML text and one held array of font records. Reading parses the
 * text, post-processes the array and hands it to the setter, which takes its own reference;
 * writing serialises the held array and clears the dirty flag. The reading path passes markDirty
 * false, so loading a record does not by itself mark the document changed.
 */
#include "LOGlyphSealRecord.h"

#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

const char* const kLOGlyphSealPropertyName = "CorvantaGlyphSealInfo";

DocGlyphSealInfo::~DocGlyphSealInfo()
{
    if (mGlyphSealData != nullptr)
        CFRelease(mGlyphSealData);
}

void DocGlyphSealInfo::SetGlyphSealData(CFArrayRef array, bool markDirty)
{
    OutputIndentedAndFormattedString(1, "Entering DocGlyphSealInfo::SetGlyphSealData()");
    // The flag is only ever raised here: a call with false keeps an earlier true until
    // WriteToText.
    if (markDirty)
        mDirty = true;
    // Retain comes before release so that passing the array already held cannot free it in
    // between.
    if (array != nullptr)
        CFRetain(array);
    if (mGlyphSealData != nullptr)
        CFRelease(mGlyphSealData);
    mGlyphSealData = array;
    OutputIndentedAndFormattedString(-1, "Exiting DocGlyphSealInfo::SetGlyphSealData()");
}

void DocGlyphSealInfo::ReadFromText(const std::string& text)
{
    OutputIndentedAndFormattedString(1, "Entering DocGlyphSealInfo::ReadFromText(); %d bytes",
                                     static_cast<int>(text.size()));
    if (!text.empty())
    {
        CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                      static_cast<CFIndex>(text.size()));
        CFStringRef error = nullptr;
        // Mutable containers are requested because the post-processing step takes the array as a
        // CFMutableArrayRef.
        CFPropertyListRef list =
            data != nullptr
                ? CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainers, &error)
                : nullptr;
        if (error != nullptr)
            CFRelease(error);
        if (list != nullptr)
        {
            if (CFGetTypeID(list) == CFArrayGetTypeID())
            {
                GlyphSealSupport::PostProcessGlyphSealSlug(static_cast<CFMutableArrayRef>(const_cast<void*>(list)));
                SetGlyphSealData(static_cast<CFArrayRef>(list), false);
            }
            else
            {
                SetGlyphSealData(nullptr, false);
            }
            // Drops the reference from the create call; an array root survives through the
            // setter's retain.
            CFRelease(list);
        }
        if (data != nullptr)
            CFRelease(data);
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocGlyphSealInfo::ReadFromText()");
}

std::optional<std::string> DocGlyphSealInfo::WriteToText()
{
    OutputIndentedAndFormattedString(1, "Entering DocGlyphSealInfo::WriteToText()");
    mDirty = false;
    std::optional<std::string> text;
    CFStringRef slug = nullptr;
    if (mGlyphSealData != nullptr && GlyphSealSupport::CreateXMLGlyphSealSlug(mGlyphSealData, &slug) == 0 &&
        slug != nullptr)
    {
        const std::string utf8 = GetStdString(slug);
        // Empty text yields no value, the same result as holding no array.
        if (!utf8.empty())
            text = utf8;
    }
    if (slug != nullptr)
        CFRelease(slug);
    OutputIndentedAndFormattedString(-1, "Exiting DocGlyphSealInfo::WriteToText(); %d bytes",
                                     text ? static_cast<int>(text->size()) : 0);
    return text;
}
