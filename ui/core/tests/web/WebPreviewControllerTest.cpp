// The web-page preview against a recording view and host: first use, the
// URL box and its recent list, the history, the navigation policy, load
// failures and the load's operation, leaving and re-entering the mode,
// teardown, the script table, fonts (ready, pending, late, sizes), paint
// mode, the selection strip, the link tip on the manual clock and the
// overlay's frames.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "DrawableFont.h"
#include "GFontManagerConstants.h"
#include "GUserDefaults.h"
#include "OperationQueue.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "UiTestSupport.h"
#include "WebPreviewController.h"
#include "WebTestSupport.h"

using namespace WebFakes;

namespace
{
// SetUp stores this as the help page's address. The view just records addresses, so nothing is
// fetched from it.
const char* const kHelp = "http://127.0.0.1:1/help.html";

// Tests read the arguments by index, so their number and order are part of what is checked.
struct SCall
{
    std::string name;
    std::vector<GDictValue> arguments;
};

// Plays the browser for the controller: setters store or count what they are told, and getters
// answer from public fields a test can set. It never loads a page, so a test reports the start,
// progress and end of a load to the controller by hand.
class RecordingView : public IWebPreviewView
{
public:
    bool container = false;
    bool controls = false;
    bool overlayShown = false;
    int overlayDisplays = 0;
    std::vector<std::string> loads;
    std::vector<SCall> calls;
    // The answer of currentURL. loadURL does not change it, so a test sets it to play a page that
    // ended at another address than the one requested.
    std::string shown;
    std::string urlBox;
    int stops = 0;
    // Starts as true for both, so finding false for both after the first entry proves that the
    // controller set the buttons.
    std::pair<bool, bool> nav{true, true};
    std::vector<std::pair<std::string, std::string>> tips;
    std::vector<std::string> strings;
    bool paintButton = false;
    bool shift = false;
    std::string paintImage;
    std::pair<double, double> mouse{10, 10};
    std::vector<std::pair<double, double>> linkTips;
    int tipHides = 0;
    std::vector<std::string> printed;

    void setContainerVisible(bool visible) override { container = visible; }
    void setControlsVisible(bool visible) override { controls = visible; }
    void loadURL(const std::string& url) override { loads.push_back(url); }
    std::string currentURL() override { return shown; }
    void stopLoading() override { ++stops; }
    void callPageFunction(const std::string& name, const std::vector<GDictValue>& arguments) override
    {
        calls.push_back({name, arguments});
    }
    void setURLBoxText(const std::string& text) override { urlBox = text; }
    std::string urlBoxText() override { return urlBox; }
    void reloadURLBoxItems() override {}
    void setNavigationButtonsEnabled(bool back, bool forward) override { nav = {back, forward}; }
    void setToolTips(const std::vector<std::pair<std::string, std::string>>& t) override { tips = t; }
    void setSelectionStrings(const std::vector<std::string>& s) override { strings = s; }
    void setOverlayShown(bool s) override { overlayShown = s; }
    void overlayNeedsDisplay() override { ++overlayDisplays; }
    bool isPaintButtonOn() override { return paintButton; }
    void setPaintButtonImage(const std::string& name) override { paintImage = name; }
    bool isShiftKeyDown() override { return shift; }
    std::pair<double, double> mouseLocation() override { return mouse; }
    void showLinkTip(const std::string&, double x, double y) override { linkTips.emplace_back(x, y); }
    void hideLinkTip() override { ++tipHides; }
    void printPage(const std::string& title) override { printed.push_back(title); }

    // Filters the calls by name in the order they came. The result is a copy, so a list taken
    // earlier does not grow when the page is called again.
    std::vector<SCall> Named(const std::string& name) const
    {
        std::vector<SCall> out;
        for (const SCall& call : calls)
            if (call.name == name)
                out.push_back(call);
        return out;
    }
};

// Plays the window around the preview. It counts requests, looks fonts up in a map the tests fill,
// and feeds size changes back to the controller through the notification center.
class RecordingHost : public IWebPreviewHost
{
public:
    int cancels = 0;
    std::vector<TSInt32> sizes;
    // No value stands for a cancelled panel; a string is the URL of the chosen file.
    std::optional<std::string> panelAnswer;
    int panels = 0;
    std::map<TUInt32, std::shared_ptr<FontProxy>> fonts;

    void cancelOperation() override { ++cancels; }
    // The notification is posted while the controller is still inside its call to the host. A
    // controller that took it for a new choice would send its own size back to the page, which the
    // size test counts.
    void changeFontSizeIndicator(TSInt32 size) override
    {
        sizes.push_back(size);
        // The size control posts its change at once, as the configuration does.
        GNotification notification;
        notification.name = "Notification_PreviewTextSizeChanged";
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set("currentPreviewSize", GDictValue::Double(size));
        GNotificationCenter::Default().Post(notification);
    }
    // An ID missing from the map gives null, so a test has to enter a font in fonts before the
    // controller can name it.
    std::shared_ptr<FontProxy> fontProxyFromFontID(TUInt32 id) override
    {
        const auto found = fonts.find(id);
        return found != fonts.end() ? found->second : nullptr;
    }
    std::optional<std::string> runOpenPanel() override
    {
        ++panels;
        return panelAnswer;
    }
    // The address serves as an identity: Pick uses it as the sender of a selection, and the
    // failure test compares it with the window a sheet is attached to.
    void* window() override { return this; }
    const void* previewConfigSender() override { return nullptr; }
};

// Fonts ready at once on the DejaVu face, or pending for the ids listed.
class Bridge : public IPreviewActivationBridge, public std::enable_shared_from_this<Bridge>
{
public:
    // Read at each activation, so a test can fill it after entering the mode. A font listed here
    // stays without a token, and the test later posts its completion with Complete.
    std::set<TUInt32> pending;
    std::vector<TUInt32> deactivated;
    // Web-drawable twins by the id of the face they stand in for.
    std::map<TUInt32, std::shared_ptr<FontProxy>> twins;

    std::shared_ptr<FontProxy> webDrawableTwinOf(const std::shared_ptr<FontProxy>& font) override
    {
        const auto twin = twins.find(font->coreAgentID());
        return twin != twins.end() ? twin->second : nullptr;
    }

