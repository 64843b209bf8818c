// The info pane's inspiration tab on Qt WebEngine, drawn by X (Xvfb),
// against a loopback page server named by "lustrelle.url": the first launch
// opens the tab and loads its page, another tab drops the web view, and the
// tab button brings the page back with a new load. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <QStackedWidget>
#include <QWebEngineView>

#include "FmTestHttpServer.h"
#include "GMainThread.h"
#include "GOrchidraConfig.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "InfoPaneViews.h"
#include "InfoTabButton.h"
#include "LustrelleView.h"
#include "UiQtWebEngine.h"

namespace
{
class InspirationTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!UiQtStartWebEngineApplication())
            GTEST_SKIP() << "Xvfb is not available";
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        GOrchidraConfig::SetConfigFileSetting("lustrelle.url", mServer.Url("/inspiration.html"));
        GUserDefaults::Standard().Remove(InfoPaneController::kInfoPanelSelectedTab2);
    }
    void TearDown() override
    {
        if (!mMainThread)
            return;
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    int PageRequests()
    {
        int count = 0;
        for (const FmTestHttpRequest& request : mServer.Requests())
            count += request.target.rfind("/inspiration.html", 0) == 0 ? 1 : 0;
        return count;
    }

    FmTestHttpServer mServer{[](const FmTestHttpRequest&)
                             {
                                 FmTestHttpResponse response;
                                 response.headers.push_back({"Content-Type", "text/html"});
                                 response.body = "<h1>Inspiration</h1>";
                                 return response;
                             }};
    std::shared_ptr<GQtMainThread> mMainThread;
};
}  // namespace

TEST_F(InspirationTabTest, TheTabHoldsTheInspirationPageWhileSelected)
{
    InfoTabPane pane(nullptr, nullptr, nullptr, nullptr);
    pane.resize(300, 400);
    auto* view = qobject_cast<LustrelleView*>(pane.stack()->widget(2));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(nullptr, view->webView());
    pane.show();

    // The first launch opens the inspiration tab.
    pane.controller().awakeFromNibEarly();
    EXPECT_TRUE(pane.controller().lustrelleShowing());
    // A window not on screen yet starts the page's engine once it has drawn.
    ASSERT_TRUE(UiQtTurn([&] { return view->webView() != nullptr; }));
    ASSERT_TRUE(UiQtTurn(
        [&] {
            return UiQtRunScript(*view->webView(), "document.body ? document.body.textContent : ''") == "Inspiration";
        }));
    EXPECT_EQ(1, PageRequests());
    EXPECT_TRUE(view->webView()->isVisible());

    pane.controller().showInfo();
    EXPECT_EQ(nullptr, view->webView());
    EXPECT_FALSE(view->controller().isContentLoaded());
    EXPECT_EQ(std::string(InfoPaneController::kInfoIdentifier),
              GUserDefaults::Standard().GetString(InfoPaneController::kInfoPanelSelectedTab2));

    pane.tabButton(2)->click();
    EXPECT_TRUE(pane.controller().lustrelleShowing());
    ASSERT_NE(nullptr, view->webView());
    ASSERT_TRUE(UiQtTurn([&] { return PageRequests() == 2; }));
    // The main window's collapse of the pane unloads it too.
    pane.controller().unloadLustrelle();
    EXPECT_EQ(nullptr, view->webView());
}
