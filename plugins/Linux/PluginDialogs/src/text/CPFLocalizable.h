#pragma once

// The "Localizable" table: Localizable.plist (a dictionary of texts by key) in
// the resource folder's "<language>.lproj", the language taken from
// LC_MESSAGES or LANG ("de_DE.UTF-8" gives "de"), else "en". A key without an
// entry reads as the key itself.

#include <map>
#include <string>

namespace CPF
{
class CPFLocalizable
{
public:
    // Reads the table of the user's language below resourcesFolder, falling
    // back to English; an unreadable table leaves it empty.
    void Load(const std::string& resourcesFolder);
    std::string Lookup(const std::string& key) const;

    // The language the environment asks for ("en" when it names none).
    static std::string PreferredLanguage();

private:
    bool LoadFile(const std::string& path);

    std::map<std::string, std::string> mTexts;
};
}  // namespace CPF
