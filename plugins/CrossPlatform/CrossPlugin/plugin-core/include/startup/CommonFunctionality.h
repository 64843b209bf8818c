#pragma once

// CommonFunctionality: the start-up and shutdown every host plug-in runs,
// whatever its host. A host adapter calls, once per process and in this
// order, on the host's main thread:
//   1. StaticPluginInitializer(identifier): records who the plug-in is (its
//      bundle identifier, version, host application and the interface
//      library's version); recording the interface version loads that
//      library, which may start the agent.
//   2. InitializeCommonPreferences(): writes the default preferences the
//      first time the plug-in runs for this user, never over existing ones.
//   3. Startup(allowDialogs): connects to the agent, opens the trace log,
//      checks the dialog library, the login and the user's libraries, and
//      switches the plug-in's services off (telling the user when dialogs
//      are allowed) when something is missing.
// Shutdown() undoes it when the host quits. Startup and Shutdown work on
// their first call only; later calls only log. Nothing here is locked.

#include <cstdint>

#include "CoreFoundationLite.h"

namespace CommonFunctionality
{
// Constructing it is the whole effect. identifier is a CFStringRef: a
// bundle identifier ("com.corvanta." ...) or else the plug-in module's path.
class StaticPluginInitializer
{
public:
    explicit StaticPluginInitializer(const void* identifier);
};

// True when it wrote the defaults; false when preferences exist or there is
// no dialog-library binding.
bool InitializeCommonPreferences();
// 0 start-up ran; -1 it had already run; the XMP support's non-zero result;
// 2 no dialog-library binding object.
int32_t Startup(bool allowDialogs);
// The host begins to quit: from now on the agent's calls take one call's
// bound in all, however many the quit makes. Shutdown calls it first; a
// host that releases its documents' fonts before Shutdown calls it before.
void BeginShutdown();
// Always -1.
int32_t Shutdown();
}  // namespace CommonFunctionality

// New strings (the caller releases them) read from the plug-in module's
// bundle folder: its version, and its host application name.
CFStringRef GetVersionFromResource(const char* path);
CFStringRef GetHostAppFromResource(const char* path);
