// The first-launch wizard's page flow and its pages: the stored page, skips,
// the end by Cancel and Finish, quit; the add-fonts rows, the plug-ins
// boxes on a scripted installer, the finished page's steps; the login page
// against the fake agent.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "AddFontOperation.h"
#include "FirstLaunchWizardWindowController.h"
#include "FmTestSandbox.h"
#include "FontActivationChangeOperation.h"
#include "GFontServerConstants.h"
#include "GOrchidraPreferences.h"
#include "GTressoryServerFacade.h"
#include "GUserDefaults.h"
#include "IAppDelegate.h"
#include "PlugIn.h"
#include "WizardPages.h"
#include "bridge/BridgeTestSupport.h"

namespace fs = std::filesystem;

namespace
{
typedef FirstLaunchWizardWindowController W;

// Hands out its own three buttons, so what a page does to them can be read back here after each
// step.
class RecordingWizardView : public IFirstLaunchWizardView
{
public:
    void setHeadline(const std::string& headline) override { this->headline = headline; }
    void placePageView(WizardViewController& page) override
    {
        // The container holds only the page on show.
        container = {&page};
        ++placements;
    }
    void focusContinueButton() override { continueFocused = true; }
    void showCentered() override { ++shows; }
    void close() override { ++closes; }
    IWizardButton& cancelButton() override { return cancel; }
    IWizardButton& backButton() override { return back; }
    IWizardButton& continueButton() override { return cont; }

    std::string headline;
    std::vector<WizardViewController*> container;
    int placements = 0, shows = 0, closes = 0;
    bool continueFocused = false;
    GWizardButtonState cancel, back, cont;
};

// A page whose skip answer can be changed while the wizard is open. Its name serves as the
// headline, which lets a test tell which page is on show.
class FakePage : public WizardViewController
{
public:
    explicit FakePage(std::string name) : mName(std::move(name)) {}
    bool shouldSkip() override { return skip; }
    void viewDidAppear() override
    {
        // The base runs first, so the page behaves like a real one; the counter just adds how
        // often it was shown.
        WizardViewController::viewDidAppear();
        ++appearances;
    }
    std::string headline() override { return mName; }
    bool skip = false;
    int appearances = 0;

private:
    std::string mName;
};

// Counts calls instead of listing them. The fixture keeps one delegate for a whole test, so tests
// with several rounds compare with the count taken before the round.
class RecordingDelegate : public IAppDelegate
{
public:
    void newMainWindow() override {}
    void forgetConnectionThenNewMainWindow() override {}
    void finishedFirstLaunchWizard() override { ++finished; }
    void reportInstalledPlugins() override { ++reports; }
    void closePluginManager() override { ++managerCloses; }
    std::shared_ptr<PluginInstaller> pluginInstaller() const override { return nullptr; }
    void restartApplication() override {}
    void tellAgentToDieDieDie() override {}
    void terminate() override { ++terminations; }
    void logOutTressory() override {}
    void syncFonts() override {}
    void archiveToFolder() override {}
    void restoreArchive() override {}
    std::atomic<int> finished{0}, reports{0}, terminations{0}, managerCloses{0};
};

class WizardTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mDelegate = std::make_shared<RecordingDelegate>();
        GAppDelegate::Install(mDelegate);
        // The stored page decides where a wizard opens and the other key whether it shows at
        // launch, so values left by an earlier test must go before anything is launched.
        GUserDefaults& defaults = GUserDefaults::Standard();
        (void)defaults.Remove(W::kWizardPageKey);
        (void)defaults.Remove(W::kShowFirstLaunchWizardKey);
        (void)defaults.Remove(WizardAddFontsViewController::kWizardEnableGoogleFontsKey);
    }
    void TearDown() override
    {
        // A wizard a test left open ends here, so the next one launches its own.
        if (const std::shared_ptr<W> open = W::sharedInstance())
            open->cancelWizard();
        // The maker and the exit hook are static and outlive the test, while the maker's lambda
        // holds this fixture's address. They are cleared before the fixture is destroyed.
        W::setWindowMaker(nullptr);
        W::setExitHook(nullptr);
        // Ending a wizard leaves work queued on the main thread, its release included. It runs
        // here, while the delegate is still installed.
        mMainThread->RunPending();
        GAppDelegate::Install(nullptr);
        BridgeTest::TearDown();
    }
    // A wizard of six fake pages made through the launch path.
    std::shared_ptr<W> Launch()
    {
        // The view and pages are new for each launch, so their counters start at zero even when a
        // test launches several times.
        mView = std::make_shared<RecordingWizardView>();
        mPages.clear();
        std::vector<std::shared_ptr<WizardViewController>> pages;
        for (const char* name : {"login", "vault", "fonts", "plugins", "update", "finished"})
        {
            mPages.push_back(std::make_shared<FakePage>(name));
            pages.push_back(mPages.back());
        }
        // Has to be set before the launch, which already shows the first page and asks whether to
        // skip it.
        mPages[0]->skip = mSkipFirst;
        // The maker keeps its own copy of the page list, so the pages stay valid after this
        // function returns; the view is read from the fixture when the window is made.
        W::setWindowMaker([this, pages]() { return std::make_shared<W>(mView, pages); });
        W::launchWithPluginInstaller(nullptr);
        return W::sharedInstance();
    }

    std::shared_ptr<RecordingDelegate> mDelegate;
    std::shared_ptr<RecordingWizardView> mView;
    std::vector<std::shared_ptr<FakePage>> mPages;
    // Read by Launch alone, so a test sets it beforehand; changing it later has no effect on a
    // wizard that is open.
    bool mSkipFirst = false;
};

TEST_F(WizardTest, TheStoredPageOpensTheWizardOrTheFirstPageWhenItIsNoPage)
{
    // Pairs of stored index and opened page. With six pages 0 to 5 are valid: 5 opens the last
    // page, while 6, 100 and -1 fall back to page 0.
    const std::pair<TSInt64, size_t> cases[] = {{3, 3}, {6, 0}, {100, 0}, {-1, 0}, {5, 5}};
    for (const auto& [stored, opened] : cases)
    {
        ASSERT_EQ(GUserDefaults::Standard().SetInteger(W::kWizardPageKey, stored), 0u);
        const std::shared_ptr<W> wizard = Launch();
        ASSERT_TRUE(wizard);
        EXPECT_TRUE(W::showing());
        EXPECT_EQ(wizard->currentPageIndex(), opened) << stored;
        EXPECT_EQ(mView->headline, mPages[opened]->headline()) << stored;
        // The corrected index is written back, so a stored 100 reads 0 once the wizard is open.
        EXPECT_EQ(GUserDefaults::Standard().GetInteger(W::kWizardPageKey), static_cast<TSInt64>(opened));
        EXPECT_EQ(mView->shows, 1);
        EXPECT_TRUE(mView->continueFocused);
        wizard->cancelWizard();
        // The wizard is ended and its queued work run inside the loop, so the next stored value
        // meets a newly made wizard.
        mMainThread->RunPending();
    }
}

