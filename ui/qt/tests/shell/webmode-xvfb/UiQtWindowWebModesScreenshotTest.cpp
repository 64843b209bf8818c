// The preview area's two web modes in the window the program starts, drawn
// by X (Xvfb) against the real Typewarden with DejaVu and Liberation
// faces in the sandboxed vault and a page server on 127.0.0.1 (every other
// host name unresolved): text mode, then the web-page preview (the page
// loads, a face picked in the lists styles the page's selection through its
// FontFace, the page prints through the print dialog to PDF on the printer
// given), then the sample templates (a template picked in the picker shows
// the face on its selected element and prints), then text mode again with
// the previews back in their place. The program's end ends both
// controllers with the window controller's. The tests after it each take
// one behaviour: templates opened after a pick, Info lines, a template's
// print read back with pdftotext and pdffonts, typed and chosen local
// files. Pictures in build/ui/screenshots/web/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "CoreAgentController.h"
#include "FontOutlineTableView.h"
#include "FontPaneController.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GUserDefaults.h"
#include "LibraryOutlineView.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PasteboardController.h"
#include "PasteboardWebView.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "PreviewPrinter.h"
#include "ProxyCacheController.h"
#include "ShellApplication.h"
#include "ShellWindowLibraries.h"
#include "ShellWindowRightSide.h"
#include "ShellWindowWebViews.h"
#include "UiQtAgentFaces.h"
#include "UiQtPrintSupport.h"
#include "UiQtProgramWindow.h"
#include "UiQtWebPreviewSupport.h"
#include "WebPreviewController.h"
#include "WebPreviewSelectionInfoView.h"
#include "WebPreviewView.h"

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

const char* const kFaces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"};
const char* const kShown[] = {"DejaVuSans", "DejaVuSerif", "LiberationSerif", "LiberationMono"};

// The listed face of the PostScript name, in a Type 1 file or not; null for none.
std::shared_ptr<FontProxy> ListedFace(const TMainWindowItemList& listed, const std::string& name, bool typeOne)
{
    for (const auto& item : listed)
        if (const auto font = std::dynamic_pointer_cast<FontProxy>(item);
            font && font->postScriptName() == name && font->webPagesCanDraw() != typeOne)
            return font;
    return nullptr;
}

// A local page whose heading says which it is.
void WriteLocalPage(const fs::path& file, const char* heading)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "<!DOCTYPE html><html><body><h1 id=\"head\">" << heading << "</h1></body></html>";
}

// The heading of the local page the web preview shows ("" for none).
QString LocalPageHeading(QWebEngineView& page)
{
    return WebPreviewQt::RunScript(page, "(document.getElementById('head')||{}).textContent").toString();
}
}  // namespace

class UiQtWindowWebModesTest : public UiQtProgramWindowTest
{
protected:
    void TearDown() override
    {
        mPreviews = SShellPreviewPane();
        UiQtProgramWindowTest::TearDown();
        GUserDefaults::Standard().Remove(WebPreviewController::kRecentURLsKey);
    }

    // A click on the font's tile in the thumbnails, which keep the font
    // list's order and post their selection as the font list does.
    void PickInList(const std::shared_ptr<FontProxy>& font)
    {
        const TSInt64 row = FontRow(font);
        ASSERT_GE(row, 0);
        PreviewListView* tiles = mPreviews.view->listView();
        const SPreviewRect inner = ThumbnailPreviewCell::innerRect(tiles->list().rectForRow(row, false));
        const QRect tile = QRectF(inner.x, inner.y, inner.width, inner.height).toAlignedRect();
        tiles->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(tiles, Qt::LeftButton, Qt::NoModifier, tile.center());
    }
    void SwitchTo(TSInt32 mode)
    {
        QComboBox* modes = mPreviews.panel->modePopUp();
        modes->setCurrentIndex(modes->findData(mode));
        emit modes->activated(modes->currentIndex());
        ASSERT_TRUE(UiQtTurn([&] { return mPreviews.config->currentPreviewMode() == mode; }, 10000));
    }
    // The program is to start in the Web Page mode at url, the newest recent address.
    void StartInWebPageAt(const std::string& url)
    {
        GDictionary recent;
        recent.Set("0", GDictValue::String(url));
        ASSERT_EQ(0u, GUserDefaults::Standard().SetDictionary(WebPreviewController::kRecentURLsKey, recent));
        GUserDefaults::Standard().SetString(PCC::kPreferencesPreviewKey_ModePrefKey, "3");
    }
    // The window the program starts, with its preview pane.
    void MakeWindow()
    {
        StartWindow(QSize(1200, 800));
        if (HasFatalFailure())
            return;
        mPreviews = mProgram.previews();
        ASSERT_TRUE(mPreviews.view && mPreviews.panel && mPreviews.config);
    }
    // The web preview's page has loaded with its engine and its paragraph.
    static bool PageReady(QWebEngineView& page)
    {
        return WebPreviewQt::RunScript(page, "!!(window.__webPreviewEngine||{}).ready").toBool() &&
               WebPreviewQt::RunScript(page, "!!document.getElementById('para')").toBool();
    }
    // The page's selection is its body alone.
    static bool BodySelected(QWebEngineView& page)
    {
        return WebPreviewQt::RunScript(page,
                                       "(function(){var s=window.__webPreviewEngine.selection();"
                                       "return s.length==1&&s[0]===document.body;})()")
            .toBool();
    }
    // The Web Page mode chosen, its page loaded; null (a failure added) when not.
    WebPreviewView* EnterWebPage()
    {
        SwitchTo(PCC::kPreviewMode_WebPage);
        WebPreviewView* web = WebViews() ? WebViews()->webPreviewView() : nullptr;
        if (web == nullptr || !UiQtTurn([&] { return PageReady(*web->webView()); }, 30000))
        {
            ADD_FAILURE() << "the Web Page mode shows no loaded page";
            return nullptr;
        }
        return web;
    }
    QWidget* Slot(const char* name) { return mWindow->findChild<QWidget*>(name); }
    ShellWindowWebViews* WebViews()
    {
        return static_cast<ShellWindowWebViews*>(mWindow->findChild<QObject*>("shellWindowWebViews"));
    }

    SShellPreviewPane mPreviews;
};

TEST_F(UiQtWindowWebModesTest, TextThenWebPageThenTemplatesThenTextAgain)
{
    for (const char* face : kFaces)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    const std::string pageURL = server.Url("/page.html");
    StartInWebPageAt(pageURL);
    ASSERT_FALSE(HasFatalFailure());

    GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    std::map<std::string, std::shared_ptr<FontProxy>> faces =
        UiQtAddFaces(*bridge, std::vector<std::string>(std::begin(kFaces), std::end(kFaces)),
                     std::vector<std::string>(std::begin(kShown), std::end(kShown)), "WebModes");
    for (const char* name : kShown)
        ASSERT_TRUE(faces.count(name)) << name;

    QPrinter& printer = ShellApplication::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    MakeWindow();
    if (HasFatalFailure())
        return;
    ShellWindowLibraries& libraries = *mPanes;

    // The library's faces in the font list.
    ASSERT_EQ(ShowLibrary("WebModes", std::size(kShown)).size(), std::size(kShown));
    const TUInt32 libraryID = std::static_pointer_cast<WorkgroupProxy>(
                                  libraries.libraryList()->itemAtRow(Row(libraries.libraryList(), "WebModes")))
                                  ->workgroupID();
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
    // The web views live on to the program's end in TearDown, past this
    // body's counts: each handler ends with a context object of its own.
    QObject counting;
    QObject::connect(web, &WebPreviewView::pageLoaded, &counting, [&](bool) { ++loads; });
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
    ASSERT_TRUE(UiQtTurn([&] { return PageReady(page); }, 30000));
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
    ASSERT_TRUE(UiQtTurn([&] { return BodySelected(page); }, 10000));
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
    QObject printing;
    QObject::connect(web, &WebPreviewView::printed, &printing, [&](bool ok) { printed = ok; });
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
    ASSERT_TRUE(UiQtAcceptPrintDialog());
    ASSERT_TRUE(UiQtTurn([&] { return printed; }, 60000));
    EXPECT_GE(UiQtPdfPages(webPdf), 1);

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
    QObject::connect(templates, &PasteboardWebView::printed, &printing, [&](bool ok) { printed = ok; });
    mController->previewPrinter()->print();
    ASSERT_TRUE(UiQtAcceptPrintDialog());
    ASSERT_TRUE(UiQtTurn([&] { return printed; }, 60000));
    EXPECT_GE(UiQtPdfPages(templatePdf), 1);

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

    // The program's end: the window controller's teardown ends both
    // controllers; the views go with the window.
    const std::shared_ptr<WebPreviewController> webController = webViews->webPreviewController();
    QPointer<WebPreviewView> webGone(web);
    QPointer<PasteboardWebView> templatesGone(templates);
    mProgram.quit();
    EXPECT_TRUE(webController->isDeallocated());
    EXPECT_TRUE(webGone.isNull());
    EXPECT_TRUE(templatesGone.isNull());
}

