#pragma once

// The font panel's links from inside soffice: the socket panel the panel
// reaches the plug-in through, and the registration over a host panel-event
// library, which soffice does not have (the binding fails to load, so only
// the socket serves). Set up once, on the first idle pass; the socket is
// served from the 10 ms tick.
//
// Threads: soffice's main thread, under the adapter lock.

namespace LOPanel
{
// Opens the socket, binds the panel-event library, listens for the port
// request, registers the event panel and sends the port once when listening.
void Initialize();
// Serves the socket and sends the panels their queued notifications.
void Serve();
}  // namespace LOPanel
