// Bundles: a folder with an Info.plist and the shared object it names,
// opened once and kept for the life of the process.
#include "CFLiteBundleObjects.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace CFLite;

namespace
{

struct SRegistry
{
    std::mutex lock;
    std::vector<__CFBundle*> bundles;  // in the order made
    CFArrayRef lastAll = nullptr;      // what CFBundleGetAllBundles handed out last
};

SRegistry& Registry()
{
    // Never destroyed: bundles outlive every static of the process.
    static SRegistry* sRegistry = new SRegistry();
    return *sRegistry;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (path.empty() || realpath(path.c_str(), resolved) == nullptr)
        return std::string();
    return resolved;
}

// The running program's file. Once that file is replaced or removed (an
// upgrade under a running host) the kernel's link reads "<path> (deleted)",
// which resolves to nothing or to another file: the path it names then
// still lies in the program's bundle folder.
std::string RunningProgramFile()
{
    const char* const kSelf = "/proc/self/exe";
    const std::string resolved = RealPath(kSelf);
    struct stat running;
    struct stat named;
    if (stat(kSelf, &running) != 0)
        return std::string();
    if (!resolved.empty() && stat(resolved.c_str(), &named) == 0 && named.st_dev == running.st_dev &&
        named.st_ino == running.st_ino)
        return resolved;
    char target[PATH_MAX];
    const ssize_t length = readlink(kSelf, target, sizeof(target));
    static const std::string kDeleted = " (deleted)";
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(target))
        return std::string();
    std::string path(target, static_cast<size_t>(length));
    if (path.size() <= kDeleted.size() || path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) != 0)
        return std::string();
    path.erase(path.size() - kDeleted.size());
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : RealPath(path.substr(0, slash));
    return folder.empty() ? std::string() : folder + path.substr(slash);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The dictionary of an XML property list file, or NULL.
CFDictionaryRef ReadDictionary(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    if (bytes.size() > static_cast<size_t>(kCFLitePropertyListMaxBytes))
        return nullptr;
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    if (data == nullptr)
        return nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (list != nullptr && CFGetTypeID(list) != CFDictionaryGetTypeID())
    {
        CFRelease(list);
        list = nullptr;
    }
    return static_cast<CFDictionaryRef>(list);
}

std::string InfoString(CFDictionaryRef info, const char* key)
{
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    const void* value = CFDictionaryGetValue(info, name);
    CFRelease(name);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return std::string();
    const char* text = CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8);
    return text != nullptr ? text : std::string();
}

__CFBundle* FindLocked(SRegistry& registry, const std::string& folder)
{
    for (__CFBundle* bundle : registry.bundles)
        if (bundle->folder == folder)
            return bundle;
    return nullptr;
}

// The bundle of folder (a real path), made and kept when new. module is the
// already loaded object that brought the folder in (NULL: open the
// executable; the main program: dlopen(NULL)).
__CFBundle* BundleForFolderLocked(SRegistry& registry, const std::string& folder, bool loaded,
                                  const std::string& modulePath)
{
    if (__CFBundle* known = FindLocked(registry, folder))
        return known;
    CFDictionaryRef info = ReadDictionary(folder + "/Info.plist");
    if (info == nullptr)
        return nullptr;
    std::string executable = InfoString(info, "CFBundleExecutable");
    if (!executable.empty() && executable.find('/') != std::string::npos)
        executable.clear();
    void* handle = nullptr;
    if (loaded)
    {
        handle = modulePath.empty() ? dlopen(nullptr, RTLD_NOW) : dlopen(modulePath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    else if (!executable.empty())
    {
        const std::string file = folder + "/" + executable;
        if (IsFile(file))
            handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            CFRelease(info);
            return nullptr;
        }
    }
    auto* bundle = new __CFBundle();
    bundle->folder = folder;
    bundle->info = info;
    bundle->executable = executable;
    bundle->handle = handle;
    registry.bundles.push_back(bundle);
    return bundle;
}

int AddLoadedModule(struct dl_phdr_info* info, size_t, void* data)
{
    auto* modules = static_cast<std::vector<std::string>*>(data);
    modules->push_back(info->dlpi_name != nullptr ? info->dlpi_name : "");
    return 0;
}

CFURLRef FolderURL(const std::string& path)
{
    return NewFileURL(path, true);
}

}  // namespace