TEST_F(WizardTest, ASkippedFirstPageIsShownOnceThenPassedAndBackNeverReachesIt)
{
    mSkipFirst = true;
    const std::shared_ptr<W> wizard = Launch();
    // The first page is shown although it asks to be skipped, and the wizard then moves on by
    // itself. A page further on that asks the same is never shown, as page 3 proves below.
    EXPECT_EQ(mPages[0]->appearances, 1);
    EXPECT_EQ(wizard->currentPageIndex(), 1u);
    EXPECT_EQ(GUserDefaults::Standard().GetInteger(W::kWizardPageKey), 1);

    // Back over the skipped first page: the page on show stays, and so does the index.
    wizard->backButtonPressed();
    // There is no page before page 1 that could be shown, so Back must restore the index instead
    // of leaving it at 0.
    EXPECT_EQ(wizard->currentPageIndex(), 1u);
    EXPECT_EQ(mView->container, std::vector<WizardViewController*>{mPages[1].get()});
    wizard->continueButtonPressed();
    EXPECT_EQ(mPages[2]->appearances, 1);
    EXPECT_EQ(wizard->currentPageIndex(), 2u);

    // A skipped middle page is passed in both directions.
    mPages[3]->skip = true;
    wizard->continueButtonPressed();
    EXPECT_EQ(wizard->currentPageIndex(), 4u);
    EXPECT_EQ(mPages[3]->appearances, 0);
    wizard->backButtonPressed();
    // Page 3 is passed on the way back too, from 4 straight to 2.
    EXPECT_EQ(wizard->currentPageIndex(), 2u);

    // A page shown again is the container's only view, its buttons reset.
    mView->back.setHidden(true);
    mView->cont.setEnabled(false);
    // Page 3 is still skipped, so this goes from 2 to 4 and the next line back to 2, which shows
    // page 2 anew over the changed buttons.
    wizard->continueButtonPressed();
    wizard->backButtonPressed();
    // Three showings: by Continue from page 1, by the first Back from page 4, and by this Back.
    EXPECT_EQ(mPages[2]->appearances, 3);
    EXPECT_EQ(mView->container, std::vector<WizardViewController*>{mPages[2].get()});
    EXPECT_FALSE(mView->back.isHidden());
    EXPECT_TRUE(mView->cont.isEnabled());
    EXPECT_EQ(mView->cont.title(), "Continue");
}

TEST_F(WizardTest, CancelAndFinishEndTheWizardOnce)
{
    // Ends the wizard once from a page in the middle and once from the last one; both must leave
    // the same state behind.
    for (size_t endingPage : {1u, 5u})
    {
        ASSERT_EQ(GUserDefaults::Standard().SetInteger(W::kWizardPageKey, static_cast<TSInt64>(endingPage)), 0u);
        // The delegate is shared by both rounds, so its counter keeps growing and just the
        // difference counts.
        const int finishedBefore = mDelegate->finished;
        // Holding the wizard weakly leaves its life to the wizard's own references, so the test
        // can see when it is released.
        std::weak_ptr<W> weak = Launch();
        ASSERT_EQ(weak.lock()->currentPageIndex(), endingPage);
        weak.lock()->cancelButtonPressed();
        // The lock still succeeds: although sharedInstance() is already empty, the object lives on
        // until the pending main-thread work has run.
        weak.lock()->cancelWizard();  // a second end does nothing
        EXPECT_FALSE(W::showing());
        EXPECT_FALSE(W::sharedInstance());
        // The key is removed, not set to 0, and the wizard no longer shows at launch. Quitting
        // differs in both respects.
        EXPECT_FALSE(GUserDefaults::Standard().HasStoredValue(W::kWizardPageKey));
        EXPECT_FALSE(W::showAtLaunch());
        EXPECT_EQ(mView->closes, 1);
        EXPECT_EQ(mDelegate->finished, finishedBefore + 1);
        mMainThread->RunPending();
        // Running the pending work dropped the last reference, so nothing else keeps an ended
        // wizard alive.
        EXPECT_TRUE(weak.expired());
        (void)GUserDefaults::Standard().Remove(W::kShowFirstLaunchWizardKey);
    }
}

TEST_F(WizardTest, QuitStoresTheFirstPageAndLeavesTheWizardToShowAgain)
{
    ASSERT_EQ(GUserDefaults::Standard().SetInteger(W::kWizardPageKey, 4), 0u);
    int exitStatus = -1;
    // Takes the place of the real exit, so quit() returns to the test. Starting from -1, the
    // status becomes 0 only if the hook was called.
    W::setExitHook([&exitStatus](int status) { exitStatus = status; });
    const std::shared_ptr<W> wizard = Launch();
    wizard->quit();
    EXPECT_EQ(exitStatus, 0);
    // The stored 4 has become 0, so the next start begins at the first page and not where the user
    // left.
    EXPECT_EQ(GUserDefaults::Standard().GetInteger(W::kWizardPageKey), 0);
    EXPECT_TRUE(W::showAtLaunch());
    EXPECT_EQ(mDelegate->finished, 0);
    // With the hook in place the wizard survives its own quit, so it is ended here explicitly.
    wizard->cancelWizard();
}

TEST_F(WizardTest, UserNamesAreSavedAndForgotten)
{
    W::saveUserName(std::string("ada@example.com"));
    EXPECT_EQ(W::loadUserName(), "ada@example.com");
    // An empty name deletes the stored one; loading then gives no value instead of an empty
    // string.
    W::saveUserName(std::nullopt);
    EXPECT_EQ(W::loadUserName(), std::nullopt);
}

// ---- Add fonts ----

