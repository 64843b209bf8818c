#pragma once

// WebPreviewView: the web-page preview's toolkit half on Qt WebEngine: the
// control strip (back, forward, refresh, stop, the URL box and the paint
// switch), the selection strip, the web view with the previewed page in its
// main frame and, over it, the overlay (SelectionBoxView) that draws the
// frames; driven by WebPreviewController through IWebPreviewView.
//
// The engine is two user scripts of the application world, qwebchannel.js
// and WebPreviewEngine.js (at document ready), with the web channel in that
// world: the page's own scripts see neither. The channel holds the bridge
// ("WebPreviewController", the nine calls) and the font feed ("FontFeed").
//
// Navigation requests go to the controller's policy, with the Alt key read
// from the keyboard at that moment; the view's own loads pass. Downloads of
// the profile are cancelled; one of our page's with Alt held is a followed
// link. Load starts and ends come from loadingChanged, progress from
// loadProgress. The overlay ignores the mouse, so clicks reach the page.
// Main thread only.

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "IWebPreviewView.h"

class FontFeed;
class QComboBox;
class QPrinter;
class WebPagePrint;
class QToolButton;
class QWebChannel;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;
class SelectionBoxView;
class WebPreviewController;
class WebPreviewPage;
class WebPreviewScriptBridge;
class WebPreviewSelectionInfoView;

class WebPreviewView : public QWidget, public IWebPreviewView
{
    Q_OBJECT
public:
    static const char* const kEngineScript;  // "web/WebPreviewEngine.js"

    explicit WebPreviewView(QWidget* parent = nullptr);
    ~WebPreviewView() override;

    void setController(const std::shared_ptr<WebPreviewController>& controller);
    // The activated face's file of an activation token, for the font feed.
    void setFaceFileLookup(std::function<std::string(TUInt64)> lookup);
    // The application's shared printer.
    void setPrinter(QPrinter* printer);

    QWebEngineView* webView() const { return mWebView; }
    QComboBox* urlComboBox() const { return mURLBox; }
    QToolButton* navBackButton() const { return mBack; }
    QToolButton* navForwardButton() const { return mForward; }
    QToolButton* pageRefreshButton() const { return mRefresh; }
    QToolButton* pageStopLoadButton() const { return mStop; }
    QToolButton* paintFontsModeButton() const { return mPaint; }
    QWidget* controlsContainer() const { return mControls; }
    WebPreviewSelectionInfoView* selectionInfoView() const { return mSelectionInfo; }
    SelectionBoxView* selectionBoxView() const { return mOverlayView; }
    WebPreviewScriptBridge* scriptBridge() const { return mBridge; }
    FontFeed* fontFeed() const { return mFeed; }
    // The overlay's place: the web view's rectangle in this view.
    QRect contentFrame() const;
    // The page scrolled (CSS pixels).
    void pageScrolled(const QPointF& position);

    // IWebPreviewView
    void setContainerVisible(bool visible) override;
    void setControlsVisible(bool visible) override;
    void loadURL(const std::string& url) override;
    std::string currentURL() override;
    void stopLoading() override;
    void callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments) override;
    void setURLBoxText(const std::string& text) override;
    std::string urlBoxText() override;
    void reloadURLBoxItems() override;
    void setNavigationButtonsEnabled(bool back, bool forward) override;
    void setToolTips(const std::vector<std::pair<std::string, std::string>>& tips) override;
    void setSelectionStrings(const std::vector<std::string>& strings) override;
    void setOverlayShown(bool shown) override;
    void overlayNeedsDisplay() override;
    bool isPaintButtonOn() override;
    void setPaintButtonImage(const std::string& imageName) override;
    bool isShiftKeyDown() override;
    std::pair<double, double> mouseLocation() override;
    void showLinkTip(const std::string& text, double x, double y) override;
    void hideLinkTip() override;
    void printPage(const std::string& jobTitle) override;

signals:
    // Every end of a main-frame load but a stopped one (for tests and
    // screenshots).
    void pageLoaded(bool ok);
    void printed(bool ok);

private:
    friend class WebPreviewPage;
    void drawOverlay(QPainter& painter);
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void downloadRequested(QWebEngineDownloadRequest* download);

    std::weak_ptr<WebPreviewController> mController;
    QWidget* mControls = nullptr;
    QToolButton* mBack = nullptr;
    QToolButton* mForward = nullptr;
    QToolButton* mRefresh = nullptr;
    QToolButton* mStop = nullptr;
    QComboBox* mURLBox = nullptr;
    QToolButton* mPaint = nullptr;
    WebPreviewSelectionInfoView* mSelectionInfo = nullptr;
    QWebEngineView* mWebView = nullptr;
    WebPreviewPage* mPage = nullptr;
    QWebChannel* mChannel = nullptr;
    WebPreviewScriptBridge* mBridge = nullptr;
    FontFeed* mFeed = nullptr;
    SelectionBoxView* mOverlayView = nullptr;
    WebPagePrint* mPrint = nullptr;
    // Our own load was asked for and its navigation request has not come.
    bool mOwnLoadPending = false;
    QMetaObject::Connection mFocusConnection;
    QMetaObject::Connection mDownloadConnection;
};
