// The process-wide plug-in state: flags, identity, host types and the
// dialog-library binding.
#include "TressoryGlobals.h"

#include <cctype>

#include "CPFInterface.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"

namespace
{
struct SGlobals
{
    bool servicesEnabled = false;
    bool connectedToCore = false;
    bool loggedIn = false;
    bool userHasWorkgroups = false;
    bool bulkReplicationRunning = false;
    bool incrementalReplicationRunning = false;
    bool displayedSchemaError = false;
    CFStringRef hostApp = nullptr;
    CFStringRef pluginVersion = nullptr;
    CFStringRef bundleIdentifier = nullptr;
    CFStringRef interfaceVersion = nullptr;
    CPFInterface* cpfInterface = nullptr;
};

SGlobals& Globals()
{
    static SGlobals* sGlobals = new SGlobals();
    return *sGlobals;
}

void Keep(CFStringRef& slot, CFStringRef value)
{
    if (value != nullptr)
        CFRetain(value);
    if (slot != nullptr)
        CFRelease(slot);
    slot = value;
}

// One row per known plug-in bundle: the host it is built for.
const struct
{
    const char* bundleIdentifier;
    const char* hostApp;
} kBundleHostApps[] = {
    {"com.corvanta.AutoActivationPlugin.AI19", "IllustratorCC2015"},
    {"com.corvanta.AutoActivationPlugin.AI20", "IllustratorCC2016"},
    {"com.corvanta.AutoActivationPlugin.AI21", "IllustratorCC2017"},
    {"com.corvanta.AutoActivationPlugin.AE137", "AfterEffectsCC2015"},
    {"com.corvanta.AutoActivationPlugin.AE138", "AfterEffectsCC2016"},
    {"com.corvanta.AutoActivationPlugin.AE140", "AfterEffectsCC2017"},
};

// Host-name prefixes in order of precedence.
const struct
{
    const char* prefix;
    int32_t hostType;
} kHostPrefixes[] = {
    {"Photoshop", TressoryGlobals::kHostType_Photoshop},     {"Quark", TressoryGlobals::kHostType_Quark},
    {"Illustrator", TressoryGlobals::kHostType_Illustrator}, {"After", TressoryGlobals::kHostType_Illustrator},
    {"InDesign", TressoryGlobals::kHostType_InDesign},       {"InCopy", TressoryGlobals::kHostType_InCopy},
};

int32_t RecordedHostType()
{
    return TressoryGlobals::GetHostTypeFromHostAppID(Globals().hostApp);
}
}  // namespace

void TressoryGlobals::SetPluginServicesEnabled(bool enable)
{
    OutputIndentedAndFormattedString(0, "Calling TressoryGlobals::SetPluginServicesEnabled( enable=%d )", enable);
    Globals().servicesEnabled = enable;
}

void TressoryGlobals::SetConnectedToCore(bool connected)
{
    OutputIndentedAndFormattedString(0, "Calling TressoryGlobals::SetConnectedToCore(connected=%d)", connected);
    Globals().connectedToCore = connected;
}

void TressoryGlobals::SetLoggedIn(bool loggedIn)
{
    OutputIndentedAndFormattedString(0, "Calling TressoryGlobals::SetLoggedIn(loggedIn=%d)", loggedIn);
    Globals().loggedIn = loggedIn;
}

void TressoryGlobals::SetUserHasWorkgroups(bool hasWorkgroups)
{
    OutputIndentedAndFormattedString(0, "Calling TressoryGlobals::SetUserHasWorkgroups(hasWorkgroups=%d)",
                                     hasWorkgroups);
    Globals().userHasWorkgroups = hasWorkgroups;
}

void TressoryGlobals::SetBulkReplicationRunning(bool isReplicating)
{
    OutputIndentedAndFormattedString(0, "Calling TressoryGlobals::SetBulkReplicationRunning(isReplicating=%d)",
                                     isReplicating);
    Globals().bulkReplicationRunning = isReplicating;
}

void TressoryGlobals::SetIncrementalReplicationRunning(bool isReplicating)
{
    OutputIndentedAndFormattedString(0, "Calling TressoryGlobals::SetIncrementalReplicationRunning(isReplicating=%d)",
                                     isReplicating);
    Globals().incrementalReplicationRunning = isReplicating;
}

void TressoryGlobals::SetDisplayedSchemaError(bool displayed)
{
    Globals().displayedSchemaError = displayed;
}

bool TressoryGlobals::ConnectedToCore()
{
    return Globals().connectedToCore;
}

bool TressoryGlobals::LoggedIn()
{
    return Globals().loggedIn;
}

bool TressoryGlobals::UserHasWorkgroups()
{
    return Globals().userHasWorkgroups;
}

bool TressoryGlobals::GetDisplayedSchemaError()
{
    return Globals().displayedSchemaError;
}

bool TressoryGlobals::ArePluginServicesEnabled()
{
    const SGlobals& g = Globals();
    return g.servicesEnabled && g.loggedIn && g.userHasWorkgroups;
}

bool TressoryGlobals::ReplicationRunning()
{
    return Globals().bulkReplicationRunning || Globals().incrementalReplicationRunning;
}

