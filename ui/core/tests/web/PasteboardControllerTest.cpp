// The sample-template view against a recording page and host: the picker
// and template states, the splash flag, reloading a template with its
// fonts, a broken template, colours, holds on preview activations, deleted
// fonts, font descriptions, save-as-set and the print sections.

#include <gtest/gtest.h>

#include "GFontManagerConstants.h"
#include "PasteboardController.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "UiTestSupport.h"
#include "GUserDefaults.h"
#include "WebTestSupport.h"

using namespace WebFakes;

namespace
{
const SColorComponents kBlack{0, 0, 0, 1};
const SColorComponents kWhite{1, 1, 1, 1};

class PasteboardControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        (void)GUserDefaults::Standard().SetBool(PasteboardController::kSplashScreenShownKey, false);
        mSource = std::make_shared<FakeTemplateSource>();
        mSource->Add("letter", "letter/index.html", "Stationery", "Letter", "company",
                     {{"company", "Company"}, {"body", "Body"}, {"signature", "Signature"}});
        mSource->Add("poster", "poster/index.html", "Posters", "Poster", "headline", {{"headline", "Headline"}});
        mSource->Add("nofile", "", "Broken", "No file", "x", {{"x", "X"}});
        mBridge = std::make_shared<FakeActivationBridge>();
        mActivations = PreviewActivationManager::create(mBridge);
        mController = PasteboardController::create(mSource, mActivations, &mHost, &mView);
        // The configuration passes its colours on, as in the app.
        mHost.onText = [this](const SColorComponents& c) { mController->setForegroundColor(c); };
        mHost.onBackground = [this](const SColorComponents& c) { mController->setBackgroundColor(c); };
        mView.page["getTextSizeForIdentifier"] = [](const std::vector<GDictValue>&) { return GDictValue::Double(18); };
        mView.page["getFontForIdentifier"] = [](const std::vector<GDictValue>&)
        { return GDictValue::String("Nimbus Roman"); };
        mStrings->Set("Localizable", "PasteboardDefaultFormat", "{0} ({1})");
        mStrings->Set("Localizable", "Default", "Default");
    }
    void TearDown() override
    {
        mController->prepareToBeDeallocated();
        mController.reset();
        mActivations->prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }

    void Pick(const std::shared_ptr<FontProxy>& font)
    {
        GNotification notification;
        notification.name = ProxyCacheController::kFontSelectedNotification;
        notification.sender = mHost.window();
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set(ProxyCacheController::kFontsArrayKey, GDictValue::Array({GDictValue::Object(font)}));
        notification.userInfo->Set(FontPreviewController::kIsPreviewPaneSelectionChangeKey, GDictValue::Bool(true));
        GNotificationCenter::Default().Post(notification);
    }
    void Size(double size)
    {
        GNotification notification;
        notification.name = PasteboardController::kPreviewTextSizeChangedNotification;
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set(PasteboardController::kCurrentPreviewSizeKey, GDictValue::Double(size));
        GNotificationCenter::Default().Post(notification);
    }
    void Delete(std::vector<TUInt32> ids)
    {
        GNotification notification;
        notification.name = PreviewActivationManager::kNotification_FontsDeleted;
        // Not the bridge's: the activation cache keeps its records, so the
        // holds given back can be counted.
        notification.sender = nullptr;
        notification.userInfo = GDictionary::Make();
        std::vector<GDictValue> values;
        for (const TUInt32 id : ids)
            values.push_back(GDictValue::UInt32(id));
        notification.userInfo->Set(PreviewActivationManager::kFontsDeletedNotificationKey, GDictValue::Array(values));
        GNotificationCenter::Default().Post(notification);
    }
    // Selects the element as a click in the page does, with its answers.
    void Click(const std::string& element)
    {
        mController->elementClicked(element);
        mMainThread->RunPending();
    }
    bool Held(TUInt32 id)
    {
        const auto info = mActivations->activatedInfo(id);
        return info && info->isUsedInPasteboard();
    }
    std::string LastApplied(const std::string& element)
    {
        std::string family;
        for (const SPageCall& call : mView.Named("applyFontToIdentifier"))
            if (*call.arguments[2].GetString() == element)
                family = *call.arguments[0].GetString() + "|" + *call.arguments[1].GetString();
        return family;
    }

    FakeWebView mView;
    FakeHost mHost;
    std::shared_ptr<FakeTemplateSource> mSource;
    std::shared_ptr<FakeActivationBridge> mBridge;
    std::shared_ptr<PreviewActivationManager> mActivations;
    std::shared_ptr<PasteboardController> mController;
};
}  // namespace