class RecordingAddFontsView : public IWizardAddFontsView
{
public:
    void reloadTable() override { ++reloads; }
    // The page asks the view which rows are selected, so a test makes a selection by filling this
    // list with row indexes.
    std::vector<size_t> selectedRows() const override { return selection; }
    void clearSelection() override { selection.clear(); }
    void setAddEnabled(bool enabled) override { addEnabled = enabled; }
    void setRemoveEnabled(bool enabled) override { removeEnabled = enabled; }
    void setTableEnabled(bool enabled) override { tableEnabled = enabled; }
    void showProgress(bool shown) override { progress = shown; }
    void setProgressRange(double minimum, double maximum, double value) override { range = {minimum, maximum, value}; }
    void setStatusText(const std::string& text) override { status = text; }
    void showNotAdded(const std::string& text) override { notAdded = text; }

    int reloads = 0;
    std::vector<size_t> selection;
    bool addEnabled = true, removeEnabled = true, tableEnabled = true, progress = false;
    std::vector<double> range;
    std::string status, notAdded;
};

class WizardAddFontsTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        (void)GUserDefaults::Standard().Remove(WizardAddFontsViewController::kWizardEnableGoogleFontsKey);
        (void)GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(false);
    }
    void TearDown() override
    {
        // The controller talks to the agent that the base fixture provides, so it is released
        // before the base is torn down.
        mController.reset();
        BridgeTest::TearDown();
    }
    std::unique_ptr<WizardAddFontsViewController> Page(bool withBridge = true)
    {
        // Without a bridge the page gets a getter that returns null, the state in which there is
        // no agent to send fonts to.
        std::shared_ptr<CoreAgentController> bridge = withBridge ? mController : nullptr;
        auto page = std::make_unique<WizardAddFontsViewController>(mView, [bridge]() { return bridge; });
        // Connected before viewDidAppear, because a page that has appeared is expected to have
        // given Continue its title.
        page->setButtons(&mCancel, &mBack, &mContinue);
        page->loadView();
        page->viewDidAppear();
        return page;
    }
    static std::vector<SWizardPathRow> SystemRows()
    {
        // If the variable were unset, the last row would become plain "/fonts". The test using
        // these rows asserts that it is set before calling this.
        const char* xdgData = getenv("XDG_DATA_HOME");
        return {{"/usr/local/share/fonts", false},
                {"/usr/share/fonts", false},
                {std::string(xdgData != nullptr ? xdgData : "") + "/fonts", false}};
    }

    std::shared_ptr<CoreAgentController> mController;
    RecordingAddFontsView mView;
    GWizardButtonState mCancel, mBack, mContinue;
};

TEST_F(WizardAddFontsTest, OpensOnTheSystemFoldersAsFixedRows)
{
    const char* xdgData = getenv("XDG_DATA_HOME");
    ASSERT_NE(xdgData, nullptr);
    // The page lists folders that exist, so the user's font folder is created first. Together with
    // a system folder it gives the two rows expected at least.
    fs::create_directories(std::string(xdgData) + "/fonts");
    auto page = Page();
    std::vector<SWizardPathRow> expected = SystemRows();
    // Where the user's folder sorts depends on its path, so the expected order is computed and not
    // written down.
    std::sort(expected.begin(), expected.end(),
              [](const SWizardPathRow& a, const SWizardPathRow& b) { return a.path < b.path; });
    // The folders that exist on this machine, in path order, none selectable.
    std::vector<SWizardPathRow> present;
    for (const SWizardPathRow& row : expected)
    {
        if (fs::exists(row.path))
            present.push_back(row);
    }
    EXPECT_EQ(page->paths(), present);
    EXPECT_GE(present.size(), 2u);
    for (size_t row = 0; row < page->paths().size(); ++row)
        EXPECT_FALSE(page->shouldSelectRow(row));
    EXPECT_EQ(mContinue.title(), "Continue");
    // The key was removed in SetUp, so the page itself stored true. The last test of this fixture
    // covers a value stored before.
    EXPECT_TRUE(GUserDefaults::Standard().GetBool(WizardAddFontsViewController::kWizardEnableGoogleFontsKey));
}

TEST_F(WizardAddFontsTest, ChosenFoldersWaitAsSelectableRowsUntilAdded)
{
    auto page = Page();
    // The number of system folders differs between machines, so later rows are counted from here;
    // index `fixed` is the first one that was added.
    const size_t fixed = page->paths().size();
    const std::string chosen = FmTestMakeTempFolder("chosen-fonts");

    // Duplicates: a listed selectable folder adds no row; a system folder a selectable one beside its fixed row.
    page->openPanelDidEnd({chosen});
    page->openPanelDidEnd({chosen, "/usr/share/fonts"});
    // Three folders were passed in, but the second mention of the chosen one is dropped, leaving
    // it and /usr/share/fonts as two new rows.
    ASSERT_EQ(page->paths().size(), fixed + 2);
    EXPECT_TRUE(page->paths()[fixed].selectable);
    EXPECT_TRUE(page->hasFontsToAdd());
    EXPECT_EQ(mContinue.title(), "WizardAddFonts");
    // An empty choice adds no row and removes none.
    page->openPanelDidEnd({});
    EXPECT_EQ(page->paths().size(), fixed + 2);

    // Removing the last selectable rows: Continue again, and it moves on without adding.
    mView.selection = {fixed, fixed + 1};
    // Both rows go in one call, by indexes taken before either is removed. With two fixed rows
    // these are 2 and 3, so removing row 2 must not make the page miss the other.
    page->removePath();
    EXPECT_EQ(page->paths().size(), fixed);
    EXPECT_FALSE(page->hasFontsToAdd());
    EXPECT_EQ(mContinue.title(), "Continue");

    // An add: the page is disabled and the request carries the add location; its end fixes the rows.
    page->openPanelDidEnd({chosen});
    W wizard(nullptr, {});
    page->continueButtonPressed(wizard);
    // The folders count as handed over as soon as the add starts, so nothing is waiting even
    // though the add is still running.
    EXPECT_FALSE(page->hasFontsToAdd());
    EXPECT_FALSE(mCancel.isEnabled());
    EXPECT_FALSE(mBack.isEnabled());
    EXPECT_FALSE(mContinue.isEnabled());
    EXPECT_FALSE(mView.addEnabled);
    EXPECT_TRUE(mView.progress);
    // The end of an add reaches the page as a notification. Posting it by hand finishes the page
    // without waiting for the agent.
    GNotificationCenter::Default().Post({AddFontOperation::kNotification_FontAddingDone, nullptr, {}, nullptr});
    EXPECT_FALSE(mView.progress);
    EXPECT_TRUE(mContinue.isEnabled());
    ASSERT_EQ(page->paths().size(), fixed + 1);
    for (const SWizardPathRow& row : page->paths())
        EXPECT_FALSE(row.selectable) << row.path;
    // Until the add the chosen row stood after the fixed ones; once fixed itself, it is sorted in
    // among them by path.
    EXPECT_TRUE(std::is_sorted(page->paths().begin(), page->paths().end(),
                               [](const SWizardPathRow& a, const SWizardPathRow& b) { return a.path < b.path; }));
}