// An address typed into the URL box as a user types it (a click in the box,
// Ctrl+A, the address, Return): the page it loads starts with nothing
// selected, and the first element clicked on it takes the face of the tile
// picked next, its pixels drawn anew and its line naming the face.
TEST_F(UiQtWindowWebModesTest, TheFirstElementPickedAfterATypedAddressTakesTheTilesFace)
{
    for (const char* face : kFaces)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    // The typed page: a local file with a heading, a sub-heading and two paragraphs.
    const fs::path folder = fs::path(FmTestMakeTempFolder("typed")) / "Pages";
    fs::create_directories(folder);
    const fs::path local = folder / "local page.html";
    {
        std::ofstream out(local);
        out << "<!DOCTYPE html><html><head><style>body{margin:0;font:16px serif}"
               "h1{margin:0;font-size:40px;width:500px}</style></head><body>"
               "<h1 id=\"head\">Hamburgefonstiv</h1><h2>Second heading</h2>"
               "<p id=\"first\">Sphinx of black quartz.</p><p>Judge my vow.</p></body></html>";
    }
    const QString localURL = QUrl::fromLocalFile(QString::fromStdString(local.string())).toString();

    GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    std::map<std::string, std::shared_ptr<FontProxy>> faces =
        UiQtAddFaces(*bridge, std::vector<std::string>(std::begin(kFaces), std::end(kFaces)),
                     std::vector<std::string>(std::begin(kShown), std::end(kShown)), "Typed");
    for (const char* name : kShown)
        ASSERT_TRUE(faces.count(name)) << name;
    MakeWindow();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(ShowLibrary("Typed", std::size(kShown)).size(), std::size(kShown));
    SwitchTo(PCC::kPreviewMode_WebPage);
    WebPreviewView* web = WebViews()->webPreviewView();
    ASSERT_NE(web, nullptr);
    QWebEngineView& page = *web->webView();
    ASSERT_TRUE(UiQtTurn([&] { return PageReady(page); }, 30000));
    ASSERT_TRUE(UiQtTurn([&] { return mPreviews.view->listView()->list().numberOfRows() == 4; }, 20000));
    // The first page's body selected: the line describes it.
    const auto line = [&]() -> std::vector<std::string> { return web->selectionInfoView()->strings(); };
    mPreviews.panel->findChild<QPushButton*>("webPreviewSelectBody")->click();
    ASSERT_TRUE(UiQtTurn([&] { return !line().empty() && line()[0] == "BODY"; }, 10000));

    QLineEdit* box = web->urlComboBox()->lineEdit();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ASSERT_TRUE(UiQtTurn([&] { return box->hasFocus(); }, 5000));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, localURL);
    QTest::keyClick(box, Qt::Key_Return);
    const auto heading = [&]
    {
        return WebPreviewQt::RunScript(page,
                                       "(function(){var h=document.getElementById('head');if(!h)return [];"
                                       "var r=h.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
            .toList();
    };
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return page.url() == QUrl(localURL) &&
                   WebPreviewQt::RunScript(page, "!!(window.__webPreviewEngine||{}).ready").toBool() &&
                   heading().size() == 4;
        },
        30000))
        << page.url().toString().toStdString();
    // The new page has nothing selected, and its line says so.
    EXPECT_TRUE(UiQtTurn([&] { return !line().empty() && line()[0] == "No selection"; }, 10000)) << line()[0];

    // One real click on the heading.
    const QVariantList box4 = heading();
    const QRect rect = QRectF(box4[0].toDouble(), box4[1].toDouble(), box4[2].toDouble(), box4[3].toDouble())
                           .toAlignedRect();
    QWidget* target = page.focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseMove(target, rect.center());
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_TRUE(UiQtTurn([&] { return line().size() >= 2 && line()[0] == "H1" && line()[1] == "ID: head"; }, 10000));
    UiQtTurn([] { return false; }, 600);
    const QImage before = page.grab().toImage().copy(rect);

    // The tile picked next: the heading draws in its face.
    PickInList(faces["LiberationMono"]);
    const auto named = [&]() -> bool
    {
        for (const std::string& item : line())
            if (item.find("LiberationMono") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(UiQtTurn(named, 20000)) << "the element line names no face";
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(page, "document.getElementById('head').style.fontFamily")
                .toString()
                .contains("LiberationMonoCorvanta");
        },
        20000))
        << "the face was not applied to the heading";
    EXPECT_TRUE(UiQtTurn([&] { return page.grab().toImage().copy(rect) != before; }, 20000))
        << "the heading's pixels did not change";
    EXPECT_TRUE(Save(*mWindow, "web-page-typed-address-first-pick.png"));
}

// C059 Italic and Bold and the dingbat face D050000L, each as OpenType and
// as Type 1 under one PostScript name, as the URW packages install them.
// A poster's headline and a web page's body set in a Type 1 tile draw the
// very face its OpenType twin draws; every tile draws glyphs, the Type 1
// dingbat face's own among them.
TEST_F(UiQtWindowWebModesTest, TypeOneTilesDrawInTemplatesAndWebPagesAsTheirOpenTypeTwins)
{
    const std::string urw = "/usr/share/fonts/";
    const std::vector<std::string> files = {
        urw + "opentype/urw-base35/C059-Italic.otf", urw + "type1/urw-base35/C059-Italic.t1",
        urw + "opentype/urw-base35/C059-Bold.otf",   urw + "type1/urw-base35/C059-Bold.t1",
        urw + "opentype/urw-base35/D050000L.otf",    urw + "type1/urw-base35/D050000L.t1"};
    for (const std::string& face : files)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    (void)UiQtAddFaces(*bridge, files, {"C059-Italic", "C059-Bold", "D050000L"}, "Twins");
    // Wide enough for every tile of the strip to show at once.
    StartWindow(QSize(1900, 1000));
    if (HasFatalFailure())
        return;
    mPreviews = mProgram.previews();
    ASSERT_TRUE(mPreviews.view && mPreviews.panel && mPreviews.config);
    const TMainWindowItemList listed = ShowLibrary("Twins", files.size());
    ASSERT_EQ(listed.size(), files.size());
    auto face = [&](const std::string& name, bool typeOne) { return ListedFace(listed, name, typeOne); };
    for (const char* name : {"C059-Italic", "C059-Bold", "D050000L"})
        ASSERT_TRUE(face(name, true) && face(name, false)) << name << " is not listed as both twins";

    // ---- The tiles: each draws glyphs, the Type 1 dingbat face its own ----
    SwitchTo(PCC::kPreviewMode_TemplateComp);
    PreviewListView* tiles = mPreviews.view->listView();
    NListView& strip = tiles->list();
    ASSERT_TRUE(UiQtTurn([&] { return strip.numberOfRows() == TSInt64(files.size()); }, 20000));
    auto inkOfTile = [&](TSInt64 row)
    {
        const SPreviewRect frame = strip.rectForRow(row, false);
        // The tile's box above its name.
        const SPreviewRect sample = ThumbnailPreviewCell::innerRect(frame);
        const QImage picture = tiles->grab().toImage();
        int ink = 0;
        for (int y = int(sample.y); y < int(sample.y + sample.height); ++y)
            for (int x = int(sample.x); x < int(sample.x + sample.width); ++x)
                if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 96)
                    ++ink;
        return ink;
    };
    for (TSInt64 row = 0; row < strip.numberOfRows(); ++row)
    {
        const auto font = std::dynamic_pointer_cast<FontProxy>(mPanes->fontList()->itemAtRow(row));
        ASSERT_TRUE(font);
        const SPreviewRect frame = strip.rectForRow(row, false);
        ASSERT_LE(frame.x + frame.width, tiles->width()) << "tile " << row << " is outside the strip";
        EXPECT_TRUE(UiQtTurn([&] { return inkOfTile(row) > 100; }, 20000))
            << font->postScriptName() << (font->webPagesCanDraw() ? " (OpenType)" : " (Type 1)") << " draws "
            << inkOfTile(row) << " dark pixels";
    }
    EXPECT_TRUE(Save(*mWindow, "twins-tiles.png"));

    // ---- A poster's headline set in each twin ----
    QWebEngineView& sheet = *WebViews()->templateView()->webView();
    auto inPage = [&](const QString& script) { return UiQtRunScript(sheet, script); };
    ASSERT_TRUE(UiQtTurn(
        [&] { return inPage("!!window.PasteboardController && !!document.querySelector('[data-template-id=\"poster\"]')")
                  .toBool(); },
        30000));
    inPage("document.querySelector('[data-template-id=\"poster\"]').click()");
    const std::shared_ptr<PasteboardController> pasteboard = WebViews()->templateController();
    ASSERT_TRUE(UiQtTurn([&] { return pasteboard->templateIdentifier() == std::string("poster"); }, 20000));
    const QString headline = "document.querySelector('[data-element=\"headline\"]')";
    ASSERT_TRUE(UiQtTurn(
        [&] { return inPage("document.documentElement.classList.contains('ready')&&!!" + headline).toBool(); }, 30000));
    inPage(headline + ".click()");
    ASSERT_TRUE(UiQtTurn([&] { return inPage(headline + ".classList.contains('selected')").toBool(); }, 20000));

    // The loaded FontFaces of the page family a face reaches the page as.
    auto loadedFaces = [](QWebEngineView& view, const std::string& name)
    {
        const QString family = QString::fromStdString(
            PasteboardController::pageFamilyName(PasteboardController::escapePostScriptName(name), std::nullopt));
        return UiQtRunScript(view, "Array.from(document.fonts).filter(function(f){return f.family.replace(/\"/g,'')==='" +
                                       family + "'&&f.status==='loaded';}).length")
            .toInt();
    };
    // The picture of the element, once the face picked is the one it draws in.
    auto elementPicture = [&](QWebEngineView& view, const QString& element)
    {
        UiQtTurn([] { return false; }, 600);
        const QVariantList box =
            UiQtRunScript(view, "(function(){var r=" + element +
                                    ".getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
                .toList();
        if (box.size() != 4)
            return QImage();
        return view.grab().toImage().copy(QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(),
                                                 box[3].toDouble())
                                              .toAlignedRect());
    };
    // The element set in the Type 1 tile, then in its twin: the FontFace of
    // the first loads (a Type 1 file never does) and both draw alike. The
    // sample templates add a FontFace per pick, the web page one per face.
    auto twinsDrawAlike = [&](QWebEngineView& view, const QString& element, int facesAfterTwin, const char* picture)
    {
        for (const char* name : {"C059-Italic", "C059-Bold"})
        {
            SCOPED_TRACE(std::string(picture) + " " + name);
            PickInList(face(name, true));
            ASSERT_TRUE(UiQtTurn([&] { return loadedFaces(view, name) == 1; }, 30000))
                << "the Type 1 tile's face does not reach the page";
            const QImage typeOne = elementPicture(view, element);
            PickInList(face(name, false));
            ASSERT_TRUE(UiQtTurn([&] { return loadedFaces(view, name) == facesAfterTwin; }, 30000));
            const QImage openType = elementPicture(view, element);
            ASSERT_FALSE(typeOne.isNull());
            EXPECT_TRUE(typeOne == openType) << "the element differs between the twins";
            (void)typeOne.save(Picture((std::string(picture) + "-type1-" + name + ".png").c_str()));
            (void)openType.save(Picture((std::string(picture) + "-opentype-" + name + ".png").c_str()));
        }
    };
    twinsDrawAlike(sheet, headline, 2, "twins-headline");

    // ---- A web page's body set in each twin ----
    SwitchTo(PCC::kPreviewMode_WebPage);
    WebPreviewView* web = WebViews()->webPreviewView();
    ASSERT_NE(web, nullptr);
    QWebEngineView& page = *web->webView();
    ASSERT_TRUE(UiQtTurn([&] { return PageReady(page); }, 30000));
    mPreviews.panel->findChild<QPushButton*>("webPreviewSelectBody")->click();
    ASSERT_TRUE(UiQtTurn([&] { return BodySelected(page); }, 10000));
    twinsDrawAlike(page, "document.getElementById('para')", 1, "twins-web-page");
    EXPECT_TRUE(Save(*mWindow, "twins-web-page.png"));
}

