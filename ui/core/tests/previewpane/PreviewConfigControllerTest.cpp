/*
 * Drives PreviewConfigController against fakes of its view, host and pane, and checks what reaches
 * them, the user defaults and the notification centre. A test puts stored settings in place, calls
 * Start, which builds the controller and lets it read them, then acts through the controller's
 * methods or by changing the fakes' fields. The defaults are the state shared between tests, so
 * the fixture clears the known keys around each one, and the table-driven start-up tests also
 * clear them between rows. Observers have to be registered before the step they watch, since they
 * count only what is posted afterwards.
 */
#include <gtest/gtest.h>

#include "../UiTestSupport.h"
#include "GUserDefaults.h"
#include "PreviewConfigController.h"

namespace
{
typedef PreviewConfigController PCC;

// Sets nothing but the agent ID, which is enough here because the pane fake keeps just the number
// of fonts it is given.
std::shared_ptr<FontProxy> MakeTestFont(TUInt32 id)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    return font;
}

// Setters store and getters return the same fields, so a test can play the user by writing slider
// or combo and then calling the matching controller action. Values that may be sent more than once
// go into vectors, which lets a test check how often the controller acted as well as with what.
class FakeConfigView : public IPreviewConfigView
{
public:
    void selectModeItem(TSInt32 mode) override { selectedMode = mode; }
    TSInt32 selectedModeItem() override { return selectedMode; }
    void setSliderValue(TSInt64 size) override { slider = size; }
    TSInt64 sliderValue() override { return slider; }
    void setSizeComboValue(TSInt64 size) override { combo = size; }
    TSInt64 sizeComboValue() override { return combo; }
    void setPanelContent(EContent value) override { content = value; }
    EContent panelContent() override { return content; }
    double panelHeight() override { return 80; }
    // The content argument is dropped, so the fake remembers the latest text but not which text
    // control it was meant for.
    void setTextControlText(EContent, const std::string& value) override { text = value; }
    std::vector<std::string> singleLineComboItems() override { return {"Line one", "Line two"}; }
    void setRestoreDefaultsButtonHidden(bool hidden) override { restoreHidden = hidden; }
    void setWebButtonsHidden(bool hidden) override { webButtonsHidden = hidden; }
    void setShowHideConfigButtonToolTipKey(const std::string& key) override { toolTip = key; }
    void adjustViewsToWebPreviews(bool value) override { web = value; }
    void placePreviewList(bool value) override { placements.push_back(value); }
    void positionModePopUp(bool) override {}
    bool configControlsVisible() override { return controlsVisible; }
    // Visibility changes at once, however long the fade. An empty duration is recorded as well, so
    // a change without animation still leaves an entry in fades.
    void showConfigControls(bool show, std::optional<double> seconds) override
    {
        controlsVisible = show;
        fades.push_back(seconds);
    }
    // The controller is told that no fade is running, even right after showConfigControls, so
    // consecutive show and hide requests in a test are not held up by one another.
    bool isFading() override { return false; }
    void endEditing() override { ++endEditings; }
    void focusTextControl() override {}
    bool isShiftKeyDown() override { return shift; }

    TSInt32 selectedMode = -1;
    TSInt64 slider = 0;
    TSInt64 combo = 0;
    EContent content = kContent_None;
    std::string text;
    bool restoreHidden = true;
    bool webButtonsHidden = false;
    std::string toolTip;
    bool web = false;
    std::vector<bool> placements;
    bool controlsVisible = true;
    std::vector<std::optional<double>> fades;
    int endEditings = 0;
    bool shift = false;
};

