// The binding of the host's panel-event library.

#include "SDKPlugPlug.h"

#include <unistd.h>

#include <climits>
#include <string>
#include <sys/stat.h>

namespace
{
// The Frameworks folder beside the running program.
std::string FrameworksFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // A failure (-1) and an empty result both give an empty folder, which Load treats as an error.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    // For a program /opt/app/host this gives /opt/app/Frameworks.
    return slash == std::string::npos ? std::string() : program.substr(0, slash) + "/Frameworks";
}

// The caller owns the returned bundle and has to release it; null means that the URL or the bundle
// could not be made.
CFBundleRef CreateBundle(const std::string& folder)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(folder.data()), static_cast<CFIndex>(folder.size()), true);
    if (url == nullptr)
        return nullptr;
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

template <typename T>
bool Bind(CFBundleRef bundle, const char* name, T& out)
{
    CFStringRef functionName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    void* address = CFBundleGetFunctionPointerForName(bundle, functionName);
    CFRelease(functionName);
    // The pointer is written even when the name is missing, so a failed lookup leaves null there
    // and not an earlier address.
    out = reinterpret_cast<T>(address);
    return address != nullptr;
}
}  // namespace

uint32_t SDKPlugPlug::Load()
{
    const std::string frameworks = FrameworksFolder();
    if (frameworks.empty())
        return kLoadFailed;
    std::string folder = frameworks + "/PlugPlugOwl.framework";
    struct stat status;
    // PlugPlugOwl is preferred whenever its folder exists. PlugPlug is tried only when that folder
    // is absent, not when making a bundle from it fails.
    if (::stat(folder.c_str(), &status) != 0)
        folder = frameworks + "/PlugPlug.framework";
    CFBundleRef library = CreateBundle(folder);
    if (library == nullptr)
        return kLoadFailed;
    // The former library is released only once the new bundle exists, so a Load that fails before
    // this point leaves the earlier binding as it was.
    if (mLibrary != nullptr)
        CFRelease(mLibrary);
    mLibrary = library;
    // The chain stops at the first missing name and Load reports failure, though mLibrary is
    // already set by then.
    if (!Bind(mLibrary, "PlugPlugLoadExtension", mLoadExtension) ||
        !Bind(mLibrary, "PlugPlugUnloadExtension", mUnloadExtension) ||
        !Bind(mLibrary, "PlugPlugAddEventListener", mAddEventListener) ||
        !Bind(mLibrary, "PlugPlugRemoveEventListener", mRemoveEventListener) ||
        !Bind(mLibrary, "PlugPlugDispatchEvent", mDispatchEvent))
        return kLoadFailed;
    return 0;
}

uint32_t SDKPlugPlug::Unload()
{
    // CFRelease must not be given null, hence the test; it also lets Unload run twice or without a
    // Load.
    if (mLibrary != nullptr)
        CFRelease(mLibrary);
    mLibrary = nullptr;
    return 0;
}

csxs::event::EventErrorCode SDKPlugPlug::LoadExtension(const char* extensionID)
{
    // An unbound call gives 0 here and in UnloadExtension, so the caller sees success, while the
    // three event calls below answer kUnbound.
    return mLoadExtension != nullptr ? mLoadExtension(extensionID) : 0;
}

csxs::event::EventErrorCode SDKPlugPlug::UnloadExtension(const char* extensionID)
{
    return mUnloadExtension != nullptr ? mUnloadExtension(extensionID) : 0;
}

csxs::event::EventErrorCode SDKPlugPlug::AddEventListener(const char* eventType, csxs::event::EventListenerFn listener,
                                                          void* context)
{
    return mAddEventListener != nullptr ? mAddEventListener(eventType, listener, context) : kUnbound;
}

csxs::event::EventErrorCode SDKPlugPlug::RemoveEventListener(const char* eventType,
                                                             csxs::event::EventListenerFn listener, void* context)
{
    return mRemoveEventListener != nullptr ? mRemoveEventListener(eventType, listener, context) : kUnbound;
}

csxs::event::EventErrorCode SDKPlugPlug::DispatchEvent(const csxs::event::Event* event)
{
    return mDispatchEvent != nullptr ? mDispatchEvent(event) : kUnbound;
}