// groff's FreeEuro, a Type 1 face no other format of which is installed,
// picked for a poster's headline and then for a web page's body: the
// template's note line and the page's selection line name the format the
// pages cannot draw, where the user looks; a TrueType face picked next
// clears the template's line.
TEST_F(UiQtWindowWebModesTest, ATypeOneFaceWithoutATwinSaysSoWhereItIsPicked)
{
    const std::string euro = "/usr/share/groff/1.22.4/font/devps/freeeuro.pfa";
    const std::vector<std::string> files = {euro, kFaces[0]};
    for (const std::string& face : files)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    std::map<std::string, std::shared_ptr<FontProxy>> faces =
        UiQtAddFaces(*bridge, files, {"FreeEuro", "DejaVuSans"}, "NoTwin");
    ASSERT_TRUE(faces.count("FreeEuro") && faces.count("DejaVuSans"));
    ASSERT_FALSE(faces["FreeEuro"]->webPagesCanDraw());
    MakeWindow();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(ShowLibrary("NoTwin", files.size()).size(), files.size());

    SwitchTo(PCC::kPreviewMode_TemplateComp);
    PasteboardWebView* templates = WebViews()->templateView();
    ASSERT_NE(templates, nullptr);
    QWebEngineView& sheet = *templates->webView();
    auto inPage = [&](const QString& script) { return UiQtRunScript(sheet, script); };
    ASSERT_TRUE(UiQtTurn(
        [&] { return inPage("!!window.PasteboardController && !!document.querySelector('[data-template-id=\"poster\"]')")
                  .toBool(); },
        30000));
    inPage("document.querySelector('[data-template-id=\"poster\"]').click()");
    const QString headline = "document.querySelector('[data-element=\"headline\"]')";
    ASSERT_TRUE(UiQtTurn(
        [&] { return inPage("document.documentElement.classList.contains('ready')&&!!" + headline).toBool(); }, 30000));
    inPage(headline + ".click()");
    ASSERT_TRUE(UiQtTurn([&] { return inPage(headline + ".classList.contains('selected')").toBool(); }, 20000));
    // The note line, as the window holds it.
    auto* note = mWindow->findChild<QLabel*>("fontNoteField");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    PickInList(faces["FreeEuro"]);
    ASSERT_TRUE(UiQtTurn([&] { return note->isVisible(); }, 20000)) << "nothing says why the headline did not change";
    EXPECT_TRUE(note->text().contains("Type 1")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("FreeEuro")) << note->text().toStdString();
    EXPECT_TRUE(Save(*mWindow, "template-type1-without-twin.png"));
    PickInList(faces["DejaVuSans"]);
    EXPECT_TRUE(UiQtTurn([&] { return !note->isVisible(); }, 20000)) << note->text().toStdString();

    // The web page: the selection line beside the body.
    SwitchTo(PCC::kPreviewMode_WebPage);
    WebPreviewView* web = WebViews()->webPreviewView();
    ASSERT_NE(web, nullptr);
    QWebEngineView& page = *web->webView();
    ASSERT_TRUE(UiQtTurn([&] { return PageReady(page); }, 30000));
    mPreviews.panel->findChild<QPushButton*>("webPreviewSelectBody")->click();
    ASSERT_TRUE(UiQtTurn([&] { return BodySelected(page); }, 10000));
    PickInList(faces["FreeEuro"]);
    const auto said = [&]() -> bool
    {
        for (const std::string& item : web->selectionInfoView()->strings())
            if (item.find("Type 1") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(UiQtTurn(said, 20000)) << "the selection line does not say why the body did not change";
    EXPECT_TRUE(Save(*mWindow, "web-page-type1-without-twin.png"));
}

// The web page entered twice while its page's host cannot be found (no
// network but loopback): the first alert still shows, the window working
// under it, and the second entry's failure stacks no second one.
TEST_F(UiQtWindowWebModesTest, EnteringTheWebPageTwiceOfflineShowsOneAlert)
{
    StartInWebPageAt("http://nowhere.test/");
    ASSERT_FALSE(HasFatalFailure());
    MakeWindow();
    if (HasFatalFailure())
        return;
    const auto alerts = [&]
    {
        int shown = 0;
        for (const QMessageBox* box : mWindow->findChildren<QMessageBox*>())
            shown += box->isVisible() && box->text().contains("nowhere.test") ? 1 : 0;
        return shown;
    };
    SwitchTo(PCC::kPreviewMode_WebPage);
    WebPreviewView* web = WebViews()->webPreviewView();
    ASSERT_NE(web, nullptr);
    int ends = 0;
    // The view outlives this body: the count's handler ends with it.
    QObject counting;
    QObject::connect(web, &WebPreviewView::pageLoaded, &counting, [&](bool) { ++ends; });
    ASSERT_TRUE(UiQtTurn([&] { return alerts() == 1; }, 30000)) << "the first entry shows no alert";
    const int endsBefore = ends;
    SwitchTo(PCC::kPreviewMode_Paragraph);
    SwitchTo(PCC::kPreviewMode_WebPage);
    ASSERT_TRUE(UiQtTurn([&] { return ends > endsBefore; }, 30000)) << "the second entry's load did not end";
    UiQtTurn([] { return false; }, 500);
    EXPECT_EQ(1, alerts());
    EXPECT_TRUE(Save(*mWindow, "web-page-offline-twice.png"));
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
    MakeWindow();
    if (HasFatalFailure())
        return;
    ShellWindowWebViews* webViews = WebViews();
    ASSERT_NE(webViews, nullptr);
    // The preview area's notice: the info pane's inspiration tab has one too.
    const auto previewNotice = [&]
    { return Slot("previewPaneScrollView")->findChild<QLabel*>("webEngineUnavailable"); };
    for (const TSInt32 mode : {PCC::kPreviewMode_WebPage, PCC::kPreviewMode_TemplateComp})
    {
        SCOPED_TRACE(mode);
        SwitchTo(mode);
        const auto* notice = previewNotice();
        ASSERT_NE(notice, nullptr) << "no notice in the preview area";
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(QString::fromStdString(GLocalizedStrings::Get("WebEngineUnavailableAsRoot")), notice->text());
        EXPECT_TRUE(notice->text().contains("QTWEBENGINE_DISABLE_SANDBOX=1"));
        EXPECT_EQ(webViews->webPreviewView(), nullptr);
        EXPECT_EQ(webViews->templateView(), nullptr);
    }
    EXPECT_TRUE(Save(*mWindow, "web-modes-as-root.png"));
    SwitchTo(PCC::kPreviewMode_TypeLine);
    EXPECT_FALSE(previewNotice()->isVisible());
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", switched.isEmpty() ? "1" : switched.constData(), 1);
}

// The URW faces as OpenType and as Type 1 among a few hundred other real
// faces, the font list in families: a switch to the sample templates, then
// two more starts of the program in them. Every start's strip lists the
// library's faces as the web modes query them and offers both twins of
// each face in the same order; twins of one name (D050000L, Standard
// Symbols PS) come OpenType first, though their Type 1 files were added
// first.
TEST_F(UiQtWindowWebModesTest, StripOffersTheSameTwinsOnEveryStart)
{
    const std::string fonts = "/usr/share/fonts/";
    std::vector<std::string> files;
    std::vector<std::string> openTypeAfter;
    for (const char* face : {"C059-Roman", "C059-Italic", "C059-Bold", "C059-BdIta", "D050000L", "StandardSymbolsPS"})
    {
        const std::string openType = fonts + "opentype/urw-base35/" + face + ".otf";
        (std::string(face).rfind("C059", 0) == 0 ? files : openTypeAfter).push_back(openType);
        files.push_back(fonts + "type1/urw-base35/" + face + ".t1");
    }
    for (const std::string& face : files)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    for (const std::string& face : openTypeAfter)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    // Enough other faces, in families of their own, that the list's order
    // is the database's and not that of a handful of rows.
    std::vector<std::string> others;
    if (fs::is_directory(fonts + "truetype/noto"))
        for (const auto& entry : fs::recursive_directory_iterator(fonts + "truetype/noto"))
            if (entry.is_regular_file() && entry.path().extension() == ".ttf")
                others.push_back(entry.path().string());
    if (others.size() < 200)
        GTEST_SKIP() << "fewer than 200 Noto faces are installed";
    std::sort(others.begin(), others.end());
    others.resize(std::min<size_t>(others.size(), 300));
    files.insert(files.end(), others.begin(), others.end());

    GUserDefaults::Standard().SetString(PCC::kPreferencesPreviewKey_ModePrefKey, "3");
    GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, true);
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    const std::vector<std::string> names = {"C059-Roman", "C059-Italic", "C059-Bold",
                                            "C059-BdIta", "D050000L",    "StandardSymbolsPS"};
    const auto added = UiQtAddFaces(*bridge, files, names, "Twins");
    for (const std::string& name : names)
        ASSERT_EQ(added.count(name), 1u) << name << " is not in the library";
    CoreAgentController::TError error;
    size_t faces = 0;

    // The strip once it lists the library's faces as the font list's query
    // of faces does: the URW tiles in its order, each with its format.
    auto urwTiles = [&]
    {
        NListView& strip = mPreviews.view->listView()->list();
        FontOutlineTableView* list = mPanes->fontList();
        const bool listed = UiQtTurn(
            [&]
            {
                return strip.numberOfRows() == TSInt64(faces) && list->numberOfRows() == TSInt64(faces) &&
                       std::dynamic_pointer_cast<FontProxy>(list->itemAtRow(0)) != nullptr;
            },
            30000);
        EXPECT_TRUE(listed) << "the strip shows " << strip.numberOfRows() << " tiles, the list "
                            << list->numberOfRows() << " rows, of " << faces << " faces";
        std::vector<std::string> tiles;
        for (TSInt64 row = 0; listed && row < strip.numberOfRows(); ++row)
        {
            const auto font =
                std::dynamic_pointer_cast<FontProxy>(strip.dataSource()->listViewObjectValueForRow(strip, row));
            if (!font || !bridge->fillInProxy(*font, &error))
                continue;
            if (std::find(names.begin(), names.end(), font->postScriptName()) != names.end())
                tiles.push_back(font->postScriptName() + (font->webPagesCanDraw() ? " OpenType" : " Type 1"));
        }
        return tiles;
    };

    std::vector<std::vector<std::string>> starts;
    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE("start " + std::to_string(start));
        MakeWindow();
        if (HasFatalFailure())
            return;
        if (start == 1)
        {
            // The library shown in families, then the templates chosen.
            LibraryOutlineView* libraries = mPanes->libraryList();
            ASSERT_TRUE(UiQtTurn([&] { return Row(libraries, "Twins") >= 0; }, 30000));
            // The OpenType twins of one name join their Type 1 files later.
            const TUInt32 libraryID =
                std::static_pointer_cast<WorkgroupProxy>(libraries->itemAtRow(Row(libraries, "Twins")))->workgroupID();
            const auto later = UiQtAddFilesAndWait(*bridge, openTypeAfter, libraryID, 0);
            ASSERT_TRUE(later && later->size() == openTypeAfter.size()) << "the OpenType twins were not added";
            faces = bridge->getFontIDsFromWorkgroupID(libraryID, &error).size();
            ASSERT_GT(faces, 200u);
            ClickRow(libraries, Row(libraries, "Twins"));
            FontOutlineTableView* list = mPanes->fontList();
            ASSERT_TRUE(UiQtTurn(
                [&]
                {
                    return list->numberOfRows() > 0 && list->numberOfRows() < TSInt64(faces) &&
                           std::dynamic_pointer_cast<FamilyProxy>(list->itemAtRow(0)) != nullptr;
                },
                30000))
                << "the font list does not list the library's families";
            SwitchTo(PCC::kPreviewMode_TemplateComp);
        }
        else
            ASSERT_EQ(mPreviews.config->currentPreviewMode(), PCC::kPreviewMode_TemplateComp);
        starts.push_back(urwTiles());
        if (start == 1)
        {
            EXPECT_TRUE(Save(*mWindow, "twins-strip.png"));
        }
        mProgram.quit();
    }
    const std::vector<std::string>& first = starts[0];
    EXPECT_EQ(first.size(), 2 * names.size()) << "the strip does not offer both twins of each face";
    for (const char* name : {"D050000L", "StandardSymbolsPS"})
    {
        const auto at = [&](const std::string& tile) { return std::find(first.begin(), first.end(), tile); };
        EXPECT_LT(at(std::string(name) + " OpenType"), at(std::string(name) + " Type 1"))
            << name << "'s Type 1 tile comes first";
    }
    EXPECT_EQ(first, starts[1]) << "the second start's strip offers other tiles";
    EXPECT_EQ(first, starts[2]) << "the third start's strip offers other tiles";
}

