/*
 * Holds the process-wide state behind the exported functions. Initialize merges the caller's
 * dictionary into the exported properties, remembers the folder named by FrameworkURL, and derives
 * the family, host name and default preferences. Text lookups and dialog requests then draw on one
 * PlaceholderSource, which reads properties anew each time. The text table, by contrast, is loaded
 * once from the folder known at that moment, so Initialize has to come before the first text or
 * dialog request if FrameworkURL is to choose the table.
 */
#include "CPFLibraryState.h"

#include <cctype>
#include <vector>

#include "CPFDefaultPreferences.h"
#include "CPFDialogRequests.h"
#include "CPFDialogRunner.h"
#include "CPFProductFamily.h"
#include "CPFPropertyListFile.h"
#include "CPFSystemLog.h"
#include "CorvantaPlugins.h"

extern "C"
{
    // Null until Initialize or CPFSetHostDetails creates it, which is why the readers below test
    // it first.
    CFMutableDictionaryRef properties = nullptr;
    CFStringRef kProductFamily = CFSTR("");
    CFStringRef kProductHostAppName = CFSTR("");
    CFDictionaryRef kDefaultPreferences = nullptr;
}

namespace CPF
{
namespace
{
// The path of a "file://" URL string (percent escapes decoded), or the text
// itself when it is a path already; empty for anything else.
std::string PathOfURL(const std::string& url)
{
    std::string path = url;
    if (path.compare(0, 7, "file://") == 0)
        path.erase(0, 7);
    if (path.empty() || path[0] != '/')
        return std::string();
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i)
    {
        // A '%' without two hex digits after it is kept as it is. The casts matter because
        // isxdigit is undefined for negative char values.
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2])))
        {
            // Both digits were checked, so stoi cannot throw. Each escape gives one byte: "%20"
            // becomes a space, and "%C3%A9" the two UTF-8 bytes of one letter.
            decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
        }
        else
        {
            decoded += path[i];
        }
    }
    // Callers append "/Info.plist" or "/Resources", so trailing slashes go; the size test keeps a
    // lone "/" intact.
    while (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

CFStringRef Key(const char* text)
{
    // The caller owns the new string and releases it.
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}
}  // namespace

CPFLibraryState& CPFLibraryState::Shared()
{
    static CPFLibraryState sState;
    return sState;
}

