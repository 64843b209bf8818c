// The exported functions of initialisation, versions and texts.

#include <link.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "CPFExportSupport.h"
#include "CPFLibraryState.h"
#include "CPFPropertyListFile.h"
#include "CPFSystemLog.h"
#include "CorvantaPlugins.h"

namespace
{
using CPF::CPFLibraryState;
using CPF::Guarded;
using CPF::Kept;

// The folder of a loaded module whose Info.plist names the identifier.
int FindBundle(struct dl_phdr_info* info, size_t, void* data)
{
    // The pair carries the search both ways: first is the identifier wanted, second receives the
    // version and stays empty until a match is found.
    auto* search = static_cast<std::pair<std::string, std::string>*>(data);
    // The main program is reported with an empty name, so it is passed over; returning 0 lets the
    // iteration go on to the next module.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0')
        return 0;
    // realpath needs a buffer of PATH_MAX bytes. It fails for modules with no file behind them,
    // such as the kernel's vDSO, and those are skipped.
    char real[PATH_MAX];
    if (realpath(info->dlpi_name, real) == nullptr)
        return 0;
    std::string folder(real);
    // The resolved path is absolute, so a slash is always found: "/opt/x/libdemo.so" gives
    // "/opt/x". Symbolic links are already followed, so Info.plist is sought beside the real file.
    folder = folder.substr(0, folder.rfind('/'));
    CFPropertyListRef plist = nullptr;
    std::string text;
    if (CPF::ReadFileText(folder + "/Info.plist", text))
    {
        // Read it only when it names the identifier somewhere.
        if (text.find(search->first) != std::string::npos)
        {
            plist = CPF::CopyPropertyListFile(folder + "/Info.plist");
            // The text search may have hit another key or a longer identifier, so the parsed
            // CFBundleIdentifier decides. The root's type is checked before the cast because a
            // property list may also have an array or a string at its root.
            if (plist != nullptr && CFGetTypeID(plist) == CFDictionaryGetTypeID() &&
                CPF::StdString(CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist),
                                                    CFSTR("CFBundleIdentifier"))) == search->first)
                search->second = CPF::StdString(
                    CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), CFSTR("CFBundleShortVersionString")));
        }
    }
    // Released outside the checks above, so that a list with the wrong root type or another
    // identifier is freed too.
    if (plist != nullptr)
        CFRelease(plist);
    // A nonzero result ends dl_iterate_phdr. A matching bundle without a version leaves second
    // empty, and the search continues.
    return search->second.empty() ? 0 : 1;
}
}  // namespace

extern "C"
{
    int CPFIsVersionCompatible(CFStringRef version)
    {
        // Only the exact text "1.0" is accepted; "1.0.0", "1" and null all give 0.
        return Guarded(0, [&] { return version != nullptr && CPF::StdString(version) == "1.0" ? 1 : 0; });
    }

    int CPFInitializeFramework(CFDictionaryRef initProperties)
    {
        // The neutral result is 1, the same as a failed initialisation, since 0 means success
        // here.
        return Guarded(1, [&] { return CPFLibraryState::Shared().Initialize(initProperties); });
    }

    int CPFSetHostDetails(CFDictionaryRef details)
    {
        return Guarded(1,
                       [&]
                       {
                           if (details == nullptr)
                               return 1;
                           // Still null when Initialize has not yet been given a dictionary, so
                           // one is made on demand.
                           if (properties == nullptr)
                               properties = CPF::CreateDictionary();
                           // Only the dictionary changes: kProductFamily and the default
                           // preferences keep what Initialize derived, while placeholders read
                           // HostApp and FontManager afresh on each use.
                           CPF::MergeInto(properties, details);
                           return 0;
                       });
    }

    CFStringRef CPFGetFrameworkVersion(void)
    {
        return Guarded<CFStringRef>(nullptr,
                                    []
                                    {
                                        // Looked up once, on the first call that succeeds; if the
                                        // lookup throws, the static stays unset and the next call
                                        // tries again. A FrameworkURL counts only if Initialize
                                        // ran before that first call.
                                        static CFStringRef sVersion =
                                            Kept(CPFLibraryState::Shared().InfoValue("CFBundleShortVersionString"));
                                        return sVersion;
                                    });
    }

    CFStringRef CPFGetCopyrightString(void)
    {
        return Guarded<CFStringRef>(nullptr,
                                    []
                                    {
                                        static CFStringRef sCopyright =
                                            Kept(CPFLibraryState::Shared().InfoValue("NSHumanReadableCopyright"));
                                        return sCopyright;
                                    });
    }

    CFStringRef GetInterfaceFrameworkVersion(void)
    {
        return Guarded<CFStringRef>(nullptr,
                                    []() -> CFStringRef
                                    {
                                        std::pair<std::string, std::string> search(
                                            CPF::StdString(kInterfaceBundleIdentifier), std::string());
                                        // Walked again on each call instead of being remembered,
                                        // so an interface library loaded later is still found.
                                        dl_iterate_phdr(&FindBundle, &search);
                                        return search.second.empty() ? nullptr : Kept(search.second);
                                    });
    }

    int FillInPlaceholders(CFMutableStringRef text, CFStringRef* iconPath, CFStringRef* domainStem)
    {
        return Guarded(0,
                       [&]
                       {
                           std::string filled = text != nullptr ? CPF::StdString(text) : std::string();
                           std::string icon;
                           std::string stem;
                           // A null text is allowed, for callers that want only the icon path or
                           // the domain stem.
                           const int count = CPF::FillInPlaceholders(CPFLibraryState::Shared().PlaceholderSource(),
                                                                     text != nullptr ? &filled : nullptr, &icon, &stem);
                           // With nothing replaced, the caller's string is not touched.
                           if (text != nullptr && count > 0)
                           {
                               CFStringRef replaced = CPF::CreateString(filled);
                               CFStringReplaceAll(text, replaced);
                               CFRelease(replaced);
                           }
                           // *iconPath is written only when there is an icon, so the caller must
                           // set it beforehand; *domainStem is written whenever its pointer is
                           // given. Both strings are kept for the process and must not be
                           // released.
                           if (iconPath != nullptr && !icon.empty())
                               *iconPath = Kept(icon);
                           if (domainStem != nullptr)
                               *domainStem = Kept(stem);
                           return count;
                       });
    }

    CFMutableStringRef CPFLocalizedString(CFStringRef key)
    {
        return Guarded<CFMutableStringRef>(
            nullptr,
            [&]() -> CFMutableStringRef
            {
                if (key == nullptr)
                    return nullptr;
                const std::string text = CPFLibraryState::Shared().LocalizedString(CPF::StdString(key));
                // A new string on each call, which the caller releases, unlike the kept strings of
                // the version functions.
                CFMutableStringRef result = CFStringCreateMutable(kCFAllocatorDefault, 0);
                CFStringAppendCString(result, text.c_str(), kCFStringEncodingUTF8);
                return result;
            });
    }

    CFMutableStringRef CPFLocalizedStringCocoa(CFStringRef key)
    {
        return CPFLocalizedString(key);
    }

    void ShowExceptionErrorMessage(CFStringRef description)
    {
        Guarded(0,
                [&]
                {
                    // The temporary std::string lives until the end of the full expression, so its
                    // c_str() stays valid throughout the call.
                    CPF::SystemLogException(description != nullptr ? CPF::StdString(description).c_str() : nullptr);
                    return 0;
                });
    }
}
