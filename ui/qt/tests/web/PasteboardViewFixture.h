#pragma once

// The sample-template view's fixture on Qt WebEngine, drawn by X (Xvfb): the
// real SDK's data facade over the shipped templates, a preview bridge whose
// activations are ready at once on a DejaVu face, a host that passes the
// colours on, and alerts recorded. A test is skipped without Xvfb.

#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "FontProxies.h"
#include "GMainThread.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "IAlertPresenter.h"
#include "IPreviewActivationBridge.h"
#include "PasteboardController.h"
#include "PasteboardWebView.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "UiQtWebEngine.h"

namespace PasteboardViewFixtures
{
// Both the bridge and the view's file lookup answer with this path whatever font is asked for, so
// fonts in a test differ by id and names, not by the face drawn.
inline const char* const kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// The two template calls of the data facade, as the bridge makes them.
class DataFacadeTemplates : public IPasteboardTemplateSource
{
public:
    // The facade is held by reference and must outlive every call made here; TearDown therefore
    // drops the controller before it.
    explicit DataFacadeTemplates(GOrchidraDataFacade& data) : mData(data) {}
    // Templates described without their file name, as a broken one is.
    std::set<std::string> withoutFileName;
    // A non-zero facade code becomes nullopt, and the code itself reaches the caller only if it
    // passed an error to fill.
    std::optional<std::string> getPasteboardPickerFilePath(TError* error) override
    {
        std::string path;
        const TUInt32 code = mData.GetPasteboardPickerFilePath("en", path);
        if (code != 0)
        {
            if (error)
                *error = GCoreAgentError{code, "", ""};
            return std::nullopt;
        }
        return path;
    }
    // A failed lookup returns the still empty dictionary, not null, so the code in error is what
    // tells failure from a description.
    GDictionaryPtr getPasteboardTemplateForIdentifier(const std::string& identifier, TError* error) override
    {
        GDictionaryPtr description = GDictionary::Make();
        std::string file, category, title, selection;
        std::map<std::string, std::string> elements;
        const TUInt32 code =
            mData.GetPastebordTemplateForIdentifier(identifier, "en", file, category, title, elements, selection);
        if (code != 0)
        {
            if (error)
                *error = GCoreAgentError{code, "", ""};
            return description;
        }
        // The key stays present with an empty value for a listed template: with withoutFileName =
        // {"poster"}, "poster" gets "" while "letterhead" keeps its file.
        description->Set(CoreAgentController::kPasteboardTemplateFilename,
                         GDictValue::String(withoutFileName.count(identifier) ? std::string() : file));
        description->Set(CoreAgentController::kPasteboardTemplateCategory, GDictValue::String(category));
        description->Set(CoreAgentController::kPasteboardTemplateTitle, GDictValue::String(title));
        description->Set(CoreAgentController::kPasteboardDefaultSelection, GDictValue::String(selection));
        GDictionaryPtr map = GDictionary::Make();
        for (const auto& [id, name] : elements)
            map->Set(id, GDictValue::String(name));
        description->Set(CoreAgentController::kPasteboardElements, GDictValue::Dictionary(map));
        return description;
    }

private:
    GOrchidraDataFacade& mData;
};

// The library face the tests set on a template element.
inline std::shared_ptr<FontProxy> DejaVuSerifFont()
{
    auto font = std::make_shared<FontProxy>();
    // The activation manager finds activations by this id, so a second font in the same test needs
    // another id, as 11 and 12 do in the states tests.
    font->setCoreAgentID(1);
    font->setCached(true);
    font->setPostScriptName("DejaVuSerif");
    font->setMenuAKADisplayName("DejaVu Serif");
    font->setFamilyName("DejaVu Serif");
    font->setType("TrueType");
    return font;
}

// Has to be owned by a shared_ptr, since weak_from_this yields an empty pointer otherwise.
class ReadyBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<ReadyBridge>
{
public:
    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        // The info gets only a weak reference to the bridge, so it does not keep the bridge alive.
        info = PreviewActivationInfo::create(font, weak_from_this());
        info->setActivationToken(1);
        return 0;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>&, bool) override { return 0; }
    std::vector<bool> cancelPendingPreviewActivationForFonts(const std::vector<std::shared_ptr<FontProxy>>& f) override
    {
        // One answer for each font passed in, in the same order; an empty request gives an empty
        // result.
        return std::vector<bool>(f.size(), true);
    }
    void fontPreviewProcessQuitting() override {}
    bool googleWebFontsEnabled() override { return false; }
    TUInt32 activatedFontFile(TUInt64, std::string& path) override
    {
        path = kFaceFile;
        return 0;
    }
    const void* notificationSender() const override { return this; }
};

