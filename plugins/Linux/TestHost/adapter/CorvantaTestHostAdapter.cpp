// The test host's adapter: the plug-in core inside CorvantaTestHost. It runs
// the core's start-up when the host starts it, answers the agent's queued
// notifications on the host's 10 ms timer, asks whether the agent still runs
// when the host is idle, activates a font by PostScript name, or by family
// and style as the library resolves them, from every library when the host's
// script says so, shuts the core down with the host,
// and prints each call of its host callback object into the host's
// transcript. It also carries the font panel: at start-up its socket opens
// and the host's panel-event library, when the Frameworks folder beside the
// host has one, carries the event panel and the port handshake (the
// registration's code and the port go into the transcript); the timer
// answers port requests, polls the socket and sends the queued
// notifications, and every host callback goes on to the panel as
// libPluginKernel's does.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "AgentLibraryFaces.h"
#include "CPILoader.h"
#include "CommonFunctionality.h"
#include "FontManagerInterface.h"
#include "HostAppInterface.h"
#include "HostFontResolver.h"
#include "PanelHandshake.h"
#include "PanelHostAppInterface.h"
#include "PanelManager.h"
#include "TestHostPlugin.h"
#include "TressoryGlobals.h"

namespace
{
const char* const kAdapterIdentifier = "com.corvanta.TestHostAdapter";

const TestHostServices* sServices = nullptr;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...)
{
    if (sServices == nullptr)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    sServices->Print((std::string("adapter: ") + line).c_str());
}

class TestHostAppInterface : public PanelHostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override
    {
        Say("HostAppInterface::RebuildWorkgroupsMenu()");
        if (sServices != nullptr)
            sServices->AddMenuItem("Fonts", "Libraries");
        PanelHostAppInterface::RebuildWorkgroupsMenu();
    }
    void HandlePanelDataChanged() override
    {
        Say("HostAppInterface::HandlePanelDataChanged()");
        PanelHostAppInterface::HandlePanelDataChanged();
    }
    void SetMissingFontsDialogNeeded() override { Say("HostAppInterface::SetMissingFontsDialogNeeded()"); }
    void SetLoggedInState(bool loggedIn, EServerType serverType) override
    {
        Say("HostAppInterface::SetLoggedInState(%d, %d)", loggedIn, static_cast<int>(serverType));
        PanelHostAppInterface::SetLoggedInState(loggedIn, serverType);
    }
    void SetIsOnline(bool online) override
    {
        Say("HostAppInterface::SetIsOnline(%d)", online);
        PanelHostAppInterface::SetIsOnline(online);
    }
    void FontActivated(UInt32 fontID) override
    {
        Say("FontActivated %u", fontID);
        PanelHostAppInterface::FontActivated(fontID);
    }
    void DesignActivationFailedComplianceCheck(UInt32 fontID) override
    {
        Say("HostAppInterface::DesignActivationFailedComplianceCheck(%u)", fontID);
        PanelHostAppInterface::DesignActivationFailedComplianceCheck(fontID);
    }
    void FontDeactivated(UInt32 fontID) override
    {
        Say("FontDeactivated %u", fontID);
        PanelHostAppInterface::FontDeactivated(fontID);
    }
    void FontMissing(UInt32 fontID) override
    {
        Say("FontMissing %u", fontID);
        PanelHostAppInterface::FontMissing(fontID);
    }
    void BulkReplicationStopped() override
    {
        Say("HostAppInterface::BulkReplicationStopped()");
        PanelHostAppInterface::BulkReplicationStopped();
    }
    void IncrementalReplicationStopped() override
    {
        Say("HostAppInterface::IncrementalReplicationStopped()");
        PanelHostAppInterface::IncrementalReplicationStopped();
    }
    void GoogleWebFontsEnabled(bool enabled) override
    {
        Say("HostAppInterface::GoogleWebFontsEnabled(%d)", enabled);
        PanelHostAppInterface::GoogleWebFontsEnabled(enabled);
    }
    void SmartListsChanged() override
    {
        Say("HostAppInterface::SmartListsChanged()");
        PanelHostAppInterface::SmartListsChanged();
    }
    void OfflineDownloadFinished() override
    {
        Say("HostAppInterface::OfflineDownloadFinished()");
        PanelHostAppInterface::OfflineDownloadFinished();
    }
    void PreviewPNGsRendered(CFDictionaryRef images) override
    {
        Say("HostAppInterface::PreviewPNGsRendered(%ld)",
            images != nullptr ? static_cast<long>(CFDictionaryGetCount(images)) : 0L);
        PanelHostAppInterface::PreviewPNGsRendered(images);
    }
};