// Plays the window around the controls. What the controller reads (percent, previewHidden,
// fontListHidden) is kept apart from what it writes (splits, fontListShown), so a request to the
// host does not change its later answers. A test that needs the new state has to set it itself.
class FakeConfigHost : public IPreviewConfigHost
{
public:
    // The fake's own address is its identity as a notification sender. A test that posts a request
    // on behalf of the host uses &mHost, which is the same address.
    const void* notificationSender() override { return this; }
    bool isAnimatingOrDraggingViews() override { return animating; }
    void selectPreviewMenuWithTag(TSInt32 mode) override { menuTag = mode; }
    void setPreviewModeOfAgent(TSInt32 mode) override { agentModes.push_back(mode); }
    // Returns the field, not the last entry of splits. Setting percent therefore stands for the
    // user moving the divider, and a saved value can be told from one the controller had set.
    double fontPreviewSplitViewPercent() override { return percent; }
    void setFontPreviewSplitViewPercent(double value, bool hidePreviews, bool hideFontList) override
    {
        splits.push_back({value, hidePreviews, hideFontList});
    }
    bool isPreviewPaneHidden() override { return previewHidden; }
    bool webViewsAvailable() override { return webAvailable; }
    bool isFontListHidden() override { return fontListHidden; }
    void showFontList(bool show) override { fontListShown = show; }
    TMainWindowItemList fontsDisplayed() override { return displayed; }
    void setDeleteMenuPlainTitle() override {}
    void showWebViewsWithMode(TSInt32 mode) override { webViewModes.push_back(mode); }
    void setTemplateForegroundColor(const SColorComponents& color) override { templateForeground = color; }
    void setTemplateBackgroundColor(const SColorComponents&) override {}
    bool templateCanPrint() override { return false; }
    void printWebPreview(TSInt32 mode) override { printed.push_back(mode); }
    void prepareWebViewsToBeDeallocated() override { ++webViewTeardowns; }

    struct SSplit
    {
        double percent;
        bool hidePreviews;
        bool hideFontList;
    };
    bool animating = false;
    // Starts at -2 rather than -1, because -1 is the value for no mode: an untouched menu and a
    // menu set to no mode stay distinct.
    TSInt32 menuTag = -2;
    std::vector<TSInt32> agentModes;
    double percent = 42.5;
    std::vector<SSplit> splits;
    bool previewHidden = false;
    bool webAvailable = true;
    bool fontListHidden = true;
    bool fontListShown = true;
    TMainWindowItemList displayed;
    std::vector<TSInt32> webViewModes;
    std::optional<SColorComponents> templateForeground;
    std::vector<TSInt32> printed;
    int webViewTeardowns = 0;
};

// Keeps the colours, the hidden state of the controls and the modes entered. The colours read back
// as last set, so the pane is also where a test sees which colours the controller considers
// current.
class FakeConfigPane : public IPreviewConfigPane
{
public:
    void setColorControlsHidden(bool hidden) override { colorHidden = hidden; }
    void setSizeControlsHidden(bool hidden) override { sizeHidden = hidden; }
    void setOverrideForegroundColor(bool value) override { overrideForeground = value; }
    void enterThumbnailMode(TSInt32 mode) override { thumbnailModes.push_back(mode); }
    void setNewPreviewListFontProxies(const TMainWindowItemList& fonts) override { listed = fonts.size(); }
    SColorComponents foregroundColor() override { return foreground; }
    void setForegroundColor(const SColorComponents& color) override { foreground = color; }
    SColorComponents backgroundColor() override { return background; }
    void setBackgroundColor(const SColorComponents& color) override { background = color; }

    bool colorHidden = false;
    bool sizeHidden = false;
    bool overrideForeground = false;
    std::vector<TSInt32> thumbnailModes;
    size_t listed = 0;
    SColorComponents foreground;
    SColorComponents background;
};

// The defaults these tests store or expect the controller to store. A test that uses a further key
// has to add it here, or its value may still be there when a later test or table row starts.
const char* const kKeys[] = {
    PCC::kPreferencesPreviewKey_ModePrefKey,
    PCC::kPreferencesPreviewKey_Size,
    PCC::kPreferencesPreviewKey_FontPreviewSplitViewWebPercent,
    PCC::kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent,
    PCC::kPreferencesPreviewKey_FontPreviewSplitViewCollapsed,
    PCC::kPreferencesPreviewKey_FontListSplitViewCollapsed,
    PCC::kPreferencesPreviewStringKey_ABC,
    PCC::kPreferencesPreviewStringKey_Waterfall,
    PCC::kPreferencesPreviewStringKey_Paragraph,
    PCC::kPreferencesPreviewStringKey_Typeline,
    PCC::kPreviewForegroundColorKey,
    PCC::kPreviewBackgroundColorKey,
    PCC::kWebPreviewSortOrderKey,
    PCC::kWebPreviewSortAscendKey,
    PCC::kForceNonFamilyQueryKey,
    PCC::kForceQuerySortOrderOverrideKey,
    PCC::kForceQuerySortAscendingOverrideKey,
    PCC::kCurrentSortColumnKey,
    PCC::kSortIsAscendingKey,
};

