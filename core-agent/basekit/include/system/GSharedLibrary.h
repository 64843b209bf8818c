#pragma once

// GSharedLibrary: a shared library opened at run time, for libraries that a
// layer needs only on some of its paths (libcurl for HTTP, HarfBuzz for
// drawing text). A program that never takes such a path does not load the
// library and its dependencies at start, which for the large ones cost more
// than the rest of a short program's run. A library once opened stays loaded
// for the life of the process. Any thread may call. Failures are logged
// under the caller's log identifier.
#include <string>

class GSharedLibrary
{
public:
    // The library opened by its soname ("libcurl.so.4"), its symbols bound at
    // once and kept to itself; null, with the loader's reason logged, when it
    // cannot be opened.
    static void* OSOpen(const char* soname, const char* logId);

    // One entry point of an opened library into function; false (logged)
    // when the library lacks it.
    template <typename TFunction>
    static bool Resolve(void* library, const char* name, TFunction& function, const char* logId)
    {
        function = reinterpret_cast<TFunction>(OSFindSymbol(library, name, logId));
        return function != nullptr;
    }

    static void* OSFindSymbol(void* library, const char* name, const char* logId);
};
