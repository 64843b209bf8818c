// The inspiration view on Qt WebEngine, drawn by X (Xvfb), against a
// loopback page server named by "lustrelle.url": two loads give one page,
// real clicks on a link and on a new-window link reach the desktop's URL
// handler while the view keeps its page, a form the page submits proceeds in
// the view, a 404 page shows as the server wrote it, and a load that fails
// shows the error view until the page is unloaded and loaded again.
// Pictures go to build/ui/screenshots/web/. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "FmTestHttpServer.h"
#include "GMainThread.h"
#include "GLocalizedStrings.h"
#include "GOrchidraConfig.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "LustrelleView.h"
#include "UiQtWebEngine.h"

namespace
{
// Stands in for the desktop's browser.
class RecordingBrowser : public QObject
{
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// A loopback port nothing listens on.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A real press and release at point, on the widget that takes the page's
// input.
void ClickAt(QWebEngineView& view, const QPointF& point)
{
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    const QPointF global = target->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The same over the middle of the element.
void ClickElement(QWebEngineView& view, const QString& id)
{
    const QJsonObject box = QJsonDocument::fromJson(UiQtRunScript(view, "JSON.stringify(document.getElementById('" +
                                                                            id + "').getBoundingClientRect())")
                                                        .toString()
                                                        .toUtf8())
                                .object();
    ClickAt(view, QPointF(box["x"].toDouble() + box["width"].toDouble() / 2,
                          box["y"].toDouble() + box["height"].toDouble() / 2));
}

// Whether the page hears clicks: a page shown by its script may not yet
// take input (the renderer drops it until its first frame is on screen),
// so a click on a link could be lost. Clicks on an empty corner until the
// page hears one.
bool PageTakesClicks(QWebEngineView& view)
{
    UiQtRunScript(view,
                  "window.pressesHeard = 0;"
                  "document.addEventListener('mousedown', () => ++window.pressesHeard); 0");
    return UiQtTurn(
        [&]
        {
            ClickAt(view, QPointF(view.width() - 4, view.height() - 4));
            return UiQtRunScript(view, "window.pressesHeard").toInt() > 0;
        });
}

QString ScreenshotFile(const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/web";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

const char* const kPage = R"(<!doctype html><html><head><title>Inspiration</title></head>
<body style="font: 16px sans-serif">
<h1>Inspiration</h1>
<p><a id="next" href="/next.html">Next</a></p>
<p><a id="blank" target="_blank" href="/blank.html">Elsewhere</a></p>
<form id="form" action="/submitted.html" method="get"><input name="q" value="1"></form>
</body></html>)";

class UiQtLustrelleViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!UiQtStartWebEngineApplication())
            GTEST_SKIP() << "Xvfb is not available";
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(scheme, &mBrowser, "open");
        GOrchidraConfig::SetConfigFileSetting("lustrelle.url", mServer.Url("/inspiration.html"));
        mView = std::make_unique<LustrelleView>();
        mView->resize(480, 360);
        QObject::connect(mView.get(), &LustrelleView::pageLoaded, [this](bool) { ++mLoads; });
        mView->show();
    }
    void TearDown() override
    {
        if (!mMainThread)
            return;
        mView.reset();
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    int Requests(const std::string& path)
    {
        int count = 0;
        for (const FmTestHttpRequest& request : mServer.Requests())
            if (request.target.rfind(path, 0) == 0)
                ++count;
        return count;
    }

    bool PageShown(const char* heading)
    {
        return mView->webView() && UiQtTurn(
                                       [&]
                                       {
                                           return UiQtRunScript(*mView->webView(),
                                                                "document.querySelector('h1') ? "
                                                                "document.querySelector('h1').textContent : ''")
                                                      .toString() == heading;
                                       });
    }

    FmTestHttpServer mServer{[](const FmTestHttpRequest& request)
                             {
                                 FmTestHttpResponse response;
                                 response.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
                                 if (request.target.rfind("/inspiration.html", 0) == 0)
                                     response.body = kPage;
                                 else if (request.target.rfind("/submitted.html", 0) == 0)
                                     response.body = "<h1>Submitted</h1>";
                                 else
                                 {
                                     response.status = 404;
                                     response.body = "<h1>Not here</h1>";
                                 }
                                 return response;
                             }};
    std::shared_ptr<GQtMainThread> mMainThread;
    RecordingBrowser mBrowser;
    std::unique_ptr<LustrelleView> mView;
    int mLoads = 0;
};
}  // namespace

