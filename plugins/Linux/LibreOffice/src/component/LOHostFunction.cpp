/*
 * Resolves a mangled name in libmergedlo.so first, then in the process's global scope, through
 * handles opened once and never closed.
 */
#include "LOHostFunction.h"

#include <dlfcn.h>

#include "PluginTraceLog.h"

void* LOFindHostFunction(const char* mangledName, const char* withoutIt)
{
    static void* const self = dlopen(nullptr, RTLD_NOW);
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so no copy is brought in
    // here.
    static void* const merged = dlopen("libmergedlo.so", RTLD_NOW | RTLD_NOLOAD);
    void* address = merged != nullptr ? dlsym(merged, mangledName) : nullptr;
    if (address == nullptr && self != nullptr)
        address = dlsym(self, mangledName);
    if (address == nullptr)
        OutputIndentedAndFormattedString(0, "*** ERROR:  LibreOffice's %s not found; %s", mangledName, withoutIt);
    return address;
}
