// The main window's right side in the window the program starts (the
// preview pane, its configuration panel and the info pane), drawn by X
// (Xvfb) against the real Typewarden with DejaVu, Liberation and Noto faces
// in the sandboxed vault. The fonts the font list selects show as previews
// with their badges, the panel's text becomes the previews' text, the info
// tab describes the selected font, and a print to PDF has whole rows and
// the footer. Rows torn off the list become floating previews, merged and
// paged through from the window's menu bar. Pictures go to
// build/ui/screenshots/previews/ and build/ui/screenshots/info/.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QMenuBar>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSlider>
#include <QTextBrowser>
#include <QtTest>

#include "AppMenus.h"
#include "CoreAgentController.h"
#include "FloatingPreviewContent.h"
#include "FloatingPreviews.h"
#include "FmTestSandbox.h"
#include "FontPaneController.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GQtMainWindowContext.h"
#include "GUserDefaults.h"
#include "InfoPaneViews.h"
#include "LibraryProxies.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "QtFloatingPreviews.h"
#include "ShellApplication.h"
#include "ShellWindowRightSide.h"
#include "UiQtAgentFaces.h"
#include "UiQtPrintSupport.h"
#include "UiQtProgramWindow.h"
#include "UiQtRightSideSupport.h"

namespace
{
namespace fs = std::filesystem;

const char* const kFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
const char* const kShown[] = {"DejaVuSans", "DejaVuSans-Bold", "LiberationSerif", "NotoSans-Regular",
                              "NotoSansCJKsc-Regular"};

// The faces in a library of their own, then the window the program starts,
// its previews in the type-line mode and its font list showing faces.
class WindowRightSideTest : public UiQtProgramWindowTest
{
protected:
    std::map<std::string, std::shared_ptr<FontProxy>> StartOn(const std::vector<std::string>& files,
                                                              const std::vector<std::string>& names,
                                                              const std::string& library, QSize size)
    {
        GUserDefaults::Standard().SetString(PreviewConfigController::kPreferencesPreviewKey_ModePrefKey, "3");
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
        EXPECT_TRUE(bridge);
        if (!bridge)
            return {};
        std::map<std::string, std::shared_ptr<FontProxy>> faces = UiQtAddFaces(*bridge, files, names, library);
        bridge->prepareToBeDeallocated();
        for (const std::string& name : names)
            EXPECT_TRUE(faces.count(name)) << name;
        StartWindow(size);
        return faces;
    }
};
}  // namespace

