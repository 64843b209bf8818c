/*
 * Builds the web-page preview's widgets and stands between them and the controller. Clicks, page
 * loads, scrolling and navigation requests go to the controller, which is held weakly and locked
 * at each event; the controller's own calls come back through the methods that set the widgets,
 * load pages or run page functions. The engine script, its channel and the page function calls
 * share one script world apart from the page's own scripts. A load begun by loadURL is marked by
 * mOwnLoadPending until the page asks leave to navigate.
 */
#include "WebPreviewView.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include "FontFeed.h"
#include "MainWindowSmallViews.h"
#include "WebPagePrint.h"
#include "WebPageScripts.h"
#include "WebPreviewController.h"
#include "WebPreviewScriptBridge.h"
#include "WebPreviewSelectionInfoView.h"

const char* const WebPreviewView::kEngineScript = "web/WebPreviewEngine.js";

namespace
{
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Types without a case of their own reach the controller as kNavigation_Other.
WebPreviewController::ENavigationType ToNavigationType(QWebEnginePage::NavigationType type)
{
    switch (type)
    {
        case QWebEnginePage::NavigationTypeLinkClicked:
            return WebPreviewController::kNavigation_LinkClicked;
        case QWebEnginePage::NavigationTypeTyped:
            return WebPreviewController::kNavigation_Typed;
        case QWebEnginePage::NavigationTypeFormSubmitted:
            return WebPreviewController::kNavigation_FormSubmitted;
        case QWebEnginePage::NavigationTypeBackForward:
            return WebPreviewController::kNavigation_BackForward;
        case QWebEnginePage::NavigationTypeReload:
            return WebPreviewController::kNavigation_Reload;
        case QWebEnginePage::NavigationTypeRedirect:
            return WebPreviewController::kNavigation_Redirect;
        default:
            return WebPreviewController::kNavigation_Other;
    }
}

// The object name is also the key by which setToolTips finds a control, so a button renamed here
// no longer gets its tip.
QToolButton* Button(const char* name, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}
}  // namespace

// The page whose navigation requests the controller decides.
class WebPreviewPage : public QWebEnginePage
{
public:
    WebPreviewPage(WebPreviewView* view) : QWebEnginePage(view), mView(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // loadURL sets the flag, and the first typed main-frame request uses it up; a second typed
        // request then counts as not our own. A subframe's request or a link click in between
        // leaves the flag standing for the load it belongs to.
        const bool own = isMainFrame && mView->mOwnLoadPending && type == NavigationTypeTyped;
        if (own)
            mView->mOwnLoadPending = false;
        // Without a controller to ask, the view's own load goes through and other navigation is
        // refused.
        const auto controller = mView->mController.lock();
        if (!controller)
            return own;
        // Asks for the keys held at this moment; keyboardModifiers() would give the state as of
        // the last input event Qt handled, and this request does not come with one.
        const bool alt = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
        return controller->decidePolicyForNavigation(url.toString().toStdString(), ToNavigationType(type), isMainFrame,
                                                     own, alt);
    }
    // A page's new windows stay in this view's history rules: none open.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    WebPreviewView* mView;
};