class PreviewConfigControllerTest : public UiServicesTest
{
protected:
    // The keys go before the test as well as after it, so values left by an interrupted run cannot
    // decide the starting mode. The default texts contain their own lookup key, so an expected
    // text such as "Default PreviewTypeLineText" also proves which string was fetched.
    void SetUp() override
    {
        UiServicesTest::SetUp();
        for (const char* key : kKeys)
            Defaults().Remove(key);
        for (const char* key :
             {"PreviewABC123Text", "PreviewWaterfallText", "PreviewParagraphText", "PreviewTypeLineText"})
            mStrings->Set("Localizable", key, std::string("Default ") + key);
    }
    // The order matters: prepareToBeDeallocated may store the current split, so the keys are
    // removed after it. The other way round, that percentage would be left behind for the next
    // test. Calling it again after a test has already done so is covered by
    // SwitchesWaitWhileViewsMove.
    void TearDown() override
    {
        if (mConfig)
            mConfig->prepareToBeDeallocated();
        mConfig.reset();
        for (const char* key : kKeys)
            Defaults().Remove(key);
        UiServicesTest::TearDown();
    }
    static GUserDefaults& Defaults() { return GUserDefaults::Standard(); }
    // Stores the mode before the controller exists, because awakeFromNibEarly is where it is
    // picked up. Without an argument the mode key is left as it is. A previous controller is
    // replaced here, so a test that calls this in a loop winds the old one down first.
    PCC& Start(std::optional<std::string> storedMode = std::nullopt)
    {
        if (storedMode)
            Defaults().SetString(PCC::kPreferencesPreviewKey_ModePrefKey, *storedMode);
        mConfig = std::make_shared<PCC>(mView, mHost, mPane);
        mConfig->awakeFromNibEarly();
        return *mConfig;
    }
    // Gives -12345 when the notification has no user info or lacks the key. A missing entry then
    // fails the comparison instead of passing for a real 0.
    static double Number(const GNotification& post, const char* key)
    {
        const GDictValue* value = post.userInfo ? post.userInfo->Get(key) : nullptr;
        return value ? value->GetDouble() : -12345;
    }

    // The controller works on these very objects, which is why a test can change a field after
    // Start and have it noticed. They are declared before mConfig so that they would be destroyed
    // after it.
    FakeConfigView mView;
    FakeConfigHost mHost;
    FakeConfigPane mPane;
    std::shared_ptr<PCC> mConfig;
};
}  // namespace

// Runs one start-up per row and follows the stored mode through the view, the host, the pane and
// the defaults. It covers text modes, web modes, numbers outside the range and text that is not a
// number.
TEST_F(PreviewConfigControllerTest, StartUpSwitchesFromNoModeToTheStoredOne)
{
    struct SCase
    {
        const char* stored;
        TSInt32 mode;
        bool thumbnails;
        double splitPercent;
    };
    // Modes 0 to 3 show text and expect the 30 stored below; 4 and 5 show thumbnails and expect
    // 90, since no web split is stored. The numbers 7 and -3 name no mode and end as -1, whereas
    // "garbage" ends as mode 0 and behaves like a stored "0".
    const std::vector<SCase> cases = {
        {"3", 3, false, 30},  {"0", 0, false, 30},   {"4", 4, true, 90},        {"5", 5, true, 90},
        {"7", -1, false, -1}, {"-3", -1, false, -1}, {"garbage", 0, false, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Assigning fresh fakes into the same members clears what the last row recorded, so the
        // exact counts below belong to this row alone.
        mView = FakeConfigView();
        mHost = FakeConfigHost();
        mPane = FakeConfigPane();
        Defaults().SetString(PCC::kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent, "30");
        // Observed before Start, because the first mode change already happens inside
        // awakeFromNibEarly.
        const auto modes = Observe(PCC::kPreviewModeChangedNotification);
        const auto reloads = Observe(PCC::kReloadFontsInFontPaneNotification);
        PCC& config = Start(c.stored);
        EXPECT_EQ(config.currentPreviewMode(), c.mode);
        EXPECT_EQ(mView.selectedMode, c.mode);
        EXPECT_EQ(config.currentModeUsesThumbnails(), c.thumbnails);
        // With no mode chosen, start-up must stay quiet: no announcement, no split, no panel
        // content and no text.
        if (c.mode < 0)
        {
            EXPECT_TRUE(modes->empty());
            EXPECT_TRUE(mHost.splits.empty());
            EXPECT_EQ(mView.content, IPreviewConfigView::kContent_None);
            EXPECT_TRUE(config.currentPreviewString().empty());
        }
        else
        {
            // An ASSERT, not an EXPECT, because back() on an empty vector is undefined and the
            // checks below depend on it.
            ASSERT_FALSE(mHost.splits.empty());
            // Nothing is saved about a split that was never shown.
            EXPECT_EQ(mHost.splits.back().percent, c.splitPercent);
            EXPECT_FALSE(mHost.splits.back().hidePreviews);
            // A vector with exactly one element also proves that the mode was entered once,
            // without passing through another mode first.
            EXPECT_EQ(mPane.thumbnailModes, std::vector<TSInt32>{c.mode});
            EXPECT_EQ(mView.placements, std::vector<bool>{c.thumbnails});
            // Starting in a text mode asks for one reload, starting in a web mode for none. That
            // differs from a later switch from text to web, which does ask for one.
            EXPECT_EQ(reloads->size(), c.thumbnails ? 0u : 1u);
            // The mode in effect is written back, so "garbage" has become "0" in the defaults by
            // now.
            EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewKey_ModePrefKey), std::to_string(c.mode));
        }
        EXPECT_EQ(Defaults().HasStoredValue(PCC::kForceNonFamilyQueryKey), c.thumbnails);
        // Winds the controller down before the keys are removed, since it can still write a split
        // at this point. The next row then starts from empty defaults and with its own observers.
        mConfig->prepareToBeDeallocated();
        GNotificationCenter::Default().RemoveObserver(this);
        for (const char* key : kKeys)
            Defaults().Remove(key);
    }
}

