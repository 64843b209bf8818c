// The objects behind CFURLRef and CFBundleRef. Private to the library.
#ifndef CF_LITE_BUNDLE_OBJECTS_H
#define CF_LITE_BUNDLE_OBJECTS_H

#include <string>

#include "CFLiteObject.h"
#include "CoreFoundationLiteBundles.h"

struct __CFURL : CFLite::CFLiteObject
{
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_URL;
    __CFURL() : CFLiteObject(kTypeID) {}
    ~__CFURL() override;
    bool Equals(const CFLiteObject& other) const override;
    CFHashCode Hash() const override;

    std::string path;  // absolute, no trailing "/" but for "/"
    bool isDirectory = false;
    CFStringRef text = nullptr;  // "file://..."
};

// Lives for the whole process: the registry holds it, and retain and
// release do not count.
struct __CFBundle : CFLite::CFLiteObject
{
    static constexpr CFTypeID kTypeID = CFLite::kTypeID_Bundle;
    __CFBundle() : CFLiteObject(kTypeID) { immortal = true; }
    bool Equals(const CFLiteObject& other) const override { return this == &other; }
    CFHashCode Hash() const override { return CFLite::HashBytes(folder.data(), folder.size()); }

    std::string folder;  // real path
    CFDictionaryRef info = nullptr;
    std::string executable;  // empty when Info.plist names none
    void* handle = nullptr;
};

namespace CFLite
{

// A new URL, or NULL for an empty path or one holding a NUL.
CFURLRef NewFileURL(std::string path, bool isDirectory);
const std::string& PathOf(CFURLRef url, const char* function);

}  // namespace CFLite

#endif  // CF_LITE_BUNDLE_OBJECTS_H
