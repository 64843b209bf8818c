// Platform half of GString. The platform string is a small reference-counted
// UTF-16 object of our own; all conversions go through our strict codec.

#include "GString.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GUnicodeCodec.h"

#include <atomic>
#include <cstring>

namespace
{
struct SOSString
{
    std::atomic<int> references{1};
    std::u16string units;
};

std::string CutAtFirstNul(std::string text)
{
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}
}  // namespace

void* GString::OSMakeOSStringFromUTF8String(const std::string& text)
{
    const char* bytes = text.c_str();
    std::u16string units;
    if (!GUnicodeCodec::UTF8ToUTF16(bytes, std::strlen(bytes), units))
        return nullptr;
    SOSString* osString = new SOSString();
    osString->units = std::move(units);
    return osString;
}

std::string GString::OSMakeUTF8StringFromOSString(void* const& osString)
{
    if (osString == nullptr)
        return std::string();
    const std::u16string& units = static_cast<const SOSString*>(osString)->units;
    std::string text;
    // Only well-formed objects are ever made, so this cannot fail.
    GUnicodeCodec::UTF16ToUTF8(units.data(), units.size(), text);
    return CutAtFirstNul(text);
}

void GString::OSReleaseOSString(void* const& osString)
{
    if (osString == nullptr)
        return;
    SOSString* object = static_cast<SOSString*>(osString);
    if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

std::wstring GString::OSUtf8ToUnicode(const std::string& text)
{
    static_assert(sizeof(wchar_t) == 4, "wide strings hold UTF-32 code units");
    TUInt32 CHK_ERR_VAR = CoreErrorCodes::kSuccess;
    std::wstring result;
    std::u32string codePoints;
    const std::u32string* unicodeData = nullptr;
    void* osStr = OSMakeOSStringFromUTF8String(text);
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Warning, "Miscellaneous", osStr, CoreErrorCodes::kNullPointer);
    {
        const std::u16string& units = static_cast<const SOSString*>(osStr)->units;
        if (GUnicodeCodec::UTF16ToUTF32(units.data(), units.size(), codePoints))
            unicodeData = &codePoints;
    }
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Warning, "Miscellaneous", unicodeData, CoreErrorCodes::kNullPointer);
    result.assign(codePoints.begin(), codePoints.end());

CHK_EXIT:
    (void)CHK_ERR_VAR;
    OSReleaseOSString(osStr);
    return result;
}

std::string GString::OSUnicodeToUtf8(const std::wstring& text)
{
    std::u32string codePoints(text.begin(), text.end());
    std::string result;
    if (!GUnicodeCodec::UTF32ToUTF8(codePoints.data(), codePoints.size(), result))
        return std::string();
    return CutAtFirstNul(result);
}

std::string GString::OSUtf16BigEndianToUtf8(const std::vector<char>& bytes)
{
    // An odd byte count cannot be UTF-16.
    if (bytes.empty() || bytes.size() % 2 != 0)
        return std::string();
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2)
    {
        units.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                              static_cast<unsigned char>(bytes[i + 1])));
    }
    std::string result;
    if (!GUnicodeCodec::UTF16ToUTF8(units.data(), units.size(), result))
        return std::string();
    return CutAtFirstNul(result);
}

std::string GString::OSUtf8ToUtf8(const std::vector<char>& bytes)
{
    if (bytes.empty() || !GUnicodeCodec::IsValidUTF8(bytes.data(), bytes.size()))
        return std::string();
    return CutAtFirstNul(std::string(bytes.begin(), bytes.end()));
}
