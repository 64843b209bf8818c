#pragma once

// The bundle helpers with which the loaders find a framework: the plug-in's
// own bundle by identifier, its private Frameworks folder, a framework in it,
// and the lookup of an export by name. Bundles are cf-lite's: a folder with
// an Info.plist whose executable is opened once and never unloaded, so every
// pointer handed out stays valid for the life of the process.
//
// Every helper traces what it tried. Called on the host's main thread during
// start-up (PrivateFrameworksFolderPath keeps its first answer in a
// process-wide string without a lock).

#include <cstdint>
#include <string>

#include "CoreFoundationLiteBundles.h"

// The loaded bundle with that identifier (not owned), looking at every
// bundle of the process when the direct lookup fails; null otherwise.
CFBundleRef GetBundleWithIdentifierReliably(CFStringRef bundleIdentifier);
// The POSIX path of that bundle's "Frameworks" folder, or empty. The first
// path found is kept: every later call returns it, whatever it is given.
std::string PrivateFrameworksFolderPath(CFStringRef bundleIdentifier);
// A new bundle (the caller owns it) for <Frameworks>/<frameworkName>, or null.
CFBundleRef LoadPrivateFramework(CFStringRef bundleIdentifier, const char* frameworkName);
// A new bundle for the folder path, or null; version (cut to versionSize - 1,
// always terminated) receives its CFBundleShortVersionString when it has one.
CFBundleRef LoadDllOrFramework(const char* path, char* version, uint32_t versionSize);
// The named export of bundle (untyped), or null; traced.
void* GetFunctionPtr(void* bundle, const char* name);
// The same with the name as a string object; a null result adds one to
// *missCount. A null bundle gives null and counts nothing.
void* GetFunctionPtrWrapper(CFBundleRef bundle, CFStringRef name, int32_t* missCount);
// A new bundle for the folder path, traced with what it was for ("plug-in
// interface", "plug-in UI"); null when there is none.
CFBundleRef CreateBundleForFolder(const std::string& path, const char* what);