// The stored mode gives way only when it needs web views and the host has none: "4" and "5" then
// become 3. "1" stays 1 without web views, and "5" stays 5 with them.
TEST_F(PreviewConfigControllerTest, AStoredModeWhoseViewsCannotShowHereStartsInATextMode)
{
    struct SCase
    {
        const char* stored;
        bool webAvailable;
        TSInt32 mode;
    };
    // The web modes without web views here, then a text mode, which needs none.
    const SCase cases[] = {{"4", false, 3}, {"5", false, 3}, {"1", false, 1}, {"5", true, 5}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + (c.webAvailable ? " with web views" : " without web views"));
        mView = FakeConfigView();
        mHost = FakeConfigHost();
        mPane = FakeConfigPane();
        // Has to follow the reset of mHost, which would put it back to true, and precede Start,
        // where the mode is decided.
        mHost.webAvailable = c.webAvailable;
        PCC& config = Start(c.stored);
        EXPECT_EQ(config.currentPreviewMode(), c.mode);
        EXPECT_EQ(mView.selectedMode, c.mode);
        // One placement for the final mode: the web layout is not applied first and then taken
        // back.
        EXPECT_EQ(mView.placements, std::vector<bool>{PCC::modeIsWebPreview(c.mode)});
        mConfig->prepareToBeDeallocated();
        for (const char* key : kKeys)
            Defaults().Remove(key);
    }
}

// Checks the last chance to keep a moved divider. Each row starts from a stored 30 and moves the
// split to 62.5; only the first row may replace the 30. The web row shows that a web mode's split
// does not end up under the text key.
TEST_F(PreviewConfigControllerTest, TheTextSplitLeftIsStoredAtTheEnd)
{
    struct SCase
    {
        const char* stored;
        bool previewHidden;
        const char* expected;  // the stored split afterwards
    };
    // Only a text mode with both panes shown has a split of its own to keep.
    const SCase cases[] = {{"3", false, "62.5"}, {"3", true, "30"}, {"5", false, "30"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.stored);
        mView = FakeConfigView();
        mHost = FakeConfigHost();
        mPane = FakeConfigPane();
        Defaults().SetString(PCC::kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent, "30");
        Start(c.stored);
        // Set after start-up, so 62.5 can reach the defaults only through prepareToBeDeallocated.
        mHost.percent = 62.5;
        mHost.previewHidden = c.previewHidden;
        // The fake starts with the font list hidden, which would count as a missing pane and keep
        // even the first row from storing its split.
        mHost.fontListHidden = false;
        mConfig->prepareToBeDeallocated();
        EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent), c.expected);
        for (const char* key : kKeys)
            Defaults().Remove(key);
    }
}

