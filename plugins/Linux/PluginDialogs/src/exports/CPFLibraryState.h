#pragma once

// What the library keeps for the life of the process: the caller's
// properties, the family, the default preferences, the resource folder and
// the "Localizable" table; and the placeholder filling and text lookups on
// them.

#include <string>

#include "CPFLocalizable.h"
#include "CPFPlaceholders.h"
#include "CoreFoundationLite.h"

namespace CPF
{
class CPFLibraryState
{
public:
    static CPFLibraryState& Shared();

    // The first call initialises (0) or fails (1); every later one answers 1.
    int Initialize(CFDictionaryRef initProperties);

    // The folder of Info.plist and the language folders: "FrameworkURL"'s
    // path when given, else the folder of the library's own file.
    std::string BundleFolder() const;
    std::string ResourcesFolder() const { return BundleFolder() + "/Resources"; }

    SPlaceholderSource PlaceholderSource();
    // The key's localised text (the key when the table has none), filled.
    std::string LocalizedString(const std::string& key);
    std::string Filled(std::string text);

    // A dialog's request with what the program needs to translate and fill
    // its form itself: the resource folder and the placeholder values (the
    // caller releases it).
    CFMutableDictionaryRef CreateDialogRequest(const char* dialog);

    // Whether the caller's properties say the host runs with nobody to
    // answer a dialog ("HostIsHeadless" true).
    bool HostIsHeadless() const;

    std::string Family() const;
    std::string PreferencesDomain() const;

    // A value of the bundle's Info.plist; empty when absent.
    std::string InfoValue(const std::string& key) const;

private:
    void LoadTexts();

    bool mInitialized = false;
    bool mTextsLoaded = false;
    std::string mBundleFolder;
    CPFLocalizable mTexts;
};
}  // namespace CPF