TEST_F(WizardAddFontsTest, WithoutABridgeTheWaitingFoldersBecomeFixedAtOnce)
{
    auto page = Page(false);
    page->openPanelDidEnd({"/tmp"});
    W wizard(nullptr, {});
    // No operation is started and so no end notification will come. The page must finish here, or
    // Continue would stay disabled for good.
    page->continueButtonPressed(wizard);
    EXPECT_FALSE(page->hasFontsToAdd());
    EXPECT_FALSE(mView.progress);
    EXPECT_TRUE(mContinue.isEnabled());
    for (const SWizardPathRow& row : page->paths())
        EXPECT_FALSE(row.selectable);
}

TEST_F(WizardAddFontsTest, TheAddLocationFollowsTheLeftInPlacePreference)
{
    // The preference was switched off in SetUp, which gives 2; switched on it gives 0. The value
    // is read on each call, so a change applies without a new page.
    EXPECT_EQ(WizardAddFontsViewController::getAddLocation(), 2);
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(true), 0u);
    EXPECT_EQ(WizardAddFontsViewController::getAddLocation(), 0);
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(false), 0u);
    EXPECT_EQ(WizardAddFontsViewController::getAddLocation(), 2);

    // A stored web-font choice is kept.
    ASSERT_EQ(GUserDefaults::Standard().SetBool(WizardAddFontsViewController::kWizardEnableGoogleFontsKey, false), 0u);
    auto page = Page();
    // The fallback passed is true, so reading false shows that the stored value is still there and
    // was not merely absent.
    EXPECT_FALSE(GUserDefaults::Standard().GetBool(WizardAddFontsViewController::kWizardEnableGoogleFontsKey, true));
}

// ---- Plug-ins ----

class RecordingPluginsView : public IWizardPluginsView
{
public:
    void setCheckbox(const std::string& identifier, bool enabled, bool on) override
    {
        // Two records: `boxes` keeps what the page asked for, while `states` is the current state,
        // which a test may overwrite as a click would.
        boxes[identifier] = {enabled, on};
        states[identifier] = on ? 1 : 0;
    }
    int checkboxState(const std::string& identifier) const override
    {
        const auto it = states.find(identifier);
        // A box the page never set reads as unchecked.
        return it == states.end() ? 0 : it->second;
    }
    void setProgressShown(bool shown) override { progress = shown; }
    void showInstallFailures(const std::vector<std::string>& hosts, const std::string& why) override
    {
        failures.push_back(hosts);
        reasons.push_back(why);
    }
    std::map<std::string, std::pair<bool, bool>> boxes;
    // One inner list for each alert shown, with the entry of `reasons` at the same index belonging
    // to it. An empty outer list means that there was no alert.
    std::vector<std::vector<std::string>> failures;
    std::vector<std::string> reasons;
    std::map<std::string, int> states;
    bool progress = false;
};

class WizardPluginsTest : public WizardTest
{
protected:
    std::shared_ptr<PlugIn> Plugin(const std::string& identifier)
    {
        // None of the paths needs to exist, because the page's installer calls are replaced in
        // Page(). The identifier also serves as display name, so the alerts in these tests name
        // hosts by identifier.
        PlugIn::SFields fields;
        fields.initialPluginLocation = "/nonexistent";
        fields.fullName = identifier + " plug-in";
        fields.shortName = "p";
        fields.hostAppBundleIdentifier = identifier;
        fields.hostAppVersion = "1";
        fields.hostAppDisplayName = identifier;
        fields.hostAppFileExtension = "x";
        fields.hostAppExecutable = "x";
        fields.pluginFolder = "/nonexistent";
        fields.pluginFiles = std::vector<std::string>{"p"};
        std::shared_ptr<PlugIn> plugin = PlugIn::create(fields);
        EXPECT_TRUE(plugin);
        return plugin;
    }
    // A page on scripted installer calls: installed and upgrade states by plug-in.
    std::unique_ptr<WizardPluginsViewController> Page()
    {
        auto page = std::make_unique<WizardPluginsViewController>(mPluginsView);
        WizardPluginsViewController::SInstallerCalls calls;
        calls.allPlugins = [this]() { return mCatalogue; };
        // Installed and outdated are looked up by the plug-in's address, not by its host, so two
        // copies for one host can be in different states.
        calls.isInstalled = [this](const PlugIn& p) { return mInstalled.count(&p) > 0; };
        calls.needsUpgrade = [this](const PlugIn& p) { return mOutdated.count(&p) > 0; };
        calls.installPlugin = [this](const std::shared_ptr<PlugIn>& p, std::string* whyNot)
        {
            const bool fails = mFailInstalls || mRefused.count(p.get()) > 0;
            if (fails && whyNot != nullptr)
                *whyNot = "refused by " + p->hostAppBundleIdentifier();
            // Attempts are recorded whether they fail or not, which is how the tests see a second
            // try.
            installs.push_back(p->hostAppBundleIdentifier());
            if (!fails)
            {
                // A success changes what isInstalled and needsUpgrade answer next, so a later copy
                // of the same plug-in finds nothing left to do.
                mInstalled.insert(p.get());
                mOutdated.erase(p.get());
            }
            return !fails;
        };
        calls.uninstallPlugin = [this](const std::shared_ptr<PlugIn>& p)
        {
            removals.push_back(p->hostAppBundleIdentifier());
            mInstalled.erase(p.get());
            return true;
        };
        // Set before the page appears, because appearing starts the scan that uses these calls.
        page->setInstallerCalls(calls);
        page->loadView();
        page->setButtons(&mCancel, &mBack, &mContinue);
        return page;
    }
    void Show(WizardPluginsViewController& page)
    {
        page.viewDidAppear();
        // The scan runs in the background and Continue stays disabled until its result is in.
        // Waiting for the button therefore means waiting for the list of plug-ins.
        EXPECT_FALSE(mContinue.isEnabled());
        ASSERT_TRUE(TurnUntil([this]() { return mContinue.isEnabled(); }));
    }

