#pragma once

// The inspiration view's toolkit half as LustrelleViewController drives it:
// the tab's view with its error view and content area, and the web view the
// controller makes while the page is to be shown. The toolkit half
// implements it on its web engine; tests hand in a fake. Main thread only.

#include <string>

class ILustrelleView
{
public:
    virtual ~ILustrelleView() = default;

    // Makes the web view over the content area's bounds, resizing with it,
    // with the controller handling its loads, navigations and new windows;
    // no back-forward list, no context menu, downloads refused.
    virtual void createWebView() = 0;
    // Detaches the web view from the controller and releases it.
    virtual void destroyWebView() = 0;
    virtual void setErrorViewHidden(bool hidden) = 0;
    // Makes the web view the content area's only subview (true) or empties
    // the area (false); the web view itself stays.
    virtual void setContentSubview(bool webView) = 0;
    // Loads the address into the web view's main frame.
    virtual void loadURL(const std::string& url) = 0;
    // Opens the address in the user's default browser.
    virtual void openURL(const std::string& url) = 0;
};
