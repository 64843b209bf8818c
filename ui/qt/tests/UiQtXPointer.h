#pragma once

// The X server's pointer moved and clicked from this process through the
// XTest extension, as a user's hand does: the events reach the window that
// lies under the pointer through the server and Qt's own path. No tool is
// started for it, so a step a test times from the click counts the
// window's answer, not a program's start on a busy machine.

struct _XDisplay;

namespace fm_program
{
class XPointer
{
public:
    // Its own connection to the display the window is on ($DISPLAY).
    XPointer();
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // Whether the display was opened and has the extension.
    bool IsOpen() const { return mDisplay != nullptr; }
    // Moves the pointer to the screen's point and clicks its first button;
    // returns once the server has taken the events. False when it cannot.
    bool ClickAt(int x, int y);

private:
    _XDisplay* mDisplay = nullptr;
};
}  // namespace fm_program
