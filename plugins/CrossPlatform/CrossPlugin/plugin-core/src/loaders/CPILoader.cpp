// The run-time binding of the plug-in interface library.
#include "CPILoader.h"

#include "AgentLauncher.h"
#include "PlatformStringUtils.h"
#include "PluginBundles.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
const char* const kInterfaceFramework = "CorvantaPluginInterface.framework";
const char* const kWhat = "plug-in interface";
}  // namespace

CPILoader* CPILoader::sSharedInstance = nullptr;

CPILoader::CPILoader()
{
    ResetFunctionPointers(this, nullptr);
    VerifyThatAllMembersAre(false);
}

CPILoader::~CPILoader()
{
    if (sSharedInstance == this)
        sSharedInstance = nullptr;
}

CPILoader* CPILoader::GetSharedInstance()
{
    if (sSharedInstance != nullptr)
        return sSharedInstance;
    OutputIndentedAndFormattedString(1, "Entering first call to CPILoader::GetSharedInstance()");
    CPILoader* loader = new CPILoader();
    sSharedInstance = loader;

    CFBundleRef bundle = LoadPrivateFramework(TressoryGlobals::GetPluginBundleIdentifier(), kInterfaceFramework);
    if (bundle == nullptr)
    {
        std::string folder;
        uint32_t found = GetPathToRunningProcessExe(kTypewardenProcessName, folder);
        if (found != 0)
            found = FindAndLaunchTypewarden(&folder) == 0 ? 0 : found;
        if (found == 0)
        {
            loader->mPath = folder + kInterfaceFramework;
            bundle = CreateBundleForFolder(loader->mPath, kWhat);
        }
    }
    if (bundle == nullptr)
        bundle = CreateBundleForFolder(std::string(PLUGIN_CORE_SYSTEM_FRAMEWORKS) + "/" + kInterfaceFramework, kWhat);
    if (bundle != nullptr)
    {
        const void* version = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
        if (version != nullptr && CFGetTypeID(version) == CFStringGetTypeID())
            loader->mVersion = GetStdString(static_cast<CFStringRef>(version));
        ResetFunctionPointers(loader, bundle);
    }
    else
    {
        OutputIndentedAndFormattedString(0, "ERROR:  cannot find %s", kInterfaceFramework);
    }
    OutputIndentedAndFormattedString(-1, "Exiting first call to CPILoader::GetSharedInstance(); sSharedInstance=0x%08x",
                                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(sSharedInstance)));
    return loader;
}

void CPILoader::ResetFunctionPointers(CPILoader* loader, void* bundle)
{
    if (loader == nullptr)
        return;
    if (bundle == nullptr)
    {
#define CPI_FUNCTION(name, checked) loader->pf##name = nullptr;
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION
        return;
    }
    loader->mMissCount = 0;
    auto* b = static_cast<CFBundleRef>(bundle);
#define CPI_FUNCTION(name, checked) \
    loader->pf##name =              \
        reinterpret_cast<decltype(loader->pf##name)>(GetFunctionPtrWrapper(b, CFSTR(#name), &loader->mMissCount));
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION
}

bool CPILoader::VerifyThatAllMembersAre(bool nonNull)
{
    bool reported = false;
#define CPI_FUNCTION(name, checked)                                                                 \
    if (checked && (pf##name == nullptr) == nonNull)                                                \
    {                                                                                               \
        OutputIndentedAndFormattedString(                                                           \
            0, nonNull ? "ERROR:  this->pf%s is NULL." : "ERROR:  this->pf%s is not NULL.", #name); \
        reported = true;                                                                            \
    }
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION
    return !reported;
}

bool CPILoader::IsLoaded(std::string* path, std::string* version, int32_t* missCount)
{
    if (path == nullptr || version == nullptr || missCount == nullptr)
    {
        OutputIndentedAndFormattedString(0, "CPILoader::IsLoaded() returning false because it was called incorrectly.");
        return false;
    }
    *path = mPath;
    *version = mVersion;
    *missCount = mMissCount;
    if (mMissCount == kNoLibraryMissCount)
        OutputIndentedAndFormattedString(
            0, "CPILoader::IsLoaded() returning false because all %d functions are missing.", mMissCount);
    else if (mMissCount != 0)
        OutputIndentedAndFormattedString(0,
                                         "CPILoader::IsLoaded() returning false because of one or more null inputs.");
    return mMissCount == 0;
}

CFStringRef CPILoader::VersionStringRef()
{
    OutputIndentedAndFormattedString(0, "CPILoader::VersionStringRef() returning '%s'", mVersion.c_str());
    CFStringRef version = CFStringCreateWithCString(kCFAllocatorDefault, mVersion.c_str(), kCFStringEncodingUTF8);
    return version != nullptr ? version : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}
