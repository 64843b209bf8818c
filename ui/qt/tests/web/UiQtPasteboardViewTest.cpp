// The sample-template view on Qt WebEngine, drawn by X (Xvfb), on the
// shipped templates through the SDK's data facade: the picker page, a click
// in it reaching the view through the web channel, a template set up with
// colours and a face, the page's asynchronous answers, and the printed page
// with its header and sections (read back from a PDF with pdftotext).
// Pictures go to build/ui/screenshots/web/. Skipped without Xvfb.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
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
#include "UiQtXvfb.h"

namespace
{
const char* const kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// The two template calls of the data facade, as the bridge makes them.
class DataFacadeTemplates : public IPasteboardTemplateSource
{
public:
    explicit DataFacadeTemplates(GOrchidraDataFacade& data) : mData(data) {}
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
        description->Set(CoreAgentController::kPasteboardTemplateFilename, GDictValue::String(file));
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

class ReadyBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<ReadyBridge>
{
public:
    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        info = PreviewActivationInfo::create(font, weak_from_this());
        info->setActivationToken(1);
        return 0;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>&, bool) override { return 0; }
    std::vector<bool> cancelPendingPreviewActivationForFonts(const std::vector<std::shared_ptr<FontProxy>>& f) override
    {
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

class QuietHost : public IPasteboardHost
{
public:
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
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        shown.push_back(alert.messageText);
        if (done)
            done(0);
    }
};

bool Turn(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariant RunScript(QWebEngineView& view, const QString& script)
{
    QVariant result;
    bool answered = false;
    view.page()->runJavaScript(script, QWebEngineScript::MainWorld,
                               [&](const QVariant& value)
                               {
                                   result = value;
                                   answered = true;
                               });
    Turn([&] { return answered; });
    return result;
}

QString ScreenshotFile(const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/web";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

class UiQtPasteboardViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mXvfb.Start())
            GTEST_SKIP() << "Xvfb is not available";
        ::setenv("DISPLAY", mXvfb.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Chromium refuses its sandbox as root; the pages are our own files.
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
        static int argc = 1;
        static char name[] = "uiqt_web_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
        {
            // Qt WebEngine shares its OpenGL contexts with the widgets.
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
            new QApplication(argc, argv);
        }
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
        mController = PasteboardController::create(std::make_shared<DataFacadeTemplates>(*mData), mActivations, &mHost,
                                                   mView.get());
        mHost.controller = mController.get();
        mView->setController(mController);
        mView->setFontFileLookup([](const std::shared_ptr<FontProxy>&) { return std::string(kFaceFile); });
        QObject::connect(mView.get(), &PasteboardWebView::pageLoaded, [this](bool) { ++mLoads; });
        mView->show();
    }
    void TearDown() override
    {
        if (!mMainThread)
            return;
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
        return Turn([&] { return mLoads >= loads; }) &&
               Turn(
                   [&]
                   {
                       return RunScript(*mView->webView(),
                                        "document.documentElement.classList.contains('ready') && "
                                        "!!window.PasteboardController")
                           .toBool();
                   });
    }

    XvfbServer mXvfb;
    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<RecordingAlerts> mAlerts;
    boost::shared_ptr<GOrchidraFacade> mFacade;
    std::unique_ptr<GOrchidraDataFacade> mData;
    std::shared_ptr<PreviewActivationManager> mActivations;
    QuietHost mHost;
    std::unique_ptr<PasteboardWebView> mView;
    std::shared_ptr<PasteboardController> mController;
    int mLoads = 0;
};
}  // namespace

TEST_F(UiQtPasteboardViewTest, APickedTemplateIsStyledDescribedAndPrinted)
{
    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    ASSERT_TRUE(Turn([&] { return mLoads >= 1; }));
    ASSERT_TRUE(Turn([&] { return RunScript(*mView->webView(), "!!window.PasteboardController").toBool(); }));
    EXPECT_EQ(2, RunScript(*mView->webView(), "document.querySelectorAll('[data-template-id]').length").toInt());
    EXPECT_TRUE(mView->selectATemplateField()->isVisible());
    EXPECT_FALSE(mView->controlsContainer()->isVisible());
    // No context menu, no drops; the picker prints nothing and saves no set.
    EXPECT_EQ(Qt::NoContextMenu, mView->webView()->contextMenuPolicy());
    EXPECT_FALSE(mView->webView()->acceptDrops());
    mView->openMenu();
    ASSERT_EQ(2, mView->actionsMenu()->actions().size());
    EXPECT_FALSE(mView->actionsMenu()->actions()[0]->isEnabled());
    EXPECT_FALSE(mView->actionsMenu()->actions()[1]->isEnabled());
    mView->actionsMenu()->hide();
    Turn([] { return false; }, 300);
    EXPECT_TRUE(mView->grab().save(ScreenshotFile("picker.png")));

    // A click in the picker reaches the view through the channel.
    RunScript(*mView->webView(), "document.querySelector('[data-template-id=\"letterhead\"]').click()");
    ASSERT_TRUE(Turn([&] { return mController->templateIdentifier().has_value(); }));
    ASSERT_TRUE(WaitForLoad(2));
    EXPECT_EQ("Stationery > Letterhead", mView->templateField()->text().toStdString());
    EXPECT_TRUE(mView->controlsContainer()->isVisible());
    mView->openMenu();
    EXPECT_TRUE(mView->actionsMenu()->actions()[0]->isEnabled());
    mView->actionsMenu()->hide();
    EXPECT_EQ(5, RunScript(*mView->webView(), "document.querySelectorAll('.selectable').length").toInt());
    EXPECT_TRUE(RunScript(*mView->webView(),
                          "document.querySelector('[data-element=\"company\"]').classList.contains('selected')")
                    .toBool());

    // Colours and a face reach the page.
    mController->setBackgroundColor(SColorComponents{1, 1, 0.8, 1});
    mController->setForegroundColor(SColorComponents{0.2, 0, 0.4, 1});
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(1);
    font->setCached(true);
    font->setPostScriptName("DejaVuSerif");
    font->setMenuAKADisplayName("DejaVu Serif");
    font->setFamilyName("DejaVu Serif");
    font->setType("TrueType");
    mController->webSubstituteFont(font, "", 36, "company");
    ASSERT_TRUE(Turn(
        [&] { return RunScript(*mView->webView(), "document.fonts.check('12px DejaVuSerifCorvanta')").toBool(); }));
    EXPECT_EQ("rgb(255, 255, 204)",
              RunScript(*mView->webView(), "getComputedStyle(document.body).backgroundColor").toString().toStdString());
    EXPECT_EQ("48px", RunScript(*mView->webView(),
                                "getComputedStyle(document.querySelector('[data-element=\"company\"]')).fontSize")
                          .toString()
                          .toStdString());
    Turn([] { return false; }, 300);
    EXPECT_TRUE(mView->grab().save(ScreenshotFile("template.png")));

    // The page asks for a description; the answer comes after the page's own.
    RunScript(*mView->webView(),
              "window.__description = null; window.PasteboardController."
              "fontDescriptionForIdentifier('company', function (text) { window.__description = "
              "text; })");
    QString description;
    ASSERT_TRUE(Turn(
        [&]
        {
            description = RunScript(*mView->webView(), "window.__description").toString();
            return !description.isEmpty();
        }));
    EXPECT_EQ("DejaVu Serif, 36pt", description.toStdString());

    // Print: header and sections in the page, then the PDF of it.
    mController->print();
    ASSERT_TRUE(Turn(
        [&] {
            return RunScript(*mView->webView(), "document.querySelectorAll('#print-page section').length").toInt() == 5;
        }));
    const QString pdf = QDir(QString(FM_UI_SCREENSHOTS) + "/web").filePath("letterhead.pdf");
    bool written = false;
    QObject::connect(mView->webView()->page(), &QWebEnginePage::pdfPrintingFinished,
                     [&](const QString&, bool ok) { written = ok; });
    mView->webView()->page()->printToPdf(pdf);
    ASSERT_TRUE(Turn([&] { return written; }));
    const std::string command = "pdftotext '" + pdf.toStdString() + "' -";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, read);
        ::pclose(pipe);
    }
    for (const char* expected :
         {"Stationery > Letterhead", "TressoryLumera", "Company name", "DejaVu Serif, 36pt", "Bitstream", "Signature"})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
    EXPECT_TRUE(mAlerts->shown.empty());
}
