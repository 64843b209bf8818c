#pragma once

// GStartupActivation: what the agent's start-up services ask of the
// activation engine: fonts activated by PostScript or family name for an
// application that asked the OS for them, and the fonts of an application's
// app sets when it launches. The agent installs the engine; tests install a
// fake. Any thread may call; the engine serialises activations itself.

#include <memory>
#include <string>
#include <vector>

#include "GTypes.h"

class GStartupActivation
{
public:
    typedef std::shared_ptr<GStartupActivation> TPtr;

    virtual ~GStartupActivation() = default;

    // fontIDs receives the ids activated (empty when no font has the name).
    virtual TUInt32 AutoActivateByPostScriptName(const std::string& postScriptName, std::vector<TUInt32>& fontIDs) = 0;
    virtual TUInt32 AutoActivateByFamilyName(const std::string& familyName, std::vector<TUInt32>& fontIDs) = 0;
    virtual TUInt32 ActivateAppSetsByAppIdentifer(const std::string& appIdentifier) = 0;

    // The installed engine; without one every call is kNotInitialized.
    static TPtr GetShared();
    static void SetShared(const TPtr& activation);
};
