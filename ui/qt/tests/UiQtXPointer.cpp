/*
 * Clicks through an X connection of its own: the constructor opens it, ClickAt sends motion, press
 * and release in that order, and the destructor closes it.
 */
#include "UiQtXPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace fm_program
{
XPointer::XPointer() : mDisplay(XOpenDisplay(nullptr))
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // A display without XTest is closed at once, so a null pointer covers both failures.
    if (mDisplay != nullptr && !XTestQueryExtension(mDisplay, &event, &error, &major, &minor))
    {
        XCloseDisplay(mDisplay);
        mDisplay = nullptr;
    }
}

XPointer::~XPointer()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

bool XPointer::ClickAt(int x, int y)
{
    if (mDisplay == nullptr)
        return false;
    // -1: the screen the pointer is on, the only one of the test's server.
    const bool sent = XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime) &&
                      XTestFakeButtonEvent(mDisplay, Button1, True, CurrentTime) &&
                      XTestFakeButtonEvent(mDisplay, Button1, False, CurrentTime);
    // Flushes the requests and waits until the server has processed them.
    XSync(mDisplay, False);
    return sent;
}
}  // namespace fm_program