    RecordingPluginsView mPluginsView;
    GWizardButtonState mCancel, mBack, mContinue;
    // Read anew by every scan. A test empties it before showing a page again, so that the scan
    // adds no further copies to those the page already holds.
    std::vector<std::shared_ptr<PlugIn>> mCatalogue;
    // Plain pointers that own nothing. They stay valid after the catalogue is emptied as long as
    // the page holds the plug-ins.
    std::set<const PlugIn*> mInstalled, mOutdated;
    // Copies whose install fails, whatever mFailInstalls says.
    std::set<const PlugIn*> mRefused;
    bool mFailInstalls = false;
    std::vector<std::string> installs, removals;
};

TEST_F(WizardPluginsTest, BoxesStartOnForKnownHostsAndTheTitleNamesTheWork)
{
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    const std::string gimp = WizardPluginsViewController::kGimpBundleID;
    mCatalogue = {Plugin(lo)};
    auto page = Page();
    // This page is in no wizard that would title the button, so the test gives it a start title to
    // show that the scan leaves it alone.
    mContinue.setTitle("Continue");
    Show(*page);
    EXPECT_EQ(mPluginsView.boxes[lo], std::make_pair(true, true));
    // No plug-in for this host is in the catalogue, so its box is disabled as well as off.
    EXPECT_EQ(mPluginsView.boxes[gimp], std::make_pair(false, false));
    EXPECT_EQ(mContinue.title(), "Continue");  // unchanged until a click

    struct SCase
    {
        const char* name;
        bool installed, outdated;
        int state;
        const char* title;
    };
    // A checked box asks for an install or, if outdated, an upgrade, and the title names that
    // work. Unchecking an installed plug-in means a removal, yet the title stays Continue. The
    // state -1 is a mixed box, which asks for nothing.
    const SCase cases[] = {
        {"not installed", false, false, 1, "UpdateInstallButton"},
        {"outdated", true, true, 1, "UpgradeInstallButton"},
        {"current", true, false, 1, "Continue"},
        {"unchecked and installed", true, false, 0, "Continue"},
        {"mixed counts as unchecked", false, false, -1, "Continue"},
    };
    for (const SCase& c : cases)
    {
        mInstalled.clear();
        mOutdated.clear();
        if (c.installed)
            mInstalled.insert(mCatalogue[0].get());
        if (c.outdated)
            mOutdated.insert(mCatalogue[0].get());
        // Written directly as a click would leave it; toggleCheckbox then reads the state and sets
        // the title.
        mPluginsView.states[lo] = c.state;
        page->toggleCheckbox();
        EXPECT_EQ(mContinue.title(), c.title) << c.name;
    }
}

TEST_F(WizardPluginsTest, ContinueInstallsAndRemovesOnTheQueueThenMovesOn)
{
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    const std::string gimp = WizardPluginsViewController::kGimpBundleID;
    mCatalogue = {Plugin(lo), Plugin(gimp)};
    mInstalled.insert(mCatalogue[1].get());
    auto view = std::make_shared<RecordingWizardView>();
    auto next = std::make_shared<FakePage>("next");
    auto page = Page();
    // The page moves into a shared pointer for the wizard on the next line. This pointer stays
    // usable because `held` owns the same object.
    WizardPluginsViewController* raw = page.get();
    std::shared_ptr<WizardPluginsViewController> held(std::move(page));
    W wizard(view, {held, next});
    Show(*raw);

    // Everything current: Continue moves on at once, without the spinner or a report.
    mInstalled.insert(mCatalogue[0].get());
    raw->continueButtonPressed(wizard);
    // Checked without turning the main thread: with nothing to do the page moves on inside the
    // button press.
    EXPECT_EQ(wizard.currentPageIndex(), 1u);
    EXPECT_TRUE(installs.empty());
    EXPECT_EQ(mDelegate->reports, 0);

    // LibreOffice to install, GIMP unchecked while installed: one install, one removal.
    mInstalled.erase(mCatalogue[0].get());
    // Emptied after the erase above, which still needs the first entry. The page has kept both
    // plug-ins from its first scan.
    mCatalogue = {};  // the scans of the page shown again add nothing new
    wizard.goBackPage();
    // Going back connects the wizard's own buttons to the page and starts a scan, so the wait is
    // on the view's button. The fixture's buttons are connected again before Show(), which watches
    // those.
    ASSERT_TRUE(TurnUntil([&]() { return view->cont.isEnabled(); }));
    raw->setButtons(&mCancel, &mBack, &mContinue);
    Show(*raw);
    mPluginsView.states[gimp] = 0;
    raw->continueButtonPressed(wizard);
    EXPECT_TRUE(mPluginsView.progress);
    EXPECT_FALSE(mCancel.isEnabled());
    EXPECT_FALSE(mBack.isEnabled());
    // The page changes when the queue has finished, so by now the install and the removal have
    // both been recorded.
    ASSERT_TRUE(TurnUntil([&]() { return wizard.currentPageIndex() == 1u; }));
    EXPECT_EQ(installs, std::vector<std::string>{lo});
    EXPECT_EQ(removals, std::vector<std::string>{gimp});
    EXPECT_FALSE(mPluginsView.progress);
    // The press that changed nothing made no report, so the single one comes from this round.
    EXPECT_EQ(mDelegate->reports, 1);
}

