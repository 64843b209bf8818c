#pragma once

// The library's faces for HostFontResolver, from the agent's database
// through the agent link: faces in the vault count whether or not they are
// active. Look-ups go through the link's name look-ups, so a FontLookupPass
// around a document's resolution answers a repeated name once. Without a
// connected link, or when the look-up fails, neither call has an answer.
// The host's main thread.

#include "CoreFoundationLite.h"
#include "HostFontResolver.h"

class AgentLibraryFaces : public LibraryFaceSource
{
public:
    // The faces of the library workgroupID names (kAllWorkgroupID: all).
    explicit AgentLibraryFaces(SInt32 workgroupID);
    std::optional<std::string> PostScriptNameOf(const std::string& name) override;
    std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) override;
    // The names' font ids in one look-up, kept by the FontLookupPass in
    // effect (none: nothing is done).
    void WillAsk(const std::vector<std::string>& names, bool families) override;

private:
    SInt32 mWorkgroupID;
};
