#pragma once

// PanelHandshake: how a host that runs the panel's HTML runtime reaches the
// panel. Once, on the host's main thread, Initialize opens the socket
// panel, binds the host's panel-event library (one process-wide binding),
// listens for the panel's port request "com.corvanta.portnumberrequest",
// registers the event panel through PanelManager::RegisterPlugPlug and,
// when the listener is in place, sends the port once, so that a panel
// already open learns it without asking.
//
// The port goes out as "com.corvanta.portnumberresponse" (scope 1,
// application "test", no extension) with the data
// "<payload><number>PORT</number></payload>"; the first time a valid dialog
// library's "SuppressPanelLaunch" is off, "com.corvanta.startpanel" follows
// and the preference is set, so the panel opens by itself once per set of
// preferences. Dispatch failures are ignored.
//
// A module that shows the event panel gives PanelManager::RegisterPlugPlug
// the body RegisterHTMLPanel; libPluginKernel keeps its empty one.
//
// Threads: the payload and the binding are shared without a lock, so
// answers go out on the thread that ran Initialize only: a port request
// the library delivers on another thread is counted and answered, one
// answer per request, by the next ServePortRequests there (from the host's
// timer).

#include <cstdint>
#include <string>

#include "SDKPlugPlug.h"

class PanelHandshake
{
public:
    PanelHandshake() = delete;

    // Steps 1 to 5 above, once per process (later calls do nothing); the
    // registration's code.
    static uint32_t Initialize();
    // Answers each port request counted since the last call.
    static void ServePortRequests();

    // The listener for the port request; both arguments are ignored.
    static void PortRequested(const csxs::event::Event* event, void* context);
    // The port response, then the first-start panel launch.
    static void sendPortEvent();
    // "<payload><number>" port "</number></payload>", nothing between.
    static std::string PortPayload(uint32_t port);

    // RegisterPlugPlug's body in a module that shows the event panel: an
    // HTMLPanel over the binding, taken into the panel manager's set only
    // when its handler is in place. kNullPointer for a null binding, else
    // 0 or the handler's code.
    static uint32_t RegisterHTMLPanel(SDKPlugPlug* plugPlug);

    // The process-wide binding Initialize loads.
    static SDKPlugPlug& GetBinding();
};