TEST_F(PasteboardControllerTest, ThePickerComesFirstWithTheColourAndSizeControlsHidden)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    EXPECT_EQ(1, mHost.cancels);
    EXPECT_TRUE(mView.containerVisible);
    EXPECT_TRUE(mView.scriptObject);
    ASSERT_EQ(1u, mView.loads.size());
    EXPECT_EQ("file:///templates/picker.html", mView.loads[0]);
    EXPECT_TRUE(mView.prompt);
    EXPECT_FALSE(mView.controls);
    EXPECT_EQ(std::optional<bool>(false), mHost.colorAndSizeControls);
    EXPECT_FALSE(mController->canPrint());
    EXPECT_FALSE(mController->templateIdentifier());
    EXPECT_FALSE(mController->menuState().printEnabled);
    EXPECT_FALSE(mController->menuState().saveAsSetEnabled);
    // The configuration's default colours reach the page.
    ASSERT_TRUE(mController->foregroundColor());
    EXPECT_EQ(mHost.defaultTextColor(), *mController->foregroundColor());

    // Another mode: no observing, controls and prompt hidden, the page
    // loses the controller.
    mController->showWithMode(0);
    EXPECT_FALSE(mView.containerVisible);
    EXPECT_FALSE(mView.prompt);
    EXPECT_FALSE(mView.scriptObject);
    EXPECT_FALSE(mController->isObserving());
    mController->showWithMode(PasteboardController::kPreviewMode_Web);
    EXPECT_TRUE(mView.containerVisible);
}

TEST_F(PasteboardControllerTest, TheSplashShowsOnTheFirstLoadOnly)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->webViewDidFinishLoad();
    mController->templateClicked("letter");
    mController->webViewDidFinishLoad();
    mController->returnToPicker();
    mController->webViewDidFinishLoad();
    std::vector<std::string> splash;
    for (const std::string& name : mView.Names())
        if (name == "showSplashScreen" || name == "hideSplashScreen")
            splash.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"showSplashScreen", "hideSplashScreen", "hideSplashScreen"}), splash);
    EXPECT_TRUE(GUserDefaults::Standard().GetBool(PasteboardController::kSplashScreenShownKey, false));
}

TEST_F(PasteboardControllerTest, ALoadedTemplateIsSetUpInOrder)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    EXPECT_EQ("file:///templates/picker.html/../letter/index.html", mView.loads.back());
    EXPECT_EQ("Stationery > Letter", mView.templateField);
    EXPECT_TRUE(mView.controls);
    EXPECT_FALSE(mView.prompt);
    EXPECT_TRUE(mController->canPrint());
    EXPECT_EQ(std::optional<std::string>("company"), mController->selectedIdentifier());
    EXPECT_EQ(std::optional<bool>(true), mHost.colorAndSizeControls);
    // A first template: black on white.
    EXPECT_EQ(kBlack, mHost.textColors.back());
    EXPECT_EQ(kWhite, mHost.backgroundColors.back());

    mView.calls.clear();
    mController->webViewDidFinishLoad();
    const std::vector<std::string> expected = {"setBackgroundColor",
                                               "setTextColor",
                                               "<injection>",
                                               "showSplashScreen",
                                               "setIsMac",
                                               "addPrintPage",
                                               "setSelectButtonTitle",
                                               "makeIdentifierSelectable",
                                               "makeIdentifierSelectable",
                                               "makeIdentifierSelectable",
                                               "selectIdentifier",
                                               "setPrintLabels"};
    EXPECT_EQ(expected, mView.Names());
    EXPECT_EQ("rgba(255, 255, 255, 1.00)", *mView.calls[0].arguments[0].GetString());
    EXPECT_EQ(6u, mView.Named("setPrintLabels")[0].arguments.size());
    // The controls are rebuilt a moment later.
    mMainThread->Advance(PasteboardController::kRebuildDelayMs);
    mMainThread->RunPending();
    EXPECT_EQ("rebuildUIElements", mView.calls.back().name);
    EXPECT_EQ(std::optional<std::string>("Company"), mController->elementNameForIdentifier("company"));
    EXPECT_FALSE(mController->elementNameForIdentifier("nothing"));
}

TEST_F(PasteboardControllerTest, ABrokenTemplateShowsTheAlertAndChangesNothing)
{
    struct SCase
    {
        const char* name;
        std::string identifier;
        bool pickerFails;
    };
    const SCase cases[] = {
        {"description without a file name", "nofile", false},
        {"unknown template", "missing", false},
        {"picker path failing", "letter", true},
    };
    for (const SCase& c : cases)
    {
        mController->showWithMode(PasteboardController::kPreviewMode_Templates);
        const size_t loads = mView.loads.size();
        const size_t alerts = mAlerts->Shown().size();
        if (c.pickerFails)
            mSource->picker.reset();
        mController->templateClicked(c.identifier);
        EXPECT_EQ(loads, mView.loads.size()) << c.name;
        ASSERT_EQ(alerts + 1, mAlerts->Shown().size()) << c.name;
        EXPECT_EQ("ErrorLoadingPasteboardTemplate", mAlerts->Shown().back().alert.messageText) << c.name;
        EXPECT_EQ(SAlert::kStyle_Critical, mAlerts->Shown().back().alert.style) << c.name;
        EXPECT_FALSE(mController->templateIdentifier()) << c.name;
        EXPECT_FALSE(mController->fontInfoByIdentifier()) << c.name;
        EXPECT_FALSE(mController->canPrint()) << c.name;
        EXPECT_TRUE(mView.prompt) << c.name;
        mSource->picker = std::string("/templates/picker.html");
    }
    // Entering the mode again shows the picker, not the broken template.
    mController->showWithMode(0);
    const size_t alerts = mAlerts->Shown().size();
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    EXPECT_EQ(alerts, mAlerts->Shown().size());
    EXPECT_EQ("file:///templates/picker.html", mView.loads.back());

    // A picker that cannot be had: its own alert.
    mSource->picker.reset();
    mController->loadPicker();
    EXPECT_EQ("ErrorLoadingPasteboardPicker", mAlerts->Shown().back().alert.messageText);
}