// One controller walks through modes 3, 4, 5, 1, 4, 2, 5 and 5 again, and later steps rely on what
// earlier ones saved. The 37.25 stored on the first switch, for example, is the split expected
// back when mode 1 is entered.
TEST_F(PreviewConfigControllerTest, TextAndWebModesSaveAndRestoreTheSplitAndQueryOverrides)
{
    PCC& config = Start("3");
    // Stored after start-up, so the switch has to read the list's sort at the moment it happens
    // for "foundry" and descending to appear in the overrides.
    Defaults().SetString(PCC::kCurrentSortColumnKey, "foundry");
    Defaults().SetBool(PCC::kSortIsAscendingKey, false);
    mHost.displayed = {MakeTestFont(1), MakeTestFont(2)};

    // Text → web: the text split is saved, the list goes over the font list,
    // which is queried again as faces in the web sort (it may list families).
    mHost.percent = 37.25;
    const auto webReloads = Observe(PCC::kReloadFontsInFontPaneNotification);
    config.switchPreviewModesToEnum(4);
    EXPECT_EQ(webReloads->size(), 1u);
    EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewKey_FontPreviewSplitViewOtherPercent), "37.25");
    // The saved flags match the host fake, whose previews are shown and whose font list is hidden.
    // The same pair comes back as hidePreviews false and hideFontList true on the return to text.
    EXPECT_FALSE(Defaults().GetBool(PCC::kPreferencesPreviewKey_FontPreviewSplitViewCollapsed));
    EXPECT_TRUE(Defaults().GetBool(PCC::kPreferencesPreviewKey_FontListSplitViewCollapsed));
    // No web split has been saved yet, so this is the 90 used in its absence, not the 37.25 just
    // stored.
    EXPECT_EQ(mHost.splits.back().percent, 90);
    EXPECT_EQ(mView.placements.back(), true);
    EXPECT_EQ(mPane.listed, 2u);
    EXPECT_TRUE(mPane.colorHidden);
    EXPECT_TRUE(mPane.overrideForeground);
    EXPECT_EQ(Defaults().GetString(PCC::kForceQuerySortOrderOverrideKey), "foundry");
    // The fallback passed is true, so a missing key would fail here; the false must really have
    // been stored.
    EXPECT_FALSE(Defaults().GetBool(PCC::kForceQuerySortAscendingOverrideKey, true));
    EXPECT_FALSE(mView.webButtonsHidden);
    EXPECT_EQ(mView.toolTip, "ConfigWebPreviewToolTip");

    // Web → web: nothing about the split, the list stays.
    const size_t splits = mHost.splits.size();
    const size_t placements = mView.placements.size();
    mHost.percent = 12;
    config.switchPreviewModesToEnum(5);
    EXPECT_EQ(webReloads->size(), 1u) << "web to web queries nothing again";
    EXPECT_EQ(mHost.splits.size(), splits);
    EXPECT_EQ(mView.placements.size(), placements);
    // Mode 4 had hidden the colour controls. Mode 5 brings them back and hides the size controls
    // instead, so the two web modes need separate settings even though the split is shared.
    EXPECT_TRUE(mPane.sizeHidden);
    EXPECT_FALSE(mPane.colorHidden);
    // The web page's selection buttons do nothing in the templates.
    EXPECT_TRUE(mView.webButtonsHidden);

    // Web → text: the web split is saved, the overrides go, the collapsed
    // panes come back as saved.
    mHost.percent = 81;
    const auto reloads = Observe(PCC::kReloadFontsInFontPaneNotification);
    config.switchPreviewModesToEnum(1);
    EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewKey_FontPreviewSplitViewWebPercent), "81");
    ASSERT_EQ(mHost.splits.size(), splits + 1);
    // The text split from the first switch, not the 12 or 81 the host has reported since. Each
    // kind of mode has its own stored percentage.
    EXPECT_EQ(mHost.splits.back().percent, 37.25);
    EXPECT_FALSE(mHost.splits.back().hidePreviews);
    EXPECT_TRUE(mHost.splits.back().hideFontList);
    // The overrides must be gone altogether, not just false or empty, since a stored value would
    // go on forcing the font list's query in text modes.
    for (const char* key :
         {PCC::kForceNonFamilyQueryKey, PCC::kForceQuerySortOrderOverrideKey, PCC::kForceQuerySortAscendingOverrideKey})
        EXPECT_FALSE(Defaults().HasStoredValue(key)) << key;
    EXPECT_EQ(reloads->size(), 1u);
    EXPECT_EQ(mView.placements.back(), false);
    EXPECT_TRUE(mView.webButtonsHidden);
    EXPECT_EQ(mView.content, IPreviewConfigView::kContent_SingleLine);

    // The web sort of its own wins; with no sort at all the override goes.
    Defaults().SetString(PCC::kWebPreviewSortOrderKey, "type");
    config.switchPreviewModesToEnum(4);
    EXPECT_EQ(Defaults().GetString(PCC::kForceQuerySortOrderOverrideKey), "type");
    // Goes through a text mode so that the next switch enters the web modes afresh. Both sort
    // sources are removed in between, which leaves nothing to build an order override from.
    config.switchPreviewModesToEnum(2);
    Defaults().Remove(PCC::kWebPreviewSortOrderKey);
    Defaults().Remove(PCC::kCurrentSortColumnKey);
    config.switchPreviewModesToEnum(5);
    EXPECT_FALSE(Defaults().HasStoredValue(PCC::kForceQuerySortOrderOverrideKey));

    // The current mode again only reselects and resets the tool tip.
    const auto modes = Observe(PCC::kPreviewModeChangedNotification);
    // Puts the view out of step with the controller on purpose. Switching to the mode already in
    // effect must bring both the pop-up and the menu back to 5 without announcing a change.
    mView.selectedMode = 0;
    config.switchPreviewModesToEnum(5);
    EXPECT_TRUE(modes->empty());
    EXPECT_EQ(mView.selectedMode, 5);
    EXPECT_EQ(mHost.menuTag, 5);
}