void SayState(const char* when)
{
    Say("%s: services=%d connected=%d loggedIn=%d hasLibraries=%d", when, TressoryGlobals::ArePluginServicesEnabled(),
        TressoryGlobals::ConnectedToCore(), TressoryGlobals::LoggedIn(), TressoryGlobals::UserHasWorkgroups());
}

int32_t Startup()
{
    CFStringRef identifier = CFStringCreateWithCString(kCFAllocatorDefault, kAdapterIdentifier, kCFStringEncodingUTF8);
    Say("StaticPluginInitializer(%s)", kAdapterIdentifier);
    CommonFunctionality::StaticPluginInitializer initializer(identifier);
    CFRelease(identifier);
    std::string path, version;
    int32_t missing = -1;
    const bool loaded = CPILoader::GetSharedInstance()->IsLoaded(&path, &version, &missing);
    Say("interface library: loaded=%d path=%s version=%s missing=%d", loaded, path.c_str(), version.c_str(), missing);
    Say("InitializeCommonPreferences() = %d", CommonFunctionality::InitializeCommonPreferences());
    const int32_t result = CommonFunctionality::Startup(true);
    Say("Startup(true) = %d", result);
    SayState("after start-up");
    Say("panel registration = 0x%08x", PanelHandshake::Initialize());
    Say("panel port=%d", static_cast<int>(PanelManager::GetSharedInstance().GetSocketPort()));
    return result;
}

int32_t Timer()
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (fontManager != nullptr)
    {
        const SInt32 answered = fontManager->ProcessNotifications();
        if (answered > 0)
            Say("ProcessNotifications() = %d", static_cast<int>(answered));
    }
    PanelHandshake::ServePortRequests();
    PanelManager& panels = PanelManager::GetSharedInstance();
    if (panels.SelectSocket(false) == 0)
        (void)panels.PopNotifications();
    return 0;
}

// The script names a font as a host does: a PostScript name, or a family
// and style words ("EB Garamond Italic"), which the library resolves.
int32_t Activate(const char* hostName)
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (fontManager == nullptr || hostName == nullptr)
    {
        Say("ActivateFontByName: no font manager");
        return -1;
    }
    AgentLibraryFaces libraryFaces(kAllWorkgroupID);
    std::string postScriptName = libraryFaces.PostScriptNameOf(hostName).value_or(std::string());
    if (postScriptName.empty())
        postScriptName = HostFontResolver(libraryFaces).ResolveDescription(hostName);
    if (postScriptName.empty())
        postScriptName = hostName;
    UInt32 fontID = 0;
    const SInt32 result = fontManager->ActivateFontByName(postScriptName.c_str(), kAllWorkgroupID, "", &fontID);
    Say("ActivateFontByName(%s) = %d, font id %u", postScriptName.c_str(), static_cast<int>(result), fontID);
    return result;
}

int32_t Idle()
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    const bool running = fontManager != nullptr && fontManager->IsRunning();
    Say("idle: agent running=%d", running);
    SayState("after idle");
    return 0;
}
}  // namespace

uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug* plugPlug)
{
    return PanelHandshake::RegisterHTMLPanel(plugPlug);
}

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Never destroyed: notifications may be answered until the host ends.
    static HostAppInterface* const sInterface = new TestHostAppInterface();
    return sInterface;
}

extern "C" __attribute__((visibility("default"))) int32_t TestHostPluginMain(int32_t selector,
                                                                             const TestHostMessage* message)
{
    // No exception leaves the module into the C host.
    try
    {
        if (message == nullptr || message->apiVersion != kTestHostPluginAPIVersion)
            return -1;
        sServices = message->services;
        switch (selector)
        {
            case kTestHostSelector_Startup:
                return Startup();
            case kTestHostSelector_Timer:
                return Timer();
            case kTestHostSelector_Idle:
                return Idle();
            case kTestHostSelector_Activate:
                return Activate(message->argument);
            case kTestHostSelector_Shutdown:
                Say("Shutdown() = %d", CommonFunctionality::Shutdown());
                return 0;
            default:
                return -1;
        }
    }
    catch (...)
    {
        return -2;
    }
}