TEST_F(PasteboardControllerTest, ATemplateComesBackWithItsFontsSelectionAndColours)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    Click("body");
    Size(30);
    Pick(MakeFont(7, "Garamond-Italic", "Garamond Italic"));
    ASSERT_EQ("DejaVuSans|DejaVuSansCorvanta", LastApplied("body"));
    EXPECT_EQ(1u, mView.faces.size());
    mController->setForegroundColor(SColorComponents{1, 0, 0, 1});
    mController->setBackgroundColor(SColorComponents{0, 0, 1, 1});

    struct SCase
    {
        const char* name;
        std::function<void()> away;
    };
    const SCase cases[] = {
        {"another preview mode", [this] { mController->showWithMode(1); }},
        {"the picker", [this] { mController->returnToPicker(); }},
    };
    for (const SCase& c : cases)
    {
        c.away();
        mView.calls.clear();
        if (std::string(c.name) == "the picker")
        {
            EXPECT_FALSE(mController->fontInfoByIdentifier()) << c.name;
            mController->templateClicked("letter");
        }
        else
        {
            mController->showWithMode(PasteboardController::kPreviewMode_Templates);
        }
        EXPECT_EQ("file:///templates/picker.html/../letter/index.html", mView.loads.back()) << c.name;
        EXPECT_EQ(std::optional<std::string>("body"), mController->selectedIdentifier()) << c.name;
        EXPECT_EQ((SColorComponents{1, 0, 0, 1}), mHost.textColors.back()) << c.name;
        EXPECT_EQ((SColorComponents{0, 0, 1, 1}), mHost.backgroundColors.back()) << c.name;
        mView.calls.clear();
        mController->webViewDidFinishLoad();
        EXPECT_EQ("DejaVuSans|DejaVuSansCorvanta", LastApplied("body")) << c.name;
        const auto sizes = mView.Named("setTextSizeForIdentifier");
        ASSERT_EQ(1u, sizes.size()) << c.name;
        EXPECT_EQ(30.0, sizes[0].arguments[0].GetDouble()) << c.name;
        EXPECT_EQ("body", *mView.Named("selectIdentifier")[0].arguments[0].GetString()) << c.name;
        EXPECT_TRUE(Held(7)) << c.name;
    }
    // The other template, opened for the first time: its default element,
    // black on white; the letter's memories stay apart.
    mController->templateClicked("poster");
    EXPECT_EQ(std::optional<std::string>("headline"), mController->selectedIdentifier());
    EXPECT_EQ(kBlack, mHost.textColors.back());
    EXPECT_EQ(kWhite, mHost.backgroundColors.back());
    EXPECT_TRUE(mController->fontInfoByIdentifier()->empty());
    EXPECT_EQ(1u, mController->rememberedFontMap("letter")->size());
}

TEST_F(PasteboardControllerTest, PageFamilyNamesAndEscapedNames)
{
    struct SCase
    {
        const char* postScriptName;
        std::optional<std::string> family;
        const char* escaped;
        const char* pageFamily;
    };
    const SCase cases[] = {
        {"Garamond3-Italic", std::nullopt, "Garamond3-Italic", "GaramondThreeItalicCorvanta"},
        {"Rock'n'Roll", std::nullopt, "Rock\\'n\\'Roll", "RocknRollCorvanta"},
        {"Ünïcode1234567890", std::nullopt, "Ünïcode1234567890",
         "ÜnïcodeOneTwoThreeFourFiveSixSevenEightNineZeroCorvanta"},
        {"NimbusRoman-Regular", std::string("Nimbus Roman 2"), "NimbusRoman-Regular", "Nimbus Roman Two"},
        {"Times", std::string("Times"), "Times", "Times"},
    };
    for (const SCase& c : cases)
    {
        const std::string escaped = PasteboardController::escapePostScriptName(c.postScriptName);
        EXPECT_EQ(c.escaped, escaped) << c.postScriptName;
        EXPECT_EQ(c.pageFamily, PasteboardController::pageFamilyName(escaped, c.family)) << c.postScriptName;
    }
    std::string postScriptName, family;
    ASSERT_TRUE(PasteboardController::fallbackFont(12, postScriptName, family));
    EXPECT_FALSE(postScriptName.empty());
    EXPECT_FALSE(family.empty());
}

TEST_F(PasteboardControllerTest, EachEntryHoldsItsFontOnce)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    const auto first = MakeFont(7, "One");
    const auto second = MakeFont(8, "Two");
    Click("company");
    Pick(first);
    Pick(first);
    ASSERT_TRUE(Held(7));
    const TSInt32 references = mActivations->activatedInfo(7)->refCount();
    // The same font again: still one hold, so one other font frees it.
    Pick(second);
    EXPECT_FALSE(Held(7));
    EXPECT_TRUE(Held(8));
    EXPECT_LT(mActivations->activatedInfo(7)->refCount(), references);

    // Sizes alone make entries without holds.
    Click("signature");
    Size(40);
    ASSERT_EQ(2u, mController->fontInfoByIdentifier()->size());
    EXPECT_FALSE(mController->fontInfoByIdentifier()->at("signature").font);
    // A size of 0 changes nothing.
    Size(0);
    EXPECT_EQ(40.0, *mController->fontInfoByIdentifier()->at("signature").fontSize);

    // A pick with nothing selected is recorded but not applied.
    mController->elementDeselected();
    const size_t applied = mView.Named("applyFontToIdentifier").size();
    Pick(first);
    EXPECT_EQ(applied, mView.Named("applyFontToIdentifier").size());
    EXPECT_EQ(7u, mController->currentAppliedFontInfo().font->coreAgentID());
}

