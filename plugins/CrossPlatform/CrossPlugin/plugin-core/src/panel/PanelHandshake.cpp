// The panel's registration over the host's panel-event library and its
// port handshake.

#include "PanelHandshake.h"

#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "CPFInterface.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "HTMLPanel.h"
#include "PanelManager.h"
#include "TressoryGlobals.h"

namespace
{
// Tells the panel which port the socket transport listens on and sets up the event transport
// beside it. Initialize opens the sockets, loads the event library, listens for port requests and
// registers the library with the panel manager. Requests on the initializing thread are answered
// at once by sendPortEvent, while others are only counted until ServePortRequests runs. That
// method must therefore be called regularly from the initializing thread.
const char* const kLogID = "Miscellaneous";
const char* const kPortRequestEvent = "com.corvanta.portnumberrequest";
const char* const kPortResponseEvent = "com.corvanta.portnumberresponse";
const char* const kStartPanelEvent = "com.corvanta.startpanel";
// The scope and application id the plug-in's runtime events carry.
constexpr int32_t kApplicationScope = 1;
const char* const kApplicationID = "test";

SDKPlugPlug sPPLib;
// The last port payload; a dispatched event's data points into it.
std::string xmlString;
bool sInitialized = false;
std::thread::id sMainThread;
// Port requests heard on other threads, each owed its own answer.
std::atomic<uint32_t> sPendingPortRequests{0};
}  // namespace

SDKPlugPlug& PanelHandshake::GetBinding()
{
    return sPPLib;
}

std::string PanelHandshake::PortPayload(uint32_t port)
{
    return "<payload><number>" + std::to_string(port) + "</number></payload>";
}

void PanelHandshake::sendPortEvent()
{
    // The text is stored at file scope because the event keeps only a pointer to it. A port of
    // 50000 gives <payload><number>50000</number></payload>.
    xmlString = PortPayload(static_cast<uint32_t>(PanelManager::GetSharedInstance().GetSocketPort()));
    const csxs::event::Event response = {kPortResponseEvent, kApplicationScope, kApplicationID, nullptr,
                                         xmlString.c_str()};
    (void)sPPLib.DispatchEvent(&response);
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // The start event goes out only while this preference is unset, and setting it afterwards
    // stops later port answers from launching the panel again. Without a valid binding, only the
    // port is sent.
    if (binding == nullptr || !binding->IsValid() || binding->GetPreferenceForKey(CFSTR("SuppressPanelLaunch")))
        return;
    const csxs::event::Event start = {kStartPanelEvent, kApplicationScope, kApplicationID, nullptr, ""};
    (void)sPPLib.DispatchEvent(&start);
    binding->SetPreferenceForKey(CFSTR("SuppressPanelLaunch"), true);
}

void PanelHandshake::PortRequested(const csxs::event::Event*, void*)
{
    if (sInitialized && std::this_thread::get_id() == sMainThread)
        sendPortEvent();
    else
        ++sPendingPortRequests;
}

void PanelHandshake::ServePortRequests()
{
    if (!sInitialized)
        return;
    // The exchange takes the whole count in one step, so a request arriving during the loop is
    // kept for the next call. Three counted requests get three answers.
    for (uint32_t pending = sPendingPortRequests.exchange(0); pending > 0; --pending)
        sendPortEvent();
}

uint32_t PanelHandshake::RegisterHTMLPanel(SDKPlugPlug* plugPlug)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogID, plugPlug, CoreErrorCodes::kNullPointer);
    // The unique_ptr deletes the panel if registration fails; release gives it up only once the
    // handler is in place.
    std::unique_ptr<HTMLPanel> htmlPanel(new (std::nothrow) HTMLPanel(plugPlug));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogID, htmlPanel, CoreErrorCodes::kNullPointer);
    // A panel whose handler is not in place is not taken into the set.
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogID, htmlPanel->RegisterHandler());
    PanelManager::GetSharedInstance().AddPanel(htmlPanel.release());
    return 0;
}

uint32_t PanelHandshake::Initialize()
{
    if (sInitialized)
        return 0;
    sInitialized = true;
    sMainThread = std::this_thread::get_id();
    // The sockets open before the listener is added, so even the first request can be answered
    // with a bound port.
    PanelManager& panels = PanelManager::GetSharedInstance();
    (void)panels.OpenSocket();
    (void)sPPLib.Load();
    const csxs::event::EventErrorCode listening = sPPLib.AddEventListener(kPortRequestEvent, PortRequested, nullptr);
    const uint32_t registered = panels.RegisterPlugPlug(&sPPLib);
    // One answer is sent unasked, for a panel that made its request before the listener existed.
    // It goes out even if registration failed, since that code is only returned afterwards.
    if (listening == csxs::event::kEventErrorCode_Success)
        sendPortEvent();
    return registered;
}