// switchPreviewModesTo puts the switch off while the host's views move, unlike
// switchPreviewModesToEnum, which the other tests use to switch at once.
TEST_F(PreviewConfigControllerTest, SwitchesWaitWhileViewsMove)
{
    PCC& config = Start("3");
    mHost.animating = true;
    config.switchPreviewModesTo(0);
    // The wait runs out here while the views are still moving, so the controller has to wait
    // again. Without that, the switch would be lost and the mode would not reach 0 below.
    mMainThread->Advance(10);
    mMainThread->RunPending();
    EXPECT_EQ(config.currentPreviewMode(), 3);
    mHost.animating = false;
    mMainThread->Advance(10);
    mMainThread->RunPending();
    EXPECT_EQ(config.currentPreviewMode(), 0);
    // A torn-down controller switches nothing.
    mHost.animating = true;
    // Leaves a switch waiting when the controller is torn down. mConfig still owns the object, so
    // the later calls on it are valid and the mode must stay 0.
    config.switchPreviewModesTo(2);
    config.prepareToBeDeallocated();
    // The web views' controllers go with it, once.
    EXPECT_EQ(mHost.webViewTeardowns, 1);
    config.prepareToBeDeallocated();
    EXPECT_EQ(mHost.webViewTeardowns, 1);
    mHost.animating = false;
    // Goes well beyond the 10 that was enough for the earlier switch, so a switch that survived
    // the teardown would show up.
    mMainThread->Advance(50);
    mMainThread->RunPending();
    EXPECT_EQ(config.currentPreviewMode(), 0);
}

// Follows the text of one mode from the defaults through typing and restoring, then repeats it in
// mode 3, which has rules of its own for the restore button.
TEST_F(PreviewConfigControllerTest, TextsFollowEditsAndTheRestoreButton)
{
    Defaults().SetString(PCC::kPreferencesPreviewStringKey_Paragraph, "My paragraph");
    PCC& config = Start("2");
    EXPECT_EQ(config.currentPreviewString(), "My paragraph");
    EXPECT_FALSE(mView.restoreHidden);

    // Every keystroke previews; editing back to the default empties the
    // stored text and hides the button.
    const auto strings = Observe(PCC::kPreviewStringChangedNotification);
    // Beginning to edit announces nothing. The two notifications counted below come from the
    // change to "My para" and from ending with a different text.
    config.controlTextDidBeginEditing();
    config.controlTextDidChange("My para");
    EXPECT_EQ(config.currentPreviewString(), "My para");
    EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewStringKey_Paragraph), "My para");
    config.controlTextDidEndEditing("Default PreviewParagraphText");
    EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewStringKey_Paragraph), "");
    EXPECT_TRUE(mView.restoreHidden);
    EXPECT_FALSE(config.editingPreviewText());
    EXPECT_EQ(strings->size(), 2u);

    // The type line never shows the button; restoring keeps its text on
    // screen and forgets the stored one.
    config.switchPreviewModesToEnum(3);
    config.controlTextDidBeginEditing();
    config.controlTextDidChange("Typed");
    config.controlTextDidEndEditing("Typed");
    EXPECT_TRUE(mView.restoreHidden);
    // "Typed" differs from the default text, yet in mode 3 it does not count as changed. In mode 2
    // such a difference is what shows the button.
    EXPECT_FALSE(config.textChanged());
    config.previewConfigDefaultsRestore();
    EXPECT_EQ(config.currentPreviewString(), "Typed");
    EXPECT_FALSE(Defaults().HasStoredValue(PCC::kPreferencesPreviewStringKey_Typeline));

    // A ready-made line picked from the combo box.
    config.comboBoxSelectionDidChange("Line two");
    EXPECT_EQ(config.currentPreviewString(), "Line two");
    // The view's ready-made lines come first, then the four default texts. Neither "Typed" nor "My
    // para" appears, so edited texts are not offered as alternatives.
    EXPECT_EQ(
        config.alternativePreviews(),
        (std::vector<std::string>{"Line one", "Line two", "Default PreviewABC123Text", "Default PreviewWaterfallText",
                                  "Default PreviewParagraphText", "Default PreviewTypeLineText"}));
}

