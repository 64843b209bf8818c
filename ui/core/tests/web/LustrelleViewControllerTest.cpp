// The inspiration view against a recording toolkit half: the page's
// address from the configuration, one load per entry, the error view after
// a failed load until the tab is left and re-entered, and the link policy.

#include <gtest/gtest.h>

#include "AppLinks.h"
#include "GOrchidraConfig.h"
#include "LustrelleViewController.h"
#include "UiTestSupport.h"

namespace
{
// Besides recording calls, the fake checks their order inside its own methods, so a controller
// that touches the web view at the wrong moment fails whichever test is running.
class RecordingLustrelleView : public ILustrelleView
{
public:
    int created = 0;
    int destroyed = 0;
    bool webViewExists = false;
    bool webViewShown = false;
    // Starts false and changes only through setErrorViewHidden(), so a true value in a test proves
    // that the controller made the call.
    bool errorViewHidden = false;
    std::vector<std::string> loads;
    std::vector<std::string> opened;

    void createWebView() override
    {
        ++created;
        webViewExists = true;
    }
    void destroyWebView() override
    {
        // The web view leaves the content area before it goes.
        EXPECT_FALSE(webViewShown);
        ++destroyed;
        webViewExists = false;
    }
    void setErrorViewHidden(bool hidden) override { errorViewHidden = hidden; }
    // True puts the web view into the content area, false takes it out. Either way the web view
    // must still exist, so a swap has to come before destroyWebView().
    void setContentSubview(bool webView) override
    {
        EXPECT_TRUE(webViewExists);
        webViewShown = webView;
    }
    void loadURL(const std::string& url) override
    {
        EXPECT_TRUE(webViewExists);
        loads.push_back(url);
    }
    void openURL(const std::string& url) override { opened.push_back(url); }
};

class LustrelleViewControllerTest : public UiServicesTest
{
protected:
    // The controller member is constructed before this runs. The language and the address are set
    // before awakeFromNib(), and the base SetUp() comes first because mStrings is used right after
    // it.
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mStrings->Set("Localizable", AppLinks::kLanguageCodeKey, "de");
        GOrchidraConfig::SetConfigFileSetting("lustrelle.url", "http://127.0.0.1:9/inspiration.html");
        mController.awakeFromNib();
    }

    // The whole string is compared, so the order of the query parameters counts as well as their
    // values; "de" is the language code stored in SetUp().
    std::string Expected() const
    {
        return std::string("http://127.0.0.1:9/inspiration.html?lang=de&prod=tl&vers=") +
               AppLinks::kApplicationShortVersion + "&platform=linux";
    }

    // Declared before the controller, which holds its address: members are destroyed in reverse
    // order, so the view outlives the controller.
    RecordingLustrelleView mView;
    LustrelleViewController mController{&mView};
};
}  // namespace

TEST_F(LustrelleViewControllerTest, EachEntryMakesOneWebViewAndLoadsTheConfiguredPageOnce)
{
    EXPECT_TRUE(mView.errorViewHidden);
    EXPECT_FALSE(mController.isContentLoaded());
    // Unloading before any entry must not reach the view.
    mController.unloadContent();
    EXPECT_EQ(0, mView.destroyed);

    mController.loadContent();
    // The second call finds the content loaded and must neither create another web view nor load
    // again, so both counts stay at 1.
    mController.loadContent();
    EXPECT_TRUE(mController.isContentLoaded());
    EXPECT_EQ(1, mView.created);
    ASSERT_EQ(1u, mView.loads.size());
    EXPECT_EQ(Expected(), mView.loads[0]);
    EXPECT_TRUE(mView.webViewShown);

    mController.unloadContent();
    mController.unloadContent();
    EXPECT_FALSE(mController.isContentLoaded());
    EXPECT_EQ(1, mView.destroyed);
    EXPECT_FALSE(mView.webViewExists);

    // A changed address is read at the next entry.
    GOrchidraConfig::SetConfigFileSetting("lustrelle.url", "http://127.0.0.1:9/other.html");
    mController.loadContent();
    EXPECT_EQ(2, mView.created);
    ASSERT_EQ(2u, mView.loads.size());
    // rfind() with position 0 can match only at the start, so this is a prefix test; the rest of
    // the query was compared in full above.
    EXPECT_EQ(0u, mView.loads[1].rfind("http://127.0.0.1:9/other.html?lang=de&prod=tl", 0)) << mView.loads[1];
    EXPECT_TRUE(mView.opened.empty());
}