TEST_F(WindowRightSideTest, PreviewsAndInfoOfTheSelectedFonts)
{
    for (const char* face : kFaces)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    std::map<std::string, std::shared_ptr<FontProxy>> faces =
        StartOn(std::vector<std::string>(std::begin(kFaces), std::end(kFaces)),
                std::vector<std::string>(std::begin(kShown), std::end(kShown)), "Previews", QSize());
    if (HasFailure())
        return;
    MainWindow* window = mWindow;
    const SShellPreviewPane previews = mProgram.previews();
    const SShellInfoPane info = mProgram.info();
    ASSERT_TRUE(previews.view && previews.panel && previews.pane && previews.config);
    ASSERT_NE(info.tabs, nullptr);
    QPrinter& printer = ShellApplication::sharedPrinter();

    // The library's faces in the font list (the CJK collection's other
    // faces too), the five above selected in the list's order.
    const TMainWindowItemList listed = ShowLibrary("Previews", faces.size());
    ASSERT_EQ(listed.size(), faces.size());
    TMainWindowItemList selected;
    for (const auto& item : listed)
        if (const auto* font = dynamic_cast<const FontProxy*>(item.get());
            font && std::find(std::begin(kShown), std::end(kShown), font->postScriptName()) != std::end(kShown))
            selected.push_back(item);
    ASSERT_EQ(selected.size(), std::size(kShown));
    SelectInFontList(selected);
    NListView& list = previews.view->listView()->list();
    FontPreviewsDataSourceCache& cache = previews.pane->previewsDataSourceCache();
    auto allDrawn = [&]
    {
        previews.view->listView()->repaint();
        for (const auto& font : selected)
        {
            FontPreviewCachedInfo* entry =
                cache.getCachedInfoForFontProxy(std::static_pointer_cast<FontProxy>(font), false);
            if (entry == nullptr || entry->lastFontRequestStatus() != 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(UiQtTurn([&] { return list.numberOfRows() == 5 && allDrawn(); }, 60000));
    const QImage typeLine = Save(*previews.view, "previews", "window-type-line.png");
    // Each visible row has its badge and its preview drawn.
    auto* cell = dynamic_cast<FontPreviewCell*>(list.cell().get());
    ASSERT_NE(cell, nullptr);
    const TSInt64 visible = std::min<TSInt64>(3, list.numberOfRows());
    for (TSInt64 row = 0; row < visible; ++row)
    {
        cell->setObjectValue(selected[static_cast<size_t>(row)]);
        cell->calcDrawInfo(list.rectForRow(row, false));
        EXPECT_GT(Ink(typeLine, ToQt(cell->getActiveBadgeRect())), 10) << "badge of row " << row;
        EXPECT_GT(Ink(typeLine, ToQt(cell->previewRect())), 50) << "preview of row " << row;
    }

    // The panel's sample text becomes the previews' text.
    mController->respondToShowHidePreviewConfigButton(window->previewConfigButton());
    ASSERT_TRUE(
        UiQtTurn([&] { return previews.panel->isVisible() && !window->isPreviewConfigPanelAnimating(); }, 5000));
    // In the window's first size, no control of the panel is narrower than
    // it needs to show its words and value.
    const auto squeezed = [&]
    {
        QStringList controls;
        for (QWidget* control : previews.panel->findChildren<QWidget*>())
            if (control->isVisible() &&
                (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractButton*>(control) ||
                 qobject_cast<QSlider*>(control)) &&
                control->width() < control->minimumSizeHint().width())
                controls << QString("%1 %2 of %3")
                                .arg(control->objectName())
                                .arg(control->width())
                                .arg(control->minimumSizeHint().width());
        return controls.join(", ").toStdString();
    };
    EXPECT_EQ(squeezed(), "");
    QLineEdit* line = previews.panel->singleLineComboBox()->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, "Sphinx 123");
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(UiQtTurn([&] { return cache.previewText() == "Sphinx 123" && allDrawn(); }, 20000));
    const QImage typed = Save(*window, "previews", "window-panel-typed-text.png");
    EXPECT_NE(typed, typeLine);
    // Drawn inside the whole window too, where the list is a child widget
    // painted at its offset.
    {
        const QPoint offset = previews.view->listView()->mapTo(window, QPoint(0, 0));
        cell->setObjectValue(selected[0]);
        cell->calcDrawInfo(list.rectForRow(0, false));
        EXPECT_GT(Ink(typed, ToQt(cell->previewRect()).translated(offset)), 50);
    }

    // The paragraph mode from the panel's pop-up.
    QComboBox* modes = previews.panel->modePopUp();
    modes->setCurrentIndex(modes->findData(PreviewConfigController::kPreviewMode_Paragraph));
    emit modes->activated(modes->currentIndex());
    ASSERT_TRUE(UiQtTurn([&] { return previews.config->currentPreviewMode() == 2 && allDrawn(); }, 20000));
    Save(*previews.view, "previews", "window-paragraph.png");
    // The other text modes, the pane with its panel: each row's preview drawn.
    const struct
    {
        TSInt32 mode;
        const char* picture;
    } modesShown[] = {{PreviewConfigController::kPreviewMode_ABC123, "window-abc123.png"},
                      {PreviewConfigController::kPreviewMode_Waterfall, "window-waterfall.png"},
                      {PreviewConfigController::kPreviewMode_Paragraph, "window-paragraph-with-panel.png"}};
    for (const auto& shown : modesShown)
    {
        modes->setCurrentIndex(modes->findData(shown.mode));
        emit modes->activated(modes->currentIndex());
        ASSERT_TRUE(UiQtTurn([&] { return previews.config->currentPreviewMode() == shown.mode && allDrawn(); }, 20000))
            << shown.picture;
        EXPECT_EQ(squeezed(), "") << shown.picture;
        const QImage picture = Save(*window, "previews", shown.picture);
        const QPoint offset = previews.view->listView()->mapTo(window, QPoint(0, 0));
        cell->setObjectValue(selected[0]);
        cell->calcDrawInfo(list.rectForRow(0, false));
        EXPECT_GT(Ink(picture, ToQt(cell->previewRect()).translated(offset)), 50) << shown.picture;
    }

    // The info tab describes the font selected while the previews have the
    // focus.
    const std::shared_ptr<FontProxy> bold = faces["DejaVuSans-Bold"];
    SelectInFontList({bold});
    window->activateWindow();
    previews.view->listView()->setFocus();
    // Without a window manager the window may never become active: the
    // list is then marked as the one that had the focus, as focusing it does.
    if (mController->mostRecentFontFirstResponder() != previews.pane->tableViewToken())
        mController->setMostRecentFontFirstResponder(previews.pane->tableViewToken());
    info.tabs->controller().showInfo();
    auto described = [&]
    {
        for (int i = 0; i < 4; ++i)
            if (info.info->section(i) && info.info->section(i)->textView()->toPlainText().contains("DejaVuSans-Bold"))
                return true;
        return false;
    };
    EXPECT_TRUE(UiQtTurn(described, 20000));
    Save(*info.tabs, "info", "window-info-dejavu-sans-bold.png");
    EXPECT_TRUE(UiQtTurn([&] { return list.numberOfRows() == 1; }, 5000));

    // A print of the five previews to PDF: whole rows and the footer.
    SelectInFontList(selected);
    ASSERT_TRUE(UiQtTurn([&] { return list.numberOfRows() == 5 && allDrawn(); }, 20000));
    const QString pdf = Picture("previews", "window-print.pdf");
    QFile::remove(pdf);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PreviewListPrintSource source(*previews.pane);
    const std::shared_ptr<IPreviewPrintSource> copy = source.copyForPrinting();
    copy->setPageSize(window->printView()->pageWidth(), window->printView()->pageHeight());
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            for (size_t row = 0; row < copy->displayedFontCount(); ++row)
                if (copy->lastFontRequestStatus(row) != 0)
                {
                    copy->requestFont(row);
                    return false;
                }
            return true;
        },
        20000));
    window->printView()->printWithoutDialog(copy);
    // Whole rows: pages hold at least one row each and no more pages than rows.
    const int pagesPrinted = UiQtPdfPages(pdf);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    if (::access("/usr/bin/pdftotext", X_OK) == 0)
    {
        // Every page's footer opens with the date.
        const QString printed = UiQtPoppler("pdftotext", {pdf, "-"});
        const QString today = QLocale().toString(QDate::currentDate(), "d MMM");
        EXPECT_EQ(printed.count(today), pagesPrinted) << printed.toStdString();
    }
    EXPECT_GE(pagesPrinted, 1);
    EXPECT_LE(pagesPrinted, 5);
    // The pages as pictures (pdftoppm): one per page, each with its rows' ink.
    const QString pages = Picture("previews", "window-print-page");
    for (int page = 1; page <= 9; ++page)
        QFile::remove(QString("%1-%2.png").arg(pages).arg(page));
    QProcess toPictures;
    toPictures.start("pdftoppm", {"-png", "-r", "40", pdf, pages});
    if (toPictures.waitForFinished(30000) && toPictures.exitStatus() == QProcess::NormalExit &&
        toPictures.exitCode() == 0)
        for (int page = 1; page <= pagesPrinted; ++page)
        {
            const QImage picture(QString("%1-%2.png").arg(pages).arg(page));
            ASSERT_FALSE(picture.isNull()) << "page " << page;
            EXPECT_GT(Ink(picture, picture.rect()), 200) << "page " << page;
        }

    GUserDefaults::Standard().Remove("PreviewTypeLineText");
}

