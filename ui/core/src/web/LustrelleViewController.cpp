/*
 * Shows a remote page in an embedded web view and swaps in an error view when the load fails.
 * loadContent creates the web view and starts the load, unloadContent destroys it, and
 * mWebViewExists keeps the two paired. Clicked links and requests for new windows leave through
 * openInBrowser, which passes on only http and https addresses. Once prepareToBeDeallocated has
 * cleared mView, the view is no longer called.
 */
#include "LustrelleViewController.h"

#include "AppLinks.h"
#include "CoreAgentController.h"
#include "GOrchidraConfig.h"
#include "GStringUtils.h"

namespace
{
// A remote page may name any scheme; only what a browser shows is handed
// to the desktop, so a page cannot have local files or programs opened.
bool IsWebAddress(const std::string& url)
{
    const std::string lower = GStringUtils::OSToLowerCase(url);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}
}  // namespace

LustrelleViewController::LustrelleViewController(ILustrelleView* view) : mView(view) {}

LustrelleViewController::~LustrelleViewController()
{
    prepareToBeDeallocated();
}

void LustrelleViewController::awakeFromNib()
{
    mErrorViewHidden = true;
    if (mView)
        mView->setErrorViewHidden(true);
}

std::string LustrelleViewController::lustrelleURL()
{
    return AppLinks::appendURLInfoToString(GOrchidraConfig::GetLustrelleBaseURL(), true, false);
}

void LustrelleViewController::loadContent()
{
    if (!mView || mWebViewExists)
        return;
    const std::string url = lustrelleURL();
    mView->createWebView();
    mWebViewExists = true;
    mErrorViewHidden = true;
    mView->setErrorViewHidden(true);
    setContentSubview(true);
    loadLustrelleView(url);
}

void LustrelleViewController::loadLustrelleView(const std::string& url)
{
    if (mView && mWebViewExists)
        mView->loadURL(url);
}

void LustrelleViewController::unloadContent()
{
    if (!mView || !mWebViewExists)
        return;
    setContentSubview(false);
    mView->destroyWebView();
    mWebViewExists = false;
}

// Does not test mView itself; callers must have done so.
void LustrelleViewController::setContentSubview(bool webView)
{
    mView->setContentSubview(webView);
}

void LustrelleViewController::webViewDidFailLoad(TSInt32 errorCode)
{
    // A cancelled load is not a failure to show, and a late report for a destroyed web view is
    // ignored.
    if (!mView || !mWebViewExists || errorCode == kLoadCancelledError)
        return;
    CoreAgentController::logString("The inspiration page did not load: error " + std::to_string(errorCode));
    setContentSubview(false);
    mErrorViewHidden = false;
    mView->setErrorViewHidden(false);
}

bool LustrelleViewController::decidePolicyForNavigation(TSInt32 navigationType, const std::string& url)
{
    // False stops the web view from following the link itself; other kinds of navigation load in
    // place.
    if (navigationType != kNavigationTypeLinkClicked)
        return true;
    openInBrowser(url);
    return false;
}

void LustrelleViewController::webViewRequestedNewWindow(const std::string& url)
{
    openInBrowser(url);
}

void LustrelleViewController::openInBrowser(const std::string& url)
{
    if (!mView)
        return;
    if (!IsWebAddress(url))
    {
        CoreAgentController::logString("The inspiration page's address is not a web address, not opened: " + url);
        return;
    }
    mView->openURL(url);
}

// The destructor calls this too; the cleared mView makes a second call do nothing.
void LustrelleViewController::prepareToBeDeallocated()
{
    if (!mView)
        return;
    unloadContent();
    mView = nullptr;
}
