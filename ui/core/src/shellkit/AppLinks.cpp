#include "AppLinks.h"

#include <cstring>

#include "GLocalizedStrings.h"
#include "StringUtils.h"

namespace
{
// A key the table does not translate comes back as itself: no value.
std::optional<std::string> LocalizedValue(const char* key)
{
    const std::string text = GLocalizedStrings::Get(key);
    if (text.empty() || text == key)
        return std::nullopt;
    return text;
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}  // namespace

const char* const AppLinks::kApplicationShortVersion = "4.2";
const char* const AppLinks::kProductValue = "tl";
const char* const AppLinks::kPlatformValue = "linux";
const char* const AppLinks::kBuiltInHelpURL = "https://help.corvanta.com/en/tressory-lumera/4.2/index.htm";
const char* const AppLinks::kLanguageCodeKey = "ApplicationLanguageCode";
const char* const AppLinks::kSupportURLKey = "CorvantaSupportURL";
const char* const AppLinks::kForumsURLKey = "CorvantaForumsURL";
const char* const AppLinks::kBlogURLKey = "CorvantaBlogURL";
const char* const AppLinks::kHelpURLKey = "TressoryLumeraMacHelpURL";
const char* const AppLinks::kCohortiaAdminKey = "CohortiaAdminURL";

std::optional<std::string> AppLinks::applicationLanguageCode()
{
    return LocalizedValue(kLanguageCodeKey);
}

std::string AppLinks::appendURLInfo(const std::string& address, const std::optional<std::string>& language,
                                    const std::optional<std::string>& version, bool appendPlatform, bool useSlash)
{
    std::string url = address;
    url = StringUtils::stringURLByAppendingParameterName(url, "lang", language ? language->c_str() : nullptr, useSlash);
    url = StringUtils::stringURLByAppendingParameterName(url, "prod", kProductValue, useSlash);
    url = StringUtils::stringURLByAppendingParameterName(url, "vers", version ? version->c_str() : nullptr, useSlash);
    if (appendPlatform)
        url = StringUtils::stringURLByAppendingParameterName(url, "platform", kPlatformValue, useSlash);
    return escapedURL(url);
}

std::string AppLinks::appendURLInfoToString(const std::string& address, bool appendPlatform, bool useSlash)
{
    return appendURLInfo(address, applicationLanguageCode(), std::string(kApplicationShortVersion), appendPlatform,
                         useSlash);
}

std::string AppLinks::helpURL(const std::optional<std::string>& format, const std::optional<std::string>& language,
                              const std::optional<std::string>& version)
{
    if (format && language && version)
        return escapedURL(StringUtils::stringWithFormatPositional(*format, *language, *version));
    return escapedURL(kBuiltInHelpURL);
}

std::string AppLinks::standaloneHelpURL()
{
    return helpURL(LocalizedValue(kHelpURLKey), applicationLanguageCode(), std::string(kApplicationShortVersion));
}

std::string AppLinks::localizedURL(const char* key)
{
    return escapedURL(GLocalizedStrings::Get(key));
}

std::string AppLinks::cohortiaAdminURL()
{
    return GLocalizedStrings::Get(kCohortiaAdminKey);
}

std::string AppLinks::updateURL()
{
    return appendURLInfoToString(GLocalizedStrings::Get(kSupportURLKey), true);
}

std::string AppLinks::escapedURL(const std::string& address)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(address.size());
    for (size_t i = 0; i < address.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        const bool startsEscape = c == '%' && i + 2 < address.size() && IsHex(address[i + 1]) && IsHex(address[i + 2]);
        const bool unsafe = c <= 0x20 || c >= 0x7F || std::strchr("<>\"\\^`{|}", static_cast<char>(c)) != nullptr ||
                            (c == '%' && !startsEscape);
        if (unsafe)
        {
            escaped += '%';
            escaped += kHexDigits[c >> 4];
            escaped += kHexDigits[c & 0x0F];
        }
        else
            escaped += static_cast<char>(c);
    }
    return escaped;
}