// Three rows torn off the preview list with its own floating-preview drag
// become three floating previews where the pointer let go; the one under
// the pointer fades in, the others stay see-through; the menu bar's
// floating-preview items follow them, merge them into one stack at the
// latest one's corner, page through it and close them.
TEST_F(WindowRightSideTest, FloatingPreviewsTornOffTheListMergeAndFollowTheMenus)
{
    const std::vector<std::string> files = {kFaces[0], kFaces[2], kFaces[3]};
    const std::vector<std::string> names = {"DejaVuSans", "LiberationSerif", "NotoSans-Regular"};
    for (const std::string& face : files)
        if (!fs::exists(face))
            GTEST_SKIP() << face << " is not installed";
    (void)StartOn(files, names, "Floating", QSize());
    if (HasFailure())
        return;
    mWindow->setGeometry(0, 0, 1000, 700);
    const SShellPreviewPane previews = mProgram.previews();
    ASSERT_TRUE(previews.view && previews.pane);
    const TMainWindowItemList selected = ShowLibrary("Floating", names.size());
    ASSERT_EQ(selected.size(), names.size());
    SelectInFontList(selected);
    // Every row in view, for the drags.
    ShowPreviewsOnly();
    FloatingPreviewsManager* manager = previews.pane->floatingPreviewsManager();
    ASSERT_NE(manager, nullptr);
    auto* content = dynamic_cast<FloatingPreviewContent*>(&manager->content());
    ASSERT_NE(content, nullptr);

    NListView& list = previews.view->listView()->list();
    FontPreviewsDataSourceCache& cache = previews.pane->previewsDataSourceCache();
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            previews.view->listView()->repaint();
            for (const auto& font : selected)
            {
                FontPreviewCachedInfo* entry =
                    cache.getCachedInfoForFontProxy(std::static_pointer_cast<FontProxy>(font), false);
                if (entry == nullptr || entry->lastFontRequestStatus() != 0)
                    return false;
            }
            return list.numberOfRows() == 3;
        },
        60000));

    // The window's own menu bar.
    AppMenus* menus = mProgram.menus();
    ASSERT_NE(menus, nullptr) << "the window's bar holds no application menus";
    const auto item = [&](const char* action)
    {
        QAction* found = menus->actionFor(action);
        EXPECT_NE(found, nullptr) << action;
        return found;
    };
    const auto localized = [](const char* key) { return QString::fromStdString(GLocalizedStrings::Get(key)); };
    menus->revalidate();
    EXPECT_FALSE(item("floatingPreviewsParentMenu:")->isEnabled());
    EXPECT_FALSE(item("showHideAllFloatingPreviews:")->isEnabled());
    EXPECT_FALSE(item("closeAllFloatingPreviews:")->isEnabled());
    EXPECT_FALSE(item("mergeUnMergeFloatingPreviews:")->isEnabled());

    // Tear the three rows off with the list's own drag; it ends where the
    // pointer is when the drag returns.
    PreviewListView* listView = previews.view->listView();
    QPoint release;
    listView->setControlDragRunner(
        [&](QMimeData*)
        {
            QCursor::setPos(release);
            return Qt::CopyAction;
        });
    auto* cell = dynamic_cast<FontPreviewCell*>(list.cell().get());
    ASSERT_NE(cell, nullptr);
    const QPoint spots[] = {{220, 200}, {560, 330}, {900, 460}};
    for (TSInt64 row = 0; row < 3; ++row)
    {
        release = spots[row];
        cell->setObjectValue(selected[static_cast<size_t>(row)]);
        cell->calcDrawInfo(list.rectForRow(row, false));
        const QPoint handle = ToQt(cell->getFloatPreviewDragInitiateRect()).center();
        QTest::mousePress(listView, Qt::LeftButton, Qt::NoModifier, handle);
        QMouseEvent move(QEvent::MouseMove, QPointF(handle + QPoint(30, 12)),
                         QPointF(listView->mapToGlobal(handle + QPoint(30, 12))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(listView, &move);
        QTest::mouseRelease(listView, Qt::LeftButton, Qt::NoModifier, handle);
    }
    ASSERT_EQ(manager->countOfFloatingPreviews(), 3u);
    std::vector<QtFloatingPreviewWindow*> windows;
    std::vector<FloatingPreviewWindowController*> made;
    for (size_t i = 0; i < 3; ++i)
    {
        made.push_back(manager->windowControllerForFontID(static_cast<FontProxy&>(*selected[i]).coreAgentID()));
        ASSERT_NE(made.back(), nullptr) << static_cast<FontProxy&>(*selected[i]).postScriptName();
        windows.push_back(static_cast<QtFloatingPreviewWindow*>(made.back()->window()));
        EXPECT_TRUE(windows.back()->isVisible());
        EXPECT_TRUE(windows.back()->geometry().contains(spots[i])) << i;
    }
    // Each window's font laid out in the pane's text and fitted.
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            for (size_t i = 0; i < 3; ++i)
            {
                FontPreviewCachedInfo* entry = content->infoForID(made[i]->fontProxy()->coreAgentID());
                if (entry == nullptr || !entry->cachedNSFont() ||
                    windows[i]->height() != qRound(entry->rowHeightNoGenerate()) + 24)
                    return false;
            }
            return true;
        },
        30000));

    // The pointer over the middle one: it alone fades in.
    QCursor::setPos(windows[1]->geometry().center());
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return made[1]->backgroundAlpha() >= 1.0f && made[0]->backgroundAlpha() <= 0.0f &&
                   made[2]->backgroundAlpha() <= 0.0f;
        },
        5000));
    const char* const pictures[] = {"floating-dejavu-sans.png", "floating-liberation-serif-under-pointer.png",
                                    "floating-noto-sans.png"};
    for (size_t i = 0; i < 3; ++i)
    {
        const QImage image = Save(*windows[i], "previews", pictures[i]);
        content->cell().buildRects({0, 0, double(windows[i]->width()), double(windows[i]->height())});
        EXPECT_GT(Ink(image, ToQt(content->cell().previewRect())), 50) << pictures[i];
        const int header = Ink(image, ToQt(content->cell().fontNameRect()));
        if (i == 1)
            EXPECT_GT(header, 10) << "the name of the window under the pointer";
        else
            EXPECT_EQ(header, 0) << "no header on a see-through window: " << pictures[i];
    }

    menus->revalidate();
    EXPECT_TRUE(item("floatingPreviewsParentMenu:")->isEnabled());
    EXPECT_TRUE(item("showHideAllFloatingPreviews:")->isEnabled());
    EXPECT_EQ(item("showHideAllFloatingPreviews:")->text(), localized("HideAll"));
    EXPECT_TRUE(item("mergeUnMergeFloatingPreviews:")->isEnabled());
    EXPECT_EQ(item("mergeUnMergeFloatingPreviews:")->text(), localized("Merge"));
    EXPECT_FALSE(item("nextMergedFloatingPreview:")->isEnabled());
    EXPECT_FALSE(item("previousMergedFloatingPreview:")->isEnabled());
    EXPECT_TRUE(item("closeAllFloatingPreviews:")->isEnabled());

    // Merged at the latest one's top-left corner, shown one at a time.
    QCursor::setPos(1250, 780);
    const QPoint corner = windows[2]->geometry().topLeft();
    item("mergeUnMergeFloatingPreviews:")->trigger();
    ASSERT_TRUE(manager->merged());
    ASSERT_TRUE(UiQtTurn(
        [&] {
            return windows[0]->geometry() == windows[2]->geometry() && windows[1]->geometry() == windows[2]->geometry();
        },
        5000));
    EXPECT_EQ(windows[2]->geometry().topLeft(), corner);
    EXPECT_EQ(manager->countOfVisibleFloatingPreviews(), 1u);
    EXPECT_EQ(manager->topMergedController(), made[2]);
    const QImage stack = Save(*windows[2], "previews", "floating-merged-stack.png");
    EXPECT_GT(Ink(stack, ToQt(content->cell().previewRect())), 50);
    menus->revalidate();
    EXPECT_EQ(item("mergeUnMergeFloatingPreviews:")->text(), localized("Unmerge"));
    EXPECT_TRUE(item("nextMergedFloatingPreview:")->isEnabled());
    EXPECT_TRUE(item("previousMergedFloatingPreview:")->isEnabled());
    item("nextMergedFloatingPreview:")->trigger();
    EXPECT_NE(manager->topMergedController(), made[2]);
    EXPECT_FALSE(windows[2]->isVisible());
    EXPECT_EQ(manager->countOfVisibleFloatingPreviews(), 1u);

    item("closeAllFloatingPreviews:")->trigger();
    EXPECT_EQ(manager->countOfFloatingPreviews(), 0u);
    menus->revalidate();
    EXPECT_FALSE(item("showHideAllFloatingPreviews:")->isEnabled());
    EXPECT_FALSE(item("nextMergedFloatingPreview:")->isEnabled());
}
