#include "GSharedLibrary.h"

#include <dlfcn.h>

#include "GLogger.h"

void* GSharedLibrary::OSOpen(const char* soname, const char* logId)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        GLogger::GetSharedInstance().LogError(logId, "Cannot load %s: %s", soname, reason ? reason : "");
    }
    return library;
}

void* GSharedLibrary::OSFindSymbol(void* library, const char* name, const char* logId)
{
    void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
    if (symbol == nullptr)
        GLogger::GetSharedInstance().LogError(logId, "The library lacks %s", name);
    return symbol;
}