WebPreviewView::WebPreviewView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mControls = new QWidget(this);
    mControls->setObjectName("controlsContainer");
    auto* strip = new QHBoxLayout(mControls);
    strip->setContentsMargins(6, 4, 6, 4);
    mBack = Button("navBackButton", QStyle::SP_ArrowBack, mControls);
    mForward = Button("navForwardButton", QStyle::SP_ArrowForward, mControls);
    mRefresh = Button("pageRefreshButton", QStyle::SP_BrowserReload, mControls);
    mStop = Button("pageStopLoadButton", QStyle::SP_BrowserStop, mControls);
    mURLBox = new QComboBox(mControls);
    mURLBox->setObjectName("urlComboBox");
    mURLBox->setEditable(true);
    // Typed text must not become a list item: the list mirrors the controller's items, and
    // comboBoxSelectionChanged passes it a bare index, which would then point at the wrong entry.
    mURLBox->setInsertPolicy(QComboBox::NoInsert);
    mPaint = Button("paintFontsModeButton", QStyle::SP_DialogApplyButton, mControls);
    mPaint->setCheckable(true);
    for (QWidget* control : {static_cast<QWidget*>(mBack), static_cast<QWidget*>(mForward),
                             static_cast<QWidget*>(mRefresh), static_cast<QWidget*>(mStop)})
        strip->addWidget(control);
    strip->addWidget(mURLBox, 1);
    strip->addWidget(mPaint);
    layout->addWidget(mControls);
    mSelectionInfo = new WebPreviewSelectionInfoView(this);
    layout->addWidget(mSelectionInfo);

    mWebView = new QWebEngineView(this);
    mPage = new WebPreviewPage(this);
    // Comes before the settings below, because the view's settings() are those of its current
    // page; set earlier, they would go to the page that is being replaced.
    mWebView->setPage(mPage);
    // The page shows no context menu and takes no drops.
    mWebView->setContextMenuPolicy(Qt::NoContextMenu);
    mWebView->setAcceptDrops(false);
    mWebView->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
    mWebView->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    layout->addWidget(mWebView, 1);

    // The engine's world: the page's own scripts see neither script nor channel.
    const quint32 world = QWebEngineScript::ApplicationWorld;
    // The channel script runs at document creation and the engine at document ready, so
    // QWebChannel is defined by the time the engine runs.
    mPage->scripts().insert(WebPageScripts::channelScript(world));
    QWebEngineScript engine;
    engine.setName(QStringLiteral("WebPreviewEngine.js"));
    // An unreadable file gives an empty script: pages still load, but calls to the engine's
    // functions find none and return undefined.
    engine.setSourceCode(WebPageScripts::readResource(WebPageScripts::resourcesFolder() + kEngineScript));
    engine.setInjectionPoint(QWebEngineScript::DocumentReady);
    engine.setWorldId(world);
    engine.setRunsOnSubFrames(false);
    mPage->scripts().insert(engine);
    mChannel = new QWebChannel(this);
    mBridge = new WebPreviewScriptBridge(this);
    // The bridge asks for the zoom at each rectangle, so a changed zoom applies from the next call
    // on.
    mBridge->setZoomSource([page = mPage] { return page->zoomFactor(); });
    mFeed = new FontFeed(this);
    // Both objects are registered before the page gets the channel, since a client that has
    // already initialized does not learn of objects added later.
    mChannel->registerObject(QString::fromLatin1(WebPreviewController::kScriptObjectName), mBridge);
    mChannel->registerObject(QStringLiteral("FontFeed"), mFeed);
    // The world must match that of the two scripts above and of callPageFunction; in another world
    // the engine would not find the channel's transport.
    mPage->setWebChannel(mChannel, world);

    mOverlayView = new SelectionBoxView(this);
    // The overlay takes its area from contentFrame and its painting from drawOverlay. It starts
    // hidden and unchecked, the same state setOverlayShown(false) leaves.
    mOverlayView->setController([this] { return contentFrame(); }, [this](QPainter& painter) { drawOverlay(painter); });
    mOverlayView->stopChecking();
    mOverlayView->hide();

    connect(mPage, &QWebEnginePage::loadingChanged, this, &WebPreviewView::loadingChanged);
    connect(mPage, &QWebEnginePage::loadProgress, this,
            [this](int percent)
            {
                if (const auto controller = mController.lock())
                    controller->pageLoadProgress(percent);
            });
    connect(mPage, &QWebEnginePage::scrollPositionChanged, this, &WebPreviewView::pageScrolled);
    mPrint = new WebPagePrint(mWebView);
    connect(mPrint, &WebPagePrint::finished, this, [this](bool ok) { emit printed(ok); });
    // The page is made without a profile, so it uses the engine's default one, which pages of
    // other views can share. The signal comes for their downloads too, and downloadRequested picks
    // out this page's.
    mDownloadConnection =
        connect(mPage->profile(), &QWebEngineProfile::downloadRequested, this, &WebPreviewView::downloadRequested);
    mFocusConnection = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                               [this]
                               {
                                   if (const auto controller = mController.lock())
                                       controller->windowDidResignKey();
                               });

    // Makes a slot from a controller method. The inner lambda copies the method pointer, as the
    // outer call has ended by the time of the click, and locks the controller only then, so
    // buttons can be connected before setController.
    auto forward = [this](void (WebPreviewController::*action)())
    {
        return [this, action]
        {
            if (const auto controller = mController.lock())
                (controller.get()->*action)();
        };
    };
    connect(mBack, &QToolButton::clicked, this, forward(&WebPreviewController::navBack));
    connect(mForward, &QToolButton::clicked, this, forward(&WebPreviewController::navForward));
    connect(mRefresh, &QToolButton::clicked, this, forward(&WebPreviewController::pageRefresh));
    connect(mStop, &QToolButton::clicked, this, forward(&WebPreviewController::pageStopLoad));
    // toggled, unlike clicked, also reports a state changed by code, and it carries the new state.
    connect(mPaint, &QToolButton::toggled, this,
            [this](bool on)
            {
                if (const auto controller = mController.lock())
                    controller->paintFontModeButtonClicked(on);
            });
    // Return or Enter loads; leaving the box otherwise loads nothing. The
    // editable box's own end of editing (Return, or the focus leaving it,
    // as with the first click into the page) chooses the listed item of the
    // text it holds: the page shown would load again under that click and
    // drop its selection. Only a choice from the list is the box's own.
    QObject::disconnect(mURLBox->lineEdit(), &QLineEdit::editingFinished, mURLBox, nullptr);
    connect(mURLBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this]
            {
                if (const auto controller = mController.lock())
                    controller->textFieldAction(mURLBox->currentText().toStdString(), true);
            });
    // activated comes only from the user's choice, not from setCurrentIndex, so refilling the list
    // loads no page.
    connect(mURLBox, &QComboBox::activated, this,
            [this](int index)
            {
                if (const auto controller = mController.lock())
                    controller->comboBoxSelectionChanged(index);
            });
}