TEST_F(PasteboardControllerTest, APickPostedAsTheListsPostItIsApplied)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    Click("company");
    PostListSelection(mHost.window(), MakeFont(7, "One"));
    ASSERT_EQ(1u, mView.Named("applyFontToIdentifier").size());
    EXPECT_TRUE(Held(7));
    ASSERT_TRUE(mController->fontInfoByIdentifier()->count("company"));
    EXPECT_EQ(7u, mController->fontInfoByIdentifier()->at("company").font->coreAgentID());
}

TEST_F(PasteboardControllerTest, APickBeforeAnySizeIsKnownKeepsThePagesSizeAndComesBack)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    mController->webViewDidFinishLoad();
    // The default element, never clicked: no size is known yet.
    ASSERT_EQ(std::optional<std::string>("company"), mController->selectedIdentifier());
    mView.calls.clear();
    Pick(MakeFont(7, "One"));
    ASSERT_EQ("DejaVuSans|DejaVuSansCorvanta", LastApplied("company"));
    // The size call's list ends at the missing size: no 0 that hides the text.
    const auto sizes = mView.Named("setTextSizeForIdentifier");
    ASSERT_EQ(1u, sizes.size());
    EXPECT_TRUE(sizes[0].arguments.empty());
    ASSERT_TRUE(mController->fontInfoByIdentifier()->count("company"));
    EXPECT_FALSE(mController->fontInfoByIdentifier()->at("company").fontSize);

    // Shown again, the element gets its font back.
    mController->showWithMode(1);
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mView.calls.clear();
    mController->webViewDidFinishLoad();
    EXPECT_EQ("DejaVuSans|DejaVuSansCorvanta", LastApplied("company"));
    EXPECT_TRUE(Held(7));
}

// A pick made on the picker or in one template, then templates opened,
// reopened and returned to: each is drawn as it was left (none of their
// elements has a face of its own, as the one each opens on); the pick stays
// on the element it was made for, in its template, with one hold.
TEST_F(PasteboardControllerTest, APickAppliesOnlyToTheElementSelectedInTheTemplateShown)
{
    const auto garamond = MakeFont(7, "Garamond-Italic", "Garamond Italic");
    const auto faceOf = [this](const char* templateID, const char* element) -> TUInt32
    {
        const auto map = mController->rememberedFontMap(templateID);
        const auto entry = map ? map->find(element) : PasteboardController::TFontMap::iterator();
        return map && entry != map->end() && entry->second.font ? entry->second.font->coreAgentID() : 0;
    };
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    Pick(garamond);
    EXPECT_TRUE(mView.Named("applyFontToIdentifier").empty());

    struct SStep
    {
        const char* name;
        std::function<void()> open;
        const char* shown;  // the template then shown
    };
    const SStep steps[] = {
        {"the poster after a pick on the picker", [this] { mController->templateClicked("poster"); }, "poster"},
        {"the letter", [this] { mController->templateClicked("letter"); }, "letter"},
        {"the poster after a pick in the letter",
         [&]
         {
             // On the element the letter opened on, which has no face of its own.
             Pick(garamond);
             ASSERT_EQ(7u, faceOf("letter", "company"));
             mController->returnToPicker();
             mController->webViewDidFinishLoad();
             mController->templateClicked("poster");
         },
         "poster"},
        {"the poster reopened", [this] { mController->templateClicked("poster"); }, "poster"},
        {"the letter again", [this] { mController->templateClicked("letter"); }, "letter"},
        {"the mode left and entered again",
         [this]
         {
             mController->showWithMode(1);
             mController->showWithMode(PasteboardController::kPreviewMode_Templates);
         },
         "letter"},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.open();
        mView.calls.clear();
        mController->webViewDidFinishLoad();
        EXPECT_FALSE(mController->currentAppliedFontInfo().font) << "a pick outlived its template";
        const bool letter = std::string(step.shown) == "letter" && faceOf("letter", "company") != 0;
        // The letter's company line comes back in the pick; nothing else is set.
        EXPECT_EQ(letter ? "DejaVuSans|DejaVuSansCorvanta" : "", LastApplied("company"));
        EXPECT_EQ(letter ? 1u : 0u, mView.Named("applyFontToIdentifier").size());
        EXPECT_EQ(0u, faceOf("poster", "headline"));
        EXPECT_EQ(0u, faceOf("letter", "body"));
    }
    EXPECT_EQ(7u, faceOf("letter", "company"));
    EXPECT_TRUE(Held(7));

    // The control: a face picked in the template shown restyles its
    // selected element there.
    mController->templateClicked("poster");
    mController->webViewDidFinishLoad();
    mView.calls.clear();
    Pick(MakeFont(8, "Other"));
    EXPECT_EQ("DejaVuSans|DejaVuSansCorvanta", LastApplied("headline"));
    EXPECT_EQ(8u, faceOf("poster", "headline"));
    EXPECT_EQ(7u, faceOf("letter", "company"));
}