namespace
{
// The element's box in the page, as the page lays it out.
QRect ElementRect(QWebEngineView& view, const QString& element)
{
    const QVariantList box = UiQtRunScript(view, "(function(){var e=" + element +
                                                     ";if(!e)return [];var r=e.getBoundingClientRect();"
                                                     "return [r.left,r.top,r.width,r.height];})()")
                                 .toList();
    if (box.size() != 4)
        return QRect();
    return QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()).toAlignedRect();
}

// One real click on the element, where the user clicks it.
void ClickInPage(QWebEngineView& view, const QString& element)
{
    const QRect rect = ElementRect(view, element);
    ASSERT_TRUE(rect.isValid()) << element.toStdString() << " is not in the page";
    QWidget* target = view.focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseMove(target, rect.center());
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The element's picture, the mouse away from every element (a hovered
// one draws its outline).
QImage ElementPicture(QWebEngineView& view, const QString& element)
{
    if (QWidget* target = view.focusProxy())
        QTest::mouseMove(target, QPoint(target->width() - 4, target->height() - 4));
    UiQtTurn([] { return false; }, 200);
    const QRect rect = ElementRect(view, element);
    return rect.isValid() ? view.grab().toImage().copy(rect) : QImage();
}

const char* const kBookman = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf";
const QString kCompany = "document.querySelector('[data-element=\"company\"]')";
const QString kLetter = "document.querySelector('.letter')";
const QString kHeadline = "document.querySelector('[data-element=\"headline\"]')";
const QString kPoster = "document.querySelector('.poster')";

// The text of a PDF file (pdftotext) or its fonts (pdffonts).
QString PdfTool(const char* tool, const QString& file)
{
    return UiQtPoppler(tool, tool == std::string("pdftotext") ? QStringList{file, "-"} : QStringList{file});
}
}  // namespace

