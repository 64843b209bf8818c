#pragma once

// soffice's own C++ functions the adapter calls where UNO offers no way
// (LOHostFontView, LOGraphicLink): found by their LibreOffice 7.4 mangled
// names (x86-64 Itanium C++ ABI) in libmergedlo.so, which soffice has loaded
// already, or among the process's global names.
//
// Threads: any.

// The function's address, or null (logged with what follows without it).
void* LOFindHostFunction(const char* mangledName, const char* withoutIt);
