#pragma once

// LustrelleView: the inspiration view on Qt WebEngine, the info pane's third
// tab. It holds the error view and the content area; LustrelleViewController
// makes the web view in it while the page is to be shown and drops it when
// the page is hidden (loadContent, unloadContent).
//
// The web view's page lives in an off-the-record profile of this view's
// own, so its downloads (all cancelled) and storage stay apart from the
// other web views. Link clicks and new-window requests go to
// QDesktopServices::openUrl. Load reports come from the page's loading
// information: an HTTP status is no failure (the server's page shows), nor
// is a stopped load; every other failure shows the error view. GUI thread.

#include <string>

#include <QWidget>

#include "ILustrelleView.h"
#include "LustrelleViewController.h"

class QLabel;
class QVBoxLayout;
class QWebEngineProfile;
class QWebEngineView;

class LustrelleView : public QWidget, public ILustrelleView
{
    Q_OBJECT
public:
    explicit LustrelleView(QWidget* parent = nullptr);
    ~LustrelleView() override;

    LustrelleViewController& controller() { return mController; }
    // The page's engine (its GL context, profile and first page) is slow to
    // start: in a window not on screen yet the page loads once the view has
    // drawn, so the window appears first. unloadContent drops a load still
    // waiting as well as a loaded page.
    void loadContent();
    void unloadContent();
    bool isContentLoadedOrWaiting() { return mLoadWaiting || mController.isContentLoaded(); }
    QWidget* errorView() const;
    QWidget* contentView() const { return mContent; }
    // Null while the page is unloaded.
    QWebEngineView* webView() const { return mWebView; }

    // ILustrelleView
    void createWebView() override;
    void destroyWebView() override;
    void setErrorViewHidden(bool hidden) override;
    void setContentSubview(bool webView) override;
    void loadURL(const std::string& url) override;
    void openURL(const std::string& url) override;

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // The end of every load of the main frame (for tests and pictures).
    void pageLoaded(bool ok);

private:
    QLabel* mErrorView = nullptr;
    QWidget* mContent = nullptr;
    QVBoxLayout* mContentLayout = nullptr;
    QWebEngineProfile* mProfile = nullptr;
    QWebEngineView* mWebView = nullptr;
    LustrelleViewController mController;
    bool mLoadWaiting = false;
};