class UiQtWindowLetterheadTest : public UiQtWindowWebModesTest
{
protected:
    // The faces in a library of their own, the window showing it, then the
    // letterhead opened from the picker by a click, its company line
    // selected.
    void OpenLetterhead(const std::vector<std::string>& files, const std::vector<std::string>& names)
    {
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        ProxyCacheController::installAsProxyCacheFactory();
        mBridge = CoreAgentController::create();
        ASSERT_TRUE(mBridge);
        mFaces = UiQtAddFaces(*mBridge, files, names, "Letterhead");
        for (const std::string& name : names)
            ASSERT_TRUE(mFaces.count(name)) << name;
        MakeWindow();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(ShowLibrary("Letterhead", files.size()).size(), files.size());
        SwitchTo(PCC::kPreviewMode_TemplateComp);
        mTemplates = WebViews()->templateView();
        ASSERT_NE(mTemplates, nullptr);
        QObject::connect(mTemplates, &PasteboardWebView::pageLoaded, [this](bool) { ++mLoads; });
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                return InPage(
                           "!!window.PasteboardController && "
                           "!!document.querySelector('[data-template-id=\"letterhead\"]')")
                    .toBool();
            },
            30000));
        ClickInPage(Sheet(), "document.querySelector('[data-template-id=\"letterhead\"]')");
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                return InPage("document.documentElement.classList.contains('ready')&&!!" + kCompany + "&&" + kCompany +
                              ".classList.contains('selected')")
                    .toBool();
            },
            30000))
            << "the letterhead did not open on its company line";
        ASSERT_TRUE(UiQtTurn([&] { return mPreviews.view->listView()->list().numberOfRows() == TSInt64(files.size()); },
                             20000));
    }
    // The letterhead opened with DejaVu Sans and Serif in the library;
    // skipped where they are not installed.
    void OpenLetterheadWithDejaVu()
    {
        const std::vector<std::string> files = {kFaces[0], kFaces[1]};
        for (const std::string& face : files)
            if (!fs::exists(face))
                GTEST_SKIP() << face << " is not installed";
        OpenLetterhead(files, {"DejaVuSans", "DejaVuSerif"});
    }
    QWebEngineView& Sheet() { return *mTemplates->webView(); }
    QVariant InPage(const QString& script) { return UiQtRunScript(Sheet(), script); }
    QString CompanyFamily() { return InPage(kCompany + ".style.fontFamily").toString(); }
    // The company line is drawn in the face of that PostScript name, its FontFace loaded.
    bool CompanyDrawnIn(const std::string& postScriptName)
    {
        const QString family = QString::fromStdString(PasteboardController::pageFamilyName(
            PasteboardController::escapePostScriptName(postScriptName), std::nullopt));
        return CompanyFamily().contains(family) &&
               InPage("Array.from(document.fonts).some(function(f){return f.family.replace(/\"/g,'')==='" + family +
                      "'&&f.status==='loaded';})")
                   .toBool();
    }
    // Back in the sample templates: the template the mode was left in,
    // loaded anew and set up.
    void BackInTemplates()
    {
        const int loads = mLoads;
        SwitchTo(PCC::kPreviewMode_TemplateComp);
        ASSERT_TRUE(UiQtTurn(
            [&] { return mLoads > loads && InPage("document.documentElement.classList.contains('ready')").toBool(); },
            30000))
            << "the letterhead was not shown again";
    }

    // The strip's back button clicked: the picker shown, its cells ready.
    void BackToPicker()
    {
        QPushButton* back = nullptr;
        for (QPushButton* button : mTemplates->controlsContainer()->findChildren<QPushButton*>())
            if (button != mTemplates->showInfoButton())
                back = button;
        ASSERT_TRUE(back && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                return InPage("!!window.PasteboardController && "
                              "!!document.querySelector('[data-template-id=\"poster\"]')")
                    .toBool();
            },
            30000))
            << "the picker did not come back";
    }
    // The template's cell clicked on the picker: its page set up, the
    // element it opens on selected.
    void OpenFromPicker(const char* templateID, const QString& element)
    {
        ClickInPage(Sheet(), QString("document.querySelector('[data-template-id=\"%1\"]')").arg(templateID));
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                return InPage("document.documentElement.classList.contains('ready')&&!!" + element + "&&" + element +
                              ".classList.contains('selected')")
                    .toBool();
            },
            30000))
            << templateID << " did not open on its element";
    }

    std::shared_ptr<CoreAgentController> mBridge;
    std::map<std::string, std::shared_ptr<FontProxy>> mFaces;
    PasteboardWebView* mTemplates = nullptr;
    int mLoads = 0;
};

// The letterhead's company line set in DejaVu Sans; then URW Bookman's row
// clicked once in ABC123, and a tile picked for a web page's body: back in
// the sample templates each time, the letter is drawn as it was left, pixel
// for pixel. The control: the Bookman tile picked inside the templates sets
// the company line in it.
TEST_F(UiQtWindowLetterheadTest, ATemplateKeepsItsFacesWhateverIsChosenInOtherModes)
{
    const std::vector<std::string> files = {kBookman, kFaces[0], kFaces[1]};
    for (const std::string& face : files)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    OpenLetterhead(files, {"URWBookman-Light", "DejaVuSans", "DejaVuSerif"});
    if (HasFatalFailure())
        return;

    PickInList(mFaces["DejaVuSans"]);
    ASSERT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("DejaVuSans"); }, 30000)) << CompanyFamily().toStdString();
    UiQtTurn([] { return false; }, 600);
    const QImage asLeft = ElementPicture(Sheet(), kLetter);
    ASSERT_FALSE(asLeft.isNull());
    EXPECT_TRUE(Save(*mWindow, "letterhead-as-left.png"));

    // ---- URW Bookman's row clicked once in ABC123 ----
    SwitchTo(PCC::kPreviewMode_ABC123);
    FontOutlineTableView* fonts = mPanes->fontList();
    ASSERT_TRUE(UiQtTurn([&] { return fonts->isVisible(); }, 10000));
    const TSInt64 row = FontRow(mFaces["URWBookman-Light"]);
    ASSERT_GE(row, 0);
    fonts->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(fonts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      fonts->visualRect(fonts->model()->index(int(row), 2)).center());
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            const TMainWindowItemList selected =
                mController->fontPaneController()->itemProxiesForSelection(mController->uiStateSnapshot());
            return selected.size() == 1 && FontRow(selected[0]) == row;
        },
        10000))
        << "the click did not select URW Bookman's row";

    // Back: drawn as left, whatever was chosen there.
    auto drawnAsLeft = [&](const char* after)
    {
        SCOPED_TRACE(after);
        BackInTemplates();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("DejaVuSans"); }, 30000))
            << "the company line is set in " << CompanyFamily().toStdString();
        EXPECT_FALSE(CompanyFamily().contains("URWBookman")) << CompanyFamily().toStdString();
        EXPECT_FALSE(CompanyFamily().contains("DejaVuSerif")) << CompanyFamily().toStdString();
        EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), kLetter) == asLeft; }, 20000))
            << "the letter is drawn otherwise than it was left";
        EXPECT_TRUE(Save(*mWindow, (std::string("letterhead-after-") + after + ".png").c_str()));
    };
    drawnAsLeft("abc123");
    if (HasFatalFailure())
        return;

    // ---- A tile picked for a web page's body ----
    WebPreviewView* web = EnterWebPage();
    ASSERT_NE(web, nullptr);
    QWebEngineView& page = *web->webView();
    mPreviews.panel->findChild<QPushButton*>("webPreviewSelectBody")->click();
    ASSERT_TRUE(UiQtTurn([&] { return BodySelected(page); }, 10000));
    PickInList(mFaces["DejaVuSerif"]);
    ASSERT_TRUE(UiQtTurn(
        [&] {
            return WebPreviewQt::RunScript(page, "document.body.style.fontFamily")
                .toString()
                .contains("DejaVuSerifCorvanta");
        },
        20000))
        << "the web page's body did not take the tile's face";
    drawnAsLeft("web-page");
    if (HasFatalFailure())
        return;

    // ---- The control: the Bookman tile picked here ----
    PickInList(mFaces["URWBookman-Light"]);
    EXPECT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("URWBookman-Light"); }, 30000)) << CompanyFamily().toStdString();
    EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), kLetter) != asLeft; }, 20000))
        << "the tile picked in the templates did not restyle the letter";
    EXPECT_TRUE(Save(*mWindow, "letterhead-bookman-picked.png"));
}

