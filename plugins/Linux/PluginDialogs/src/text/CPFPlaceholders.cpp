/*
 * Turns a description of the host and the font manager into finished dialog text, an icon path and
 * the preferences domain stem. FillInPlaceholders gets one product row from ProductTexts, then
 * sends the text through ReplaceAll token by token and adds up the counts. A null output pointer
 * skips that output.
 */
#include "CPFPlaceholders.h"

namespace CPF
{
const char* const kPreferencesDomainStem = "com.corvanta.FontManagement.plugins";

namespace
{
struct SProductTexts
{
    const char* bundleName;  // the "FontManager" value, null for the rest
    const char* fontManager;
    const char* modifier;
    const char* icon;  // null: no icon
};

// The search stops at the first match and a null bundleName matches anything, so that row has to
// stay last; an empty or unknown name ends there.
const SProductTexts kProducts[] = {
    {"VeridanePlugin", "Veridane Client", "Veridane", "/VDClient.png"},
    {"TressoryLumeraPlugin", "Tressory Lumera", "Tressory Lumera", "/TRLumera.png"},
    {nullptr, "Typewarden", "Corvanta", nullptr},
};

const SProductTexts& ProductTexts(const std::string& fontManager)
{
    for (const SProductTexts& product : kProducts)
        if (product.bundleName == nullptr || fontManager == product.bundleName)
            return product;
    return kProducts[2];
}

int ReplaceAll(std::string& text, const std::string& token, const std::string& value)
{
    int count = 0;
    // The search resumes behind the inserted value, so a value that contains its own token is not
    // expanded again and the loop ends.
    for (std::string::size_type at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size()))
    {
        text.replace(at, token.size(), value);
        ++count;
    }
    return count;
}
}  // namespace

int FillInPlaceholders(const SPlaceholderSource& source, std::string* text, std::string* iconPath,
                       std::string* domainStem)
{
    const std::string hostName = source.hasHostApp ? source.hostDisplayName : "HostApp";
    const SProductTexts& product = ProductTexts(source.fontManager);
    int count = 0;
    if (text != nullptr)
    {
        // The closing bracket keeps this token from matching inside "[FONT_MANAGER_MODIFIER]".
        count += ReplaceAll(*text, "[FONT_MANAGER]", product.fontManager);
        count += ReplaceAll(*text, "[FONT_MANAGER_MODIFIER]", product.modifier);
        count += ReplaceAll(*text, "[host app]", hostName);
        count += ReplaceAll(*text, "[HOST_APP_FAMILY]", source.family);
    }
    if (iconPath != nullptr && product.icon != nullptr)
        *iconPath = source.resourcesFolder + product.icon;
    if (domainStem != nullptr)
        *domainStem = kPreferencesDomainStem;
    return count;
}
}  // namespace CPF
