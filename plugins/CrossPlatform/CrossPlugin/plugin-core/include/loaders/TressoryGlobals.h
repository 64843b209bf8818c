#pragma once

// TressoryGlobals: the process-wide state of the plug-in core. Who the
// plug-in is (bundle identifier, version, host application, interface
// library version), whether its services may run (enabled, connected to the
// agent, logged in, user has libraries), which replications run, and the
// dialog-library binding. Every member is class-wide; there are no
// instances. The setters of the flags trace the new value.
//
// No lock: every reader and writer runs on the host's main thread; the
// notification thread of the interface library never touches these values.

#include <cstdint>
#include <string>

#include "CoreFoundationLite.h"

class CPFInterface;
class FontActivationTracker;

class TressoryGlobals
{
public:
    // Host types, as start-up passes them to the interface library.
    enum EHostType : int32_t
    {
        kHostType_Unknown = 0,
        kHostType_Photoshop = 2,
        kHostType_Illustrator = 3,
        kHostType_InDesign = 4,
        kHostType_InCopy = 5,
        kHostType_Quark = 6
    };

    static void SetPluginServicesEnabled(bool enable);
    static void SetConnectedToCore(bool connected);
    static void SetLoggedIn(bool loggedIn);
    static void SetUserHasWorkgroups(bool hasWorkgroups);
    static void SetBulkReplicationRunning(bool isReplicating);
    static void SetIncrementalReplicationRunning(bool isReplicating);
    static void SetDisplayedSchemaError(bool displayed);
    static bool ConnectedToCore();
    static bool LoggedIn();
    static bool UserHasWorkgroups();
    static bool GetDisplayedSchemaError();
    // Enabled, logged in and has libraries: the test every document and
    // panel operation makes first.
    static bool ArePluginServicesEnabled();
    static bool ReplicationRunning();

    // Each retains its argument.
    static void IdentifyPluginBundleID(CFStringRef bundleIdentifier);
    static void IdentifyPluginInterfaceVersion(CFStringRef version);
    static void IdentifyPluginVersion(CFStringRef version);
    // Without a name: the name MapBundleIDtoHostApp gives the recorded identifier.
    static void IdentifyPluginHostApp(CFStringRef hostApp);
    // Not retained for the caller; null until recorded.
    static CFStringRef GetPluginBundleIdentifier();
    static std::string GetPluginHostApp();
    static std::string GetPluginVersion();
    static std::string GetPluginInterfaceVersion();
    static std::string MapBundleIDtoHostApp(const std::string& bundleIdentifier);

    // Prefixes, case-sensitive: "Photoshop" 2, "Quark" 6, "Illustrator" or
    // "After" 3, "InDesign" 4, "InCopy" 5; anything else 0.
    static int32_t GetHostTypeFromHostAppID(CFStringRef hostApp);
    static int32_t GetHostTypeFromHostAppID(const std::string& hostApp);
    static bool HostAppIsInDesign();
    static bool HostAppIsInCopy();
    static bool HostAppIsIllustrator();
    static bool HostAppIsQuark();
    static bool HostAppIsPhotoshop();

    // Created and bound on the first call from the recorded identity.
    static CPFInterface* GetSharedCPFInterface();
    // The activation tracker, made on first use with the dialog binding;
    // deleted by start-up's shutdown. Both are defined with the tracker in
    // the documents layer, and only that layer and those above call them.
    static FontActivationTracker* GetSharedFontActivationTracker();
    static void DeleteSharedFontActivationTracker();
    // Services off, the binding forgotten (not destroyed), the identity
    // released; the interface library's facade is shut down before, with the
    // agent link (FontManagerInterface::OnHostAppShuttingDown).
    static void CleanUpOnShutdown();
    static void RefreshActiveFontList(void (*refresh)(void*), void* context);
    // No Dock on Linux and no front process to change: traces only.
    static void BackgroundForegroundApp();
    static bool IsAlphaNumeric(char c);
};