// The Info button clicked with DejaVu Serif on the company line: every
// element of the letter shows a line naming it with its face and size, the
// company line's the face applied, the others the template's own face; the
// page's pixels change. Clicked again, the lines go and the letter is drawn
// as before.
TEST_F(UiQtWindowLetterheadTest, TheInfoButtonShowsEachElementsFaceAndSize)
{
    OpenLetterheadWithDejaVu();
    if (IsSkipped() || HasFatalFailure())
        return;
    PickInList(mFaces["DejaVuSerif"]);
    ASSERT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("DejaVuSerif"); }, 30000)) << CompanyFamily().toStdString();
    const QString lines = "Array.from(document.querySelectorAll('.element-info'))";
    const QString shownLines =
        lines + ".filter(function(l){return l.offsetHeight>0;}).map(function(l){return l.textContent;})";
    EXPECT_EQ(0, InPage(shownLines + ".length").toInt());
    const QString page = "document.body";
    const QImage before = ElementPicture(Sheet(), page);

    QPushButton* info = mTemplates->showInfoButton();
    ASSERT_TRUE(info && info->isVisible());
    QTest::mouseClick(info, Qt::LeftButton);
    // The company line's face and the page's size for it: 28pt.
    const std::shared_ptr<PasteboardController> pasteboard = WebViews()->templateController();
    const auto name = [&](const char* element)
    { return QString::fromStdString(pasteboard->elementNameForIdentifier(element).value_or(element)); };
    const QString company =
        name("company") + ": " + QString::fromStdString(mFaces["DejaVuSerif"]->menuAKADisplayName()) + ", 28pt";
    auto shown = [&] { return InPage(shownLines).toStringList(); };
    EXPECT_TRUE(UiQtTurn([&] { return shown().size() == 5 && shown().contains(company); }, 20000))
        << shown().join(" | ").toStdString() << " (wanted " << company.toStdString() << ")";
    for (const QString& line : shown())
    {
        if (line == company)
            continue;
        // The others name the template's own face.
        EXPECT_TRUE(line.contains("(Default), ") && line.endsWith("pt")) << line.toStdString();
    }
    EXPECT_TRUE(shown().contains(name("address") + ": " + InPage("getFontForIdentifier('address')").toString() +
                                 " (Default), 9pt"))
        << shown().join(" | ").toStdString();
    EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), page) != before; }, 10000))
        << "the page looks as it did before the click";
    EXPECT_TRUE(Save(*mWindow, "letterhead-info.png"));

    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn([&] { return shown().isEmpty(); }, 10000)) << shown().join(" | ").toStdString();
    EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), page) == before; }, 10000));
}

// Paths typed into the URL box as a user types them (a click in the box,
// Ctrl+A, the path, Return): one from "/" with a space and a "#" in its
// name, one from "~": each opens the local file, with no network asked.
TEST_F(UiQtWindowWebModesTest, AnAddressTypedAsAPathOpensTheLocalFile)
{
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    const fs::path absolute = fs::path(FmTestMakeTempFolder("typed-path")) / "Pages" / "local page #1.html";
    WriteLocalPage(absolute, "Absolute");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const fs::path inHome = fs::path(home) / "Site" / "index.html";
    WriteLocalPage(inHome, "Home");
    MakeWindow();
    if (HasFatalFailure())
        return;
    WebPreviewView* web = EnterWebPage();
    ASSERT_NE(web, nullptr);
    QWebEngineView& page = *web->webView();
    QLineEdit* box = web->urlComboBox()->lineEdit();
    ASSERT_NE(box, nullptr);

    const std::pair<QString, fs::path> typed[] = {{QString::fromStdString(absolute.string()), absolute},
                                                  {"~/Site/index.html", inHome}};
    for (const auto& [text, file] : typed)
    {
        SCOPED_TRACE(text.toStdString());
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        ASSERT_TRUE(UiQtTurn([&] { return box->hasFocus(); }, 5000));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        const QUrl wanted = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        const QString heading = QString::fromStdString(file == absolute ? "Absolute" : "Home");
        EXPECT_TRUE(UiQtTurn(
            [&]
            {
                return page.url() == wanted && LocalPageHeading(page) == heading;
            },
            30000))
            << "the page shown is " << page.url().toString().toStdString();
        for (const QMessageBox* alert : mWindow->findChildren<QMessageBox*>())
            EXPECT_FALSE(alert->isVisible()) << alert->text().toStdString();
    }
    EXPECT_TRUE(Save(*mWindow, "web-page-typed-path.png"));
}

// Three elements of a web page, each clicked and given a tile: C059 Bold as
// Type 1 alone (no twin: drawn in a substitute), C059 Italic as Type 1
// (drawn from its OpenType twin), C059 Italic as OpenType itself. Each
// clicked again, its selection line says what became of its own face,
// whatever was picked after it.
TEST_F(UiQtWindowWebModesTest, EachElementsSelectionLineSaysWhatBecameOfItsOwnFace)
{
    const std::string urw = "/usr/share/fonts/";
    const std::vector<std::string> files = {urw + "type1/urw-base35/C059-Bold.t1",
                                            urw + "type1/urw-base35/C059-Italic.t1",
                                            urw + "opentype/urw-base35/C059-Italic.otf"};
    for (const std::string& face : files)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    const fs::path local = fs::path(FmTestMakeTempFolder("notes")) / "notes.html";
    {
        std::ofstream out(local);
        out << "<!DOCTYPE html><html><head><style>body{margin:0;font:16px serif}"
               "h1,h2,p{margin:0 0 16px;width:500px}</style></head><body>"
               "<h1 id=\"head\">Hamburgefonstiv</h1><h2 id=\"sub\">Second heading</h2>"
               "<p id=\"para\">Sphinx of black quartz, judge my vow.</p></body></html>";
    }
    StartInWebPageAt(QUrl::fromLocalFile(QString::fromStdString(local.string())).toString().toStdString());
    ASSERT_FALSE(HasFatalFailure());
    GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
    ProxyCacheController::installAsProxyCacheFactory();
    const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
    ASSERT_TRUE(bridge);
    (void)UiQtAddFaces(*bridge, files, {"C059-Bold", "C059-Italic"}, "Notes");
    MakeWindow();
    if (HasFatalFailure())
        return;
    const TMainWindowItemList listed = ShowLibrary("Notes", files.size());
    ASSERT_EQ(listed.size(), files.size());
    auto face = [&](const std::string& name, bool typeOne) { return ListedFace(listed, name, typeOne); };
    WebPreviewView* web = EnterWebPage();
    ASSERT_NE(web, nullptr);
    QWebEngineView& page = *web->webView();
    const auto line = [&] { return web->selectionInfoView()->strings(); };
    const auto says = [&](const std::string& part)
    {
        for (const std::string& item : line())
            if (item.find(part) != std::string::npos)
                return true;
        return false;
    };
    struct SCase
    {
        const char* element;
        std::shared_ptr<FontProxy> picked;
        const char* note;  // a part of its note; null: none
    };
    const SCase cases[] = {
        {"sub", face("C059-Bold", true), "Type 1"},
        {"head", face("C059-Italic", true), "twin"},
        {"para", face("C059-Italic", false), nullptr},
    };
    const auto select = [&](const char* element)
    {
        ClickInPage(page, QString("document.getElementById('%1')").arg(element));
        return UiQtTurn([&] { return line().size() >= 2 && line()[1] == std::string("ID: ") + element; }, 10000);
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(c.picked);
        ASSERT_TRUE(select(c.element));
        PickInList(c.picked);
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                return WebPreviewQt::RunScript(
                           page, QString("document.getElementById('%1').dataset.libraryFontId").arg(c.element))
                               .toString() == QString::number(c.picked->coreAgentID()) &&
                       says("C059");
            },
            20000))
            << "the face was not applied";
        EXPECT_TRUE(UiQtTurn([&] { return c.note ? says(c.note) : !says("Type 1"); }, 10000))
            << testing::PrintToString(line());
    }
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " clicked again");
        ASSERT_TRUE(select(c.element));
        EXPECT_TRUE(UiQtTurn([&] { return says("C059") && (c.note ? says(c.note) : !says("Type 1")); }, 10000))
            << testing::PrintToString(line());
    }
    EXPECT_TRUE(Save(*mWindow, "web-page-notes-per-element.png"));
}