    // Creates the info before looking at pending, so a waiting font has one as well. A ready font
    // gets 1000 plus its ID as token: font 7 gives 1007, which the page receives as text in
    // addFontFace.
    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        // weak_from_this needs an owning shared_ptr, so this class has to be created with
        // make_shared, as SetUp does.
        info = PreviewActivationInfo::create(font, weak_from_this());
        if (pending.count(font->coreAgentID()) != 0)
            return PreviewActivationManager::kResult_BridgePending;
        info->setActivationToken(1000 + font->coreAgentID());
        return 0;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>& font, bool) override
    {
        deactivated.push_back(font->coreAgentID());
        return 0;
    }
    // Answers true once per font passed in, so the result has the length of the list.
    std::vector<bool> cancelPendingPreviewActivationForFonts(const std::vector<std::shared_ptr<FontProxy>>& f) override
    {
        return std::vector<bool>(f.size(), true);
    }
    void fontPreviewProcessQuitting() override {}
    bool googleWebFontsEnabled() override { return false; }
    // Every token leads to the same DejaVu file. Names read from the face are therefore DejaVu
    // Sans ones whatever the proxy is called, which lets tests tell the two sources apart.
    TUInt32 activatedFontFile(TUInt64, std::string& path) override
    {
        path = kFaceFile;
        return 0;
    }
    const void* notificationSender() const override { return this; }
};

// Joins the controller to the recording view, the host and a real PreviewActivationManager over
// the fake bridge. Tests drive it by direct calls and notifications, run the main thread by hand
// and then read what the view and host recorded.
class WebPreviewControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        (void)GUserDefaults::Standard().Remove(WebPreviewController::kRecentURLsKey);
        // The base fixture provides the string table, so these follow its SetUp. {0} marks where
        // the address or font name goes, and the texts differ from one another so a message shows
        // which key was used.
        mStrings->Set("Localizable", "WebPreview_HelpPage_Mac", kHelp);
        mStrings->Set("Localizable", "WebPreview_BrowseForFile", "Browse…");
        mStrings->Set("Localizable", "WebPreviewDomainCannotBeFound", "not found: {0}");
        mStrings->Set("Localizable", "WebPreviewUnableToViewSecurePages", "secure: {0}");
        mStrings->Set("Localizable", "WebPreviewUnableToLoadPage", "unable: {0}");
        mStrings->Set("Localizable", "WebPreview_MultipleSelections", "Several");
        mStrings->Set("Localizable", "WebPreview_NoSelection", "None");
        mStrings->Set("Localizable", "WebPreviewSelectionInfoCSSFont", "Font: {0}");
        mStrings->Set("Localizable", "WebPreviewNavBackToolTip", "Back");
        mStrings->Set("Localizable", "ProgressTitle_LoadingWebPreview", "Loading");
        mBridge = std::make_shared<Bridge>();
        mActivations = PreviewActivationManager::create(mBridge);
        mController = WebPreviewController::create(mActivations, &mHost, &mView);
    }
    // The controller is told to stop before the activations it uses. Work still waiting on the
    // main thread then runs while the test services exist, and the queue and the base fixture go
    // last.
    void TearDown() override
    {
        mController->prepareToBeDeallocated();
        mController.reset();
        mActivations->prepareToBeDeallocated();
        mMainThread->RunPending();
        OperationQueue::prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }

    // Runs the waiting main-thread work after the switch, so a test sees the load and everything
    // else the entry deferred.
    void Enter()
    {
        mController->showWithMode(WebPreviewController::kPreviewMode_WebPage);
        mMainThread->RunPending();
    }
    // The true stands for Return, which loads the address; with false, as on leaving the box by
    // Tab, nothing is loaded.
    void Type(const std::string& text)
    {
        mController->textFieldAction(text, true);
        mMainThread->RunPending();
    }
    // Sends the choice through the notification center, as a one-element list from the host's
    // window, so the controller's observer is tested along with its handling of the font.
    void Pick(const std::shared_ptr<FontProxy>& font)
    {
        GNotification notification;
        notification.name = ProxyCacheController::kFontSelectedNotification;
        notification.sender = mHost.window();
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set(ProxyCacheController::kFontsArrayKey, GDictValue::Array({GDictValue::Object(font)}));
        GNotificationCenter::Default().Post(notification);
    }
    // Plays the late end of an activation. The drawable comes from the DejaVu file whatever the
    // proxy is called. A failed ASSERT leaves this helper but not the calling test, which then
    // goes on without the notification.
    void Complete(const std::shared_ptr<FontProxy>& font)
    {
        DrawableFont::TPtr drawable;
        ASSERT_EQ(0u, DrawableFont::CreateFromFileFace(kFaceFile, 0, 16, drawable));
        GNotification notification;
        notification.name = PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted;
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey,
                                   GDictValue::Object(font));
        notification.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey,
                                   GDictValue::Object(drawable));
        GNotificationCenter::Default().Post(notification);
    }
    // Posts the same name and key as the host does when the controller changes its size indicator,
    // so both directions meet in one observer.
    void Size(double size)
    {
        GNotification notification;
        notification.name = "Notification_PreviewTextSizeChanged";
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set("currentPreviewSize", GDictValue::Double(size));
        GNotificationCenter::Default().Post(notification);
    }
    // Lists the alerts shown so far, oldest first; tests compare its length before and after a
    // step.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& shown : mAlerts->Shown())
            out.push_back(shown.alert.messageText);
        return out;
    }

    // The controller receives plain pointers to the view and host, so both have to outlive it;
    // TearDown releases the controller while they still exist.
    RecordingView mView;
    RecordingHost mHost;
    std::shared_ptr<Bridge> mBridge;
    std::shared_ptr<PreviewActivationManager> mActivations;
    std::shared_ptr<WebPreviewController> mController;
};
}  // namespace

TEST_F(WebPreviewControllerTest, FirstUseStartsAtTheHelpPageAsTheOnlyHistoryEntry)
{
    Enter();
    EXPECT_EQ(1, mHost.cancels);
    EXPECT_TRUE(mView.container);
    EXPECT_TRUE(mView.controls);
    EXPECT_TRUE(mView.overlayShown);
    EXPECT_TRUE(mController->isObserving());
    ASSERT_EQ(std::vector<std::string>{kHelp}, mView.loads);
    EXPECT_EQ(kHelp, mView.urlBox);
    EXPECT_EQ(std::vector<std::string>{kHelp}, mController->navigationHistory());
    // The cursor counts from one: 1 with a single entry means that this entry is the current page,
    // with nothing before or after it.
    EXPECT_EQ(1u, mController->navigationHistoryCursor());
    EXPECT_EQ(std::make_pair(false, false), mView.nav);
    EXPECT_EQ(std::vector<std::string>{kHelp}, mController->getRecentURLs());
    // The URL box: the browse entry, then the recent list.
    ASSERT_EQ(2u, mController->numberOfItemsInComboBox());
    EXPECT_EQ("Browse…", mController->comboBoxObjectValueForItemAtIndex(0));
    EXPECT_EQ(kHelp, mController->comboBoxObjectValueForItemAtIndex(1));
    // Tips shown in the mode, from their keys.
    ASSERT_EQ(6u, mView.tips.size());
    EXPECT_EQ(std::make_pair(std::string("navBackButton"), std::string("Back")), mView.tips[1]);
}