TEST_F(WizardPluginsTest, LeavingThePageClosesThePluginManager)
{
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    struct SCase
    {
        const char* name;
        bool installedBefore;  // else the page installs first
        bool back;
        size_t pageAfter;
    };
    // The page is the middle one of three, index 1, so leaving it ends at 2 by Continue and at 0
    // by Back.
    const SCase cases[] = {{"continue with nothing to do", true, false, 2},
                           {"continue after an install", false, false, 2},
                           {"back", true, true, 0}};
    for (const SCase& c : cases)
    {
        mCatalogue = {Plugin(lo)};
        mInstalled.clear();
        if (c.installedBefore)
            mInstalled.insert(mCatalogue[0].get());
        auto view = std::make_shared<RecordingWizardView>();
        std::shared_ptr<WizardPluginsViewController> page(Page());
        W wizard(view, {std::make_shared<FakePage>("before"), page, std::make_shared<FakePage>("after")});
        wizard.goForwardPage();
        ASSERT_EQ(wizard.currentPageIndex(), 1u) << c.name;
        page->setButtons(&mCancel, &mBack, &mContinue);
        Show(*page);
        // Taken once the page is on show, so the comparison covers just the leaving: one close,
        // neither none nor two.
        const int closes = mDelegate->managerCloses;
        if (c.back)
            page->backButtonPressed(wizard);
        else
            page->continueButtonPressed(wizard);
        // With an install the page is left when the queue is done, otherwise at once; waiting
        // covers both.
        ASSERT_TRUE(TurnUntil([&]() { return wizard.currentPageIndex() == c.pageAfter; })) << c.name;
        EXPECT_EQ(mDelegate->managerCloses, closes + 1) << c.name;
    }
}

TEST_F(WizardPluginsTest, AReShownPageListsItsPluginsTwiceAndRetriesAFailedInstallOnce)
{
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    mCatalogue = {Plugin(lo)};
    auto view = std::make_shared<RecordingWizardView>();
    auto next = std::make_shared<FakePage>("next");
    std::shared_ptr<WizardPluginsViewController> page(Page());
    W wizard(view, {page, next});
    Show(*page);
    // The second showing scans the same catalogue again and appends the result, so the host's list
    // holds the same plug-in twice.
    Show(*page);
    EXPECT_EQ(page->pluginsByIdentifier().at(lo).size(), 2u);

    mFailInstalls = true;
    page->continueButtonPressed(wizard);
    ASSERT_TRUE(TurnUntil([&]() { return wizard.currentPageIndex() == 1u; }));
    // Each entry of the list is tried in turn. The first failure left the plug-in uninstalled, so
    // the second entry tries it again, and then it ends.
    EXPECT_EQ(installs, (std::vector<std::string>{lo, lo}));

    // One that succeeded leaves the second copy nothing to do.
    installs.clear();
    mFailInstalls = false;
    // Without this the scan on going back would add a third entry and so a third try.
    mCatalogue = {};
    wizard.goBackPage();
    ASSERT_TRUE(TurnUntil([&]() { return view->cont.isEnabled(); }));
    page->continueButtonPressed(wizard);
    ASSERT_TRUE(TurnUntil([&]() { return wizard.currentPageIndex() == 1u && !installs.empty(); }));
    // Two entries are still listed, but the first install succeeded, so the second finds its
    // plug-in installed and is passed over.
    EXPECT_EQ(installs, std::vector<std::string>{lo});
}

TEST_F(WizardPluginsTest, AFailedInstallIsReportedWithItsHostAndTheWizardGoesOn)
{
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    const std::string gimp = WizardPluginsViewController::kGimpBundleID;
    mCatalogue = {Plugin(lo), Plugin(gimp)};
    auto view = std::make_shared<RecordingWizardView>();
    auto next = std::make_shared<FakePage>("next");
    std::shared_ptr<WizardPluginsViewController> page(Page());
    W wizard(view, {page, next});
    Show(*page);

    struct SCase
    {
        const char* name;
        bool fail;
        std::vector<std::vector<std::string>> reported;
        std::vector<std::string> reasons;
    };
    // The fixture names each host by its identifier; hosts come in the
    // order of their identifiers, and so do the installer's reasons.
    const SCase cases[] = {{"both refused", true, {{gimp, lo}}, {"refused by " + gimp + "\n\nrefused by " + lo}},
                           {"both installed", false, {}, {}}};
    // The catalogue lists LibreOffice first, yet GIMP leads in the expected alert, because the
    // page goes through hosts sorted by identifier. Both refusals land in one alert, their reasons
    // separated by a blank line.
    for (const SCase& c : cases)
    {
        mFailInstalls = c.fail;
        // Makes both plug-ins count as not installed again, so the second round has real work to
        // do.
        mInstalled.clear();
        mPluginsView.failures.clear();
        mPluginsView.reasons.clear();
        // The first round starts on the plug-ins page. The second finds the wizard one page
        // further, where the failed installs did not keep it from going, and has to come back.
        if (wizard.currentPageIndex() != 0u)
        {
            wizard.goBackPage();
            ASSERT_TRUE(TurnUntil([&]() { return view->cont.isEnabled(); }));
            page->setButtons(&mCancel, &mBack, &mContinue);
            mCatalogue = {};
            Show(*page);
        }
        page->continueButtonPressed(wizard);
        ASSERT_TRUE(TurnUntil([&]() { return wizard.currentPageIndex() == 1u; })) << c.name;
        EXPECT_EQ(mPluginsView.failures, c.reported) << c.name;
        EXPECT_EQ(mPluginsView.reasons, c.reasons) << c.name;
    }
}

// A host whose first copy fails and whose second installs is not in the
// alert, and neither is the first copy's reason: the alert names only what
// still failed, and why.
TEST_F(WizardPluginsTest, AHostWhoseLaterCopyInstallsLeavesNoReasonInTheAlert)
{
    const std::string lo = WizardPluginsViewController::kLibreOfficeBundleID;
    const std::string gimp = WizardPluginsViewController::kGimpBundleID;
    // Two separate objects for one host, so one can be refused and the other installed. Listing
    // the same object twice could not show this.
    const std::shared_ptr<PlugIn> firstLo = Plugin(lo), secondLo = Plugin(lo), onlyGimp = Plugin(gimp);
    mCatalogue = {firstLo, secondLo, onlyGimp};
    mRefused = {firstLo.get(), onlyGimp.get()};
    auto view = std::make_shared<RecordingWizardView>();
    auto next = std::make_shared<FakePage>("next");
    std::shared_ptr<WizardPluginsViewController> page(Page());
    W wizard(view, {page, next});
    Show(*page);
    ASSERT_EQ(2u, page->pluginsByIdentifier().at(lo).size());

    page->continueButtonPressed(wizard);
    ASSERT_TRUE(TurnUntil([&]() { return wizard.currentPageIndex() == 1u; }));
    // GIMP comes first by identifier. LibreOffice appears twice because its first copy was
    // refused, which left the host to its second one.
    EXPECT_EQ(std::vector<std::string>({gimp, lo, lo}), installs);
    // A host is judged after all its copies were tried, so LibreOffice is absent although one of
    // its installs failed.
    EXPECT_EQ(std::vector<std::vector<std::string>>{{gimp}}, mPluginsView.failures);
    EXPECT_EQ(std::vector<std::string>{"refused by " + gimp}, mPluginsView.reasons);
}