// The rows share one controller, so each starts from the size the last one left: 32, 5, 999, 48,
// 48, 12. Reordering them changes which row repeats the size in effect.
TEST_F(PreviewConfigControllerTest, SizesAreClampedAndTellWhetherToAdjustViews)
{
    PCC& config = Start("3");
    EXPECT_EQ(config.previewPointSize(), 32);
    const auto sizes = Observe(PCC::kPreviewTextSizeChangedNotification);
    struct SCase
    {
        const char* name;
        TSInt64 typed;
        bool slider;
        TSInt64 size;
        bool adjust;
    };
    // The limits are 5 and 999, so 0 becomes 5 and 1000 becomes 999. The last row is recognised by
    // its name, both to choose changeFontSizeIndicator and to pick the expected combo value, so
    // renaming it means changing those comparisons too.
    const std::vector<SCase> cases = {
        {"zero in the combo box", 0, false, 5, true}, {"1000 in the combo box", 1000, false, 999, true},
        {"the slider", 48, true, 48, false},          {"the size in effect", 48, false, 48, false},
        {"a web page's font", 12, false, 12, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = sizes->size();
        const TSInt64 previous = config.previewPointSize();
        if (c.slider)
        {
            mView.slider = c.typed;
            config.previewConfigSizeSliderMoved();
        }
        else if (std::string(c.name) == "a web page's font")
            config.changeFontSizeIndicator(c.typed);
        else
        {
            mView.combo = c.typed;
            config.previewConfigSizeComboValueChanged();
        }
        EXPECT_EQ(config.previewPointSize(), c.size);
        // The same size again must send nothing. The rest of the loop body reads the newest
        // notification, which would belong to an earlier row, so it is skipped.
        if (previous == c.size)
        {
            EXPECT_EQ(sizes->size(), before);
            continue;
        }
        ASSERT_EQ(sizes->size(), before + 1);
        EXPECT_EQ(Number(sizes->back(), PCC::kCurrentPreviewSizeKey), c.size);
        EXPECT_EQ(Number(sizes->back(), PCC::kPreviousPreviewSizeKey), previous);
        EXPECT_EQ(sizes->back().userInfo->GetBool(PCC::kAdjustViewsKey), c.adjust);
        // The control that sent the size keeps what it shows.
        EXPECT_EQ(mView.slider, c.slider ? c.typed : c.size);
        EXPECT_EQ(mView.combo, c.slider || std::string(c.name) == "a web page's font" ? c.size : c.typed);
        EXPECT_EQ(Defaults().GetString(PCC::kPreferencesPreviewKey_Size), std::to_string(c.size));
    }
}

TEST_F(PreviewConfigControllerTest, ColoursReadBackExactlyAndWebModesKeepNone)
{
    // One third and 0.7071067811865476 need up to 17 significant digits, so they compare equal
    // only if the text keeps the full precision of a double.
    const SColorComponents odd{0.1, 1.0 / 3.0, 0.7071067811865476, 0.5};
    EXPECT_EQ(PCC::colorFromText(PCC::colorText(odd)), std::optional<SColorComponents>(odd));
    // Rejected in turn: nothing, too few numbers, too many, words, a component above 1 and a
    // decimal comma.
    for (const char* bad : {"", "0 0 0", "0 0 0 1 1", "red green blue alpha", "0 0 2 1", "0,5 0 0 1"})
        EXPECT_EQ(PCC::colorFromText(bad), std::nullopt) << bad;

    Defaults().SetString(PCC::kPreviewForegroundColorKey, PCC::colorText(odd));
    Defaults().SetString(PCC::kPreviewBackgroundColorKey, "not a colour");
    PCC& config = Start("0");
    // The two colours are read independently: the unreadable background falls back to its default
    // without costing the stored foreground.
    EXPECT_EQ(mPane.foreground, odd);
    EXPECT_EQ(mPane.background, PCC::defaultBackgroundColor());
    EXPECT_FALSE(mView.restoreHidden);

    // Mode 5 shows a picked colour (also on the template) but keeps none.
    config.switchPreviewModesToEnum(5);
    const SColorComponents red{1, 0, 0, 1};
    config.setForegroundColor(red);
    EXPECT_EQ(mHost.templateForeground, std::optional<SColorComponents>(red));
    // The store still holds the earlier colour, not red, which is what lets mode 1 bring that
    // colour back further down.
    EXPECT_EQ(Defaults().GetString(PCC::kPreviewForegroundColorKey), PCC::colorText(odd));
    // Mode 4 never shows the restore button.
    config.switchPreviewModesToEnum(4);
    EXPECT_TRUE(mView.restoreHidden);
    // Back in a text mode the stored colours return.
    config.switchPreviewModesToEnum(1);
    EXPECT_EQ(mPane.foreground, odd);
    config.previewConfigDefaultsRestore();
    EXPECT_EQ(mPane.foreground, PCC::defaultForegroundColor());
    EXPECT_TRUE(mView.restoreHidden);
}

TEST_F(PreviewConfigControllerTest, ControlsFadeFasterWithoutShiftAndSettingsAnswerRequests)
{
    PCC& config = Start("3");
    // The view fake starts with its controls visible, so asking to show them changes nothing and
    // must not start a fade.
    config.showHidePreviewConfigControls(true, true);
    EXPECT_TRUE(mView.fades.empty());
    config.showHidePreviewConfigControls(false, true);
    mView.shift = true;
    config.showHidePreviewConfigControls(true, true);
    config.showHidePreviewConfigControls(false, false);
    // In order: hiding without Shift takes 0.2, showing with Shift 1.5, and the last call, whose
    // second argument is false, passes no duration at all.
    EXPECT_EQ(mView.fades, (std::vector<std::optional<double>>{0.2, 1.5, std::nullopt}));

    const auto syncs = Observe(PCC::kPreviewSyncSettingsNotification);
    // Plays another part of the window asking for the current settings. The answer carries mode,
    // size and text together, here the values in effect with nothing but the mode stored.
    GNotification request;
    request.name = PCC::kNeedsPreviewModeInfoNotification;
    request.sender = &mHost;
    GNotificationCenter::Default().Post(request);
    ASSERT_EQ(syncs->size(), 1u);
    EXPECT_EQ(Number(syncs->back(), PCC::kCurrentPreviewModeKey), 3);
    EXPECT_EQ(Number(syncs->back(), PCC::kCurrentPreviewSizeKey), 32);
    EXPECT_EQ(syncs->back().userInfo->GetString(PCC::kCurrentPreviewStringKey), "Default PreviewTypeLineText");

    // The web sort menu.
    config.webPreviewsSortingChange(1);
    config.webPreviewsSortingChange(5);
    EXPECT_EQ(Defaults().GetString(PCC::kForceQuerySortOrderOverrideKey), "foundry");
    EXPECT_TRUE(config.sortMenuItemChecked(1));
    EXPECT_FALSE(config.sortMenuItemChecked(0));
    EXPECT_TRUE(config.sortMenuItemChecked(5));
    EXPECT_FALSE(config.sortMenuItemChecked(4));
    // Mode 3 has no web preview to print. Mode 4 can print even though the host fake's
    // templateCanPrint says no.
    EXPECT_FALSE(config.canPrintWebPreview());
    config.switchPreviewModesToEnum(4);
    EXPECT_TRUE(config.canPrintWebPreview());
    config.printWebPreview();
    EXPECT_EQ(mHost.printed, std::vector<TSInt32>{4});
}