void TressoryGlobals::IdentifyPluginBundleID(CFStringRef bundleIdentifier)
{
    Keep(Globals().bundleIdentifier, bundleIdentifier);
}

void TressoryGlobals::IdentifyPluginInterfaceVersion(CFStringRef version)
{
    OutputIndentedAndFormattedString(0, "IdentifyPluginInterfaceVersion(%s)", GetStdString(version).c_str());
    Keep(Globals().interfaceVersion, version);
}

void TressoryGlobals::IdentifyPluginVersion(CFStringRef version)
{
    OutputIndentedAndFormattedString(1, "Entering IdentifyPluginVersion('%s')", GetStdString(version).c_str());
    Keep(Globals().pluginVersion, version);
    OutputIndentedAndFormattedString(-1, "Exiting IdentifyPluginVersion()");
}

void TressoryGlobals::IdentifyPluginHostApp(CFStringRef hostApp)
{
    SGlobals& g = Globals();
    if (hostApp != nullptr)
    {
        Keep(g.hostApp, hostApp);
        return;
    }
    if (g.bundleIdentifier == nullptr)
        return;
    const std::string name = MapBundleIDtoHostApp(GetStdString(g.bundleIdentifier));
    CFStringRef derived = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
    Keep(g.hostApp, derived);
    if (derived != nullptr)
        CFRelease(derived);
}

CFStringRef TressoryGlobals::GetPluginBundleIdentifier()
{
    return Globals().bundleIdentifier;
}

std::string TressoryGlobals::GetPluginHostApp()
{
    return GetStdString(Globals().hostApp);
}

std::string TressoryGlobals::GetPluginVersion()
{
    return GetStdString(Globals().pluginVersion);
}

std::string TressoryGlobals::GetPluginInterfaceVersion()
{
    return GetStdString(Globals().interfaceVersion);
}

std::string TressoryGlobals::MapBundleIDtoHostApp(const std::string& bundleIdentifier)
{
    for (const auto& row : kBundleHostApps)
        if (bundleIdentifier == row.bundleIdentifier)
            return row.hostApp;
    OutputIndentedAndFormattedString(0, "Unknown bundleID in %s(%s)", "MapBundleIDtoHostApp", bundleIdentifier.c_str());
    return std::string();
}

int32_t TressoryGlobals::GetHostTypeFromHostAppID(CFStringRef hostApp)
{
    return hostApp != nullptr ? GetHostTypeFromHostAppID(GetStdString(hostApp)) : kHostType_Unknown;
}

int32_t TressoryGlobals::GetHostTypeFromHostAppID(const std::string& hostApp)
{
    for (const auto& row : kHostPrefixes)
        if (hostApp.starts_with(row.prefix))
            return row.hostType;
    return kHostType_Unknown;
}

bool TressoryGlobals::HostAppIsInDesign()
{
    return RecordedHostType() == kHostType_InDesign;
}

bool TressoryGlobals::HostAppIsInCopy()
{
    return RecordedHostType() == kHostType_InCopy;
}

bool TressoryGlobals::HostAppIsIllustrator()
{
    return RecordedHostType() == kHostType_Illustrator;
}

bool TressoryGlobals::HostAppIsQuark()
{
    return RecordedHostType() == kHostType_Quark;
}

bool TressoryGlobals::HostAppIsPhotoshop()
{
    return RecordedHostType() == kHostType_Photoshop;
}

CPFInterface* TressoryGlobals::GetSharedCPFInterface()
{
    SGlobals& g = Globals();
    if (g.cpfInterface == nullptr)
    {
        if (g.hostApp == nullptr)
            OutputIndentedAndFormattedString(0, "ERROR: sHostApp is NULL in %s()", "GetSharedCPFInterface");
        g.cpfInterface = new CPFInterface(g.hostApp, g.pluginVersion, g.bundleIdentifier, g.interfaceVersion);
    }
    return g.cpfInterface;
}

void TressoryGlobals::CleanUpOnShutdown()
{
    OutputIndentedAndFormattedString(1, "Entering %s", "CleanUpOnShutdown");
    SetPluginServicesEnabled(false);
    SGlobals& g = Globals();
    g.cpfInterface = nullptr;
    Keep(g.hostApp, nullptr);
    Keep(g.pluginVersion, nullptr);
    Keep(g.bundleIdentifier, nullptr);
    Keep(g.interfaceVersion, nullptr);
    OutputIndentedAndFormattedString(-1, "Exiting %s", "CleanUpOnShutdown");
}

void TressoryGlobals::RefreshActiveFontList(void (*refresh)(void*), void* context)
{
    OutputIndentedAndFormattedString(1, "Entering %s", "RefreshActiveFontList");
    if (refresh != nullptr)
    {
        refresh(context);
        refresh(context);
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s", "RefreshActiveFontList");
}

void TressoryGlobals::BackgroundForegroundApp()
{
    OutputIndentedAndFormattedString(1, "Entering TressoryGlobals::BackgroundForegroundApp");
    OutputIndentedAndFormattedString(-1, "Exiting TressoryGlobals::BackgroundForegroundApp");
}

bool TressoryGlobals::IsAlphaNumeric(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
