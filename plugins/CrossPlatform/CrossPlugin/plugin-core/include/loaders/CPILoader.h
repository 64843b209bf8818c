#pragma once

// CPILoader: the run-time binding of the plug-in interface library. The one
// instance (GetSharedInstance) finds the library once, in this order: the
// plug-in's private Frameworks folder; the folder of the running agent, or
// of the agent it launches from the launch-info file when none runs (so
// loading can start the agent); the system-wide Frameworks folder
// (<prefix>/lib/corvanta/Frameworks). It then binds the 81 names of
// CPILoaderFunctions.def into the members pf<Name>, each typed as the
// export's C signature. The library is never unloaded.
//
// A search that found no library leaves every member null and the miss
// count at 81; after a binding the count is the number of names missing.
// Callers test a member for null where they can live without it.
//
// No lock: the first call happens during start-up on the host's main thread
// (the plug-in's bundle identifier must be recorded in TressoryGlobals
// first); afterwards the loader is only read, from any thread.

#include <cstdint>
#include <string>

#include "CorvantaPluginInterface.h"
#include "CoreFoundationLiteBundles.h"

class CPILoader
{
public:
    // The count that stands for "no library at all": every one of the 81 names.
    static constexpr int32_t kNoLibraryMissCount = 81;

    virtual ~CPILoader();

    // Never null; the first call searches and binds.
    static CPILoader* GetSharedInstance();
    // The loader when one was made, else null (never searches).
    static CPILoader* GetExistingInstance() { return sSharedInstance; }
    // Null bundle: every member null, the miss count unchanged. Otherwise the
    // count restarts at 0 and the 81 names are bound in table order.
    static void ResetFunctionPointers(CPILoader* loader, void* bundle);

    // Members 1 to 80 of the table: with true each null one, with false each
    // non-null one, is logged; false when any was.
    bool VerifyThatAllMembersAre(bool nonNull);
    // Copies the path tried in the agent's folder, the version and the miss
    // count; true when no name is missing. False, copying nothing, when an
    // argument is null.
    bool IsLoaded(std::string* path, std::string* version, int32_t* missCount);
    // A new string of the bound library's version (empty when none).
    CFStringRef VersionStringRef();

#define CPI_FUNCTION(name, checked) decltype(&::name) pf##name = nullptr;
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION

private:
    CPILoader();

    std::string mPath;
    std::string mVersion;
    int32_t mMissCount = kNoLibraryMissCount;

    static CPILoader* sSharedInstance;
};