// The poster opened before any pick, as a fresh home shows it; then the
// letterhead with a tile picked for its company line (the element it opens
// on, with no face of its own), and the poster and the letterhead opened
// again from the picker: the poster is drawn as before any pick, pixel for
// pixel, the letterhead as it was left. The control: a tile picked in the
// poster restyles its headline.
TEST_F(UiQtWindowLetterheadTest, OpeningATemplateAppliesNoPickMadeInAnother)
{
    OpenLetterheadWithDejaVu();
    if (IsSkipped() || HasFatalFailure())
        return;
    BackToPicker();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromPicker("poster", kHeadline);
    ASSERT_FALSE(HasFatalFailure());
    UiQtTurn([] { return false; }, 600);
    const QImage posterAsDesigned = ElementPicture(Sheet(), kPoster);
    ASSERT_FALSE(posterAsDesigned.isNull());
    const QString headlineFamily = InPage(kHeadline + ".style.fontFamily").toString();

    BackToPicker();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromPicker("letterhead", kCompany);
    ASSERT_FALSE(HasFatalFailure());
    PickInList(mFaces["DejaVuSerif"]);
    ASSERT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("DejaVuSerif"); }, 30000)) << CompanyFamily().toStdString();
    UiQtTurn([] { return false; }, 600);
    const QImage letterAsLeft = ElementPicture(Sheet(), kLetter);
    EXPECT_TRUE(Save(*mWindow, "pick-letterhead-as-left.png"));

    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        BackToPicker();
        ASSERT_FALSE(HasFatalFailure());
        OpenFromPicker("poster", kHeadline);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), kPoster) == posterAsDesigned; }, 10000))
            << "the poster is not drawn as designed";
        EXPECT_EQ(headlineFamily, InPage(kHeadline + ".style.fontFamily").toString());
        EXPECT_TRUE(Save(*mWindow, ("pick-poster-after-letterhead-" + std::to_string(round) + ".png").c_str()));
        BackToPicker();
        ASSERT_FALSE(HasFatalFailure());
        OpenFromPicker("letterhead", kCompany);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("DejaVuSerif"); }, 30000)) << CompanyFamily().toStdString();
        EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), kLetter) == letterAsLeft; }, 10000))
            << "the letterhead is not drawn as it was left";
    }

    // The control, in the poster.
    BackToPicker();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromPicker("poster", kHeadline);
    ASSERT_FALSE(HasFatalFailure());
    PickInList(mFaces["DejaVuSans"]);
    EXPECT_TRUE(UiQtTurn([&] { return InPage(kHeadline + ".style.fontFamily").toString().contains("DejaVuSansCorvanta"); },
                         30000));
    EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), kPoster) != posterAsDesigned; }, 20000))
        << "the tile picked in the poster did not restyle its headline";
}

// Info switched on in the letterhead, then the poster opened from the
// picker: its three lines are drawn as it appears, each naming its element,
// face and size, with no toggle; switched off and on they look the same.
TEST_F(UiQtWindowLetterheadTest, ATemplateOpenedWithInfoOnDrawsItsLinesAtOnce)
{
    OpenLetterheadWithDejaVu();
    if (IsSkipped() || HasFatalFailure())
        return;
    QPushButton* info = mTemplates->showInfoButton();
    ASSERT_TRUE(info && info->isVisible());
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(info->isChecked());
    BackToPicker();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromPicker("poster", kHeadline);
    ASSERT_FALSE(HasFatalFailure());

    const QString shownLines = "Array.from(document.querySelectorAll('.element-info'))"
                               ".filter(function(l){return l.offsetHeight>0;}).map(function(l){return l.textContent;})";
    auto shown = [&] { return InPage(shownLines).toStringList(); };
    // Each line names its element and says a face and a size.
    auto complete = [&]
    {
        const QStringList lines = shown();
        if (lines.size() != 3)
            return false;
        for (const QString& line : lines)
            if (!line.contains(": ") || !line.endsWith("pt"))
                return false;
        return true;
    };
    EXPECT_TRUE(UiQtTurn(complete, 20000)) << shown().join(" | ").toStdString();
    const std::shared_ptr<PasteboardController> pasteboard = WebViews()->templateController();
    EXPECT_TRUE(shown().contains(QString::fromStdString(pasteboard->elementNameForIdentifier("headline").value_or("")) +
                                 ": " + InPage("getFontForIdentifier('headline')").toString() + " (Default), 54pt"))
        << shown().join(" | ").toStdString();
    const QImage atOnce = ElementPicture(Sheet(), "document.body");
    EXPECT_TRUE(Save(*mWindow, "info-on-poster-opened.png"));

    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return shown().isEmpty(); }, 10000));
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn(complete, 20000)) << shown().join(" | ").toStdString();
    EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), "document.body") == atOnce; }, 10000))
        << "the lines drawn after an off and on differ from those drawn at once";
}

// The letterhead's company line in DejaVu Serif, Info on, printed through
// the window's Print command and its dialog to a PDF file: the file holds
// the template's words as text, in its faces, without the Info lines; the
// Type Line view's print on the same printer works after it.
TEST_F(UiQtWindowLetterheadTest, ATemplatePrintsItsWordsInItsFacesAndThePrinterStaysUsable)
{
    for (const char* tool : {"/usr/bin/pdftotext", "/usr/bin/pdffonts"})
        if (::access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    OpenLetterheadWithDejaVu();
    if (IsSkipped() || HasFatalFailure())
        return;
    QPrinter& printer = ShellApplication::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    PickInList(mFaces["DejaVuSerif"]);
    ASSERT_TRUE(UiQtTurn([&] { return CompanyDrawnIn("DejaVuSerif"); }, 30000)) << CompanyFamily().toStdString();
    QTest::mouseClick(mTemplates->showInfoButton(), Qt::LeftButton);
    const QString infoLine = QString::fromStdString(
        WebViews()->templateController()->elementNameForIdentifier("company").value_or("company") + ": ");
    ASSERT_TRUE(UiQtTurn(
        [&] { return InPage("document.body.innerText").toString().contains(infoLine); }, 20000));

    const QString templatePdf = Picture("letterhead-printed.pdf");
    QFile::remove(templatePdf);
    printer.setOutputFileName(templatePdf);
    bool printed = false;
    // The view outlives this body: the handler ends with it.
    QObject printing;
    QObject::connect(mTemplates, &PasteboardWebView::printed, &printing, [&](bool ok) { printed = ok; });
    ASSERT_TRUE(mController->previewPrinter()->shouldAllowPreviewPaneToBePrinted());
    mController->previewPrinter()->print();
    ASSERT_TRUE(UiQtAcceptPrintDialog()) << "the template's print opened no dialog";
    ASSERT_TRUE(UiQtTurn([&] { return printed; }, 60000));
    const QString text = PdfTool("pdftotext", templatePdf).simplified();
    for (const char* words : {"Harbour & Finch", "Dear Ms Carter,", "Edmund Finch", "Font: DejaVu Serif"})
        EXPECT_TRUE(text.contains(words)) << words << " is not in: " << text.toStdString();
    EXPECT_FALSE(text.contains(infoLine)) << "the Info lines were printed: " << text.toStdString();
    const QString fonts = PdfTool("pdffonts", templatePdf);
    EXPECT_TRUE(fonts.contains("DejaVuSerif")) << fonts.toStdString();
    for (QMessageBox* alert : mWindow->findChildren<QMessageBox*>())
        EXPECT_FALSE(alert->isVisible()) << alert->informativeText().toStdString();

    // ---- The Type Line view, printed next on the same printer ----
    SwitchTo(PCC::kPreviewMode_TypeLine);
    const QString typeLinePdf = Picture("type-line-after-template.pdf");
    QFile::remove(typeLinePdf);
    printer.setOutputFileName(typeLinePdf);
    ASSERT_TRUE(mController->previewPrinter()->shouldAllowPreviewPaneToBePrinted());
    mController->previewPrinter()->print();
    ASSERT_TRUE(UiQtAcceptPrintDialog(60000)) << "the Type Line print opened no dialog";
    EXPECT_TRUE(UiQtTurn([&] { return !mController->previewPrinter()->printingInProgress(); }, 60000));
    EXPECT_GE(UiQtPdfPages(typeLinePdf), 1);
    EXPECT_FALSE(PdfTool("pdftotext", typeLinePdf).trimmed().isEmpty()) << "the Type Line print is empty";
}

// A page in a folder with a space and a "%", its name with "#" and "?",
// chosen through Browse for a File… and the panel as a user chooses it
// (the folder, the name typed, OK): the page's own text shows.
TEST_F(UiQtWindowWebModesTest, AFileChosenInThePanelOpensWhateverItsNameHolds)
{
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = fs::path(FmTestMakeTempFolder("chosen")) / "100% sure";
    const fs::path file = folder / "a#b?c.html";
    WriteLocalPage(file, "Chosen in the panel");
    MakeWindow();
    if (HasFatalFailure())
        return;
    WebPreviewView* web = EnterWebPage();
    ASSERT_NE(web, nullptr);

    // The panel runs modally: it is answered from the event loop it turns.
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         for (QWidget* top : QApplication::topLevelWidgets())
                             if (auto* panel = qobject_cast<QFileDialog*>(top); panel && panel->isVisible())
                             {
                                 poll.stop();
                                 panel->setDirectory(QString::fromStdString(folder.string()));
                                 auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
                                 if (name != nullptr)
                                 {
                                     name->setFocus();
                                     QTest::keyClicks(name, QString::fromStdString(file.filename().string()));
                                     QTest::keyClick(name, Qt::Key_Return);
                                 }
                                 answered = true;
                                 return;
                             }
                     });
    poll.start(50);
    QComboBox* box = web->urlComboBox();
    ASSERT_EQ(QString::fromStdString(GLocalizedStrings::Get("WebPreview_BrowseForFile")), box->itemText(0));
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_TRUE(answered) << "no open panel came";
    const QUrl wanted = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    QWebEngineView& page = *web->webView();
    EXPECT_TRUE(UiQtTurn([&] { return LocalPageHeading(page) == "Chosen in the panel"; }, 30000))
        << "the page shown is " << page.url().toString().toStdString();
    EXPECT_EQ(wanted, page.url());
    for (const QMessageBox* alert : mWindow->findChildren<QMessageBox*>())
        EXPECT_FALSE(alert->isVisible()) << alert->text().toStdString();
    EXPECT_TRUE(Save(*mWindow, "web-page-chosen-file.png"));
}

