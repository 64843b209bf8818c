#pragma once

// The web-page preview's toolkit half as WebPreviewController drives it: the
// web view that shows the previewed page in its main frame, the strip of
// controls above it (back, forward, refresh, stop, the URL box and the
// paint-mode switch), the selection strip and the overlay that draws the
// frames over the page. The toolkit half implements it on its web engine;
// tests hand in a fake.
//
// Page functions are the engine script's, which runs beside the page in a
// world of its own: callPageFunction returns at once and calls reach the
// page in the order made. Main thread only.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GDictionary.h"

class IWebPreviewView
{
public:
    virtual ~IWebPreviewView() = default;

    // The container of the web views: shown in both web preview modes.
    virtual void setContainerVisible(bool visible) = 0;
    // The control strip and the selection strip: shown in mode 4 only.
    virtual void setControlsVisible(bool visible) = 0;

    // Loads the address into the main frame; the view's own loads pass its
    // navigation policy.
    virtual void loadURL(const std::string& url) = 0;
    // The address of the page the main frame shows ("" before any).
    virtual std::string currentURL() = 0;
    virtual void stopLoading() = 0;
    virtual void callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments) = 0;

    // The URL box: its text, and its list re-read from the controller.
    virtual void setURLBoxText(const std::string& text) = 0;
    virtual std::string urlBoxText() = 0;
    virtual void reloadURLBoxItems() = 0;
    virtual void setNavigationButtonsEnabled(bool back, bool forward) = 0;
    // Control name ("navBackButton", ...) to tip; an absent name shows none.
    virtual void setToolTips(const std::vector<std::pair<std::string, std::string>>& tips) = 0;

    // The selection strip's items, in order.
    virtual void setSelectionStrings(const std::vector<std::string>& strings) = 0;
    // The overlay over the page: shown and following the page, or hidden.
    virtual void setOverlayShown(bool shown) = 0;
    virtual void overlayNeedsDisplay() = 0;

    // The paint-mode switch and the keyboard's Shift key now.
    virtual bool isPaintButtonOn() = 0;
    virtual void setPaintButtonImage(const std::string& imageName) = 0;
    virtual bool isShiftKeyDown() = 0;

    // The mouse in screen coordinates, and the link tip shown there.
    virtual std::pair<double, double> mouseLocation() = 0;
    virtual void showLinkTip(const std::string& text, double x, double y) = 0;
    virtual void hideLinkTip() = 0;

    // Prints the page on the application's shared printer, zero margins,
    // fit to width, as a job of that title.
    virtual void printPage(const std::string& jobTitle) = 0;
};
