/*
 * Shows a web page in a tab that also holds an error label. Calls run both ways: loadContent and
 * unloadContent go to the controller, which drives the view back through the ILustrelleView
 * methods, while navigation requests, load failures and new-window requests are put to the
 * controller. A load asked for before the window is exposed is parked in mLoadWaiting and started
 * from paintEvent. Where WebEngineSetup reports no engine, no web view is made and the error label
 * stays up.
 */
#include "LustrelleView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include "GLocalizedStrings.h"
#include "WebEngineSetup.h"

namespace
{
// Chromium's code for a load stopped before it ended (a new load, or one
// the navigation policy refused), which WebKit reported as cancelled.
constexpr int kChromiumLoadAborted = -3;

// Holds the controller by plain reference, so the page must be gone before the controller is
// destroyed with the view.
class LustrellePage : public QWebEnginePage
{
public:
    LustrellePage(QWebEngineProfile* profile, LustrelleViewController& controller, QObject* parent)
        : QWebEnginePage(profile, parent), mController(controller)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        // The type goes over as its Qt number, so the controller has to read it as a
        // NavigationType value. Returning false stops the navigation.
        return mController.decidePolicyForNavigation(static_cast<TSInt32>(type),
                                                     url.toString(QUrl::FullyEncoded).toStdString());
    }

private:
    LustrelleViewController& mController;
};
}  // namespace

LustrelleView::LustrelleView(QWidget* parent)
    : QWidget(parent), mErrorView(new QLabel(this)), mContent(new QWidget(this)), mController(this)
{
    mErrorView->setText(QString::fromStdString(GLocalizedStrings::Get("LustrelleUnavailable")));
    mErrorView->setAlignment(Qt::AlignCenter);
    mErrorView->setWordWrap(true);
    mErrorView->setContentsMargins(12, 12, 12, 12);
    mContentLayout = new QVBoxLayout(mContent);
    mContentLayout->setContentsMargins(0, 0, 0, 0);
    // The error view and the content area share the tab; the error view is
    // above the content area while shown.
    auto* layout = new QStackedLayout(this);
    // StackAll keeps both widgets laid out over each other, so the label's own visibility decides
    // what is seen; the default mode would show the current widget only.
    layout->setStackingMode(QStackedLayout::StackAll);
    layout->addWidget(mContent);
    layout->addWidget(mErrorView);
    mController.awakeFromNib();
    if (!WebEngineSetup::isAvailable())
    {
        // No page ever loads here: the reason stays in the tab.
        mErrorView->setText(QString::fromStdString(WebEngineSetup::unavailableText()));
        mErrorView->setObjectName("webEngineUnavailable");
        setErrorViewHidden(false);
    }
}

LustrelleView::~LustrelleView()
{
    // The page goes before the profile it lives in.
    mController.prepareToBeDeallocated();
}

void LustrelleView::loadContent()
{
    const QWindow* screen = window()->windowHandle();
    if (screen != nullptr && screen->isExposed())
        mController.loadContent();
    else
        mLoadWaiting = true;
}

void LustrelleView::unloadContent()
{
    mLoadWaiting = false;
    mController.unloadContent();
}

void LustrelleView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!mLoadWaiting)
        return;
    // After this picture reached the screen.
    QTimer::singleShot(0, this,
                       [this]
                       {
                           // Several paints can queue this timer before the first one fires, and
                           // unloadContent can run in between. The flag is read again so that a
                           // waiting load starts once, and a dropped one not at all.
                           if (!mLoadWaiting)
                               return;
                           mLoadWaiting = false;
                           mController.loadContent();
                       });
}

QWidget* LustrelleView::errorView() const
{
    return mErrorView;
}

void LustrelleView::createWebView()
{
    if (mWebView || !WebEngineSetup::isAvailable())
        return;
    if (!mProfile)
    {
        mProfile = new QWebEngineProfile(this);
        connect(mProfile, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
    }
    mWebView = new QWebEngineView(mContent);
    mWebView->setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new LustrellePage(mProfile, mController, mWebView);
    mWebView->setPage(page);
    mWebView->hide();
    connect(page, &QWebEnginePage::loadingChanged, this,
            [this, page](const QWebEngineLoadingInfo& info)
            {
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                {
                    // The view keeps no back-forward list.
                    page->history()->clear();
                    emit pageLoaded(true);
                }
                else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                {
                    // An HTTP error such as 404 skips the controller but still emits
                    // pageLoaded(false). Of the rest, -3 becomes kLoadCancelledError and any other
                    // code, say -105, goes over unchanged.
                    if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
                        mController.webViewDidFailLoad(info.errorCode() == kChromiumLoadAborted
                                                           ? LustrelleViewController::kLoadCancelledError
                                                           : static_cast<TSInt32>(info.errorCode()));
                    emit pageLoaded(false);
                }
            });
    // The request is given no page to open in, so no window appears; only its address reaches the
    // controller.
    connect(
        page, &QWebEnginePage::newWindowRequested, this,
        [this](QWebEngineNewWindowRequest& request)
        { mController.webViewRequestedNewWindow(request.requestedUrl().toString(QUrl::FullyEncoded).toStdString()); });
}

void LustrelleView::destroyWebView()
{
    if (!mWebView)
        return;
    mContentLayout->removeWidget(mWebView);
    QWebEngineView* view = mWebView;
    mWebView = nullptr;
    // The page's signals are cut before the delete, so nothing it emits while being torn down
    // reaches this view. Deleting the view takes the page with it, as its child; the profile stays
    // for the next createWebView.
    view->page()->disconnect(this);
    delete view;
}

void LustrelleView::setErrorViewHidden(bool hidden)
{
    if (!WebEngineSetup::isAvailable())
        hidden = false;
    mErrorView->setVisible(!hidden);
    if (!hidden)
        mErrorView->raise();
}

void LustrelleView::setContentSubview(bool webView)
{
    QWidget* wanted = webView ? mWebView : nullptr;
    QLayoutItem* first = mContentLayout->itemAt(0);
    // Taking an item out of a layout neither hides nor deletes its widget, so the widget is hidden
    // by hand and only the layout item is deleted. If the wanted view is already first, this step
    // and the next are both skipped.
    if (first && first->widget() != wanted)
        while (QLayoutItem* item = mContentLayout->takeAt(0))
        {
            if (item->widget())
                item->widget()->hide();
            delete item;
        }
    if (mContentLayout->count() == 0 && wanted)
    {
        mContentLayout->addWidget(wanted);
        wanted->show();
    }
}

void LustrelleView::loadURL(const std::string& url)
{
    if (mWebView)
        mWebView->load(QUrl(QString::fromStdString(url)));
}

void LustrelleView::openURL(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}
