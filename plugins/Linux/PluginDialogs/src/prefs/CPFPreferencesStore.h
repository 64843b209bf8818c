#pragma once

// One preferences domain of the plug-ins: the file
// $XDG_CONFIG_HOME/corvanta/plugins/<domain>.plist, an XML property list of
// one dictionary, read and written whole. Every change is made under an
// exclusive lock of the domain (flock of "<domain>.lock" beside it) from the
// file as it then is, and lands by rename: two hosts of one family setting
// different keys both keep theirs, and a writer killed half-way leaves the
// previous file.
//
// Reads for a value go through CopyCurrentDomain, which keeps the last
// domain read per file and reads the file again only when its identity
// (device, inode, modification time, size) differs: a host asks for one
// preference at a time, several per document it opens.

#include <functional>
#include <string>

#include "CoreFoundationLite.h"

namespace CPF
{
class CPFPreferencesStore
{
public:
    explicit CPFPreferencesStore(std::string domain);

    // "$XDG_CONFIG_HOME/corvanta/plugins" ("~/.config" without the variable).
    static std::string Folder();
    std::string Path() const;

    bool Exists() const;
    // The domain's dictionary (mutable, the caller releases it); null when
    // there is no domain or its file holds no dictionary.
    CFMutableDictionaryRef CopyDomain() const;
    // The domain as the file now holds it, shared by every caller in the
    // process (any thread): the caller releases it and never changes it.
    // Null with exists false when there is no domain; null with exists true
    // when its file holds no dictionary.
    CFDictionaryRef CopyCurrentDomain(bool& exists) const;

    // Under the lock: the domain, or a copy of defaults when there is none,
    // handed to change, then written as the domain. False when it cannot be
    // written; the domain is then as it was.
    bool Change(CFDictionaryRef defaults, const std::function<void(CFMutableDictionaryRef)>& change);

private:
    bool Write(CFDictionaryRef domain) const;

    std::string mDomain;
};
}  // namespace CPF