// Only the two preview colour setters act, handing the colour to the controller; the other calls
// do nothing or give a fixed answer.
class QuietHost : public IPasteboardHost
{
public:
    // Not owned, and null until SetUp has created the controller, which itself needs the host
    // first. The colour setters check it because of that gap.
    PasteboardController* controller = nullptr;
    void cancelOperation() override {}
    SColorComponents defaultTextColor() override { return {0, 0, 0, 1}; }
    SColorComponents defaultBackgroundColor() override { return {1, 1, 1, 1}; }
    void setPreviewTextColor(const SColorComponents& c) override
    {
        if (controller)
            controller->setForegroundColor(c);
    }
    void setPreviewBackgroundColor(const SColorComponents& c) override
    {
        if (controller)
            controller->setBackgroundColor(c);
    }
    void setColorAndSizeControlsVisible(bool) override {}
    void repositionPreviewModePopUp() override {}
    void selectPreviewItem(const std::shared_ptr<FontProxy>&) override {}
    void resetPreviewSelection() override {}
    void changeFontSizeIndicator(TSInt32) override {}
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return nullptr; }
    bool canAddSetToWorkgroup(const std::shared_ptr<WorkgroupProxy>&) override { return false; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupProxyForItem(const std::shared_ptr<FontProxy>&, TUInt32) override
    {
        return nullptr;
    }
    bool canAddSelectedFontToNewSetInWorkgroup(TSInt32, TSInt32) override { return false; }
    bool validCopyFromSourceWorkgroup(const std::shared_ptr<WorkgroupProxy>&,
                                      const std::shared_ptr<WorkgroupProxy>&) override
    {
        return false;
    }
    bool createANewStaticSet(const std::vector<TUInt32>&) override { return false; }
    std::optional<std::string> foundryWithID(TUInt32) override { return std::string("Bitstream"); }
    std::optional<std::string> classificationWithID(TUInt32) override { return std::nullopt; }
    // An identity, not a real window: tests post font selections with this address as the sender.
    // It must not be cast to a widget.
    void* window() override { return this; }
};

class RecordingAlerts : public IAlertPresenter
{
public:
    std::vector<std::string> shown;
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert.messageText);
        return 0;
    }
    // Recorded before done runs, so the callback already finds the message in shown. The sheet is
    // answered with 0 before this call returns, with no event loop turn between.
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        shown.push_back(alert.messageText);
        if (done)
            done(0);
    }
};

inline QString ScreenshotFile(const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/web";
    // Creates missing parent folders too and succeeds if the folder exists; saving an image would
    // not create them.
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

class UiQtPasteboardViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any other Qt object is made. The skip returns from SetUp at once, leaving
        // mMainThread null for TearDown to notice.
        if (!UiQtStartWebEngineApplication())
            GTEST_SKIP() << "Xvfb is not available";
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        ASSERT_TRUE(GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS));
        mAlerts = std::make_shared<RecordingAlerts>();
        GAlertPresenter::Install(mAlerts);
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mFacade));
        mData = std::make_unique<GOrchidraDataFacade>(mFacade);
        mActivations = PreviewActivationManager::create(std::make_shared<ReadyBridge>());
        mView = std::make_unique<PasteboardWebView>();
        mView->resize(900, 700);
        mTemplates = std::make_shared<DataFacadeTemplates>(*mData);
        // Controller and view need each other: the controller takes a plain view pointer here, and
        // the view gets the controller just below, before it is shown.
        mController = PasteboardController::create(mTemplates, mActivations, &mHost, mView.get());
        mHost.controller = mController.get();
        mView->setController(mController);
        mView->setFontFileLookup([](const std::shared_ptr<FontProxy>&) { return std::string(kFaceFile); });
        // Counts every finished load, whatever its success flag says.
        QObject::connect(mView.get(), &PasteboardWebView::pageLoaded, [this](bool) { ++mLoads; });
        mView->show();
    }
    void TearDown() override
    {
        if (!mMainThread)
            return;
        // The controller lets go while the view, activations and facade still exist; each is then
        // released ahead of what it was built on.
        mController->prepareToBeDeallocated();
        mView.reset();
        mController.reset();
        mActivations->prepareToBeDeallocated();
        mData.reset();
        (void)GOrchidraFacade::DeleteInstance(mFacade);
        GAlertPresenter::Install(nullptr);
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }

    // The page's rebuild has run, so every call of the load reached it.
    bool WaitForLoad(int loads)
    {
        // loads is the total since SetUp, not the number still to come: picker 1, template 2,
        // picker again 3. The script is asked only once the count is reached, as the page being
        // left could otherwise answer for the new one.
        return UiQtTurn([&] { return mLoads >= loads; }) &&
               UiQtTurn(
                   [&]
                   {
                       return UiQtRunScript(*mView->webView(),
                                            "document.documentElement.classList.contains('ready') && "
                                            "!!window.PasteboardController")
                           .toBool();
                   });
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<RecordingAlerts> mAlerts;
    boost::shared_ptr<GOrchidraFacade> mFacade;
    std::unique_ptr<GOrchidraDataFacade> mData;
    std::shared_ptr<DataFacadeTemplates> mTemplates;
    std::shared_ptr<PreviewActivationManager> mActivations;
    // Declared ahead of the controller, which holds its address, so it is destroyed after it.
    QuietHost mHost;
    std::unique_ptr<PasteboardWebView> mView;
    std::shared_ptr<PasteboardController> mController;
    int mLoads = 0;
};
}  // namespace PasteboardViewFixtures