TEST_F(UiQtLustrelleViewTest, LoadsOncePerEntryAndSendsLinksToTheBrowser)
{
    mView->controller().loadContent();
    mView->controller().loadContent();
    ASSERT_TRUE(PageShown("Inspiration"));
    EXPECT_EQ(1, Requests("/inspiration.html"));
    EXPECT_EQ(1, Requests("/inspiration.html?lang=en&prod=tl&vers="));
    EXPECT_TRUE(mView->webView()->isVisible());
    EXPECT_FALSE(mView->errorView()->isVisible());
    EXPECT_EQ(Qt::NoContextMenu, mView->webView()->contextMenuPolicy());
    const QUrl page = mView->webView()->url();

    ASSERT_TRUE(PageTakesClicks(*mView->webView()));
    ClickElement(*mView->webView(), "next");
    ASSERT_TRUE(UiQtTurn([&] { return !mBrowser.opened.empty(); }));
    EXPECT_EQ(QUrl(QString::fromStdString(mServer.Url("/next.html"))), mBrowser.opened[0]);
    ClickElement(*mView->webView(), "blank");
    ASSERT_TRUE(UiQtTurn([&] { return mBrowser.opened.size() == 2; }));
    EXPECT_EQ(QUrl(QString::fromStdString(mServer.Url("/blank.html"))), mBrowser.opened[1]);
    UiQtTurn([] { return false; }, 300);
    EXPECT_EQ(page, mView->webView()->url());
    EXPECT_EQ(0, Requests("/next.html"));
    EXPECT_EQ(0, Requests("/blank.html"));
    EXPECT_TRUE(PageShown("Inspiration"));

    // What the page does itself proceeds in the view.
    UiQtRunScript(*mView->webView(), "document.getElementById('form').submit()");
    ASSERT_TRUE(PageShown("Submitted"));
    EXPECT_EQ(1, Requests("/submitted.html"));
    EXPECT_EQ(2u, mBrowser.opened.size());
    EXPECT_FALSE(mView->errorView()->isVisible());

    // Leaving drops the web view; coming back loads the page again.
    QPointer<QWebEngineView> first = mView->webView();
    mView->controller().unloadContent();
    EXPECT_FALSE(mView->controller().isContentLoaded());
    EXPECT_EQ(nullptr, mView->webView());
    EXPECT_TRUE(first.isNull());
    mView->controller().loadContent();
    ASSERT_TRUE(PageShown("Inspiration"));
    EXPECT_EQ(2, Requests("/inspiration.html"));
}

TEST_F(UiQtLustrelleViewTest, AFailedLoadShowsTheErrorViewUntilThePageIsLoadedAgain)
{
    GOrchidraConfig::SetConfigFileSetting("lustrelle.url",
                                          "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/inspiration.html");
    mView->controller().loadContent();
    ASSERT_TRUE(UiQtTurn([&] { return mView->errorView()->isVisible(); }));
    EXPECT_TRUE(mView->controller().isContentLoaded());
    ASSERT_NE(nullptr, mView->webView());
    EXPECT_FALSE(mView->webView()->isVisible());
    EXPECT_FALSE(mView->errorView()->property("text").toString().isEmpty());
    UiQtTurn([] { return false; }, 300);
    EXPECT_TRUE(mView->grab().save(ScreenshotFile("inspiration-error.png")));

    // Selecting the tab again keeps the error view.
    mView->controller().loadContent();
    UiQtTurn([] { return false; }, 300);
    EXPECT_TRUE(mView->errorView()->isVisible());

    // An HTTP status is no failure: the server's page shows.
    GOrchidraConfig::SetConfigFileSetting("lustrelle.url", mServer.Url("/gone.html"));
    mView->controller().unloadContent();
    mView->controller().loadContent();
    EXPECT_FALSE(mView->errorView()->isVisible());
    ASSERT_TRUE(PageShown("Not here"));
    EXPECT_FALSE(mView->errorView()->isVisible());
    EXPECT_TRUE(mView->webView()->isVisible());
}

// Root without QTWEBENGINE_DISABLE_SANDBOX: the engine cannot sandbox the
// page, so the tab makes no web view, asks the server for nothing and says
// why in its own words, through every load and failure report.
TEST_F(UiQtLustrelleViewTest, AsRootWithoutTheSandboxSwitchTheTabSaysWhyAndLoadsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the engine's sandbox works for this user";
    const QByteArray switched = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    {
        LustrelleView view;
        view.resize(480, 360);
        view.show();
        view.controller().loadContent();
        view.controller().webViewDidFailLoad(-105);
        view.controller().unloadContent();
        view.controller().loadContent();
        UiQtTurn([] { return false; }, 300);
        EXPECT_EQ(nullptr, view.webView());
        EXPECT_TRUE(view.errorView()->isVisible());
        const QString text = static_cast<QLabel*>(view.errorView())->text();
        EXPECT_EQ(QString::fromStdString(GLocalizedStrings::Get("WebEngineUnavailableAsRoot")), text);
        EXPECT_TRUE(text.contains("QTWEBENGINE_DISABLE_SANDBOX=1")) << text.toStdString();
        EXPECT_TRUE(view.grab().save(ScreenshotFile("inspiration-as-root.png")));
    }
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", switched.isEmpty() ? "1" : switched.constData(), 1);
    EXPECT_EQ(0, Requests("/inspiration.html"));
}

#include "UiQtLustrelleViewTest.moc"