WebPreviewView::~WebPreviewView()
{
    // The application object and the profile can outlive this view. Qt drops connections by itself
    // only in the QObject destructor, after mController is destroyed; a focus change while the
    // child widgets go down would otherwise run the lambda on a dead member.
    disconnect(mFocusConnection);
    disconnect(mDownloadConnection);
}

void WebPreviewView::setController(const std::shared_ptr<WebPreviewController>& controller)
{
    // The view and the bridge each keep a weak pointer of their own, so neither keeps the
    // controller alive and both must be set together.
    mController = controller;
    mBridge->setController(controller);
}

void WebPreviewView::setFaceFileLookup(std::function<std::string(TUInt64)> lookup)
{
    mFeed->setFaceFileLookup(std::move(lookup));
}

QRect WebPreviewView::contentFrame() const
{
    // The rectangle is in this widget's coordinates, so its top lies below the visible strips:
    // with 30 and 20 pixels of them, y is 50. It is empty while the web view or a parent is
    // hidden.
    return mWebView->isVisible() ? mWebView->geometry() : QRect();
}

void WebPreviewView::pageScrolled(const QPointF& position)
{
    // Scaled like the bridge's rectangles, so that scrolling and frames are in the same units: at
    // zoom 2, a position of 0, 150 is passed on as 0, 300.
    const qreal zoom = mPage->zoomFactor();
    if (const auto controller = mController.lock())
        controller->iFrameChanged(position.x() * zoom, position.y() * zoom);
}

void WebPreviewView::drawOverlay(QPainter& painter)
{
    const auto controller = mController.lock();
    if (!controller)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const WebPreviewOverlayWindow::SFrame& frame : controller->overlay().framesToDraw())
    {
        QColor blue(Qt::blue);
        blue.setAlphaF(static_cast<float>(frame.alpha));
        QPen pen(blue);
        // Dash lengths count in pen widths; this pen is 1 wide, so kDash is a length in pixels.
        pen.setDashPattern({WebPreviewOverlayWindow::kDash, WebPreviewOverlayWindow::kDash});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height),
                                WebPreviewOverlayWindow::kCornerRadius, WebPreviewOverlayWindow::kCornerRadius);
    }
}

void WebPreviewView::loadingChanged(const QWebEngineLoadingInfo& info)
{
    const auto controller = mController.lock();
    const std::string url = info.url().toString().toStdString();
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
    {
        if (controller)
            controller->pageLoadStarted(url);
        return;
    }
    // Success is assumed until the status says otherwise. A stopped load that carries no code gets
    // kErrorStopped, so the controller does not see 0 for it.
    WebPreviewController::ELoadEnd end = WebPreviewController::kLoadEnd_Succeeded;
    TSInt32 code = info.errorCode();
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
    {
        end = WebPreviewController::kLoadEnd_Stopped;
        if (code == 0)
            code = WebPreviewController::kErrorStopped;
    }
    else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
    {
        end = WebPreviewController::kLoadEnd_Failed;
    }
    // The code's meaning depends on its domain: 404 is an HTTP status only in this one, elsewhere
    // the number is another kind of error. The controller hears of the end before pageLoaded is
    // emitted, so listeners find it already informed.
    const bool httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
    if (controller)
        controller->pageLoadEnded(url, end, code, httpStatus);
    // A stopped load leaves the page that was shown.
    if (end != WebPreviewController::kLoadEnd_Stopped)
        emit pageLoaded(end == WebPreviewController::kLoadEnd_Succeeded);
}

void WebPreviewView::downloadRequested(QWebEngineDownloadRequest* download)
{
    // Pages are shown inline or not at all; nothing is saved.
    if (download->page() != mPage)
        return;
    const std::string url = download->url().toString().toStdString();
    // Cancelled with or without a controller; the controller then gets the URL and the state of
    // the Alt key, to decide what becomes of it.
    download->cancel();
    const bool alt = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    if (const auto controller = mController.lock())
        controller->downloadRequested(url, true, alt);
}

void WebPreviewView::setContainerVisible(bool visible)
{
    setVisible(visible);
}

void WebPreviewView::setControlsVisible(bool visible)
{
    mControls->setVisible(visible);
    mSelectionInfo->setVisible(visible);
}