// Faces chosen while another mode shows (a row of the text previews, a tile
// for a web page's element), with a template open or the picker: entering
// the templates applies none of them; each template draws as it was left
// or as designed, and the preview list shows the selected element's face
// (none for one in the template's own font), so that the tile chosen
// elsewhere is a new pick when clicked here.
TEST_F(PasteboardControllerTest, FacesChosenInOtherModesLeaveEveryTemplateAsItWasLeft)
{
    mStrings->Set("Localizable", "WebPagesCannotDrawSubstitute", "no {0} for {1}");
    mStrings->Set("Localizable", "WebPageFormatType1", "Type 1");
    auto bookman = MakeFont(21, "URWBookman-Light");
    bookman->setFontType(kFontType_Postscript);
    const auto garamond = MakeFont(7, "Garamond-Italic", "Garamond Italic");

    struct SCase
    {
        const char* name;
        const char* open;      // the template current when the mode is left; null: the picker
        const char* element;   // its selected element
        bool elementHasAFace;  // given Garamond before the mode is left
    };
    const SCase cases[] = {
        {"letter, its company in Garamond", "letter", "company", true},
        {"poster as designed", "poster", "headline", false},
        {"the picker", nullptr, nullptr, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mController->showWithMode(PasteboardController::kPreviewMode_Templates);
        if (c.open)
        {
            mController->templateClicked(c.open);
            mController->webViewDidFinishLoad();
            if (c.elementHasAFace)
            {
                Click(c.element);
                Pick(garamond);
            }
        }
        mController->showWithMode(PasteboardController::kPreviewMode_Web);
        for (const auto& chosen : {bookman, MakeFont(8, "DejaVuSerif")})
        {
            mHost.selectedItems.push_back(chosen);
            PostListSelection(mHost.window(), chosen);
        }
        mView.calls.clear();
        mView.fontNote.clear();
        const int resets = mHost.previewResets;
        const size_t selections = mHost.selectedItems.size();

        mController->showWithMode(PasteboardController::kPreviewMode_Templates);
        // The font list announces its selection as it shows its list for the mode.
        PostListSelection(mHost.window(), bookman, nullptr);
        mController->webViewDidFinishLoad();
        if (c.elementHasAFace)
        {
            EXPECT_EQ("DejaVuSans|DejaVuSansCorvanta", LastApplied(c.element));
            EXPECT_EQ(1u, mView.Named("applyFontToIdentifier").size());
            ASSERT_EQ(selections + 1, mHost.selectedItems.size());
            EXPECT_EQ(7u, mHost.selectedItems.back()->coreAgentID());
        }
        else
        {
            EXPECT_TRUE(mView.Named("applyFontToIdentifier").empty());
            EXPECT_EQ(resets + 1, mHost.previewResets);
        }
        EXPECT_FALSE(mController->currentAppliedFontInfo().font);
        EXPECT_EQ("", mView.fontNote);
        EXPECT_TRUE(mController->isObserving());
        const auto faceOf = [this](const char* element) -> TUInt32
        {
            const auto map = mController->fontInfoByIdentifier();
            const auto entry = map ? map->find(element) : PasteboardController::TFontMap::iterator();
            return map && entry != map->end() && entry->second.font ? entry->second.font->coreAgentID() : 0;
        };
        if (c.open)
        {
            EXPECT_EQ(c.elementHasAFace ? 7u : 0u, faceOf(c.element));
        }

        // The control: a tile picked here is applied; on the picker it has
        // no element and no note.
        Pick(bookman);
        if (c.open)
        {
            EXPECT_EQ(21u, faceOf(c.element));
            EXPECT_EQ("no Type 1 for URWBookman-Light", mView.fontNote);
        }
        else
        {
            EXPECT_TRUE(mView.Named("applyFontToIdentifier").empty());
            EXPECT_EQ("", mView.fontNote);
        }
        mController->prepareToBeDeallocated();
        mController = PasteboardController::create(mSource, mActivations, &mHost, &mView);
    }
}

TEST_F(PasteboardControllerTest, ClickingAnElementShowsItsFontAndSizeWithoutApplyingAnything)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    Click("company");
    Pick(MakeFont(9, "Nine"));
    const size_t applied = mView.Named("applyFontToIdentifier").size();
    const size_t resets = mHost.previewResets;

    Click("body");  // no entry: the preview list's selection is cleared
    EXPECT_EQ(resets + 1, size_t(mHost.previewResets));
    EXPECT_FALSE(mHost.selectedItems.back());

    Click("company");
    ASSERT_TRUE(mHost.selectedItems.back());
    EXPECT_EQ(9u, mHost.selectedItems.back()->coreAgentID());
    EXPECT_EQ(18, mHost.sizeIndicator.back());
    EXPECT_EQ(std::optional<double>(18), mController->currentSize());
    EXPECT_EQ(applied, mView.Named("applyFontToIdentifier").size());
    EXPECT_TRUE(mController->isObserving());
}

