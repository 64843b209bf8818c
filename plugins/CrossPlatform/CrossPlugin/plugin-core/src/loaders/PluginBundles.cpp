// Finding the plug-in's bundle, its private frameworks, and exports by name.
#include "PluginBundles.h"

#include <unistd.h>

#include <cstring>

#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

namespace
{
// The longest private Frameworks path kept.
constexpr size_t kMaxFrameworksPathBytes = 2048;

unsigned Address(const void* pointer)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

std::string& KeptFrameworksFolder()
{
    static std::string* sFolder = new std::string();
    return *sFolder;
}
}  // namespace

CFBundleRef GetBundleWithIdentifierReliably(CFStringRef bundleIdentifier)
{
    if (bundleIdentifier == nullptr)
    {
        OutputIndentedAndFormattedString(0,
                                         "*** ERROR:  NULL bundleIdentifier passed to GetBundleWithIdentifierReliably");
        return nullptr;
    }
    const std::string wanted = GetStdString(bundleIdentifier);
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(bundleIdentifier);
    if (bundle == nullptr)
    {
        OutputIndentedAndFormattedString(0, "CFBundleGetBundleWithIdentifier could not get a CFBundleRef for '%s'",
                                         wanted.c_str());
        CFArrayRef all = CFBundleGetAllBundles();
        const CFIndex count = all != nullptr ? CFArrayGetCount(all) : 0;
        OutputIndentedAndFormattedString(0, "CFBundleGetAllBundles returned a CFArray of %d bundles.",
                                         static_cast<int>(count));
        for (CFIndex i = 0; i < count && bundle == nullptr; ++i)
        {
            auto candidate = static_cast<CFBundleRef>(const_cast<void*>(CFArrayGetValueAtIndex(all, i)));
            CFStringRef identifier = CFBundleGetIdentifier(candidate);
            if (identifier == nullptr)
                continue;
            OutputIndentedAndFormattedString(0, "Examining bundle ID:  %s", GetStdString(identifier).c_str());
            if (CFStringCompare(identifier, bundleIdentifier, 0) == kCFCompareEqualTo)
                bundle = candidate;
        }
        if (bundle != nullptr)
            OutputIndentedAndFormattedString(0, "On retry, succeeded in getting a CFBundleRef for '%s'",
                                             wanted.c_str());
    }
    if (bundle == nullptr)
        OutputIndentedAndFormattedString(0, "*** ERROR:  Unable to get a CFBundleRef for '%s'", wanted.c_str());
    return bundle;
}

std::string PrivateFrameworksFolderPath(CFStringRef bundleIdentifier)
{
    std::string& kept = KeptFrameworksFolder();
    if (kept.empty() && bundleIdentifier != nullptr)
    {
        if (CFBundleRef bundle = GetBundleWithIdentifierReliably(bundleIdentifier))
        {
            CFURLRef url = CFBundleCopyPrivateFrameworksURL(bundle);
            if (url == nullptr)
            {
                OutputIndentedAndFormattedString(0, "CFBundleCopyPrivateFrameworksURL failed.");
            }
            else
            {
                UInt8 path[kMaxFrameworksPathBytes];
                if (CFURLGetFileSystemRepresentation(url, true, path, sizeof(path)))
                    kept = reinterpret_cast<const char*>(path);
                CFRelease(url);
            }
        }
    }
    return kept;
}

CFBundleRef LoadPrivateFramework(CFStringRef bundleIdentifier, const char* frameworkName)
{
    const std::string folder = PrivateFrameworksFolderPath(bundleIdentifier);
    if (folder.empty() || frameworkName == nullptr)
        return nullptr;
    const std::string path = folder + "/" + frameworkName;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    if (text == nullptr)
    {
        OutputIndentedAndFormattedString(0, "CFStringCreateWithCString failed on '%s'.", path.c_str());
        return nullptr;
    }
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFRelease(text);
    if (url == nullptr)
    {
        OutputIndentedAndFormattedString(0, "CFURLCreateWithFileSystemPath failed on '%s'.", path.c_str());
        return nullptr;
    }
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    if (bundle != nullptr)
        OutputIndentedAndFormattedString(0, "Successfully loaded '%s'", path.c_str());
    else if (::access(path.c_str(), F_OK) != 0)
        // Most installs have no private copy: the shared one is looked for next.
        OutputIndentedAndFormattedString(0, "No private copy at '%s'; looking for the shared one", path.c_str());
    else
        OutputIndentedAndFormattedString(0, "CFBundleCreate failed on '%s'.", path.c_str());
    return bundle;
}

CFBundleRef CreateBundleForFolder(const std::string& path, const char* what)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true);
    CFBundleRef bundle = url != nullptr ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
    if (url != nullptr)
        CFRelease(url);
    OutputIndentedAndFormattedString(0, "CFBundleCreate() returned 0x%08x on attempt to load %s from '%s'",
                                     Address(bundle), what, path.c_str());
    return bundle;
}

CFBundleRef LoadDllOrFramework(const char* path, char* version, uint32_t versionSize)
{
    if (path == nullptr)
        return nullptr;
    CFBundleRef bundle = CreateBundleForFolder(path, "plug-in interface");
    if (bundle != nullptr && version != nullptr && versionSize > 0)
    {
        const void* value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
        if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID())
        {
            const std::string text = GetStdString(static_cast<CFStringRef>(value));
            const size_t n = std::min<size_t>(text.size(), versionSize - 1);
            std::memcpy(version, text.data(), n);
            version[n] = '\0';
        }
    }
    return bundle;
}

void* GetFunctionPtrWrapper(CFBundleRef bundle, CFStringRef name, int32_t* missCount)
{
    if (bundle == nullptr)
        return nullptr;
    void* function = name != nullptr ? CFBundleGetFunctionPointerForName(bundle, name) : nullptr;
    OutputIndentedAndFormattedString(0, "CFBundleGetFunctionPointerForName(0x%08x, '%s') returned 0x%08x",
                                     Address(bundle), GetStdString(name).c_str(), Address(function));
    if (function == nullptr && missCount != nullptr)
        ++*missCount;
    return function;
}

void* GetFunctionPtr(void* bundle, const char* name)
{
    if (bundle == nullptr || name == nullptr)
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (text == nullptr)
        return nullptr;
    void* function = GetFunctionPtrWrapper(static_cast<CFBundleRef>(bundle), text, nullptr);
    CFRelease(text);
    return function;
}