void WebPreviewView::loadURL(const std::string& url)
{
    // Set before load(), because the navigation request that uses up the flag can come as soon as
    // the load is started. Without it, acceptNavigationRequest would take this load for the page's
    // own.
    mOwnLoadPending = true;
    // Tolerant parsing mends small slips in typed addresses, such as a space, which becomes %20.
    mPage->load(QUrl(Text(url), QUrl::TolerantMode));
}

std::string WebPreviewView::currentURL()
{
    return mPage->url().toString().toStdString();
}

void WebPreviewView::stopLoading()
{
    mPage->triggerAction(QWebEnginePage::Stop);
}

void WebPreviewView::callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments)
{
    // Runs in the engine's world: in the page's main world the engine's functions do not exist and
    // the call would quietly do nothing. The result is not returned to the caller.
    mPage->runJavaScript(WebPageScripts::functionCallScript(name, arguments), QWebEngineScript::ApplicationWorld);
}

void WebPreviewView::setURLBoxText(const std::string& text)
{
    mURLBox->setEditText(Text(text));
}

std::string WebPreviewView::urlBoxText()
{
    return mURLBox->currentText().toStdString();
}

void WebPreviewView::reloadURLBoxItems()
{
    const auto controller = mController.lock();
    if (!controller)
        return;
    // Kept because refilling destroys it: clear() empties the edit field, and the first item added
    // to an empty box becomes current and puts its own text there.
    const QString text = mURLBox->currentText();
    // Holds back the box's signals until the function returns, so listeners do not see the steps
    // in between.
    const QSignalBlocker blocker(mURLBox);
    mURLBox->clear();
    const size_t count = controller->numberOfItemsInComboBox();
    for (size_t i = 0; i < count; ++i)
        mURLBox->addItem(Text(controller->comboBoxObjectValueForItemAtIndex(i)));
    // Selecting nothing also empties the edit field, so the saved text must go back after this
    // line, not before it.
    mURLBox->setCurrentIndex(-1);
    mURLBox->setEditText(text);
}

void WebPreviewView::setNavigationButtonsEnabled(bool back, bool forward)
{
    mBack->setEnabled(back);
    mForward->setEnabled(forward);
}

void WebPreviewView::setToolTips(const std::vector<std::pair<std::string, std::string>>& tips)
{
    // The search covers only the control strip; a name that matches nothing there is skipped.
    for (const auto& [name, tip] : tips)
        if (QWidget* control = mControls->findChild<QWidget*>(Text(name)))
            control->setToolTip(Text(tip));
}

void WebPreviewView::setSelectionStrings(const std::vector<std::string>& strings)
{
    mSelectionInfo->setStrings(strings);
}

void WebPreviewView::setOverlayShown(bool shown)
{
    mOverlayView->setVisible(shown);
    if (shown)
    {
        // Checking runs only while the overlay is shown. The direct checkFrame() comes on top of
        // starting it, and raise() keeps the overlay above the web view, a sibling that would
        // cover it if stacked higher.
        mOverlayView->startChecking();
        mOverlayView->checkFrame();
        mOverlayView->raise();
    }
    else
    {
        mOverlayView->stopChecking();
    }
}

void WebPreviewView::overlayNeedsDisplay()
{
    mOverlayView->update();
}

bool WebPreviewView::isPaintButtonOn()
{
    return mPaint->isChecked();
}

void WebPreviewView::setPaintButtonImage(const std::string& imageName)
{
    // The checked state shows itself; the name says which picture it is.
    mPaint->setProperty("imageName", Text(imageName));
}

bool WebPreviewView::isShiftKeyDown()
{
    // Reads the keys held now, since a page's call reaches the program some time after the click
    // that caused it.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

std::pair<double, double> WebPreviewView::mouseLocation()
{
    // Screen coordinates, the same that showLinkTip takes, so a position can go from one to the
    // other without mapping.
    const QPoint where = QCursor::pos();
    return {static_cast<double>(where.x()), static_cast<double>(where.y())};
}

void WebPreviewView::showLinkTip(const std::string& text, double x, double y)
{
    // Fractions of a pixel are cut off, and an empty text hides the tip instead of showing one.
    QToolTip::showText(QPoint(static_cast<int>(x), static_cast<int>(y)), Text(text), this);
}

void WebPreviewView::hideLinkTip()
{
    QToolTip::hideText();
}

void WebPreviewView::setPrinter(QPrinter* printer)
{
    // The pointer is only stored, not owned, so the printer must outlive its use here; with none
    // set, printPage ends in an alert.
    mPrint->setPrinter(printer);
}

void WebPreviewView::printPage(const std::string& jobTitle)
{
    mPrint->run(Text(jobTitle));
}