TEST_F(LustrelleViewControllerTest, AFailedLoadShowsTheErrorViewUntilTheTabIsLeftAndReentered)
{
    mController.loadContent();
    // A cancelled load is no failure.
    mController.webViewDidFailLoad(LustrelleViewController::kLoadCancelledError);
    EXPECT_TRUE(mView.webViewShown);
    EXPECT_TRUE(mView.errorViewHidden);
    EXPECT_TRUE(mController.isErrorViewHidden());

    // Any code other than kLoadCancelledError will do here.
    mController.webViewDidFailLoad(-102);
    EXPECT_FALSE(mView.webViewShown);
    EXPECT_FALSE(mView.errorViewHidden);
    EXPECT_FALSE(mController.isErrorViewHidden());
    // The web view stays, so selecting the tab again keeps the error view.
    EXPECT_TRUE(mController.isContentLoaded());
    EXPECT_TRUE(mView.webViewExists);
    mController.loadContent();
    EXPECT_EQ(1u, mView.loads.size());
    EXPECT_FALSE(mView.errorViewHidden);

    // Only unloading clears the failure: the next entry makes a second load and swaps the web view
    // back in.
    mController.unloadContent();
    mController.loadContent();
    EXPECT_TRUE(mView.errorViewHidden);
    EXPECT_TRUE(mView.webViewShown);
    EXPECT_EQ(2u, mView.loads.size());

    // A report after the page went changes nothing.
    mController.unloadContent();
    // With the web view gone, a swap of the content here would also trip the check in
    // setContentSubview().
    mController.webViewDidFailLoad(-105);
    EXPECT_TRUE(mView.errorViewHidden);
}

TEST_F(LustrelleViewControllerTest, LinkClicksAndNewWindowsGoToTheBrowserOnlyForWebAddresses)
{
    mController.loadContent();
    struct SCase
    {
        const char* name;
        TSInt32 type;
        const char* url;
        bool proceeds;
        bool opened;
    };
    // The type is decided before the scheme: the same file address that is dropped as a link
    // proceeds as type 6.
    const SCase cases[] = {
        {"link, http", 0, "http://127.0.0.1:9/next.html", false, true},
        {"link, https in capitals", 0, "HTTPS://x.test/a", false, true},
        {"link, local file", 0, "file:///etc/passwd", false, false},
        {"link, other scheme", 0, "ssh://x.test/", false, false},
        {"typed", 1, "http://127.0.0.1:9/a", true, false},
        {"form", 2, "http://127.0.0.1:9/b", true, false},
        {"back or forward", 3, "http://127.0.0.1:9/c", true, false},
        {"reload", 4, "http://127.0.0.1:9/d", true, false},
        {"other", 5, "http://127.0.0.1:9/e", true, false},
        {"redirect", 6, "file:///etc/passwd", true, false},
    };
    for (const SCase& c : cases)
    {
        mView.opened.clear();
        EXPECT_EQ(c.proceeds, mController.decidePolicyForNavigation(c.type, c.url)) << c.name;
        EXPECT_EQ(c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}, mView.opened) << c.name;
    }
    mView.opened.clear();
    mController.webViewRequestedNewWindow("https://x.test/new");
    mController.webViewRequestedNewWindow("");
    mController.webViewRequestedNewWindow("javascript:alert(1)");
    EXPECT_EQ(std::vector<std::string>{"https://x.test/new"}, mView.opened);
    // The page stays as it was.
    EXPECT_EQ(1u, mView.loads.size());
    EXPECT_TRUE(mView.webViewShown);
}

TEST_F(LustrelleViewControllerTest, TeardownReleasesTheWebViewAndEndsTheController)
{
    mController.loadContent();
    mController.prepareToBeDeallocated();
    EXPECT_EQ(1, mView.destroyed);
    mController.loadContent();
    // Before teardown this http link would have been opened.
    mController.decidePolicyForNavigation(0, "http://x.test/");
    EXPECT_EQ(1, mView.created);
    EXPECT_TRUE(mView.opened.empty());
}
