#pragma once

// Filling the placeholders that every dialog text may carry. The library and
// the dialog program share this one routine.

#include <string>

namespace CPF
{
// What the placeholders are filled from.
struct SPlaceholderSource
{
    bool hasHostApp = false;
    std::string hostApp;          // the "HostApp" property
    std::string hostDisplayName;  // its "Localizable" entry (the key itself when none)
    std::string fontManager;      // the "FontManager" property, may be empty
    std::string family;           // the product family, not localised
    std::string resourcesFolder;  // the library's resource folder
};

extern const char* const kPreferencesDomainStem;  // "com.corvanta.FontManagement.plugins"

// Replaces in text (when given) every "[FONT_MANAGER]", then
// "[FONT_MANAGER_MODIFIER]", "[host app]" and "[HOST_APP_FAMILY]", literally
// and case-sensitively; returns the number of replacements. For the two known
// plug-in families iconPath (when given) receives the family's icon in the
// resource folder; otherwise it is left as it was. domainStem (when given)
// receives the stem of the preferences domain.
int FillInPlaceholders(const SPlaceholderSource& source, std::string* text, std::string* iconPath,
                       std::string* domainStem);
}  // namespace CPF
