// The preview area's two web modes in the window as the program builds it,
// drawn by X (Xvfb) against the real Typewarden with DejaVu and Liberation
// faces in the sandboxed vault and a page server on 127.0.0.1 (every other
// host name unresolved): text mode, then the web-page preview (the page
// loads, a face picked in the lists styles the page's selection through its
// FontFace, the page prints to PDF on the printer given), then the sample
// templates (a template picked in the picker shows the face on its
// selected element and prints), then text mode again with the previews
// back in their place. Teardown ends both controllers with the window
// controller's. Pictures in build/ui/screenshots/web/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "CoreAgentController.h"
#include "FontOutlineTableView.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GTeardownTable.h"
#include "GUserDefaults.h"
#include "LibraryOutlineView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "OperationQueue.h"
#include "PasteboardController.h"
#include "PasteboardWebView.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "PreviewPrinter.h"
#include "ProxyCacheController.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowRightSide.h"
#include "ShellWindowWebViews.h"
#include "UiQtAgentFaces.h"
#include "UiQtWebPreviewSupport.h"
#include "WebPreviewController.h"
#include "WebPreviewView.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;
typedef PreviewConfigController PCC;

QString Picture(const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/web";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

bool Save(QWidget& widget, const char* name)
{
    UiQtTurn([] { return false; }, 400);
    return widget.grab().save(Picture(name));
}

int PdfPages(const QString& file)
{
    QProcess info;
    info.start("pdfinfo", {file});
    if (!info.waitForFinished(20000))
        return -1;
    return QString::fromUtf8(info.readAllStandardOutput()).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
}

const char* const kFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"};
const char* const kShown[] = {"DejaVuSans", "DejaVuSerif", "LiberationSerif", "LiberationMono"};
}  // namespace

class UiQtWindowWebModesTest : public UiQtScreenshotTest
{
protected:
    void TearDown() override
    {
        if (mController)
            GTeardownTable::Run();
        GTeardownTable::ResetForTesting();
        delete mWindow;
        mWindow = nullptr;
        mController.reset();
        OperationQueue::prepareToBeDeallocated();
        CoreAgentController::setProxyCacheFactory(nullptr);
        GUserDefaults::Standard().Remove(WebPreviewController::kRecentURLsKey);
        UiQtScreenshotTest::TearDown();
    }

    // What the font list and the preview list post when their selection
    // changes: the items as one shared list, each list as the sender.
    void PickInList(const std::shared_ptr<FontProxy>& font)
    {
        auto items = std::make_shared<const TMainWindowItemList>(TMainWindowItemList{font});
        GDictionaryPtr info = GDictionary::Make();
        info->Set(FontPreviewController::kFontsArrayKey, GDictValue::Object(items));
        info->Set(FontPreviewController::kFontsSelectedOrAllArrayKey, GDictValue::Object(items));
        GNotification notification;
        notification.name = FontPreviewController::kFontSelectedNotification;
        notification.sender = &mListToken;
        notification.userInfo = info;
        GNotificationCenter::Default().Post(notification);
    }
    void SwitchTo(TSInt32 mode)
    {
        QComboBox* modes = mPreviews.panel->modePopUp();
        modes->setCurrentIndex(modes->findData(mode));
        emit modes->activated(modes->currentIndex());
        ASSERT_TRUE(UiQtTurn([&] { return mPreviews.config->currentPreviewMode() == mode; }, 10000));
    }
    // The window as the program makes it, shown; its library panes, null
    // when it could not be made.
    ShellWindowLibraries* MakeWindow(const std::shared_ptr<CoreAgentController>& bridge, QPrinter& printer)
    {
        mController = MainWindowController::createSharedInstance(bridge);
        if (!mController)
            return nullptr;
        mWindow = new MainWindow(mController);
        mController->setView(std::shared_ptr<IMainWindowView>(mWindow, [](IMainWindowView*) {}));
        GMainWindowContext::Install(mController);
        ShellWindowLibraries& libraries = ShellWindowLibraries::install(*mWindow, mController);
        mWindow->resize(1200, 800);
        mPreviews = MakeShellWindowPreviewPane(*mWindow, printer);
        if (mPreviews.view == nullptr)
            return nullptr;
        mController->awakeFromNib();
        mWindow->show();
        return QTest::qWaitForWindowExposed(mWindow) ? &libraries : nullptr;
    }
    QWidget* Slot(const char* name) { return mWindow->findChild<QWidget*>(name); }
    ShellWindowWebViews* WebViews()
    {
        return static_cast<ShellWindowWebViews*>(mWindow->findChild<QObject*>("shellWindowWebViews"));
    }

