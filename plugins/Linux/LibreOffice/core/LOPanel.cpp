/*
 * Sets up the panel's socket and event channel once, then serves that socket on later calls.
 * LOPanel::Initialize opens the socket, loads the event library, listens for port requests and
 * hands the library to the panel set; the port is then sent out as an event, and again whenever a
 * request arrives. LOPanel::Serve does nothing until that setup has run. The started flag, the
 * library object and the last payload are file-level state, used here without a lock.
 */
#include "LOPanel.h"

#include <memory>
#include <string>

#include "CPFInterface.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "HTMLPanel.h"
#include "PanelManager.h"
#include "PluginTraceLog.h"
#include "SDKPlugPlug.h"
#include "TressoryGlobals.h"

namespace
{
const char* const kPortRequestEvent = "com.corvanta.portnumberrequest";
const char* const kPortResponseEvent = "com.corvanta.portnumberresponse";
const char* const kStartPanelEvent = "com.corvanta.startpanel";
// The panel events' application scope and the application id they carry.
constexpr int32_t kApplicationScope = 1;
const char* const kApplicationID = "test";

SDKPlugPlug sPPLib;
// The last port payload; a dispatched event's data points into it.
std::string sXmlString;
bool sInitialized = false;

void SendPortEvent()
{
    // A port of 5000 gives "<payload><number>5000</number></payload>".
    sXmlString = "<payload><number>" +
                 std::to_string(static_cast<uint32_t>(PanelManager::GetSharedInstance().GetSocketPort())) +
                 "</number></payload>";
    const csxs::event::Event response = {kPortResponseEvent, kApplicationScope, kApplicationID, nullptr,
                                         sXmlString.c_str()};
    (void)sPPLib.DispatchEvent(&response);
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // The port has already gone out at this point; just the start event depends on the
    // preferences.
    if (binding == nullptr || !binding->IsValid())
        return;
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "SuppressPanelLaunch", kCFStringEncodingUTF8);
    if (!binding->GetPreferenceForKey(key))
    {
        // The panel opens by itself once per set of preferences, on the first start.
        const csxs::event::Event start = {kStartPanelEvent, kApplicationScope, kApplicationID, nullptr, ""};
        (void)sPPLib.DispatchEvent(&start);
        // The result of the dispatch is not looked at, so the preference is set even if the start
        // event did not get through.
        binding->SetPreferenceForKey(key, true);
    }
    CFRelease(key);
}

void PortRequested(const csxs::event::Event*, void*)
{
    SendPortEvent();
}
}  // namespace

uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug* plugPlug)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, "Miscellaneous", plugPlug, CoreErrorCodes::kNullPointer);
    std::unique_ptr<HTMLPanel> htmlPanel(new HTMLPanel(plugPlug));
    CHK_NULL(GLogger::kLoggingLevel_Error, "Miscellaneous", htmlPanel, CoreErrorCodes::kNullPointer);
    // A panel whose handler is not in place is not taken into the set.
    CHK_ERR(GLogger::kLoggingLevel_Debug, "Miscellaneous", htmlPanel->RegisterHandler());
    // Until here the unique_ptr owns the panel, and leaving early frees it; release() gives that
    // ownership up to the panel set.
    AddPanel(htmlPanel.release());
    return 0;
}

void LOPanel::Initialize()
{
    if (sInitialized)
        return;
    // Set before the work, so a second call returns at once and a step that failed below is not
    // tried again.
    sInitialized = true;
    PanelManager& panels = PanelManager::GetSharedInstance();
    (void)panels.OpenSocket();
    (void)sPPLib.Load();
    const csxs::event::EventErrorCode listening = sPPLib.AddEventListener(kPortRequestEvent, PortRequested, nullptr);
    (void)panels.RegisterPlugPlug(&sPPLib);
    // The listener is in place before the first announcement, so a panel that starts because of it
    // can ask for the port.
    if (listening == csxs::event::kEventErrorCode_Success)
        SendPortEvent();
    OutputIndentedAndFormattedString(0, "LOPanel::Initialize(): socket port %d",
                                     static_cast<int>(panels.GetSocketPort()));
}

void LOPanel::Serve()
{
    if (!sInitialized)
        return;
    PanelManager& panels = PanelManager::GetSharedInstance();
    (void)panels.SelectSocket(false);
    (void)panels.PopNotifications();
}