// A path typed into the box (from "/", or "~" for a home) opens the local
// file, its spaces and "#" part of the path.
TEST_F(WebPreviewControllerTest, AddressesWithoutASchemeGetHttpPathsOpenAsFilesAndTheRestKeepTheirs)
{
    Enter();
    const std::string home = std::getenv("HOME");
    const std::pair<std::string, std::string> cases[] = {
        {"example.org/a", "http://example.org/a"},
        {"https://example.org/", "https://example.org/"},
        {"file:///tmp/page.html", "file:///tmp/page.html"},
        {"http://x.test", "http://x.test"},
        {"ftp://x.test", "http://ftp://x.test"},
        {"/tmp/my page #2.html", "file:///tmp/my%20page%20%232.html"},
        {"~/Pages/Caf\xc3\xa9.html", "file://" + home + "/Pages/Caf%C3%A9.html"},
        {"~", "file://" + home},
        {"~root/page.html", "file:///root/page.html"},
        {"~nosuchuser4711/page.html", "file:///%7Enosuchuser4711/page.html"}};
    // Every accepted address has to arrive unchanged in four places: the view, the current
    // address, the end of the history and the front of the recent list.
    for (const auto& [typed, loaded] : cases)
    {
        Type(typed);
        EXPECT_EQ(loaded, mView.loads.back()) << typed;
        EXPECT_EQ(loaded, mController->currentURL()) << typed;
        EXPECT_EQ(loaded, mController->navigationHistory().back()) << typed;
        EXPECT_EQ(loaded, mController->getRecentURLs().front()) << typed;
    }
    // Leaving the box by Tab loads nothing; an empty Return neither.
    const size_t loads = mView.loads.size();
    mController->textFieldAction("other.test", false);
    mController->textFieldAction("", true);
    mMainThread->RunPending();
    EXPECT_EQ(loads, mView.loads.size());
}

TEST_F(WebPreviewControllerTest, TheRecentListKeepsSixNewestFirstWithoutDuplicates)
{
    Enter();
    for (int i = 1; i <= 7; ++i)
        Type("http://u" + std::to_string(i) + ".test");
    // The help page and seven addresses make eight, of which six stay: u7 down to u2. The help
    // page and u1 have dropped off the end.
    std::vector<std::string> expected;
    for (int i = 7; i >= 2; --i)
        expected.push_back("http://u" + std::to_string(i) + ".test");
    EXPECT_EQ(expected, mController->getRecentURLs());
    Type("http://u4.test");
    // Using u4 again moves it to the front instead of adding a second entry, so the list keeps its
    // six and nothing drops out.
    const std::vector<std::string> moved = {"http://u4.test", "http://u7.test", "http://u6.test",
                                            "http://u5.test", "http://u3.test", "http://u2.test"};
    EXPECT_EQ(moved, mController->getRecentURLs());
    // Picking an entry of the box loads it.
    mController->comboBoxSelectionChanged(3);
    mMainThread->RunPending();
    // Index 0 is the browse entry, so index 3 is the third recent address in u4, u7, u6.
    EXPECT_EQ("http://u6.test", mView.loads.back());
    // The next entry of the mode is the newest.
    mController->showWithMode(2);
    mView.loads.clear();
    Enter();
    // Picking u6 also moved it to the front of the recent list, and that is where entering the
    // mode takes its address from.
    EXPECT_EQ(std::vector<std::string>{"http://u6.test"}, mView.loads);
}

TEST_F(WebPreviewControllerTest, BrowsingForAFileLoadsItAndCancellingChangesNothing)
{
    Enter();
    // Copies, so the comparison after the cancelled panel is with the state before it.
    const auto history = mController->navigationHistory();
    const auto recent = mController->getRecentURLs();
    mController->comboBoxSelectionChanged(0);
    mMainThread->RunPending();
    EXPECT_EQ(1, mHost.panels);
    // The one load is still that of the help page from entering the mode.
    EXPECT_EQ(1u, mView.loads.size());
    EXPECT_EQ(history, mController->navigationHistory());
    EXPECT_EQ(recent, mController->getRecentURLs());

    // The panel's URL loads as it came: its escapes stay, nothing after
    // the escaped "#" becomes a fragment.
    const std::string chosen = "file:///tmp/100%25%20sure/a%23b%3Fc.html";
    // Unlike a typed path, this one is already escaped. Escaping it again would turn %25 into
    // %2525 and open another file.
    mHost.panelAnswer = chosen;
    mController->comboBoxSelectionChanged(0);
    mMainThread->RunPending();
    EXPECT_EQ(chosen, mView.loads.back());
    EXPECT_EQ(chosen, mView.urlBox);
    EXPECT_EQ(chosen, mController->getRecentURLs().front());
}

TEST_F(WebPreviewControllerTest, BackAndForwardMoveTheCursorAndANewPageDropsTheForwardEntries)
{
    Enter();
    Type("http://a.test");
    Type("http://b.test");
    // The history is now help, a, b with the cursor at 3; two steps back take it to 2 and then 1,
    // where the back button goes off.
    mController->navBack();
    EXPECT_EQ("http://a.test", mView.loads.back());
    EXPECT_EQ(std::make_pair(true, true), mView.nav);
    mController->navBack();
    EXPECT_EQ(kHelp, mView.loads.back());
    EXPECT_EQ(1u, mController->navigationHistoryCursor());
    EXPECT_EQ(std::make_pair(false, true), mView.nav);
    // Back and forward leave the current address and the recent list alone.
    EXPECT_EQ("http://b.test", mController->currentURL());
    EXPECT_EQ("http://b.test", mController->getRecentURLs().front());
    // A step back at the first entry leaves the cursor at 1 instead of moving it to 0.
    mController->navBack();
    EXPECT_EQ(1u, mController->navigationHistoryCursor());
    mController->navForward();
    EXPECT_EQ("http://a.test", mView.loads.back());
    mController->navBack();

    // The cursor stands on the help page, so the new address takes the place of both a and b, and
    // forward has nowhere left to go.
    Type("http://c.test");
    EXPECT_EQ((std::vector<std::string>{kHelp, "http://c.test"}), mController->navigationHistory());
    EXPECT_EQ(std::make_pair(true, false), mView.nav);
    const size_t loads = mView.loads.size();
    // At the newest entry forward does nothing, not even a reload of the current page.
    mController->navForward();
    EXPECT_EQ(loads, mView.loads.size());
}