// The letterhead's 12 pt greeting clicked and given a face; then the poster
// opened from the picker on its 54 pt headline and a tile picked without a
// click there: the headline takes the face at its own 54 pt, on the page
// and in the print's description. Then the mouse's Back and Forward
// buttons (X buttons 8 and 9) and Alt+Left over the poster: the view stays
// on the poster as it was left, under the strip that names it.
TEST_F(UiQtWindowLetterheadTest, APickKeepsTheHeadlinesSizeAndBackAndForwardStayOnTheTemplate)
{
    OpenLetterheadWithDejaVu();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString greeting = "document.querySelector('[data-element=\"greeting\"]')";
    ClickInPage(Sheet(), greeting);
    ASSERT_TRUE(UiQtTurn([&] { return InPage(greeting + ".classList.contains('selected')").toBool(); }, 20000));
    PickInList(mFaces["DejaVuSerif"]);
    ASSERT_TRUE(
        UiQtTurn([&] { return InPage(greeting + ".style.fontFamily").toString().contains("DejaVuSerif"); }, 30000));
    BackToPicker();
    ASSERT_FALSE(HasFatalFailure());
    OpenFromPicker("poster", kHeadline);
    ASSERT_FALSE(HasFatalFailure());
    const QString strip = mTemplates->templateField()->text();
    PickInList(mFaces["DejaVuSans"]);
    ASSERT_TRUE(UiQtTurn(
        [&] { return InPage(kHeadline + ".style.fontFamily").toString().contains("DejaVuSansCorvanta"); }, 30000));
    UiQtTurn([] { return false; }, 600);
    // 54 pt is 72 CSS pixels.
    EXPECT_EQ("72px", InPage("getComputedStyle(" + kHeadline + ").fontSize").toString().toStdString());
    std::optional<std::string> description;
    WebViews()->templateController()->fontDescriptionForIdentifier("headline",
                                                                   [&](std::string text) { description = text; });
    ASSERT_TRUE(UiQtTurn([&] { return description.has_value(); }, 10000));
    EXPECT_TRUE(QString::fromStdString(*description).endsWith(", 54pt")) << *description;

    const QImage asLeft = ElementPicture(Sheet(), kPoster);
    ASSERT_FALSE(asLeft.isNull());
    const QPoint over = Sheet().mapToGlobal(Sheet().rect().center());
    const QString at = QString("mousemove --sync %1 %2").arg(over.x()).arg(over.y());
    struct SStep
    {
        const char* name;
        QString input;
    };
    const SStep steps[] = {
        {"button 8", at + " click 8"},
        {"button 8 again", at + " click 8"},
        {"button 9", at + " click 9"},
        {"Alt+Left", "key alt+Left"},
    };
    mWindow->activateWindow();
    Sheet().focusProxy()->setFocus(Qt::OtherFocusReason);
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(0, QProcess::execute("xdotool", step.input.split(' ')));
        UiQtTurn([] { return false; }, 1500);
        EXPECT_TRUE(Sheet().url().path().endsWith("poster/index.html")) << Sheet().url().toString().toStdString();
        EXPECT_TRUE(InPage(kHeadline + ".style.fontFamily").toString().contains("DejaVuSansCorvanta"))
            << InPage(kHeadline + ".style.fontFamily").toString().toStdString();
        EXPECT_TRUE(UiQtTurn([&] { return ElementPicture(Sheet(), kPoster) == asLeft; }, 5000))
            << "the poster is not drawn as it was left";
        EXPECT_EQ(strip, mTemplates->templateField()->text());
    }
    EXPECT_TRUE(Save(*mWindow, "poster-after-back-and-forward.png"));
}

// The letterhead, then a web page, printed through the window's Print
// command to a file on a small disk of the test's own, full or with some
// room left (20 and 8 KiB, less than the print): each time an alert says
// the disk is full with the room it really has, and nothing lies under the
// chosen name nor beside it; then each printed into the home: a whole PDF.
TEST_F(UiQtWindowLetterheadTest, TemplateAndWebPagePrintsOntoAFullDiskSaySoAndTheNextAreWhole)
{
    // Skipped before the window starts where no small disk can be had.
    {
        UiQtFullDisk probe;
        probe.Make();
        if (IsSkipped() || HasFatalFailure())
            return;
    }
    const int closedPort = 1;
    WebPreviewQt::PageServer server(closedPort);
    StartInWebPageAt(server.Url("/page.html"));
    ASSERT_FALSE(HasFatalFailure());
    OpenLetterheadWithDejaVu();
    if (IsSkipped() || HasFatalFailure())
        return;
    QPrinter& printer = ShellApplication::sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    std::optional<bool> printed;
    // The views outlive this body: their handlers end with it.
    QObject printing;
    QObject::connect(mTemplates, &PasteboardWebView::printed, &printing, [&](bool ok) { printed = ok; });
    // A print of what the area shows to the file; its outcome, or none.
    const auto print = [&](const QString& file) -> std::optional<bool>
    {
        printed.reset();
        printer.setOutputFileName(file);
        if (!mController->previewPrinter()->shouldAllowPreviewPaneToBePrinted())
            return std::nullopt;
        mController->previewPrinter()->print();
        if (!UiQtAcceptPrintDialog(60000) || !UiQtTurn([&] { return printed.has_value(); }, 60000))
            return std::nullopt;
        return printed;
    };
    // The alert's informative text, the alert closed; "" for none.
    const auto takeAlert = [&]
    {
        QString text;
        (void)UiQtTurn(
            [&]
            {
                for (QMessageBox* alert : mWindow->findChildren<QMessageBox*>("alert"))
                    if (alert->isVisible())
                    {
                        text = alert->informativeText();
                        alert->accept();
                        return true;
                    }
                return false;
            },
            5000);
        return text;
    };
    // partRoom: the room a print of the page fills part way.
    const auto whole = [&](const char* what, unsigned long long partRoom)
    {
        for (const unsigned long long room : {0ull, partRoom})
        {
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(room) + " bytes free");
            UiQtFullDisk disk;
            disk.Make(room);
            ASSERT_FALSE(HasFatalFailure());
            const QString onFullDisk = disk.Folder() + "/" + what + ".pdf";
            EXPECT_EQ(std::optional<bool>(false), print(onFullDisk));
            const QString said = takeAlert();
            EXPECT_TRUE(said.contains("full") && said.contains(onFullDisk)) << "the alert says: " << said.toStdString();
            EXPECT_TRUE(said.contains("(" + disk.RoomSaid() + " free)")) << "the alert says: " << said.toStdString();
            EXPECT_EQ(QStringList{"filler"}, disk.Files()) << "a file was left on the disk";
            const QString inHome = QDir::home().filePath(QString("%1-%2.pdf").arg(what).arg(room));
            EXPECT_EQ(std::optional<bool>(true), print(inHome));
            EXPECT_EQ(QString(), takeAlert());
            EXPECT_GE(UiQtPdfPages(inHome), 1) << inHome.toStdString() << " is not a whole PDF";
            EXPECT_GT(QFileInfo(inHome).size(), static_cast<qint64>(room)) << "the print fits in the room left";
        }
    };
    whole("letterhead", 20 * 1024);

    WebPreviewView* web = EnterWebPage();
    ASSERT_NE(web, nullptr);
    QObject::connect(web, &WebPreviewView::printed, &printing, [&](bool ok) { printed = ok; });
    whole("web-page", 8 * 1024);
}