bool CPFLibraryState::HostIsHeadless() const
{
    // The core writes its flags as numbers 1 and 0.
    const void* value = properties != nullptr ? CFDictionaryGetValue(properties, kProperties_HostIsHeadless) : nullptr;
    SInt64 number = 0;
    if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
        (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
    // The flag may be a boolean or a number. A missing key, or a value of another type, leaves
    // number at 0 and means not headless.
    return value == kCFBooleanTrue || number != 0;
}

int CPFLibraryState::Initialize(CFDictionaryRef initProperties)
{
    if (mInitialized)
        return 1;
    // Set before any check, so a first call that fails is not retried: the next one answers 1 at
    // once.
    mInitialized = true;
    if (initProperties == nullptr)
        return 1;
    // The library fills a dictionary of its own, so later merges from CPFSetHostDetails do not
    // write into the caller's.
    properties = CPF::CreateDictionary();
    CPF::MergeInto(properties, initProperties);

    bool bOk = true;
    const void* hostApp = CFDictionaryGetValue(properties, kProperties_HostAppName);
    if (hostApp == nullptr)
    {
        SystemLog(
            "Error: couldn't find \"HostApp\" key (kProperties_HostAppName) "
            "in initialization dictionary.");
        bOk = false;
    }
    else if (CFDictionaryGetValue(properties, kProperties_PluginVersion) == nullptr)
    {
        SystemLog(
            "Error: couldn't find \"PluginVersion\" key "
            "(kProperties_PluginVersion) in initialization "
            "dictionary.");
        bOk = false;
    }
    // Taken even when a required key is missing, so that Info.plist and the texts can still be
    // found. A URL that yields no path leaves the folder empty, and BundleFolder falls back to the
    // library's own.
    const void* url = CFDictionaryGetValue(properties, kProperties_FrameworkURL);
    if (url != nullptr)
        mBundleFolder = PathOfURL(StdString(url));
    if (bOk)
    {
        const std::string host = StdString(hostApp);
        const std::string family = MapHostAppToProductFamily(host);
        // The family comes first, because the default preferences are chosen by it.
        kProductFamily = CreateString(family);
        kProductHostAppName = CreateString(host);
        kDefaultPreferences = CreateDefaultPreferences(family);
    }
    return bOk ? 0 : 1;
}

std::string CPFLibraryState::BundleFolder() const
{
    return mBundleFolder.empty() ? CPFDialogRunner::LibraryFolder() : mBundleFolder;
}

void CPFLibraryState::LoadTexts()
{
    if (mTextsLoaded)
        return;
    mTexts.Load(ResourcesFolder());
    // Set after the load, so that an exception in Load leaves the next call free to try again.
    mTextsLoaded = true;
}

std::string CPFLibraryState::Family() const
{
    return StdString(kProductFamily);
}

std::string CPFLibraryState::PreferencesDomain() const
{
    return std::string(kPreferencesDomainStem) + "." + Family();
}

SPlaceholderSource CPFLibraryState::PlaceholderSource()
{
    LoadTexts();
    SPlaceholderSource source;
    const void* hostApp = properties != nullptr ? CFDictionaryGetValue(properties, kProperties_HostAppName) : nullptr;
    // Kept apart from the text so that a missing HostApp can be told from an empty one;
    // CreateDialogRequest leaves the key out when it is missing.
    source.hasHostApp = hostApp != nullptr;
    source.hostApp = StdString(hostApp);
    // The host's name serves as a key of the table, so LoadTexts must have run; a host without an
    // entry shows under its own name.
    source.hostDisplayName = mTexts.Lookup(source.hostApp);
    source.fontManager =
        properties != nullptr ? StdString(CFDictionaryGetValue(properties, kProperties_FontManagerBundleName)) : "";
    source.family = Family();
    source.resourcesFolder = ResourcesFolder();
    return source;
}

CFMutableDictionaryRef CPFLibraryState::CreateDialogRequest(const char* dialog)
{
    const SPlaceholderSource source = PlaceholderSource();
    CFMutableDictionaryRef request = CreateDictionary();
    SetTextForKey(request, kRequestDialogKey, dialog);
    SetTextForKey(request, kRequestResourcesFolderKey, ResourcesFolder());
    CFMutableDictionaryRef placeholders = CreateDictionary();
    if (source.hasHostApp)
        SetTextForKey(placeholders, kPlaceholderHostAppKey, source.hostApp);
    SetTextForKey(placeholders, kPlaceholderHostAppNameKey, source.hostDisplayName);
    SetTextForKey(placeholders, kPlaceholderFontManagerKey, source.fontManager);
    SetTextForKey(placeholders, kPlaceholderFamilyKey, source.family);
    CFStringRef key = CreateString(kRequestPlaceholdersKey);
    CFDictionarySetValue(request, key, placeholders);
    CFRelease(key);
    // The request holds its own reference once the value is set, so the local one is given up
    // here.
    CFRelease(placeholders);
    return request;
}

std::string CPFLibraryState::Filled(std::string text)
{
    (void)FillInPlaceholders(PlaceholderSource(), &text, nullptr, nullptr);
    return text;
}

std::string CPFLibraryState::LocalizedString(const std::string& key)
{
    LoadTexts();
    // Lookup comes before filling, so tokens inside the translated text are replaced as well.
    return Filled(mTexts.Lookup(key));
}

std::string CPFLibraryState::InfoValue(const std::string& key) const
{
    // The file is read and parsed on each call, so callers that need a value often should keep it.
    CFPropertyListRef info = CopyPropertyListFile(BundleFolder() + "/Info.plist");
    std::string value;
    if (info != nullptr && CFGetTypeID(info) == CFDictionaryGetTypeID())
    {
        CFStringRef name = Key(key.c_str());
        // Copied into a std::string before info is released, because the dictionary owns the
        // value.
        value = StdString(CFDictionaryGetValue(static_cast<CFDictionaryRef>(info), name));
        CFRelease(name);
    }
    if (info != nullptr)
        CFRelease(info);
    return value;
}
}  // namespace CPF