    std::shared_ptr<MainWindowController> mController;
    MainWindow* mWindow = nullptr;
    SShellPreviewPane mPreviews;
    int mListToken = 0;
};

TEST_F(UiQtWindowWebModesTest, TextThenWebPageThenTemplatesThenTextAgain)
{
    for (const char* face : kFaces)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    const std::string pageURL = server.Url("/page.html");
    GUserDefaults::Standard().SetString(PCC::kPreferencesPreviewKey_ModePrefKey, "3");
    // The page the web preview starts at: the newest recent address.
    GDictionary recent;
    recent.Set("0", GDictValue::String(pageURL));
    ASSERT_EQ(0u, GUserDefaults::Standard().SetDictionary(WebPreviewController::kRecentURLsKey, recent));

    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    std::map<std::string, std::shared_ptr<FontProxy>> faces =
        UiQtAddFaces(*bridge, std::vector<std::string>(std::begin(kFaces), std::end(kFaces)),
                     std::vector<std::string>(std::begin(kShown), std::end(kShown)), "WebModes");
    for (const char* name : kShown)
        ASSERT_TRUE(faces.count(name)) << name;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ShellWindowLibraries* made = MakeWindow(bridge, printer);
    ASSERT_NE(made, nullptr);
    ShellWindowLibraries& libraries = *made;

    // The library's faces in the font list.
    LibraryOutlineView* list = libraries.libraryList();
    TSInt64 row = -1;
    TUInt32 libraryID = 0;
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            for (TSInt64 r = 0; r < list->numberOfRows(); ++r)
                if (const auto item = list->itemAtRow(r);
                    item && item->kind() == GItem::kItem_WorkgroupProxy &&
                    std::static_pointer_cast<WorkgroupProxy>(item)->name() == "WebModes")
                {
                    row = r;
                    libraryID = std::static_pointer_cast<WorkgroupProxy>(item)->workgroupID();
                }
            return row >= 0;
        },
        20000));
    list->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->indexOfRow(row).siblingAtColumn(1)).center());
    NListView& previewList = mPreviews.view->listView()->list();

    // Text mode: the previews in their place, no web view made yet.
    ShellWindowWebViews* webViews = WebViews();
    ASSERT_NE(webViews, nullptr);
    EXPECT_EQ(webViews->webPreviewView(), nullptr);
    EXPECT_EQ(webViews->templateView(), nullptr);
    EXPECT_EQ(mPreviews.view->parentWidget(), Slot("previewPaneScrollView"));

    // ---- The web-page preview ----
    SwitchTo(PCC::kPreviewMode_WebPage);
    WebPreviewView* web = webViews->webPreviewView();
    ASSERT_NE(web, nullptr);
    int loads = 0;
    QObject::connect(web, &WebPreviewView::pageLoaded, [&](bool) { ++loads; });
    EXPECT_TRUE(web->isVisible());
    EXPECT_EQ(webViews->templateView(), nullptr);
    EXPECT_TRUE(Slot("previewPaneScrollView")->isAncestorOf(web));
    // The thumbnails over the font list.
    EXPECT_EQ(mPreviews.view->parentWidget(), Slot("bottomSplitSubview"));
    EXPECT_TRUE(mPreviews.view->isVisible());
    EXPECT_FALSE(libraries.fontList()->isVisible());
    EXPECT_TRUE(UiQtTurn([&] { return previewList.numberOfRows() == 4; }, 20000))
        << previewList.numberOfRows() << " thumbnails";
    QWebEngineView& page = *web->webView();
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page, "!!(window.__webPreviewEngine||{}).ready").toBool() &&
                   WebPreviewQt::RunScript(page, "!!document.getElementById('para')").toBool();
        },
        30000));
    EXPECT_EQ(QUrl(QString::fromStdString(pageURL)), page.url());
    const double fallbackWidth = WebPreviewQt::RunScript(page,
                                                         "(function(){var r=document.createRange();"
                                                         "r.selectNodeContents(document.getElementById('para'));"
                                                         "return r.getBoundingClientRect().width;})()")
                                     .toDouble();

    // The panel's Select Body button selects in the page; a face picked in
    // the lists is activated, reaches the page as a FontFace and styles it.
    auto* selectBody = mPreviews.panel->findChild<QPushButton*>("webPreviewSelectBody");
    ASSERT_NE(selectBody, nullptr);
    selectBody->click();
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page,
                                           "(function(){var s=window.__webPreviewEngine.selection();"
                                           "return s.length==1&&s[0]===document.body;})()")
                .toBool();
        },
        10000));
    PickInList(faces["DejaVuSerif"]);
    ASSERT_TRUE(UiQtTurn(
        [&] {
            return WebPreviewQt::RunScript(page, "document.body.style.fontFamily")
                .toString()
                .contains("DejaVuSerifCorvanta");
        },
        30000));
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page,
                                           "Array.from(document.fonts).some(function(f){return "
                                           "f.family.replace(/\"/g,'')==='DejaVuSerifCorvanta'&&"
                                           "f.status==='loaded';})")
                .toBool();
        },
        30000));
    EXPECT_TRUE(WebPreviewQt::RunScript(page, "document.fonts.check('16px \"DejaVuSerifCorvanta\"')").toBool());
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page,
                                           "(function(){var r=document.createRange();"
                                           "r.selectNodeContents(document.getElementById('para'));"
                                           "return r.getBoundingClientRect().width;})()")
                       .toDouble() != fallbackWidth;
        },
        10000));
    EXPECT_TRUE(Save(*mWindow, "window-web-page-mode.png"));

    // A Liberation face picked next replaces it on the same selection.
    PickInList(faces["LiberationMono"]);
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page, "document.body.style.fontFamily")
                       .toString()
                       .contains("LiberationMonoCorvanta") &&
                   WebPreviewQt::RunScript(page,
                                           "Array.from(document.fonts).some(function(f){return "
                                           "f.family.replace(/\"/g,'')==='LiberationMonoCorvanta'&&"
                                           "f.status==='loaded';})")
                       .toBool();
        },
        30000));

    // The window's print prints the page on the printer given.
    const QString webPdf = Picture("window-web-page.pdf");
    QFile::remove(webPdf);
    printer.setOutputFileName(webPdf);
    bool printed = false;
    QObject::connect(web, &WebPreviewView::printed, [&](bool ok) { printed = ok; });
    // Paint mode: a click on another element applies the face picked last,
    // whose activation the agent may have answered later.
    web->paintFontsModeButton()->click();
    ASSERT_TRUE(web->isPaintButtonOn());
    const QVariantList centre =
        WebPreviewQt::RunScript(page,
                                "(function(){var r=document.getElementById('para').getBoundingClientRect();"
                                "return [r.left+r.width/2,r.top+r.height/2];})()")
            .toList();
    ASSERT_EQ(2, centre.size());
    const QPoint at(centre[0].toInt(), centre[1].toInt());
    QWidget* target = page.focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page, "document.getElementById('para').style.fontFamily")
                .toString()
                .contains("LiberationMonoCorvanta");
        },
        20000));
    web->paintFontsModeButton()->click();

    // The window's Print command, as its menu item sends it.
    ASSERT_TRUE(mController->previewPrinter());
    EXPECT_TRUE(mController->previewPrinter()->shouldAllowPreviewPaneToBePrinted());
    mController->previewPrinter()->print();
    ASSERT_TRUE(UiQtTurn([&] { return printed; }, 60000));
    EXPECT_GE(PdfPages(webPdf), 1);

    // ---- The sample templates ----
    SwitchTo(PCC::kPreviewMode_TemplateComp);
    PasteboardWebView* templates = webViews->templateView();
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(templates->isVisible());
    EXPECT_FALSE(web->isVisible());
    EXPECT_TRUE(Slot("previewPaneScrollView")->isAncestorOf(templates));
    EXPECT_EQ(mPreviews.view->parentWidget(), Slot("bottomSplitSubview"));
    QWebEngineView& sheet = *templates->webView();
    auto inPage = [&](const QString& script) { return UiQtRunScript(sheet, script); };
    ASSERT_TRUE(UiQtTurn(
        [&]
        { return inPage("!!window.PasteboardController && !!document.querySelector('[data-template-id]')").toBool(); },
        30000));
    // The picker cannot be printed.
    EXPECT_FALSE(mController->previewPrinter()->shouldAllowPreviewPaneToBePrinted());
    inPage("document.querySelector('[data-template-id=\"letterhead\"]').click()");
    const std::shared_ptr<PasteboardController> pasteboard = webViews->templateController();
    ASSERT_TRUE(UiQtTurn([&] { return pasteboard->templateIdentifier() == std::string("letterhead"); }, 20000));
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return inPage(
                       "(function(){var e=document.querySelector('[data-element=\"company\"]');"
                       "return document.documentElement.classList.contains('ready')&&!!e&&"
                       "e.classList.contains('selected');})()")
                .toBool();
        },
        30000));
    EXPECT_TRUE(mController->previewPrinter()->shouldAllowPreviewPaneToBePrinted());
    // The selected face shows on the selected element.
    PickInList(faces["DejaVuSerif"]);
    // Its FontFace, made from the activated face's file, has loaded.
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return inPage(
                       "Array.from(document.fonts).some(function(f){return "
                       "f.family.replace(/\"/g,'')==='DejaVuSerifCorvanta'&&f.status==='loaded';})")
                .toBool();
        },
        30000))
        << inPage("JSON.stringify(Array.from(document.fonts).map(function(f){return f.family+' '+f.status;}))")
               .toString()
               .toStdString();
    // At the page's own size: no size was known when the face was picked.
    EXPECT_GT(inPage("document.querySelector('[data-element=\"company\"]').getBoundingClientRect().height").toDouble(),
              10.0);
    EXPECT_TRUE(Save(*mWindow, "window-template-mode.png"));

    const QString templatePdf = Picture("window-template.pdf");
    QFile::remove(templatePdf);
    printer.setOutputFileName(templatePdf);
    printed = false;
    QObject::connect(templates, &PasteboardWebView::printed, [&](bool ok) { printed = ok; });
    mController->previewPrinter()->print();
    ASSERT_TRUE(UiQtTurn([&] { return printed; }, 60000));
    EXPECT_GE(PdfPages(templatePdf), 1);

    // The template's faces saved as a set of the chosen library, through
    // the window's library pane and its copy rules.
    auto sets = [&]
    {
        CoreAgentController::TError error;
        CoreAgentController::TSetList list, appSets;
        CoreAgentController::TSetDictionary byID, appByID;
        (void)bridge->getSetsInWorkgroup(libraryID, &error, &list, &appSets, &byID, &appByID);
        return list.size();
    };
    const size_t setsBefore = sets();
    ASSERT_TRUE(pasteboard->canSaveAsSet());
    pasteboard->saveAsSet();
    EXPECT_TRUE(UiQtTurn([&] { return sets() == setsBefore + 1; }, 30000)) << sets() << " sets";

    // ---- Text mode again ----
    SwitchTo(PCC::kPreviewMode_Paragraph);
    EXPECT_FALSE(web->isVisible());
    EXPECT_FALSE(templates->isVisible());
    EXPECT_EQ(mPreviews.view->parentWidget(), Slot("previewPaneScrollView"));
    EXPECT_TRUE(mPreviews.view->isVisible());
    EXPECT_TRUE(libraries.fontList()->isVisible());
    EXPECT_FALSE(webViews->webPreviewController()->isObserving());
    EXPECT_FALSE(pasteboard->isObserving());

    // The window controller's teardown ends both controllers; the views go
    // with the window.
    const std::shared_ptr<WebPreviewController> webController = webViews->webPreviewController();
    MainWindowController::prepareSharedInstanceToBeDeallocated();
    EXPECT_TRUE(webController->isDeallocated());
    QPointer<WebPreviewView> webGone(web);
    QPointer<PasteboardWebView> templatesGone(templates);
    GTeardownTable::Run();
    delete mWindow;
    mWindow = nullptr;
    EXPECT_TRUE(webGone.isNull());
    EXPECT_TRUE(templatesGone.isNull());
}