// Faces picked for the letter's three elements in turn, then each selected
// again: the note line says what became of the face that element is drawn
// in (the format pages cannot draw, the twin drawn instead), whatever was
// picked since for another; through the picker, another mode and a reload
// too. No element, the picker, a face pages draw or a deleted face: nothing.
TEST_F(PasteboardControllerTest, EachElementsNoteFollowsTheFaceItIsDrawnIn)
{
    mStrings->Set("Localizable", "WebPagesCannotDrawSubstitute", "no {0} for {1}");
    mStrings->Set("Localizable", "WebPagesCannotDrawTwin", "{0} {1} as its {2} twin");
    mStrings->Set("Localizable", "WebPageFormatType1", "Type 1");
    mStrings->Set("Localizable", "WebPageFormatOpenType", "OpenType");
    const auto face = [](TUInt32 id, const char* name, TSInt32 type)
    {
        auto font = MakeFont(id, name);
        font->setFontType(type);
        return font;
    };
    const auto bookman = face(21, "URWBookman-Light", kFontType_Postscript);
    const auto italic = face(22, "C059-Italic", kFontType_Postscript);
    const auto italicOpenType = face(23, "C059-Italic", kFontType_OpenTypePostscript);
    mBridge->twins[22] = italicOpenType;
    struct SCase
    {
        const char* element;
        std::shared_ptr<FontProxy> picked;
        const char* note;
    };
    const SCase cases[] = {
        {"signature", bookman, "no Type 1 for URWBookman-Light"},
        {"company", italicOpenType, ""},
        {"body", italic, "Type 1 C059-Italic as its OpenType twin"},
    };
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    // The picker: a pick says nothing, there being no template.
    Pick(bookman);
    EXPECT_EQ("", mView.fontNote);
    mController->templateClicked("letter");
    mController->webViewDidFinishLoad();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " picked");
        Click(c.element);
        Pick(c.picked);
        EXPECT_EQ(c.note, mView.fontNote);
    }
    const auto eachAgain = [&](const char* after)
    {
        for (const SCase& c : cases)
        {
            Click(c.element);
            EXPECT_EQ(c.note, mView.fontNote) << c.element << " selected again, " << after;
        }
    };
    eachAgain("in turn");
    mController->elementDeselected();
    EXPECT_EQ("", mView.fontNote);

    mController->returnToPicker();
    EXPECT_EQ("", mView.fontNote);
    mController->templateClicked("letter");
    mController->webViewDidFinishLoad();
    eachAgain("after the picker");
    mController->showWithMode(1);
    EXPECT_EQ("", mView.fontNote);
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    // Opened again on its last element, the body.
    EXPECT_EQ("Type 1 C059-Italic as its OpenType twin", mView.fontNote);
    mController->webViewDidFinishLoad();
    eachAgain("after another mode");

    // A deleted face: the element falls back, and says nothing of it.
    Delete({21});
    Click("signature");
    EXPECT_EQ("", mView.fontNote);
}