extern "C"
{
    CFTypeID CFBundleGetTypeID(void)
    {
        return kTypeID_Bundle;
    }

    CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
    {
        if (bundleURL == nullptr)
            return nullptr;
        try
        {
            const std::string folder = RealPath(PathOf(bundleURL, "CFBundleCreate"));
            if (folder.empty())
                return nullptr;
            SRegistry& registry = Registry();
            std::lock_guard<std::mutex> guard(registry.lock);
            return BundleForFolderLocked(registry, folder, false, std::string());
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
    {
        if (bundleID == nullptr)
            return nullptr;
        SRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        for (__CFBundle* bundle : registry.bundles)
        {
            CFStringRef identifier = CFBundleGetIdentifier(bundle);
            if (identifier != nullptr && CFEqual(identifier, bundleID))
                return bundle;
        }
        return nullptr;
    }

    CFArrayRef CFBundleGetAllBundles(void)
    {
        std::vector<std::string> modules;
        dl_iterate_phdr(AddLoadedModule, &modules);
        SRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        try
        {
            for (const std::string& module : modules)
            {
                std::string file = module.empty() ? RunningProgramFile() : RealPath(module);
                if (file.empty())
                    continue;
                const std::string folder = file.substr(0, file.rfind('/'));
                if (folder.empty() || !IsFile(folder + "/Info.plist"))
                    continue;
                (void)BundleForFolderLocked(registry, folder, true, module);
            }
            CFMutableArrayRef all = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
            for (__CFBundle* bundle : registry.bundles)
                CFArrayAppendValue(all, bundle);
            if (registry.lastAll != nullptr)
                CFRelease(registry.lastAll);
            registry.lastAll = all;
            return all;
        }
        catch (const std::bad_alloc&)
        {
            return registry.lastAll;
        }
    }

    CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
    {
        const void* value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleIdentifier"));
        return value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value)
                                                                             : nullptr;
    }

    CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
    {
        return Checked<__CFBundle>(bundle, "CFBundleGetInfoDictionary")->info;
    }

    CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
    {
        const __CFBundle* b = Checked<__CFBundle>(bundle, "CFBundleGetValueForInfoDictionaryKey");
        return key != nullptr ? CFDictionaryGetValue(b->info, key) : nullptr;
    }

    void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
    {
        const __CFBundle* b = Checked<__CFBundle>(bundle, "CFBundleGetFunctionPointerForName");
        if (b->handle == nullptr || functionName == nullptr)
            return nullptr;
        const char* name = CFStringGetCStringPtr(functionName, kCFStringEncodingUTF8);
        return name != nullptr ? dlsym(b->handle, name) : nullptr;
    }

    CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
    {
        return FolderURL(Checked<__CFBundle>(bundle, "CFBundleCopyBundleURL")->folder);
    }

    CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle)
    {
        return FolderURL(Checked<__CFBundle>(bundle, "CFBundleCopyPrivateFrameworksURL")->folder + "/Frameworks");
    }

    CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
    {
        const __CFBundle* b = Checked<__CFBundle>(bundle, "CFBundleCopyExecutableURL");
        return b->executable.empty() ? nullptr : NewFileURL(b->folder + "/" + b->executable, false);
    }

    CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                            CFStringRef tableName)
    {
        const __CFBundle* b = Checked<__CFBundle>(bundle, "CFBundleCopyLocalizedString");
        if (key == nullptr)
            return nullptr;
        std::string table = "Localizable";
        if (tableName != nullptr)
        {
            const char* name = CFStringGetCStringPtr(tableName, kCFStringEncodingUTF8);
            if (name == nullptr || std::string(name).find('/') != std::string::npos)
                return nullptr;
            table = name;
        }
        CFDictionaryRef strings = ReadDictionary(b->folder + "/Resources/" + table + ".strings");
        CFStringRef found = nullptr;
        if (strings != nullptr)
        {
            const void* text = CFDictionaryGetValue(strings, key);
            if (text != nullptr && CFGetTypeID(text) == CFStringGetTypeID())
                found = static_cast<CFStringRef>(CFRetain(text));
            CFRelease(strings);
        }
        if (found != nullptr)
            return found;
        if (value != nullptr && CFStringGetLength(value) > 0)
            return static_cast<CFStringRef>(CFRetain(value));
        return static_cast<CFStringRef>(CFRetain(key));
    }
}
