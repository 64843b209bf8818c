#pragma once

// LustrelleViewController: the inspiration view of the info pane's third
// tab. It makes its web view only while the page is to be shown
// (loadContent) and drops it when the page is hidden (unloadContent); the
// content counts as loaded exactly while the web view exists.
//
// The page's address is the configuration's "lustrelle.url" with the
// application's link parameters (language, product, version, platform) as
// query parameters. Link clicks and new-window requests go to the default
// browser, only for web addresses; the view keeps its page. A failed load
// empties the content area and shows the error view until the next
// loadContent after an unloadContent; a cancelled load changes nothing.
// Failures never raise an alert. Main thread only.

#include <string>

#include "GTypes.h"
#include "ILustrelleView.h"

class LustrelleViewController
{
public:
    // The navigation type of a link click; every other type proceeds.
    static constexpr TSInt32 kNavigationTypeLinkClicked = 0;
    // The error code of a cancelled load, which is no failure.
    static constexpr TSInt32 kLoadCancelledError = -999;

    explicit LustrelleViewController(ILustrelleView* view);
    ~LustrelleViewController();
    LustrelleViewController(const LustrelleViewController&) = delete;
    LustrelleViewController& operator=(const LustrelleViewController&) = delete;

    // Hides the error view.
    void awakeFromNib();
    bool isContentLoaded() const { return mWebViewExists; }
    // Makes the web view and loads the page; nothing when loaded.
    void loadContent();
    // Empties the content area and releases the web view; nothing when
    // not loaded.
    void unloadContent();
    void loadLustrelleView(const std::string& url);

    // The configured address with the link parameters, escaped.
    static std::string lustrelleURL();

    // The web view's reports.
    void webViewDidFailLoad(TSInt32 errorCode);
    // Whether the navigation proceeds in the view.
    bool decidePolicyForNavigation(TSInt32 navigationType, const std::string& url);
    // A page's request for a new window: the address goes to the browser.
    void webViewRequestedNewWindow(const std::string& url);

    bool isErrorViewHidden() const { return mErrorViewHidden; }

    // Releases the web view; the controller does nothing afterwards.
    void prepareToBeDeallocated();

private:
    void setContentSubview(bool webView);
    void openInBrowser(const std::string& url);

    ILustrelleView* mView;
    bool mWebViewExists = false;
    bool mErrorViewHidden = true;
};