// The Info button: its action tells the page, and while it is on every
// template page opened (another template, the same one after the picker or
// another mode) shows its info without another click.
TEST_F(PasteboardControllerTest, EveryPageOpenedWithTheInfoButtonOnShowsItsInfo)
{
    const auto infoCalls = [this]
    {
        std::vector<bool> on;
        for (const SPageCall& call : mView.Named("setShowInfo"))
            on.push_back(call.arguments.at(0).GetBool());
        return on;
    };
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    mController->webViewDidFinishLoad();
    EXPECT_TRUE(infoCalls().empty());
    mView.showInfoButton = true;
    mController->toggleShowInfo(true);
    EXPECT_TRUE(mController->showInfo());
    EXPECT_EQ(std::vector<bool>{true}, infoCalls());

    struct SCase
    {
        const char* name;
        std::function<void()> open;
    };
    const SCase cases[] = {
        {"another template", [this] { mController->templateClicked("poster"); }},
        {"the same after the picker",
         [this]
         {
             mController->returnToPicker();
             mController->webViewDidFinishLoad();
             mController->templateClicked("poster");
         }},
        {"the mode left and entered again",
         [this]
         {
             mController->showWithMode(1);
             mController->showWithMode(PasteboardController::kPreviewMode_Templates);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.open();
        mView.calls.clear();
        mController->webViewDidFinishLoad();
        EXPECT_EQ(std::vector<bool>{true}, infoCalls());
    }
    // The picker has no elements to tell of.
    mController->returnToPicker();
    mView.calls.clear();
    mController->webViewDidFinishLoad();
    EXPECT_TRUE(infoCalls().empty());
    // Off: the page is told, and the next page is not.
    mController->templateClicked("letter");
    mView.showInfoButton = false;
    mController->toggleShowInfo(false);
    EXPECT_EQ(std::vector<bool>{false}, infoCalls());
    mView.calls.clear();
    mController->webViewDidFinishLoad();
    EXPECT_TRUE(infoCalls().empty());
}

TEST_F(PasteboardControllerTest, DeletedFontsFallBackHereAndInRememberedTemplates)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("poster");
    Click("headline");
    Size(50);
    Pick(MakeFont(5, "Five"));
    mController->templateClicked("letter");
    Click("body");
    Size(20);
    Pick(MakeFont(5, "Five"));
    ASSERT_TRUE(Held(5));

    Delete({5});
    // The current page shows the fallback at once, at the entry's size.
    const std::string fallback = LastApplied("body");
    std::string postScriptName, family;
    ASSERT_TRUE(PasteboardController::fallbackFont(20, postScriptName, family));
    EXPECT_EQ(PasteboardController::escapePostScriptName(postScriptName) + "|" +
                  PasteboardController::pageFamilyName("", family),
              fallback);
    EXPECT_FALSE(mController->fontInfoByIdentifier()->at("body").font);
    EXPECT_EQ(20.0, *mController->fontInfoByIdentifier()->at("body").fontSize);
    // The remembered one keeps only its size; both holds went back.
    const auto poster = mController->rememberedFontMap("poster");
    EXPECT_FALSE(poster->at("headline").font);
    EXPECT_EQ(50.0, *poster->at("headline").fontSize);
    EXPECT_FALSE(Held(5));
    EXPECT_TRUE(mController->activeFontProxies().empty());
    EXPECT_FALSE(mController->currentAppliedFontInfo().font);
}

// A face deleted while another mode shows leaves the maps at once: its
// template, shown again, draws its element in the fallback at the entry's
// size and describes it by the page's own font, not the deleted face.
TEST_F(PasteboardControllerTest, AFontDeletedInAnotherModeFallsBackWhenItsTemplateIsShownAgain)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    Click("body");
    Size(20);
    Pick(MakeFont(5, "Five"));
    ASSERT_TRUE(Held(5));
    mController->showWithMode(0);
    mView.calls.clear();
    Delete({5});
    // The page not shown is not told; the hold goes back at once.
    EXPECT_TRUE(mView.Named("applyFontToIdentifier").empty());
    ASSERT_TRUE(mController->fontInfoByIdentifier()->count("body"));
    EXPECT_FALSE(mController->fontInfoByIdentifier()->at("body").font);
    EXPECT_EQ(20.0, *mController->fontInfoByIdentifier()->at("body").fontSize);
    EXPECT_FALSE(Held(5));

    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mView.calls.clear();
    mController->webViewDidFinishLoad();
    std::string postScriptName, family;
    ASSERT_TRUE(PasteboardController::fallbackFont(20, postScriptName, family));
    EXPECT_EQ(PasteboardController::escapePostScriptName(postScriptName) + "|" +
                  PasteboardController::pageFamilyName("", family),
              LastApplied("body"));
    std::string description;
    mController->fontDescriptionForIdentifier("body", [&](std::string text) { description = text; });
    mMainThread->RunPending();
    EXPECT_EQ("Nimbus Roman (Default), 20pt", description);
}

TEST_F(PasteboardControllerTest, FontDescriptionsAnswerAfterThePage)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    Click("body");
    Size(24);
    auto font = MakeFont(3, "Garamond-Italic", "Garamond Italic");
    mController->webSubstituteFont(font, "", 24, "body");
    Click("signature");
    Size(14);

    struct SCase
    {
        const char* element;
        const char* description;
    };
    const SCase cases[] = {
        {"body", "Garamond Italic, 24pt"},
        {"signature", "Nimbus Roman (Default), 14pt"},
        {"company", "Nimbus Roman (Default), 18pt"},  // no entry: the page's size
    };
    for (const SCase& c : cases)
    {
        std::optional<std::string> answer;
        mController->fontDescriptionForIdentifier(c.element, [&answer](std::string text) { answer = text; });
        ASSERT_TRUE(TurnUntil([&answer] { return answer.has_value(); })) << c.element;
        EXPECT_EQ(c.description, *answer) << c.element;
    }
    // A default format that gives nothing: "Default" alone.
    mStrings->Set("Localizable", "PasteboardDefaultFormat", "");
    std::optional<std::string> answer;
    mController->fontDescriptionForIdentifier("company", [&answer](std::string text) { answer = text; });
    ASSERT_TRUE(TurnUntil([&answer] { return answer.has_value(); }));
    EXPECT_EQ("Default", *answer);
}

TEST_F(PasteboardControllerTest, SaveAsSetListsEachElementsFont)
{
    mHost.workgroup = std::make_shared<WorkgroupProxy>();
    mHost.workgroup->setWorkgroupID(1);
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    // Sizes alone: the item is enabled, and nothing is made.
    Click("company");
    Size(30);
    EXPECT_TRUE(mController->menuState().saveAsSetEnabled);
    mController->saveAsSet();
    EXPECT_TRUE(mHost.createdSets.empty());
    EXPECT_TRUE(mAlerts->Shown().empty());

    // One font on two elements: listed twice.
    const auto font = MakeFont(4, "Four");
    mController->webSubstituteFont(font, "", 30, "company");
    mController->webSubstituteFont(font, "", 12, "body");
    mController->webSubstituteFont(MakeFont(6, "Six"), "", 12, "signature");
    mController->saveAsSet();
    ASSERT_EQ(1u, mHost.createdSets.size());
    EXPECT_EQ((std::vector<TUInt32>{4, 4, 6}), mHost.createdSets[0]);
    EXPECT_TRUE(mAlerts->Shown().empty());

    mHost.canAddSet = false;
    EXPECT_FALSE(mController->menuState().saveAsSetEnabled);
}

