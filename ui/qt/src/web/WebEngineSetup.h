#pragma once

// WebEngineSetup: whether this process may start Qt WebEngine, and the
// top-level window readied for the web views it will hold.
//
// Chromium renders pages in sandboxed processes; it cannot sandbox them for
// root and then ends the whole program. Pages from outside are never
// rendered unsandboxed behind the user's back: for root, unless the user
// turned the sandbox off himself (QTWEBENGINE_DISABLE_SANDBOX=1), the web
// views (inspiration, web-page preview, sample templates) make no engine
// object at all and show unavailableText() instead.
//
// A web view composes through OpenGL. Its first appearance in a window that
// was made for plain raster painting makes Qt destroy and create that
// window again (a new X window id, under the feet of anything that holds
// the old one); prepareTopLevel gives the window the OpenGL surface before
// it is first shown. Main thread only.

#include <string>

class QWidget;

class WebEngineSetup
{
public:
    WebEngineSetup() = delete;

    // Whether web views may start the engine in this process (read from the
    // process's user and environment at each call).
    static bool isAvailable();
    // The localized text a web view shows in its place when it may not.
    static std::string unavailableText();
    // For a window not yet shown: when the engine is available and OpenGL
    // works here, the window is made with the surface web views need, so
    // their first appearance keeps its native window. Otherwise nothing.
    static void prepareTopLevel(QWidget& window);

private:
    // Whether the engine can sandbox its renderers for this process's user.
    static bool OSCanSandboxRenderers();
};
