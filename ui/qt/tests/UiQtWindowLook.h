#pragma once

// The program's windows as the X server holds them at one moment: each
// window's id, title, type, map state and process are read in one look,
// with the server grabbed, so that no client maps, retitles or replaces a
// window between the reads (a test that read them one tool run each could
// see a window in one read and miss it in the next). The look runs in this
// process: no tool is started, so a busy machine cannot fail one read alone.

#include <sys/types.h>

#include <string>
#include <vector>

namespace fm_program
{
struct SWindow
{
    // As xdotool and import take it: "0x600007".
    std::string id;
    std::string name;
    // Its first standard _NET_WM_WINDOW_TYPE without the prefix, lower case:
    // "normal" (the main window), "dialog" (alerts and panels),
    // "popup_menu"; "" without.
    std::string type;
    bool viewable = false;
    // Override-redirect: a popup (a menu, a tooltip), which may carry the
    // program's title too and stays on screen a moment after its choice.
    bool popup = false;
    // Its _NET_WM_PID, -1 without.
    pid_t pid = -1;
};

// The windows of the display, at any depth, whose WM_CLASS (its name or
// its class) is windowClass; empty when the display cannot be opened.
std::vector<SWindow> LookAtWindows(const std::string& display, const std::string& windowClass);
}  // namespace fm_program