// ---- Update and finished ----

class RecordingFinishedView : public IWizardFinishedView
{
public:
    bool deactivateSystemFontsChecked() const override { return deactivate; }
    bool cleanFontCachesChecked() const override { return clean; }
    void setProgressShown(bool shown) override { progress = shown; }
    // The two boxes are set by the test before Finish is pressed; `progress` is written by the
    // page while it waits.
    bool deactivate = false, clean = false, progress = false;
};

class WizardFinishedTest : public WizardTest
{
protected:
    // The finished page alone in a wizard, shown; the deactivation request answers accepted.
    void Show(bool accepted = true)
    {
        // The page gets two callbacks: one requests the deactivation and returns whether it was
        // accepted, the other runs the cleaner. Both merely count here, so no font or cache is
        // touched.
        mPage = std::make_shared<WizardFinishedViewController>(
            mFinished,
            [this, accepted](std::function<void()> notStarted)
            {
                ++mRequests;
                // Kept so that a test can report later that an accepted request did not start
                // after all.
                mNotStarted = std::move(notStarted);
                return accepted;
            },
            [this]() { ++mCleanerRuns; });
        mPage->loadView();
        mWizardView = std::make_shared<RecordingWizardView>();
        mWizard = std::make_shared<W>(mWizardView, std::vector<std::shared_ptr<WizardViewController>>{mPage});
        // Called directly in place of a launch; it brings up the wizard's single page, which then
        // sets its buttons.
        mWizard->windowDidLoad();
    }

    RecordingFinishedView mFinished;
    std::shared_ptr<WizardFinishedViewController> mPage;
    std::shared_ptr<RecordingWizardView> mWizardView;
    std::shared_ptr<W> mWizard;
    int mCleanerRuns = 0, mRequests = 0;
    std::function<void()> mNotStarted;
};

TEST_F(WizardFinishedTest, FinishRunsTheChosenStepsThenEndsTheWizard)
{
    struct SCase
    {
        const char* name;
        bool deactivate, accepted, clean;
        int requests, cleanerRuns;
        bool waits;
        // The request went out and the agent refused it (or left it
        // unanswered) later, instead of an operation's end.
        bool refusedLater;
    };
    // A request that is turned down at once does not hold the page up: it asks once, waits for
    // nothing and ends. An accepted one makes the page wait, and the cleaner runs after that.
    const SCase cases[] = {
        {"both boxes off", false, true, false, 0, 0, false, false},
        {"cleaner only", false, true, true, 0, 1, false, false},
        {"a refused deactivation", true, false, false, 1, 0, false, false},
        {"deactivation then cleaner", true, true, true, 1, 1, true, false},
        {"a deactivation refused later", true, true, true, 1, 1, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mCleanerRuns = 0;
        mRequests = 0;
        mFinished.deactivate = c.deactivate;
        mFinished.clean = c.clean;
        Show(c.accepted);
        EXPECT_EQ(mWizardView->cont.title(), "Finish");
        EXPECT_TRUE(mWizardView->cancel.isHidden());
        const int finished = mDelegate->finished;
        mWizard->continueButtonPressed();
        EXPECT_EQ(mRequests, c.requests);
        EXPECT_EQ(mPage->waitingForDeactivation(), c.waits);
        if (c.waits)
        {
            // Back and Finish hidden, nothing run until any activation operation ends.
            EXPECT_TRUE(mFinished.progress);
            EXPECT_TRUE(mWizardView->back.isHidden());
            EXPECT_TRUE(mWizardView->cont.isHidden());
            // The cleaner is chosen in both waiting cases, so a count of 0 proves that it is held
            // back until the deactivation has ended.
            EXPECT_EQ(mCleanerRuns, 0);
            EXPECT_EQ(mDelegate->finished, finished);
            // Its address serves as a sender the page has never seen; the page must accept the end
            // of an operation from any sender.
            int other = 0;
            if (c.refusedLater)
                mNotStarted();
            else
                GNotificationCenter::Default().Post(
                    {FontActivationChangeOperation::kNotification_FontActivationChangeOperationDone,
                     &other,
                     {},
                     nullptr});
            // Either kind of end, the notification or the late refusal, brings the button back,
            // and the steps below must come out the same.
            EXPECT_FALSE(mWizardView->cont.isHidden());
        }
        EXPECT_EQ(mCleanerRuns, c.cleanerRuns);
        // Each case ends the wizard exactly once, a refused deactivation included.
        EXPECT_EQ(mDelegate->finished, finished + 1);
        EXPECT_FALSE(mFinished.progress);
        mMainThread->RunPending();
    }
}

TEST_F(WizardFinishedTest, TheMetricsBoxStartsOnAndStoresAtOnce)
{
    (void)GOrchidraPreferences::GetSharedInstance().SetSendMetrics(true);
    EXPECT_TRUE(WizardUpdateViewController::shareProfileInitialState());
    // A mixed box, state -1, is stored as false, like an unchecked one; just 1 stores true.
    for (const auto& [state, stored] : {std::pair{0, false}, std::pair{-1, false}, std::pair{1, true}})
    {
        WizardUpdateViewController::shareProfileChanged(state);
        // Starts as the opposite of the expected value, so the comparison fails if the call
        // succeeds without filling it in.
        bool value = !stored;
        ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().GetSendMetrics(value), 0u);
        EXPECT_EQ(value, stored) << state;
        EXPECT_EQ(WizardUpdateViewController::shareProfileInitialState(), stored);
    }
}

// ---- Login page ----

class RecordingLoginView : public IWizardLoginView
{
public:
    std::string userName() const override { return user; }
    std::string password() const override { return pass; }
    void setUserName(const std::string& name) override { user = name; }
    void setPassword(const std::string& password) override { pass = password; }
    void setFieldsEnabled(bool enabled) override { fieldsEnabled = enabled; }
    void setProgressShown(bool shown) override { progress = shown; }
    void setErrorText(const std::string& text, bool isError) override
    {
        // Progress and failure texts share one line, so the flag is what tells
        // "ConnectingToServer" from an error.
        error = text;
        red = isError;
    }
    void focusUserNameField() override { focus = "user"; }
    void focusPasswordField() override { focus = "password"; }
    void addLinks() override { ++links; }
    std::string user, pass, error, focus;
    bool fieldsEnabled = true, progress = false, red = false;
    int links = 0;
};

class WizardLoginTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mDelegate = std::make_shared<RecordingDelegate>();
        GAppDelegate::Install(mDelegate);
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        (void)GUserDefaults::Standard().Remove(W::kWizardPageKey);
        (void)GUserDefaults::Standard().Remove(W::kShowFirstLaunchWizardKey);
        // A saved name would be filled into the form and move the focus, so each test starts
        // without one.
        W::saveUserName(std::nullopt);
    }
    void TearDown() override
    {
        // The wizard and its queued work go first, while the delegate and the controller they may
        // call still exist.
        mWizard.reset();
        mMainThread->RunPending();
        GAppDelegate::Install(nullptr);
        mController.reset();
        BridgeTest::TearDown();
    }
    void AnswerLoginState(int state)
    {
        // Scripts the agent's answer: error code 0 plus the login state. Call it before Show(),
        // since the page asks while it is being brought up.
        GKVTree data;
        data.SetValueForKey(GValue(0u), "TModuleErrorCode");
        data.SetValueForKey(GValue(state), GFontServerConstants::GetOptionsKeyString_loginState());
        mAgent.ReplyWithData(GFontServerConstants::GetMessageActionString_getLoginState(), data);
    }
    void Show()
    {
        std::shared_ptr<CoreAgentController> bridge = mController;
        mPage = std::make_shared<WizardLoginViewController>(mLoginView, [bridge]() { return bridge; });
        mPage->loadView();
        // A plain page after the login page, so that passing the login can be seen as its
        // appearance.
        mNext = std::make_shared<FakePage>("vault");
        mWizardView = std::make_shared<RecordingWizardView>();
        mWizard = std::make_shared<W>(mWizardView, std::vector<std::shared_ptr<WizardViewController>>{mPage, mNext});
        mWizard->windowDidLoad();
    }

    std::shared_ptr<RecordingDelegate> mDelegate;
    std::shared_ptr<CoreAgentController> mController;
    RecordingLoginView mLoginView;
    std::shared_ptr<WizardLoginViewController> mPage;
    std::shared_ptr<FakePage> mNext;
    std::shared_ptr<RecordingWizardView> mWizardView;
    std::shared_ptr<W> mWizard;
};

TEST_F(WizardLoginTest, ALoggedInAccountPassesTheLoginPageOnFirstStart)
{
    AnswerLoginState(1);
    Show();
    // State 1 lets the login page be skipped at once, so the wizard is on the second page without
    // a press, and that index is stored as well.
    EXPECT_EQ(mWizard->currentPageIndex(), 1u);
    EXPECT_EQ(GUserDefaults::Standard().GetInteger(W::kWizardPageKey), 1);
    EXPECT_EQ(mNext->appearances, 1);
}

TEST_F(WizardLoginTest, TheLoginFormWaitsForBothFieldsAndShowsAFailureInRed)
{
    AnswerLoginState(2);
    W::saveUserName(std::string("ada@example.com"));
    Show();
    // State 2 keeps the wizard on the form. The check is fatal because the rest of the test works
    // on that page.
    ASSERT_EQ(mWizard->currentPageIndex(), 0u);
    EXPECT_EQ(mLoginView.user, "ada@example.com");
    // The saved name already fills the first field, so the focus goes to the one that is still
    // empty.
    EXPECT_EQ(mLoginView.focus, "password");
    EXPECT_EQ(mLoginView.links, 1);
    EXPECT_EQ(mWizardView->cancel.title(), "Quit");
    EXPECT_EQ(mWizardView->cont.title(), "Login");
    EXPECT_TRUE(mWizardView->back.isHidden());
    EXPECT_FALSE(mWizardView->cont.isEnabled());
    mLoginView.pass = "pw";
    // The page looks at the fields when it is told of a change, so setting the password alone
    // would leave Login disabled.
    mPage->controlTextDidChange();
    EXPECT_TRUE(mWizardView->cont.isEnabled());

    // The refusal is scripted before the press, so it is ready when the request goes out.
    mAgent.ReplyWithCode(GFontServerConstants::GetMessageActionString_login(), GTressoryServerFacade::kSignInFailed);
    mWizard->continueButtonPressed();
    // Already locked before the request is sent: the login itself waits for a delay, which Advance
    // below lets pass.
    EXPECT_FALSE(mLoginView.fieldsEnabled);
    EXPECT_TRUE(mLoginView.progress);
    EXPECT_EQ(mLoginView.error, "ConnectingToServer");
    EXPECT_FALSE(mLoginView.red);
    mMainThread->Advance(WizardLoginViewController::kPerformLoginDelayMs);
    // The error colour is set when the failure comes back, so it marks the end of the attempt; the
    // text line alone was already filled with the progress message.
    ASSERT_TRUE(TurnUntil([this]() { return mLoginView.red; }));
    EXPECT_TRUE(mLoginView.fieldsEnabled);
    EXPECT_FALSE(mLoginView.progress);
    EXPECT_EQ(mLoginView.pass, "");
    EXPECT_EQ(mLoginView.focus, "password");
    EXPECT_EQ(mLoginView.error,
              mController->getLocalizedErrorStringForLoginFailure(GTressoryServerFacade::kSignInFailed, false));
    // The failure cleared the password, so the rule that both fields be filled disables Login
    // again until something is typed.
    EXPECT_FALSE(mWizardView->cont.isEnabled());
    EXPECT_EQ(mWizard->currentPageIndex(), 0u);

    // Quit ends the application, not the wizard.
    mWizard->cancelButtonPressed();
    // On this page the Cancel button is titled Quit and asks the delegate to terminate. The wizard
    // remains open and will show at the next launch.
    EXPECT_EQ(mDelegate->terminations, 1);
    EXPECT_TRUE(W::showAtLaunch());

    // A success moves the wizard on.
    GNotificationCenter::Default().Post({CoreAgentController::kNotification_LoggedInTressory, nullptr, {}, nullptr});
    // The page moves on by the logged-in notification, not by the reply to its own request, and
    // still listens for it after the failed attempt.
    EXPECT_EQ(mWizard->currentPageIndex(), 1u);
}
}  // namespace