TEST_F(WebPreviewControllerTest, LinksNeedAltAndAPagesMoveToAFileIsPreviewedAsAChoice)
{
    typedef WebPreviewController C;
    Enter();
    // For a clicked link alt decides: without it the click is refused in the main frame and in a
    // subframe alike. Redirects, forms and typed addresses pass without it. The file row passes
    // because it is in a subframe; the same kind of move in the main frame is tried after the
    // loop.
    struct SCase
    {
        const char* url;
        C::ENavigationType type;
        bool mainFrame, own, alt, accepted;
    } cases[] = {
        {"http://x.test/a", C::kNavigation_LinkClicked, true, false, false, false},
        {"http://x.test/b", C::kNavigation_LinkClicked, false, false, false, false},
        {"http://x.test/c", C::kNavigation_LinkClicked, true, false, true, true},
        {"http://x.test/d", C::kNavigation_Redirect, true, false, false, true},
        {"http://x.test/e", C::kNavigation_FormSubmitted, true, false, false, true},
        {"http://x.test/f", C::kNavigation_Typed, true, true, false, true},
        {"file:///tmp/f.html", C::kNavigation_Other, false, false, false, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.accepted, mController->decidePolicyForNavigation(c.url, c.type, c.mainFrame, c.own, c.alt))
            << c.url;
    // Only the Alt-click entered the history.
    EXPECT_EQ((std::vector<std::string>{kHelp, "http://x.test/c"}), mController->navigationHistory());

    // In the main frame a move to a file is refused as a navigation and then loaded by the
    // controller itself after kFileURLDelayMs. Running the waiting work before the clock moves
    // therefore shows no load yet.
    const size_t loads = mView.loads.size();
    EXPECT_FALSE(
        mController->decidePolicyForNavigation("file:///tmp/g.html", C::kNavigation_Other, true, false, false));
    mMainThread->RunPending();
    EXPECT_EQ(loads, mView.loads.size());
    mMainThread->Advance(WebPreviewController::kFileURLDelayMs);
    mMainThread->RunPending();
    EXPECT_EQ("file:///tmp/g.html", mView.loads.back());
    EXPECT_EQ("file:///tmp/g.html", mController->currentURL());
}

TEST_F(WebPreviewControllerTest, AnAltClickArrivesAsADownloadAndIsFollowed)
{
    Enter();
    mController->downloadRequested("http://x.test/next.html", true, true);
    EXPECT_EQ("http://x.test/next.html", mView.loads.back());
    EXPECT_EQ("http://x.test/next.html", mController->navigationHistory().back());
    const size_t loads = mView.loads.size();
    // Each of these two calls has one flag off, and neither is followed: both flags have to be
    // true.
    mController->downloadRequested("http://x.test/file.zip", true, false);
    mController->downloadRequested("http://x.test/other.html", false, true);
    EXPECT_EQ(loads, mView.loads.size());
}

TEST_F(WebPreviewControllerTest, LoadFailuresShowOneSheetEachAndRefusedOrStoppedHttpLoadsStaySilent)
{
    typedef WebPreviewController C;
    Enter();
    // A refused click on an https link ends as its stopped load.
    EXPECT_FALSE(
        mController->decidePolicyForNavigation("https://s.test/", C::kNavigation_LinkClicked, true, false, false));
    // A null message means no sheet. The first row relies on the refusal just above, which keeps
    // its stop silent, while the stop of slow.test over https had no refusal and is reported. Code
    // -102 reads "secure" for https and "unable" for http, and -105 reads "not found". A 404
    // carries an HTTP status, so the server did answer, and no sheet appears.
    struct SCase
    {
        const char* url;
        C::ELoadEnd end;
        TSInt32 code;
        bool httpStatus;
        const char* message;
    } cases[] = {
        {"https://s.test/", C::kLoadEnd_Stopped, -3, false, nullptr},
        {"http://nowhere.test/", C::kLoadEnd_Failed, -105, false, "not found: http://nowhere.test/"},
        {"https://127.0.0.1:1999/", C::kLoadEnd_Failed, -102, false, "secure: https://127.0.0.1:1999/"},
        {"https://slow.test/", C::kLoadEnd_Stopped, -3, false, "secure: https://slow.test/"},
        {"http://slow.test/", C::kLoadEnd_Stopped, -3, false, nullptr},
        {"http://127.0.0.1:1999/missing", C::kLoadEnd_Failed, 404, true, nullptr},
        {"http://127.0.0.1:1999/", C::kLoadEnd_Failed, -102, false, "unable: http://127.0.0.1:1999/"},
        {"http://ok.test/", C::kLoadEnd_Succeeded, 0, false, nullptr},
    };
    for (const SCase& c : cases)
    {
        // The alerts add up over the loop, so each row is judged by the difference: one more with
        // a message, none without.
        const size_t before = Messages().size();
        mController->pageLoadStarted(c.url);
        mController->pageLoadEnded(c.url, c.end, c.code, c.httpStatus);
        const std::vector<std::string> messages = Messages();
        ASSERT_EQ(before + (c.message ? 1 : 0), messages.size()) << c.url;
        if (c.message)
        {
            EXPECT_EQ(c.message, messages.back());
            EXPECT_TRUE(mAlerts->Shown().back().sheet);
            EXPECT_EQ(mHost.window(), mAlerts->Shown().back().window);
        }
    }
}

// The mode entered twice while offline: the first failure's sheet is still
// up (the window works under it), so the second load adds none; once it is
// answered the next failure shows again.
TEST_F(WebPreviewControllerTest, AFailureSheetStillShowingGetsNoSecondOne)
{
    // Unlike the fixture's presenter, this one keeps the callback instead of answering, so a sheet
    // counts as showing until the test calls it.
    class HeldSheets : public IAlertPresenter
    {
    public:
        int RunModal(const SAlert&) override { return 0; }
        void BeginSheet(const SAlert& alert, void*, FDone done) override
        {
            messages.push_back(alert.messageText);
            waiting.push_back(std::move(done));
        }
        std::vector<std::string> messages;
        std::vector<FDone> waiting;
    };
    const auto sheets = std::make_shared<HeldSheets>();
    GAlertPresenter::Install(sheets);
    const std::string offline = "http://nowhere.test/";
    const auto fail = [&]
    {
        mController->pageLoadStarted(offline);
        mController->pageLoadEnded(offline, WebPreviewController::kLoadEnd_Failed, -105, false);
    };
    Enter();
    fail();
    // Leaving and re-entering the mode has to keep the knowledge of the open sheet; if it were
    // lost, the next failure would put a second one over the first.
    mController->showWithMode(0);
    Enter();
    fail();
    EXPECT_EQ(std::vector<std::string>{"not found: " + offline}, sheets->messages);
    ASSERT_EQ(1u, sheets->waiting.size());
    // Calling the stored callback closes the first sheet, and from then on a failure may show one
    // again, which brings the total to two.
    sheets->waiting.front()(0);
    fail();
    EXPECT_EQ(2u, sheets->messages.size());
    // Puts the fixture's presenter back, since the installed one is shared by everything that runs
    // later, teardown included.
    GAlertPresenter::Install(mAlerts);
}

TEST_F(WebPreviewControllerTest, EachAcceptedLoadIsOneOperationWithItsProgress)
{
    Enter();
    // Bound by reference to the live list, so each later check sees the queue as it is at that
    // moment.
    const auto& queue = OperationQueue::sharedInstance()->operationArray();
    // A refused navigation's start makes no operation.
    EXPECT_FALSE(mController->decidePolicyForNavigation(
        "http://x.test/a", WebPreviewController::kNavigation_LinkClicked, true, false, false));
    mController->pageLoadStarted("http://x.test/a");
    EXPECT_TRUE(queue.empty());
    // The stopped end that follows a refusal is reported here too, so the refusal is used up
    // before the accepted load below begins.
    mController->pageLoadEnded("http://x.test/a", WebPreviewController::kLoadEnd_Stopped, -3, false);

    mController->pageLoadStarted(kHelp);
    mMainThread->RunPending();
    ASSERT_EQ(1u, queue.size());
    EXPECT_TRUE(mController->hasPageLoadingTaskProxy());
    // Progress is a percentage: 42 becomes the current value against a maximum of 100.
    mController->pageLoadProgress(42);
    mMainThread->RunPending();
    EXPECT_EQ(std::optional<TUInt32>(42), queue.front()->currentValue());
    EXPECT_EQ(std::optional<TUInt32>(100), queue.front()->maximumValue());
    EXPECT_EQ(std::optional<std::string>("Loading"), queue.front()->titleString());
    // A second start replaces the first operation.
    mController->pageLoadStarted(kHelp);
    mMainThread->RunPending();
    EXPECT_EQ(1u, queue.size());

    // Its end finishes the operation without stopping the next load.
    mView.shown = "http://127.0.0.1:1/help.html#top";
    // Taken before the load ends: finishing the operation must not count as a stop from the user,
    // which would halt whatever loads next.
    const int stops = mView.stops;
    mController->pageLoadEnded(kHelp, WebPreviewController::kLoadEnd_Succeeded, 0, false);
    mMainThread->RunPending();
    EXPECT_FALSE(mController->hasPageLoadingTaskProxy());
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(stops, mView.stops);
    // The box takes the address the view shows at the end, here with #top, rather than the one the
    // load started with.
    EXPECT_EQ("http://127.0.0.1:1/help.html#top", mView.urlBox);

    // A stop from the operation stops the load.
    mController->pageLoadStarted(kHelp);
    mMainThread->RunPending();
    ASSERT_EQ(1u, queue.size());
    // The opposite direction: a stop coming from the operation has to reach the view, and exactly
    // once.
    queue.front()->stopOperation();
    EXPECT_EQ(stops + 1, mView.stops);
    EXPECT_EQ("modHooks", mView.calls.back().name);
}

TEST_F(WebPreviewControllerTest, LeavingTheModeReleasesFontsAndKeepsTheHistoryAndTeardownRunsOnce)
{
    Enter();
    Type("http://a.test");
    Pick(MakeFont(7, "DejaVuSans"));
    ASSERT_EQ(1u, mController->activeFontProxies().size());
    // One pick holds one reference, which leaving the mode has to give back.
    ASSERT_EQ(1, mActivations->activatedInfo(7)->refCount());
    mController->addSelectionRect(1, 2, 3, 4, false);

    // Any of the numbers other than the web page's leaves this mode, but they differ: with 5 the
    // container stays and just the web controls go, with 0 the container is hidden too.
    mController->showWithMode(5);
    EXPECT_TRUE(mView.container);
    EXPECT_FALSE(mView.controls);
    EXPECT_FALSE(mView.overlayShown);
    EXPECT_TRUE(mView.strings.empty());
    EXPECT_TRUE(mController->overlay().framesToDraw().empty());
    EXPECT_FALSE(mController->isObserving());
    EXPECT_TRUE(mController->activeFontProxies().empty());
    // The info is still there with a count of 0: leaving gives the reference back but does not
    // remove the font from the manager.
    ASSERT_TRUE(mActivations->activatedInfo(7));
    EXPECT_EQ(0, mActivations->activatedInfo(7)->refCount());
    EXPECT_TRUE(mView.tips.front().second.empty());
    mController->showWithMode(0);
    EXPECT_FALSE(mView.container);

    Enter();
    // Returning loads the last address again without adding a history entry, so back stays on and
    // forward off.
    EXPECT_EQ("http://a.test", mView.loads.back());
    EXPECT_EQ((std::vector<std::string>{kHelp, "http://a.test"}), mController->navigationHistory());
    EXPECT_EQ(std::make_pair(true, false), mView.nav);

    // Teardown begins with a load still running, so its operation has to be dropped along with the
    // history.
    mController->pageLoadStarted("http://a.test");
    mController->prepareToBeDeallocated();
    EXPECT_TRUE(mController->isDeallocated());
    EXPECT_FALSE(mController->hasPageLoadingTaskProxy());
    EXPECT_TRUE(mController->navigationHistory().empty());
    const size_t loads = mView.loads.size();
    // After teardown a second teardown, a mode change and a pick all have to be ignored; the
    // unchanged number of loads shows it.
    mController->prepareToBeDeallocated();
    mController->showWithMode(4);
    Pick(MakeFont(8, "DejaVuSans"));
    EXPECT_EQ(loads, mView.loads.size());
}

TEST_F(WebPreviewControllerTest, TheScriptReachesExactlyTheNineCalls)
{
    // Selectors on the left, the names the page's script uses on the right. The names are not
    // always the first part of the selector: the selection call becomes selectionChanged. The size
    // check below fails when a call is added without a row here.
    const std::pair<const char*, const char*> expected[] = {
        {"notifySelectedFontSize:", "notifySelectedFontSize"},
        {"notifyOverAnchor:", "notifyOverAnchor"},
        {"navToInitialPage", "navToInitialPage"},
        {"notifySelectionChangeWithCount:elemTag:elemID:elemClasses:fontID:", "selectionChanged"},
        {"notifyDOMMutation", "notifyDOMMutation"},
        {"isPaintMode", "isPaintMode"},
        {"paintModeClick", "paintModeClick"},
        {"setHoverRectX:y:width:height:", "setHoverRect"},
        {"addSelectionRectX:y:width:height:extendsSelection:", "addSelectionRect"}};
    ASSERT_EQ(9u, WebPreviewController::scriptNames().size());
    for (const auto& [method, name] : expected)
    {
        ASSERT_NE(nullptr, WebPreviewController::webScriptNameForSelector(method));
        EXPECT_STREQ(name, WebPreviewController::webScriptNameForSelector(method));
        EXPECT_FALSE(WebPreviewController::isSelectorExcludedFromWebScript(method));
    }
    // Methods outside the table have to be excluded, so a page cannot navigate, print or tear down
    // the preview through the script.
    for (const char* method : {"navigateToURL:", "print:", "prepareToBeDeallocated:", "loadURL:", "pageRefresh:"})
        EXPECT_TRUE(WebPreviewController::isSelectorExcludedFromWebScript(method)) << method;
}

TEST_F(WebPreviewControllerTest, AReadyFontReachesThePageWithItsFaceFirst)
{
    Enter();
    // The proxy's name differs from the PostScript name in the font file on purpose, so the
    // arguments below show which of the two was sent.
    auto font = MakeFont(7, "Dejavu-Menu");
    font->setFullName("DejaVu Sans Book");
    Pick(font);
    const auto faces = mView.Named("addFontFace");
    const auto applied = mView.Named("applyFont");
    ASSERT_EQ(1u, faces.size());
    ASSERT_EQ(1u, applied.size());
    // The face is registered before it is used.
    EXPECT_EQ("addFontFace", mView.calls[mView.calls.size() - 2].name);
    // The arguments are the font's ID, a name for the page to use, the activation token 1000 + 7
    // as text, and the PostScript name read from the file.
    EXPECT_EQ(7u, faces[0].arguments[0].GetUInt32());
    EXPECT_EQ("DejaVuSansCorvanta", *faces[0].arguments[1].GetString());
    EXPECT_EQ("1007", *faces[0].arguments[2].GetString());
    EXPECT_EQ("DejaVuSans", *faces[0].arguments[3].GetString());
    ASSERT_EQ(6u, applied[0].arguments.size());
    // The full name comes from the proxy, the PostScript and family names from the face that is
    // drawn. The fourth argument is the size, 0 because no size was chosen. Then come the ID of
    // the face drawn and that of the face picked, which differ when a twin stands in.
    EXPECT_EQ("DejaVu Sans Book", *applied[0].arguments[0].GetString());
    EXPECT_EQ("DejaVuSans", *applied[0].arguments[1].GetString());
    EXPECT_EQ("DejaVu Sans", *applied[0].arguments[2].GetString());
    EXPECT_EQ(0.0, applied[0].arguments[3].GetDouble());
    EXPECT_EQ(7u, applied[0].arguments[4].GetUInt32());
    // Picked as it is drawn: the element is marked with the face itself.
    EXPECT_EQ(7u, applied[0].arguments[5].GetUInt32());
    // The chosen item keeps its own PostScript name.
    EXPECT_EQ("Dejavu-Menu", font->postScriptName());

    // No font: the choice is forgotten, nothing is sent.
    GNotification none;
    // An empty list from the same sender is how a cleared selection arrives.
    none.name = ProxyCacheController::kFontSelectedNotification;
    none.sender = mHost.window();
    none.userInfo = GDictionary::Make();
    none.userInfo->Set(ProxyCacheController::kFontsArrayKey, GDictValue::Array({}));
    GNotificationCenter::Default().Post(none);
    EXPECT_FALSE(mController->currentAppliedFontInfo().fontProxy);
    EXPECT_EQ(1u, mView.Named("applyFont").size());
}

TEST_F(WebPreviewControllerTest, APickPostedAsTheListsPostItIsApplied)
{
    Enter();
    // Takes the common base type, so a face and a family can go through the same call.
    auto post = [this](const std::shared_ptr<FontAndFamilyBaseProxy>& item)
    { PostListSelection(mHost.window(), item); };
    post(MakeFont(7, "Dejavu-Menu"));
    const auto applied = mView.Named("applyFont");
    ASSERT_EQ(1u, applied.size());
    ASSERT_EQ(6u, applied[0].arguments.size());
    EXPECT_EQ(7u, applied[0].arguments[4].GetUInt32());
    // A family first is no face: the choice is forgotten.
    post(std::make_shared<FamilyProxy>());
    // The choice is cleared, but the page keeps its font: still just the one applyFont from the
    // face.
    EXPECT_FALSE(mController->currentAppliedFontInfo().fontProxy);
    EXPECT_EQ(1u, mView.Named("applyFont").size());
}

TEST_F(WebPreviewControllerTest, APendingFontWaitsForItsCompletionAndALaterChoiceWins)
{
    Enter();
    mBridge->pending = {8, 9};
    auto eight = MakeFont(8, "Eight");
    auto nine = MakeFont(9, "Nine");
    Pick(eight);
    EXPECT_TRUE(mView.Named("applyFont").empty());
    // The choice is remembered at once although the page has been told nothing, since the
    // completion is later matched against it.
    EXPECT_EQ(eight, mController->currentAppliedFontInfo().fontProxy);
    Pick(nine);
    // Font 8 completes after 9 was chosen, so its completion must not reach the page.
    Complete(eight);
    EXPECT_TRUE(mView.Named("applyFont").empty());
    Complete(nine);
    ASSERT_EQ(1u, mView.Named("applyFont").size());
    EXPECT_EQ("DejaVuSans", *mView.Named("applyFont")[0].arguments[1].GetString());
    EXPECT_EQ(9u, mView.Named("applyFont")[0].arguments[4].GetUInt32());
    // The late font is ready as one answered at once: a paint click applies it.
    mView.paintButton = true;
    mController->paintModeClick();
    EXPECT_EQ(2u, mView.Named("applyFont").size());
    // The family name comes from the drawable delivered with the completion, not from the proxy
    // named Nine.
    EXPECT_EQ(std::optional<std::string>("DejaVu Sans"), mController->currentAppliedFontInfo().familyName);
}

TEST_F(WebPreviewControllerTest, SizesFromTheControlReachThePageAndSizesFromThePageDoNotComeBack)
{
    Enter();
    // A size of 0 is ignored and does not reach the page.
    Size(0);
    EXPECT_TRUE(mView.Named("applyFont").empty());
    Size(36);
    ASSERT_EQ(1u, mView.Named("applyFont").size());
    const auto arguments = mView.Named("applyFont")[0].arguments;
    // A change of size alone sends four arguments: three empty names and the size. A picked font
    // sends six.
    ASSERT_EQ(4u, arguments.size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("", *arguments[i].GetString());
    EXPECT_EQ(36.0, arguments[3].GetDouble());

    // The fraction is cut off, not rounded: 24.6 gives 24. The host posts that 24 back at once,
    // and the count of applyFont staying at 1 shows the echo was not sent to the page.
    mController->notifySelectedFontSize(24.6);
    EXPECT_EQ(std::vector<TSInt32>{24}, mHost.sizes);
    EXPECT_EQ(1u, mView.Named("applyFont").size());
    // Still observing after the exchange, so the next change from the size control is heard.
    EXPECT_TRUE(mController->isObserving());
}

TEST_F(WebPreviewControllerTest, PaintModeIsTheButtonOrShift)
{
    Enter();
    Pick(MakeFont(7, "DejaVuSans"));
    const size_t applied = mView.Named("applyFont").size();
    struct SCase
    {
        // The four rows cover every combination of button and Shift; either one is enough.
        bool button, shift, applies;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    size_t expected = applied;
    for (const SCase& c : cases)
    {
        mView.paintButton = c.button;
        mView.shift = c.shift;
        EXPECT_EQ(c.applies, mController->isPaintMode());
        mController->paintModeClick();
        // A click outside paint mode must not apply the font, so the expected count grows with the
        // rows that paint.
        expected += c.applies ? 1 : 0;
        EXPECT_EQ(expected, mView.Named("applyFont").size()) << c.button << c.shift;
    }
    // Clicking the button changes its picture; the view's own state answers whether it is on.
    mController->paintFontModeButtonClicked(true);
    EXPECT_EQ("ApplyFontButtonChecked", mView.paintImage);
    mController->paintFontModeButtonClicked(false);
    EXPECT_EQ("ApplyFontButton", mView.paintImage);
}

TEST_F(WebPreviewControllerTest, TheStripDescribesTheSelection)
{
    Enter();
    // Entered in the host so that the text "12" sent by the page can be turned into a name.
    mHost.fonts[12] = MakeFont(12, "LiberationSerif");
    struct SCase
    {
        // A count of 0 reads "None", 1 shows the tag and 3 reads "Several". An empty ID or class
        // leaves its place empty instead of dropping it. An empty font ID leaves out the fourth
        // string, while one that is no number, such as "bad", keeps the label without a name.
        TSInt64 count;
        const char *tag, *id, *classes, *fontID;
        std::vector<std::string> strings;
    } cases[] = {
        {1, "P", "", "", "", {"P", "", ""}},
        {3, "DIV", "a", "", "12", {"Several", "ID: a", "", "Font: LiberationSerif"}},
        {0, "", "", "x y", "", {"None", "", "Class: x y"}},
        {1, "H1", "t", "big", "bad", {"H1", "ID: t", "Class: big", "Font: "}},
    };
    for (const SCase& c : cases)
    {
        mController->notifySelectionChange(c.count, c.tag, c.id, c.classes, c.fontID);
        EXPECT_EQ(c.strings, mView.strings) << c.tag;
    }
    EXPECT_EQ(std::optional<TUInt32>(12), WebPreviewController::numberFromString("12"));
    // The whole text has to be digits: a sign, a leading space or a trailing letter gives no
    // value. Neither does 99999999999, which is more than the 4294967295 that 32 bits hold.
    for (const char* bad : {"", "-1", "1x", "99999999999", " 3"})
        EXPECT_EQ(std::nullopt, WebPreviewController::numberFromString(bad)) << bad;
}

// Faces picked for three elements in turn, then each element selected
// again: the strip's note follows the face that element is drawn in (the
// page marks each element with the face picked for it, which the twin
// drawn stands in for), whatever was picked since for another. A face the
// page cannot draw names its format and the twin drawn instead; one pages
// draw, or of no known format, says nothing.
TEST_F(WebPreviewControllerTest, EachElementsNoteFollowsTheFaceItIsDrawnIn)
{
    mStrings->Set("Localizable", "WebPagesCannotDrawSubstitute", "no {0} for {1}");
    mStrings->Set("Localizable", "WebPagesCannotDrawTwin", "{0} {1} as its {2} twin");
    mStrings->Set("Localizable", "WebPageFormatType1", "Type 1");
    mStrings->Set("Localizable", "WebPageFormatOpenType", "OpenType");
    // Also enters the font in the host, because the strip finds a face again by the ID the page
    // sends.
    const auto face = [this](TUInt32 id, const char* name, TSInt32 type)
    {
        auto font = MakeFont(id, name);
        font->setFullName(name);
        font->setFontType(type);
        mHost.fonts[id] = font;
        return font;
    };
    const auto bookman = face(21, "URWBookman-Light", kFontType_Postscript);
    const auto italic = face(22, "C059-Italic", kFontType_Postscript);
    const auto italicOpenType = face(23, "C059-Italic", kFontType_OpenTypePostscript);
    const auto unread = face(24, "Unread", kFontType_Unknown);
    // Only face 22 has a twin, face 23 with the same name; 21 has none and is passed to the page
    // as itself.
    mBridge->twins[22] = italicOpenType;
    Enter();
    // One row for each outcome: a drawable face and one of unknown format give no note, a Type 1
    // face without a twin names the lack, and one with a twin names both formats.
    struct SCase
    {
        const char* element;
        std::shared_ptr<FontProxy> picked;
        TUInt32 drawnID;  // the face the page is given
        std::vector<std::string> note;
    } cases[] = {
        {"head", italicOpenType, 23, {}},
        {"sub", bookman, 21, {"no Type 1 for URWBookman-Light"}},
        {"para", italic, 23, {"Type 1 C059-Italic as its OpenType twin"}},
        {"aside", unread, 24, {}},
    };
    // The page's line for the element, marked with the face picked for it.
    const auto select = [this](const SCase& c)
    {
        // The page reports the face picked, not the one drawn: 22 for para although 23 is drawn.
        // Reporting 23 would lose the note, since that is an OpenType face, as the head row shows.
        mController->notifySelectionChange(1, "P", c.element, "", std::to_string(c.picked->coreAgentID()));
        std::vector<std::string> expected = {"P", std::string("ID: ") + c.element, "",
                                             "Font: " + c.picked->postScriptName()};
        expected.insert(expected.end(), c.note.begin(), c.note.end());
        return expected == mView.strings;
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " picked in " + c.picked->postScriptName());
        // Cleared for each row, so the single applyFont found belongs to this pick.
        mView.calls.clear();
        Pick(c.picked);
        const auto applied = mView.Named("applyFont");
        ASSERT_EQ(1u, applied.size());
        ASSERT_EQ(6u, applied[0].arguments.size());
        EXPECT_EQ(c.drawnID, applied[0].arguments[4].GetUInt32());
        EXPECT_EQ(c.picked->coreAgentID(), applied[0].arguments[5].GetUInt32());
        EXPECT_TRUE(select(c)) << testing::PrintToString(mView.strings);
    }
    // No further picks in this round. The last one was Unread, so a note taken from the latest
    // pick instead of the reported ID would be wrong for sub and para.
    for (const SCase& c : cases)
        EXPECT_TRUE(select(c)) << c.element << " selected again: " << testing::PrintToString(mView.strings);
}

TEST_F(WebPreviewControllerTest, TheLinkTipShowsAtEveryStillTickAndGoesWithTheLinkOrTheWindow)
{
    Enter();
    mView.mouse = {100, 200};
    mController->notifyOverAnchor(true);
    // Stops one millisecond short of the interval, then adds it, so the first tip is shown to come
    // at the tick and not before.
    mMainThread->Advance(WebPreviewController::kBalloonHelpIntervalMs - 1);
    mMainThread->RunPending();
    EXPECT_TRUE(mView.linkTips.empty());
    mMainThread->Advance(1);
    mMainThread->RunPending();
    ASSERT_EQ(1u, mView.linkTips.size());
    EXPECT_EQ(std::make_pair(100.0, 200.0), mView.linkTips[0]);
    mMainThread->Advance(WebPreviewController::kBalloonHelpIntervalMs);
    mMainThread->RunPending();
    // The timer repeats: a mouse that has not moved gets another tip at the next tick.
    EXPECT_EQ(2u, mView.linkTips.size());
    // A moved mouse skips one tick.
    mView.mouse = {101, 200};
    mMainThread->Advance(WebPreviewController::kBalloonHelpIntervalMs);
    mMainThread->RunPending();
    // The tick compares the mouse with its place at the tick before: 101 against 100 shows
    // nothing, and the next tick finds 101 again and shows the tip.
    EXPECT_EQ(2u, mView.linkTips.size());
    mMainThread->Advance(WebPreviewController::kBalloonHelpIntervalMs);
    mMainThread->RunPending();
    EXPECT_EQ(3u, mView.linkTips.size());

    const int hides = mView.tipHides;
    mController->notifyOverAnchor(false);
    // Leaving the link hides the tip at once, without waiting for a tick.
    EXPECT_EQ(hides + 1, mView.tipHides);
    EXPECT_FALSE(mController->isBalloonHelpTimerRunning());
    // Long enough for five ticks, so a timer still running would have added tips.
    mMainThread->Advance(5 * WebPreviewController::kBalloonHelpIntervalMs);
    mMainThread->RunPending();
    EXPECT_EQ(3u, mView.linkTips.size());

    mController->notifyOverAnchor(true);
    // Losing the window's focus ends the tips as well, although the page never reported leaving
    // the link.
    mController->windowDidResignKey();
    mMainThread->Advance(5 * WebPreviewController::kBalloonHelpIntervalMs);
    mMainThread->RunPending();
    EXPECT_EQ(3u, mView.linkTips.size());
}

TEST_F(WebPreviewControllerTest, FramesAreDrawnAtDocumentPlacesLessTheScroll)
{
    Enter();
    WebPreviewOverlayWindow& overlay = mController->overlay();
    // A rectangle of zero size means no frame, for the hover and for the selection.
    mController->setHoverRect(0, 0, 0, 0);
    EXPECT_TRUE(overlay.framesToDraw().empty());
    mController->addSelectionRect(0, 0, 0, 0, false);
    EXPECT_TRUE(overlay.framesToDraw().empty());
    // The last argument tells whether the rectangle joins the frames before it. False starts a new
    // selection and true adds to it, giving two frames here; the next call with false replaces
    // both.
    mController->addSelectionRect(10, 300, 50, 20, false);
    mController->addSelectionRect(10, 400, 50, 20, true);
    EXPECT_EQ(2u, overlay.framesToDraw().size());
    mController->addSelectionRect(20, 500, 50, 20, false);
    mController->setHoverRect(5, 250, 30, 10);
    const int displays = mView.overlayDisplays;
    // A scroll moves no stored rectangle. It is taken off when the frames are drawn, so the
    // overlay has to be redrawn and the page asked to update.
    mController->iFrameChanged(0, 120);
    EXPECT_GT(mView.overlayDisplays, displays);
    EXPECT_EQ("forceUpdate", mView.calls.back().name);
    const auto frames = overlay.framesToDraw();
    ASSERT_EQ(2u, frames.size());
    // The selection comes before the hover frame. With a scroll of 120, 500 becomes 380 and 250
    // becomes 130, while x stays because the horizontal scroll is 0.
    EXPECT_EQ((SOverlayRect{20, 380, 50, 20}), frames[0].rect);
    EXPECT_EQ(1.0, frames[0].alpha);
    EXPECT_EQ((SOverlayRect{5, 130, 30, 10}), frames[1].rect);
    EXPECT_EQ(WebPreviewOverlayWindow::kHoverAlpha, frames[1].alpha);
    // A finished load clears them.
    mController->pageLoadStarted(kHelp);
    mController->pageLoadEnded(kHelp, WebPreviewController::kLoadEnd_Succeeded, 0, false);
    EXPECT_TRUE(overlay.framesToDraw().empty());
    // The scroll position goes back to 0 too, so frames on the new page are not shifted by the old
    // one's 120.
    EXPECT_EQ(0.0, overlay.yScrollPosition());
}

TEST_F(WebPreviewControllerTest, PrintingDeselectsFirst)
{
    Enter();
    // Set before printing because the title handed to the view is read from this string, and the
    // fixture does not provide it.
    mStrings->Set("Localizable", "WebPreview", "Web Preview");
    mController->print();
    EXPECT_EQ("deselectAll", mView.calls.back().name);
    EXPECT_EQ(std::vector<std::string>{"Web Preview"}, mView.printed);
}
