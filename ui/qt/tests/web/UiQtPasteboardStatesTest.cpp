// The sample-template view's states on Qt WebEngine, drawn by X (Xvfb), on
// the shipped templates through the SDK's data facade: the splash on a
// user's first page only, the holds a template's fonts keep in the preview
// activation cache, a deleted font falling back in the page, and a template
// described without its file name, which alerts and keeps the picker.
// Skipped without Xvfb.

#include <gtest/gtest.h>

#include <QLabel>

#include "FontPreviewController.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "PasteboardViewFixture.h"
#include "ProxyCacheController.h"

using namespace PasteboardViewFixtures;

namespace
{
class UiQtPasteboardStatesTest : public UiQtPasteboardViewTest
{
protected:
    std::shared_ptr<FontProxy> Font(TUInt32 id, const char* postScriptName, const char* family)
    {
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(id);
        font->setCached(true);
        font->setPostScriptName(postScriptName);
        font->setMenuAKADisplayName(family);
        font->setFamilyName(family);
        font->setType("TrueType");
        return font;
    }
    // The preview list's pick, as the preview list posts it.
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
    void Delete(TUInt32 id)
    {
        GNotification notification;
        notification.name = PreviewActivationManager::kNotification_FontsDeleted;
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set(PreviewActivationManager::kFontsDeletedNotificationKey,
                                   GDictValue::Array({GDictValue::UInt32(id)}));
        GNotificationCenter::Default().Post(notification);
    }
    bool Held(TUInt32 id)
    {
        const auto info = mActivations->activatedInfo(id);
        return info && info->isUsedInPasteboard();
    }
    QString Script(const QString& script) { return UiQtRunScript(*mView->webView(), script).toString(); }
    QString SplashDisplay()
    {
        return Script(
            "document.getElementById('splash') ? "
            "getComputedStyle(document.getElementById('splash')).display : 'absent'");
    }
    bool PickerShown()
    {
        return UiQtTurn([&]
                        { return Script("String(document.querySelectorAll('[data-template-id]').length)") == "2"; });
    }
    // A click in the page, reaching the view through the channel.
    void ClickInPage(const QString& selector)
    {
        ASSERT_TRUE(
            UiQtTurn([&] { return UiQtRunScript(*mView->webView(), "!!window.PasteboardController").toBool(); }));
        UiQtRunScript(*mView->webView(), "document.querySelector('" + selector + "').click()");
    }
    QString ElementFamily(const char* element)
    {
        return Script(
            QString("getComputedStyle(document.querySelector('[data-element=\"%1\"]')).fontFamily").arg(element));
    }
};
}  // namespace

TEST_F(UiQtPasteboardStatesTest, TheSplashShowsOnTheFirstPageOnly)
{
    ASSERT_EQ(0u, GUserDefaults::Standard().SetBool(PasteboardController::kSplashScreenShownKey, false));
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 1; }));
    ASSERT_TRUE(PickerShown());
    ASSERT_TRUE(UiQtTurn([&] { return SplashDisplay() == "block"; })) << SplashDisplay().toStdString();
    EXPECT_TRUE(GUserDefaults::Standard().GetBool(PasteboardController::kSplashScreenShownKey, false));

    ClickInPage("[data-template-id=\"poster\"]");
    ASSERT_TRUE(WaitForLoad(2));
    EXPECT_EQ("none", SplashDisplay().toStdString());
    mController->returnToPicker();
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 3; }));
    ASSERT_TRUE(PickerShown());
    ASSERT_TRUE(UiQtTurn([&] { return SplashDisplay() == "none"; })) << SplashDisplay().toStdString();
    EXPECT_TRUE(mAlerts->shown.empty());
}

TEST_F(UiQtPasteboardStatesTest, TemplateFontsHoldTheirActivationsUntilReplacedOrDeleted)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 1; }));
    ASSERT_TRUE(PickerShown());
    ClickInPage("[data-template-id=\"letterhead\"]");
    ASSERT_TRUE(WaitForLoad(2));

    ClickInPage("[data-element=\"body\"]");
    ASSERT_TRUE(UiQtTurn([&] { return mController->selectedIdentifier() == std::optional<std::string>("body"); }));
    const auto serif = Font(11, "DejaVuSerif", "DejaVu Serif");
    Pick(serif);
    Pick(serif);
    ASSERT_TRUE(UiQtTurn([&] { return ElementFamily("body").contains("DejaVuSerifCorvanta"); }))
        << ElementFamily("body").toStdString();
    ASSERT_TRUE(Held(11));
    const TSInt32 held = mActivations->activatedInfo(11)->refCount();

    // Another font on the same element gives the first hold back (the
    // stand-in activation gives every font the same face file).
    Pick(Font(12, "DejaVuSerifCondensed", "DejaVu Serif Condensed"));
    ASSERT_EQ(12u, mController->fontInfoByIdentifier()->at("body").font->coreAgentID());
    EXPECT_FALSE(Held(11));
    EXPECT_LT(mActivations->activatedInfo(11)->refCount(), held);
    EXPECT_TRUE(Held(12));

    // Back in the picker the template's fonts stay held for its return.
    mController->returnToPicker();
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 3; }));
    EXPECT_TRUE(Held(12));
    ClickInPage("[data-template-id=\"letterhead\"]");
    ASSERT_TRUE(WaitForLoad(4));
    ASSERT_TRUE(UiQtTurn([&] { return ElementFamily("body").contains("DejaVuSerifCorvanta"); }));

    // A deleted font: the page falls back at once and the hold goes back.
    Delete(12);
    ASSERT_TRUE(UiQtTurn([&] { return !ElementFamily("body").contains("DejaVuSerifCorvanta"); }))
        << ElementFamily("body").toStdString();
    EXPECT_FALSE(Held(12));
    EXPECT_FALSE(mController->fontInfoByIdentifier()->at("body").font);
    EXPECT_TRUE(mAlerts->shown.empty());
}

TEST_F(UiQtPasteboardStatesTest, ATemplateWithoutItsFileNameAlertsAndKeepsThePicker)
{
    mTemplates->withoutFileName = {"poster"};
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 1; }));
    ASSERT_TRUE(PickerShown());
    ClickInPage("[data-template-id=\"poster\"]");
    ASSERT_TRUE(UiQtTurn([&] { return !mAlerts->shown.empty(); }));
    EXPECT_EQ(std::vector<std::string>{GLocalizedStrings::Get("ErrorLoadingPasteboardTemplate")}, mAlerts->shown);
    UiQtTurn([] { return false; }, 500);
    EXPECT_EQ(1, mLoads);
    EXPECT_TRUE(PickerShown());
    EXPECT_FALSE(mController->templateIdentifier());
    EXPECT_TRUE(mView->selectATemplateField()->isVisible());
    EXPECT_FALSE(mView->controlsContainer()->isVisible());

    // Coming back to the mode shows the picker again, with no alert.
    mController->showWithMode(0);
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(UiQtTurn([&] { return mLoads >= 2; }));
    EXPECT_TRUE(PickerShown());
    EXPECT_EQ(1u, mAlerts->shown.size());
    // The other template still opens.
    ClickInPage("[data-template-id=\"letterhead\"]");
    ASSERT_TRUE(WaitForLoad(3));
    EXPECT_EQ("letterhead", mController->templateIdentifier().value_or(""));
}
