/*
 * Picks a language from the environment, reads that language's property list into a map of texts
 * and answers lookups from the map. Load drives this: it empties the map, asks PreferredLanguage
 * for the folder name and has LoadFile do the reading, with English as the second try. Lookup sees
 * what the latest Load left, so before any Load it returns keys unchanged.
 */
#include "CPFLocalizable.h"

#include <cstdlib>
#include <vector>

#include "CPFPropertyListFile.h"

namespace CPF
{
std::string CPFLocalizable::PreferredLanguage()
{
    // The first variable that is set and not empty decides, so LC_MESSAGES="C" gives "en" even
    // when LANG is "fr_FR.UTF-8".
    for (const char* variable : {"LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of("_.@"));
        // "C" and "POSIX" name no language; a name with a path in it is none
        // either.
        if (language.empty() || language == "C" || language == "POSIX" || language.find('/') != std::string::npos)
            return "en";
        return language;
    }
    return "en";
}

bool CPFLocalizable::LoadFile(const std::string& path)
{
    CFPropertyListRef list = CopyPropertyListFile(path);
    if (list == nullptr)
        return false;
    const bool bDictionary = CFGetTypeID(list) == CFDictionaryGetTypeID();
    if (bDictionary)
    {
        CFDictionaryRef table = static_cast<CFDictionaryRef>(list);
        const CFIndex count = CFDictionaryGetCount(table);
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(table, keys.data(), values.data());
        for (CFIndex i = 0; i < count; ++i)
            if (CFGetTypeID(values[i]) == CFStringGetTypeID())
                mTexts[StdString(keys[i])] = StdString(values[i]);
    }
    CFRelease(list);
    // True means a dictionary was found, even one without usable texts. A failure adds nothing to
    // mTexts, so the fallback in Load never mixes two languages.
    return bDictionary;
}

void CPFLocalizable::Load(const std::string& resourcesFolder)
{
    mTexts.clear();
    const std::string language = PreferredLanguage();
    if (!LoadFile(resourcesFolder + "/" + language + ".lproj/Localizable.plist") && language != "en")
        (void)LoadFile(resourcesFolder + "/en.lproj/Localizable.plist");
}

std::string CPFLocalizable::Lookup(const std::string& key) const
{
    const auto it = mTexts.find(key);
    return it == mTexts.end() ? key : it->second;
}
}  // namespace CPF