TEST_F(PasteboardControllerTest, PrintAddsTheHeaderThenOneSectionPerElementInPageOrder)
{
    mStrings->Set("Localizable", "PasteboardPrintBackground", "Background: {0}");
    mStrings->Set("Localizable", "NA", "n/a");
    mHost.foundries[11] = "Harbour Type";
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    auto font = MakeFont(3, "Garamond-Italic", "Garamond Italic");
    font->setFoundryID(11);
    font->setType("OpenType");
    font->setVersion("1.2");
    mController->webSubstituteFont(font, "", 24, "body");
    mView.page["getSelectableElementsForPrint"] = [](const std::vector<GDictValue>&)
    {
        return GDictValue::Array(
            {GDictValue::Array(
                 {GDictValue::String("company"), GDictValue::String("Nimbus Roman"), GDictValue::Double(28)}),
             GDictValue::Array({GDictValue::String("body"), GDictValue::String("Garamond"), GDictValue::Double(24)}),
             GDictValue::Array(
                 {GDictValue::String("signature"), GDictValue::String("Nimbus Roman"), GDictValue::Double(0)})});
    };
    mView.calls.clear();
    mController->print();
    ASSERT_TRUE(TurnUntil([this] { return !mView.printed.empty(); }));
    EXPECT_EQ("Stationery > Letter", mView.printed[0]);
    const std::vector<std::string> expected = {"clearPrintPage",  "setPrintHeader",  "getSelectableElementsForPrint",
                                               "addPrintSection", "addPrintSection", "addPrintSection"};
    EXPECT_EQ(expected, mView.Names());
    const auto header = mView.Named("setPrintHeader")[0].arguments;
    ASSERT_EQ(6u, header.size());
    EXPECT_EQ("Letter", *header[0].GetString());
    EXPECT_EQ("Background: rgba(255, 255, 255, 1.00)", *header[2].GetString());
    EXPECT_EQ("TressoryLumera", *header[5].GetString());

    const auto sections = mView.Named("addPrintSection");
    auto texts = [](const SPageCall& call)
    {
        std::vector<std::string> out;
        for (const GDictValue& v : call.arguments)
            out.push_back(v.GetString() ? *v.GetString() : std::to_string(static_cast<int>(v.GetDouble())));
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"company", "Company", "Nimbus Roman (Default), 28pt", "n/a", "n/a", "n/a",
                                        "n/a", "n/a", "Nimbus Roman", "28"}),
              texts(sections[0]));
    EXPECT_EQ((std::vector<std::string>{"body", "Body", "Garamond Italic, 24pt", "OpenType", "Harbour Type", "n/a",
                                        "Garamond Italic", "1.2", "Garamond", "24"}),
              texts(sections[1]));
    // No size known to the page: the list ends before the size.
    EXPECT_EQ(9u, sections[2].arguments.size());
    EXPECT_EQ("Nimbus Roman (Default)", *sections[2].arguments[2].GetString());
}

// A pick takes the face and leaves the selected element its own size,
// whichever element was clicked before: the letter's 12 pt company line
// clicked and given a face, then the poster opened on its 54 pt headline
// and a tile picked without a click there. Each case ends with the print's
// description of the headline.
TEST_F(PasteboardControllerTest, APickKeepsTheSelectedElementsOwnSize)
{
    mView.page["getTextSizeForIdentifier"] = [](const std::vector<GDictValue>& arguments)
    { return GDictValue::Double(*arguments.at(0).GetString() == "headline" ? 54 : 12); };
    struct SCase
    {
        const char* name;
        // A size set with the size control on the headline before.
        std::optional<double> headlineSize;
        const char* description;
    };
    const SCase cases[] = {
        {"the page's own size", std::nullopt, "Nine, 54pt"},
        {"the size set for the headline", 40, "Nine, 40pt"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mController->showWithMode(PasteboardController::kPreviewMode_Templates);
        if (c.headlineSize)
        {
            mController->templateClicked("poster");
            Size(*c.headlineSize);
        }
        mController->templateClicked("letter");
        Click("company");
        Pick(MakeFont(8, "Eight"));
        ASSERT_FALSE(LastApplied("company").empty());
        mController->templateClicked("poster");
        ASSERT_EQ(std::optional<std::string>("headline"), mController->selectedIdentifier());
        Pick(MakeFont(9, "Nine"));
        ASSERT_FALSE(LastApplied("headline").empty());
        // The size the page was told for the headline with the pick.
        const std::vector<SPageCall> sizes = mView.Named("setTextSizeForIdentifier");
        ASSERT_FALSE(sizes.empty());
        if (c.headlineSize)
        {
            ASSERT_EQ(2u, sizes.back().arguments.size());
            EXPECT_EQ(*c.headlineSize, sizes.back().arguments[0].GetDouble());
        }
        else
            EXPECT_TRUE(sizes.back().arguments.empty())
                << "the headline was given the size " << sizes.back().arguments[0].GetDouble();
        std::optional<std::string> answer;
        mController->fontDescriptionForIdentifier("headline", [&answer](std::string text) { answer = text; });
        ASSERT_TRUE(TurnUntil([&answer] { return answer.has_value(); }));
        EXPECT_EQ(c.description, *answer);
        mController->prepareToBeDeallocated();
        mController = PasteboardController::create(mSource, mActivations, &mHost, &mView);
    }
}