// Root without QTWEBENGINE_DISABLE_SANDBOX: both web modes show why their
// pages are off in the preview area, and neither makes its web view.
TEST_F(UiQtWindowWebModesTest, AsRootWithoutTheSandboxSwitchBothWebModesSayWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the engine's sandbox works for this user";
    const QByteArray switched = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    GUserDefaults::Standard().SetString(PCC::kPreferencesPreviewKey_ModePrefKey, "3");
    ProxyCacheController::installAsProxyCacheFactory();
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_NE(MakeWindow(CoreAgentController::create(), printer), nullptr);
    ShellWindowWebViews* webViews = WebViews();
    ASSERT_NE(webViews, nullptr);
    for (const TSInt32 mode : {PCC::kPreviewMode_WebPage, PCC::kPreviewMode_TemplateComp})
    {
        SCOPED_TRACE(mode);
        SwitchTo(mode);
        const auto* notice = mWindow->findChild<QLabel*>("webEngineUnavailable");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(Slot("previewPaneScrollView")->isAncestorOf(notice));
        EXPECT_EQ(QString::fromStdString(GLocalizedStrings::Get("WebEngineUnavailableAsRoot")), notice->text());
        EXPECT_TRUE(notice->text().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
        EXPECT_EQ(webViews->webPreviewView(), nullptr);
        EXPECT_EQ(webViews->templateView(), nullptr);
    }
    EXPECT_TRUE(Save(*mWindow, "web-modes-as-root.png"));
    SwitchTo(PCC::kPreviewMode_TypeLine);
    EXPECT_FALSE(mWindow->findChild<QLabel*>("webEngineUnavailable")->isVisible());
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", switched.isEmpty() ? "1" : switched.constData(), 1);
}
