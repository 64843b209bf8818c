/*
 * Takes one picture of a display's windows: it walks the window tree from the root while the
 * server is grabbed and copies out the windows whose class matches. LookAtWindows owns the
 * connection and the walk, HasClass picks the windows, and Read fills the record of a picked one,
 * with Property fetching the typed values it needs. The result holds plain copies, so it stays
 * valid after the connection is closed.
 */
#include "UiQtWindowLook.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace fm_program
{
namespace
{
// Under the grab no window goes away while it is read; an error that comes
// all the same (a window destroyed before the grab took hold) leaves that
// window out instead of ending the test (Xlib's default).
int IgnoreError(Display*, XErrorEvent*)
{
    // Xlib ignores the value returned here; the call that failed reports it through its own
    // result, which the readers below check.
    return 0;
}

struct SDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The property's items (8-bit bytes, or 32-bit values as longs); empty
// when the window has none of that type.
template <typename T>
std::vector<T> Property(Display* display, Window window, Atom property, Atom type)
{
    // T is char or long: Xlib hands out 32-bit items as C longs, eight bytes apart on 64-bit
    // Linux, so an int here would read the wrong places.
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<T> items;
    // The length counts 32-bit units: at most 4096 bytes or 1024 longs are read. A property of
    // another type still gives Success, hence the checks on type and format.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && actualType == type && format == static_cast<int>(sizeof(T) == 1 ? 8 : 32))
        items.assign(reinterpret_cast<T*>(data), reinterpret_cast<T*>(data) + count);
    if (data != nullptr)
        XFree(data);
    return items;
}

bool HasClass(Display* display, Window window, const std::string& windowClass)
{
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    const bool has = (hint.res_name != nullptr && windowClass == hint.res_name) ||
                     (hint.res_class != nullptr && windowClass == hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return has;
}

SWindow Read(Display* display, Window window)
{
    SWindow read;
    char id[32];
    // Window 6291463 becomes "0x600007".
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
    read.id = id;
    const std::vector<char> name = Property<char>(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                                  XInternAtom(display, "UTF8_STRING", False));
    read.name.assign(name.begin(), name.end());
    // Without a UTF-8 title the older WM_NAME is taken.
    if (name.empty())
    {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) != 0 && plain != nullptr)
            read.name = plain;
        XFree(plain);
    }
    const std::vector<long> types =
        Property<long>(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM);
    // Qt may name a type of its own (_KDE_NET_WM_WINDOW_TYPE_OVERRIDE) before the standard one.
    const std::string prefix = "_NET_WM_WINDOW_TYPE_";
    for (const long type : types)
    {
        char* name = XGetAtomName(display, static_cast<Atom>(type));
        const std::string text = name != nullptr ? name : "";
        XFree(name);
        // With the types _KDE_NET_WM_WINDOW_TYPE_OVERRIDE and _NET_WM_WINDOW_TYPE_NORMAL the first
        // is passed over and the second gives "normal".
        if (text.compare(0, prefix.size(), prefix) != 0)
            continue;
        for (const char c : text.substr(prefix.size()))
            read.type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        break;
    }
    XWindowAttributes attributes;
    // The attributes are filled only on success; otherwise the record keeps its defaults.
    if (XGetWindowAttributes(display, window, &attributes) != 0)
    {
        read.viewable = attributes.map_state == IsViewable;
        read.popup = attributes.override_redirect != False;
    }
    const std::vector<long> pid = Property<long>(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL);
    if (!pid.empty())
        read.pid = static_cast<pid_t>(pid.front());
    return read;
}
}  // namespace

std::vector<SWindow> LookAtWindows(const std::string& displayName, const std::string& windowClass)
{
    std::vector<SWindow> windows;
    const std::unique_ptr<Display, SDisplayCloser> display(XOpenDisplay(displayName.c_str()));
    if (!display)
        return windows;
    // Xlib has one handler for the process, not one per display.
    XSetErrorHandler(IgnoreError);
    XGrabServer(display.get());
    // A stack in place of recursion. Children of a matching window are walked too, so a match
    // inside a match is listed as well.
    std::vector<Window> walk{DefaultRootWindow(display.get())};
    while (!walk.empty())
    {
        const Window window = walk.back();
        walk.pop_back();
        if (HasClass(display.get(), window, windowClass))
            windows.push_back(Read(display.get(), window));
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display.get(), window, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            walk.insert(walk.end(), children, children + count);
            XFree(children);
        }
    }
    XUngrabServer(display.get());
    return windows;
}
}  // namespace fm_program
