// The main window's own controls as a user clicks them, drawn by X (Xvfb)
// against the real Typewarden in the test's sandbox, the window started as
// the program starts it (the application delegate makes the window, then
// the menus): the toolbar's activation
// buttons and the Fonts menu change what fontconfig lists (fc-list in the
// same sandbox), the toolbar's and the File menu's new library, set and
// smart set appear in the library panes (the smart set with its editor
// open), every item of the View menu's
// preview types switches the pane (the names are the options pop-up's) and
// each text preview draws a picture of its own, the sample templates draw
// the face selected in the window (measured against the face's own file)
// in the Both and Previews layouts with the thumbnails in a strip below,
// every web mode is left again for the text previews (Ctrl+Alt+O typed
// through X among the ways, an offline page's alert left standing), the
// toolbar's view control shows the panes its segment names, and the
// window's size, position and view come back after quit and restart. Every
// item of the menu bar (submenus too) and of the toolbar is one of the
// window's commands and has a row in a table naming the test that clicks it;
// the items checked nowhere else show their effect here (panes hidden and
// back, a set from the selection, the favourite mark, the glyph and
// preferences windows, the main window brought back, the web pages handed
// to the browser). The info tab describes the face its pop-up names the
// moment it is shown, and no face while none is selected. In the web
// modes each tile draws its whole sample centred and the preview options
// leave the tile strip its height; the similar-font view keeps its bar
// readable and its list area below the panel through a resize. Pictures in
// build/ui/screenshots/commands/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFontDatabase>
#include <QHeaderView>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QWebEngineView>
#include <QTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QTimer>
#include <QtTest>

#include "AppLinks.h"
#include "AppMenus.h"
#include "CoreAgentController.h"
#include "FindAndSmartSetController.h"
#include "FindBarView.h"
#include "FontPreviewCachedInfo.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontPreviewsDataSourceCache.h"
#include "KinseekerArea.h"
#include "KinseekerController.h"
#include "KinseekerItemView.h"
#include "MainWindowKinseekerCommand.h"
#include "FontListConstants.h"
#include "FontOutlineTableView.h"
#include "GLocalizedStrings.h"
#include "GLogCapture.h"
#include "GLogger.h"
#include "GlyphWindow.h"
#include "GTeardownTable.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteDatabase.h"
#include "InfoPaneViews.h"
#include "InfoTabButton.h"
#include "InfoViewDisclosureSection.h"
#include "GUserDefaults.h"
#include "LibraryOutlineView.h"
#include "LibraryProxies.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "OpenPanelRunner.h"
#include "ProblemFontsWindow.h"
#include "MainWindowToolbar.h"
#include "PasteboardController.h"
#include "PasteboardWebView.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "PreviewConfigController.h"
#include "PreviewConfigPanel.h"
#include "ProxyCacheController.h"
#include "StandalonePreferencesWindow.h"
#include "ShellWindowCommands.h"
#include "ShellWindowKinseeker.h"
#include "ShellWindowLibraries.h"
#include "SmartSetConditionView.h"
#include "UiQtAgentFaces.h"
#include "UiQtPrintSupport.h"
#include "UiQtProgramWindow.h"
#include "UiQtTurn.h"
#include "UiQtWebEngine.h"
#include "UiQtWebPreviewSupport.h"
#include "UiQtXPointer.h"
#include "WebPreviewController.h"
#include "WizardPages.h"
#include "TressoryLoginWindow.h"
#include "IAppDelegate.h"
#include "GFontWorkgroupTableDef.h"
#include "UiQtScreenshotSupport.h"
#include "FmHoldClock.h"
#include "FmSqliteWriteHolder.h"
#include "FmTestSandbox.h"
#include "GIPCSettings.h"
#include "FmProcessFiles.h"
#include "PreviewPrinter.h"
#include "ShellApplication.h"

namespace
{
namespace fs = std::filesystem;

const char* const kLibrary = "Garamond";
const char* const kFaces[] = {"EBGaramond08-Italic.otf", "EBGaramond08-Regular.otf", "EBGaramond12-Bold.otf",
                              "EBGaramond12-Italic.otf", "EBGaramond12-Regular.otf"};
const char* const kFolder = "/usr/share/fonts/opentype/ebgaramond/";

QString Picture(const QString& name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/commands";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// How many EB Garamond files fontconfig lists outside the system's
// folders: the faces the agent activated from its vault.
int ActiveGaramondFiles()
{
    FILE* list = ::popen("fc-list : file 2>/dev/null", "r");
    if (list == nullptr)
        return -1;
    int count = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr)
    {
        const std::string file(line);
        if (file.find("EBGaramond") != std::string::npos && file.rfind("/usr/", 0) != 0)
            ++count;
    }
    ::pclose(list);
    return count;
}

// How many pixels of the rectangle are not near the background's grey
// (or, with a lighter limit, not near a white base).
int Ink(const QImage& image, const QRect& area, int darkerThan = 160)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < darkerThan)
                ++ink;
    return ink;
}

// The first and last columns of the rectangle that hold ink, -1 for both
// when none does.
std::pair<int, int> InkColumns(const QImage& image, const QRect& area)
{
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The width of the columns of the rectangle that hold ink.
int InkWidth(const QImage& image, const QRect& area)
{
    const auto [first, last] = InkColumns(image, area);
    return first < 0 ? 0 : last - first + 1;
}

// The text drawn black on white with the font file itself at the size; a
// null picture when the file gives no family.
QImage PictureWithFontFile(const QString& file, const QString& text, double pixelSize)
{
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return QImage();
    QFont font(families.first());
    font.setPixelSize(qRound(pixelSize));
    QImage image(int(pixelSize * text.size()), int(pixelSize * 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(pixelSize / 2, pixelSize * 1.4), text);
    painter.end();
    return image;
}

// The ink width of the text drawn with the font file itself at the size.
int InkWidthWithFontFile(const QString& file, const QString& text, double pixelSize)
{
    const QImage image = PictureWithFontFile(file, text, pixelSize);
    return image.isNull() ? 0 : InkWidth(image, image.rect());
}

class WindowCommandsTest : public UiQtScreenshotTest
{
protected:
    void SetUp() override
    {
        UiQtScreenshotTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* face : kFaces)
            if (!fs::exists(std::string(kFolder) + face))
                GTEST_SKIP() << face << " is not installed (fonts-ebgaramond)";
        // No command here asks the user anything: an alert that holds the
        // program until it is answered fails the test with its text instead
        // of stopping it (a sheet leaves the window working).
        mAlertWatch = std::make_unique<QTimer>();
        UiQtFailOnAlerts(*mAlertWatch, "an alert waits for an answer: ");
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        GUserDefaults::Standard().SetString(PreviewConfigController::kPreferencesPreviewKey_ModePrefKey, "3");
        ProxyCacheController::installAsProxyCacheFactory();
        const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
        ASSERT_TRUE(bridge);
        std::vector<std::string> files;
        for (const char* face : kFaces)
            files.push_back(std::string(kFolder) + face);
        const auto faces = UiQtAddFaces(*bridge, files,
                                        {"EBGaramond08-Italic", "EBGaramond08-Regular", "EBGaramond12-Bold",
                                         "EBGaramond12-Italic", "EBGaramond12-Regular"},
                                        kLibrary);
        ASSERT_EQ(faces.size(), 5u);
        bridge->prepareToBeDeallocated();
        ASSERT_EQ(ActiveGaramondFiles(), 0);
        Start();
    }
    void TearDown() override
    {
        Quit();
        mAlertWatch.reset();
        CoreAgentController::setProxyCacheFactory(nullptr);
        UiQtScreenshotTest::TearDown();
    }

    // The program's start: the application delegate's, which makes the
    // window, then the menus, and shows the window.
    void Start()
    {
        mWindow = mProgram.start();
        ASSERT_NE(mWindow, nullptr) << "the start showed no main window";
        mController = mProgram.controller();
        ASSERT_TRUE(mController && mController->coreAgentController());
        mPanes = ShellWindowLibraries::installed();
        for (QWidget* panel : mWindow->findChildren<QWidget*>("previewConfigMainView"))
            if (auto* config = dynamic_cast<PreviewConfigPanel*>(panel))
                mConfig = config;
        ASSERT_TRUE(mPanes && mConfig && mController->previewConfigController());
        mWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mWindow));
    }
    // The program's end, as Quit runs it.
    void Quit()
    {
        if (!mController)
            return;
        mProgram.quit();
        mController.reset();
        mWindow = nullptr;
    }
    // The application's menus on the window's bar.
    AppMenus* ApplicationMenus() { return mProgram.menus(); }

    TSInt64 RowNamed(LibraryOutlineView* list, const std::string& name)
    {
        for (TSInt64 row = 0; row < list->numberOfRows(); ++row)
            if (const auto item = list->itemAtRow(row))
                if (item->kind() == GItem::kItem_WorkgroupProxy &&
                    std::static_pointer_cast<WorkgroupProxy>(item)->name() == name)
                    return row;
        return -1;
    }
    // Clicks the library and waits for its five faces in the font list.
    void ShowLibrary()
    {
        LibraryOutlineView* list = mPanes->libraryList();
        ASSERT_TRUE(UiQtTurn([&] { return RowNamed(list, kLibrary) >= 0; }, 30000));
        list->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->indexOfRow(RowNamed(list, kLibrary)).siblingAtColumn(1)).center());
        ASSERT_TRUE(UiQtTurn([&] { return mPanes->fontList()->numberOfRows() == 5; }, 30000));
    }
    // Every face of the list selected as a user does: a click, then Ctrl+A.
    void SelectAllFaces()
    {
        FontOutlineTableView* fonts = mPanes->fontList();
        fonts->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(fonts->viewport(), Qt::LeftButton, Qt::NoModifier,
                          fonts->visualRect(fonts->model()->index(0, 2)).center());
        QTest::keyClick(fonts, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(UiQtTurn([&] { return fonts->selectionModel()->selectedRows().size() == 5; }, 5000));
    }

    template <typename T>
    T* Find()
    {
        for (QWidget* widget : mWindow->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(widget))
                return found;
        return nullptr;
    }
    // The info tab's title (its pop-up) and the text of its shown sections.
    QString InfoText(InfoView& info)
    {
        QString text = info.popup()->currentText() + "\n";
        for (int i = 0; i < 5; ++i)
            if (InfoViewDisclosureSection* section = info.section(i); section && section->isVisible())
                text += section->textView()->toPlainText() + "\n";
        return text;
    }
    void ClickFontRow(int row)
    {
        FontOutlineTableView* fonts = mPanes->fontList();
        fonts->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(fonts->viewport(), Qt::LeftButton, Qt::NoModifier,
                          fonts->visualRect(fonts->model()->index(row, 2)).center());
    }
    // A click on the font list's blank part below its rows, which gives the
    // list the focus and selects nothing.
    void ClickBelowTheFontRows()
    {
        FontOutlineTableView* fonts = mPanes->fontList();
        const QRect last = fonts->visualRect(fonts->model()->index(fonts->model()->rowCount() - 1, 2));
        QTest::mouseClick(fonts->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(last.center().x(), last.bottom() + 15));
        ASSERT_TRUE(UiQtTurn([&] { return fonts->hasFocus(); }, 5000));
    }

    // A new row's name editor takes the name it was given.
    void EndNameEditing(LibraryOutlineView* list)
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && list->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus) != nullptr)
            QTest::keyClick(focus, Qt::Key_Return);
        UiQtTurn([] { return false; }, 300);
    }

    QToolButton* ToolbarButton(const char* name)
    {
        QAction* action = mWindow->toolbar()->findChild<QAction*>(name);
        return action ? qobject_cast<QToolButton*>(mWindow->toolbar()->widgetForAction(action)) : nullptr;
    }
    QMenu* BarMenu(const char* name) { return mWindow->menuBar()->findChild<QMenu*>(name); }
    // Opens the menu where a user sees it and clicks the item.
    void ClickMenuItem(QMenu* menu, QAction* item)
    {
        ASSERT_TRUE(menu && item);
        menu->popup(mWindow->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(UiQtTurn([&] { return menu->isVisible(); }, 5000));
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        ASSERT_TRUE(UiQtTurn([&] { return !menu->isVisible(); }, 5000));
    }
    QAction* MenuAction(QMenu* menu, const char* selector)
    {
        for (QAction* action : menu->actions())
            if (action->data().toString() == selector)
                return action;
        return nullptr;
    }
    // The previews' type menu's item of the mode; null when it has none.
    QAction* PreviewTypeItem(int mode)
    {
        if (QMenu* types = BarMenu("previewTypeMenu"))
            for (QAction* type : types->actions())
                if (type->data().toInt() == mode)
                    return type;
        return nullptr;
    }
    // The mode chosen in the previews' type menu, as a user does.
    void ChoosePreviewType(int mode) { ClickMenuItem(BarMenu("previewTypeMenu"), PreviewTypeItem(mode)); }
    int PreviewMode() { return mController->previewConfigController()->currentPreviewMode(); }
    // Neither the font split nor the preview options on their way.
    bool PreviewsSettled()
    {
        return !mWindow->isFontSplitAnimatingOrDragging() && !mWindow->isPreviewConfigPanelAnimating();
    }
    // Opens the pop-up and chooses the item of the value, as a user does.
    void ChooseInPopUp(QComboBox* popUp, int value)
    {
        ASSERT_TRUE(popUp && popUp->isVisible() && popUp->isEnabled());
        QTest::mouseClick(popUp, Qt::LeftButton);
        QAbstractItemView* list = popUp->view();
        ASSERT_TRUE(UiQtTurn([&] { return list->isVisible(); }, 5000));
        const QModelIndex index = popUp->model()->index(popUp->findData(value), 0);
        ASSERT_TRUE(index.isValid()) << value;
        // The item reached with the keys, and taken.
        list->setCurrentIndex(index);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(UiQtTurn([&] { return !list->isVisible(); }, 5000));
    }
    // Drags the split's divider (its handle of index) by the distance.
    void DragDivider(QSplitter* split, int handle, int distance)
    {
        ASSERT_NE(split, nullptr);
        QSplitterHandle* grip = split->handle(handle);
        ASSERT_NE(grip, nullptr);
        const QPoint from = grip->rect().center();
        const QPoint to = from + (split->orientation() == Qt::Horizontal ? QPoint(distance, 0) : QPoint(0, distance));
        QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
        {
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 4, grip->mapToGlobal(from + (to - from) * step / 4),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grip, &move);
        }
        QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, to);
        UiQtTurn([] { return false; }, 300);
    }
    // The window's alerts that show, in the window's order.
    std::vector<QMessageBox*> VisibleAlerts()
    {
        std::vector<QMessageBox*> visible;
        for (QMessageBox* alert : mWindow->findChildren<QMessageBox*>("alert"))
            if (alert->isVisible())
                visible.push_back(alert);
        return visible;
    }
    QMessageBox* VisibleAlert()
    {
        const std::vector<QMessageBox*> visible = VisibleAlerts();
        return visible.empty() ? nullptr : visible.front();
    }
    // The alert that shows and names the command, if one is up.
    QMessageBox* VisibleAlertNaming(const std::string& name)
    {
        for (QMessageBox* alert : VisibleAlerts())
            if (alert->text().contains(QString::fromStdString(name)))
                return alert;
        return nullptr;
    }
    // Opens the View menu through X, as a user does, and expects it open
    // within the limit of the click. An alert that comes up meanwhile (a
    // command the agent left unanswered) takes the focus and so closes the
    // menu, as any new window does: the click is then made once more.
    void ExpectTheViewMenuOpensWithin(qint64 limitMs, const std::string& when)
    {
        QMenu* view = BarMenu("viewMenu");
        ASSERT_NE(view, nullptr);
        const QPoint title =
            mWindow->menuBar()->mapToGlobal(mWindow->menuBar()->actionGeometry(view->menuAction()).center());
        fm_program::XPointer pointer;
        ASSERT_TRUE(pointer.IsOpen()) << "no XTest on the display";
        for (int click = 1;; ++click)
        {
            const std::vector<QMessageBox*> before = VisibleAlerts();
            const auto alertCame = [&]
            {
                const std::vector<QMessageBox*> now = VisibleAlerts();
                return std::any_of(now.begin(), now.end(), [&](QMessageBox* alert)
                                   { return std::find(before.begin(), before.end(), alert) == before.end(); });
            };
            FmHoldClock clock;
            ASSERT_TRUE(pointer.ClickAt(title.x(), title.y()));
            const bool opened = UiQtTurn([&] { return view->isVisible() || alertCame(); }, 25000) && view->isVisible();
            const qint64 took = clock.ElapsedMs();
            if (!opened && click == 1 && alertCame())
                continue;
            EXPECT_TRUE(opened) << when << (click > 1 ? ", clicked again after an alert came up" : "");
            EXPECT_LT(took, limitMs) << "the View menu opened " << took << " ms after the click, " << when;
            view->hide();
            return;
        }
    }
    // Input made on the X server, as a user's: it reaches the window that
    // has the X focus, or lies under the pointer, through Qt's own path.
    void Xdotool(const QStringList& args)
    {
        QProcess xdotool;
        xdotool.start("xdotool", args);
        ASSERT_TRUE(xdotool.waitForStarted(10000));
        ASSERT_TRUE(UiQtTurn([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }
    // A click into the web view shown, which takes the focus.
    void ClickIntoShownPage()
    {
        QWebEngineView* page = nullptr;
        for (QWebEngineView* view : mWindow->findChildren<QWebEngineView*>())
            if (view->isVisible())
                page = view;
        ASSERT_NE(page, nullptr) << "no web view shows";
        // Near its corner: an alert stands over the window's middle.
        const QPoint at = page->mapToGlobal(QPoint(30, 30));
        if (QMessageBox* alert = VisibleAlert())
        {
            ASSERT_FALSE(alert->frameGeometry().contains(at)) << "the alert covers the page";
        }
        fm_program::XPointer pointer;
        ASSERT_TRUE(pointer.ClickAt(at.x(), at.y())) << "no XTest on the display";
        ASSERT_TRUE(UiQtTurn([&] { return page->isAncestorOf(QApplication::focusWidget()); }, 5000))
            << "the click left the focus outside the page";
    }
    QImage Grab(const QString& name)
    {
        UiQtTurn([] { return false; }, 300);
        const QImage image = mWindow->grab().toImage();
        EXPECT_TRUE(image.save(Picture(name))) << name.toStdString();
        return image;
    }
    QRect AreaOf(const char* name)
    {
        QWidget* widget = mWindow->findChild<QWidget*>(name);
        if (widget == nullptr || !widget->isVisible())
            return QRect();
        return QRect(widget->mapTo(mWindow, QPoint(0, 0)), widget->size());
    }

    std::shared_ptr<MainWindowController> mController;
    MainWindow* mWindow = nullptr;
    ShellWindowLibraries* mPanes = nullptr;
    PreviewConfigPanel* mConfig = nullptr;
    UiQtProgramWindow mProgram;
    std::unique_ptr<QTimer> mAlertWatch;
};
}  // namespace

TEST_F(WindowCommandsTest, ActivationButtonsAndFontsMenuChangeWhatFontconfigLists)
{
    ShowLibrary();
    QToolButton* temporary = ToolbarButton("tempActivateToolbarItem");
    QToolButton* permanent = ToolbarButton("permActivateToolbarItem");
    QToolButton* deactivate = ToolbarButton("deactivateToolbarItem");
    ASSERT_TRUE(temporary && permanent && deactivate);

    // Nothing selected: the activation items wait for a selection.
    mPanes->fontList()->setFocus(Qt::MouseFocusReason);
    mPanes->fontList()->clearSelection();
    EXPECT_TRUE(UiQtTurn([&] { return !temporary->isEnabled() && !deactivate->isEnabled(); }, 5000));

    SelectAllFaces();
    ASSERT_TRUE(UiQtTurn([&] { return temporary->isEnabled(); }, 5000));
    QTest::mouseClick(temporary, Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 5; }, 30000)) << ActiveGaramondFiles();
    (void)Grab("activated-temporarily.png");
    QTest::mouseClick(deactivate, Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 0; }, 30000)) << ActiveGaramondFiles();
    QTest::mouseClick(permanent, Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 5; }, 30000)) << ActiveGaramondFiles();

    // The Fonts menu runs the same commands on the same selection.
    QMenu* fontsMenu = BarMenu("fontsMenu");
    ASSERT_NE(fontsMenu, nullptr);
    ClickMenuItem(fontsMenu, MenuAction(fontsMenu, "deactivateSelectedItems:"));
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 0; }, 30000)) << ActiveGaramondFiles();
    ClickMenuItem(fontsMenu, MenuAction(fontsMenu, "activateSelectedItemsTemporary:"));
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 5; }, 30000)) << ActiveGaramondFiles();
    // And its key equivalent.
    QTest::keyClick(mPanes->fontList(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 0; }, 30000)) << ActiveGaramondFiles();
}

// Until the agent's background work (on added faces, a new set) has been
// over for a second.
void WaitUntilTheAgentIsQuiet(pid_t pid)
{
    QElapsedTimer quiet;
    quiet.start();
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            if (FmHoldsALockWritersWaitFor(pid))
                quiet.restart();
            return quiet.elapsed() >= 1000;
        },
        60000))
        << "the agent keeps writing";
}

// The agent the test started stopped (SIGSTOP) for 20 s. The idle window's
// View menu opens within 2 s of the click, and the status bar then says
// that the agent does not answer; an activation of the library's five faces
// clicked during the stop holds the window no longer than that, and the
// menu keeps opening within 2 s until the stop ends. Once the agent goes on
// the activation completes (fontconfig lists the five faces), the notice
// goes and the menu opens as before.
TEST_F(WindowCommandsTest, AStoppedAgentHoldsNeitherTheMenusNorAPendingActivation)
{
    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    SelectAllFaces();
    ASSERT_FALSE(HasFatalFailure());
    QToolButton* temporary = ToolbarButton("tempActivateToolbarItem");
    ASSERT_TRUE(temporary && temporary->isEnabled());
    QMenu* view = BarMenu("viewMenu");
    ASSERT_NE(view, nullptr);
    QLabel* notice = mWindow->findChild<QLabel*>("agentNotAnsweringNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    FmHoldClock clock;
    const auto openView = [&](const std::string& when) { ExpectTheViewMenuOpensWithin(1000, when); };

    // Stopped between its writes, as an idle agent is.
    WaitUntilTheAgentIsQuiet(mAgent.GetPid());
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    QElapsedTimer stopped;
    stopped.start();
    openView("the idle window, at the stop's start");
    EXPECT_TRUE(UiQtTurn([&] { return notice->isVisible(); }, 2000)) << "the window says nothing of the agent";
    clock.Restart();
    QTest::mouseClick(temporary, Qt::LeftButton);
    EXPECT_LT(clock.ElapsedMs(), 2000) << "the activation's click held the window";
    for (int round = 1; stopped.elapsed() < 16000; ++round)
    {
        openView(std::to_string(stopped.elapsed()) + " ms into the stop, opened " + std::to_string(round) +
                 " times since the activation");
        UiQtTurn([] { return false; }, 2500);
    }
    EXPECT_TRUE(notice->isVisible()) << "the notice went during the stop";
    EXPECT_EQ(0, ActiveGaramondFiles());
    (void)Grab("agent-stopped.png");
    UiQtTurn([&] { return stopped.elapsed() >= 20000; }, 25000);
    mAgent.Signal(SIGCONT);
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 5; }, 40000))
        << "the activation asked for during the stop did not complete: " << ActiveGaramondFiles();
    EXPECT_TRUE(UiQtTurn([&] { return !notice->isVisible(); }, 10000)) << "the notice stays";
    openView("once the agent answers again");
    EXPECT_FALSE(notice->isVisible());
}

// The database's write lock held by another process (sqlite3 itself) while
// the agent the test started is stopped, as an agent stopped inside one of
// its writes holds it. The window keeps answering (its timer's ticks never
// a second apart; no click held it) while it shows the library again after
// a restart (its previews, their activations with them), activates a set of
// the five faces selected in the sidebar and renames the set, and the status bar
// says the agent does not answer. Once the lock goes and the agent goes
// on, the set's faces are active (fc-list) and the set bears its new name,
// in the database and on its row.
TEST_F(WindowCommandsTest, AWriteLockOverAStoppedAgentHoldsNeitherPreviewsNorASetsActivationNorItsRename)
{
    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    SelectAllFaces();
    ASSERT_FALSE(HasFatalFailure());
    const auto setRow = [&]
    {
        LibraryOutlineView* list = mPanes->libraryList();
        for (TSInt64 row = 0; row < list->numberOfRows(); ++row)
            if (const auto item = list->itemAtRow(row); item && item->kind() == GItem::kItem_SetProxy)
                return row;
        return TSInt64(-1);
    };
    // The font list's own menu makes a set of the selected faces.
    QMenu* context = mWindow->findChild<QMenu*>("fontPaneContextualMenu");
    ASSERT_NE(context, nullptr);
    ClickMenuItem(context, context->findChild<QAction*>("createStaticSetFromSelection:"));
    ASSERT_TRUE(UiQtTurn([&] { return setRow() >= 0; }, 20000)) << "no set from the selection";
    EndNameEditing(mPanes->libraryList());
    const auto made = std::static_pointer_cast<SetProxy>(mPanes->libraryList()->itemAtRow(setRow()));
    const TUInt32 setID = made->coreAgentID();
    const TUInt32 libraryID = made->parentWorkgroupID();
    ASSERT_NE(setID, 0u);
    WaitUntilTheAgentIsQuiet(mAgent.GetPid());
    Quit();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();

    std::string database;
    {
        boost::shared_ptr<GSqliteDatabase> connection;
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(connection, true, false));
        database = connection->GetDatabasePath();
    }
    FmSqliteWriteHolder holder(database);
    ASSERT_TRUE(holder.Hold()) << "sqlite3 did not start or get the write lock";
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));

    UiQtLoopGapWatch loop;
    loop.Start();
    FmHoldClock clock;
    const auto heldFor = [&](const char* what)
    {
        EXPECT_LT(clock.ElapsedMs(), 1000) << what << " held the window";
        clock.Restart();
    };

    clock.Restart();
    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    UiQtTurn([] { return false; }, 1500);
    EXPECT_LT(loop.Longest(), 1000) << "the previews held the window";

    LibraryOutlineView* libraries = mPanes->libraryList();
    if (setRow() < 0)
        libraries->expandItem(libraries->itemAtRow(RowNamed(libraries, kLibrary)));
    ASSERT_TRUE(UiQtTurn([&] { return setRow() >= 0; }, 5000));
    libraries->setFocus(Qt::MouseFocusReason);
    const QModelIndex name = libraries->indexOfRow(setRow()).siblingAtColumn(libraries->treeModel().nameColumn());
    QTest::mouseClick(libraries->viewport(), Qt::LeftButton, Qt::NoModifier, libraries->visualRect(name).center());
    QToolButton* temporary = ToolbarButton("tempActivateToolbarItem");
    ASSERT_TRUE(temporary);
    ASSERT_TRUE(UiQtTurn([&] { return temporary->isEnabled(); }, 5000)) << "the selected set cannot be activated";
    clock.Restart();
    QTest::mouseClick(temporary, Qt::LeftButton);
    heldFor("the set's activation");

    QTest::mouseDClick(libraries->viewport(), Qt::LeftButton, Qt::NoModifier, libraries->visualRect(name).center());
    ASSERT_TRUE(UiQtTurn([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 5000))
        << "no name editor on the set";
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    editor->selectAll();
    QTest::keyClicks(editor, "Held Renamed");
    clock.Restart();
    QTest::keyClick(editor, Qt::Key_Return);
    heldFor("the rename");
    // Pending, the new name stays on the row through the edit's end.
    const auto rowText = [&]
    {
        const TSInt64 row = setRow();
        return row >= 0 ? libraries->pane().presentationForItem(libraries->itemAtRow(row)).text : std::string();
    };
    EXPECT_TRUE(UiQtTurn([&] { return !libraries->pane().isInInlineEditMode(); }, 5000)) << "the edit stays open";
    EXPECT_EQ("Held Renamed", rowText()) << "the row went back to the stored name during the stop";

    UiQtTurn([] { return false; }, 2000);
    EXPECT_LT(loop.Longest(), 1000) << "the window's loop stood still";
    QLabel* notice = mWindow->findChild<QLabel*>("agentNotAnsweringNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible()) << "the window says nothing of the agent";
    EXPECT_EQ(0, ActiveGaramondFiles());
    (void)Grab("write-lock-held.png");
    loop.Stop();

    holder.Release();
    mAgent.Signal(SIGCONT);
    EXPECT_TRUE(UiQtTurn([] { return ActiveGaramondFiles() == 5; }, 40000))
        << "the set's activation asked for during the stop did not complete: " << ActiveGaramondFiles();
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            CoreAgentController::TError error;
            const auto stored = bridge->getSetProxyWithCoreAgentID(setID, libraryID, &error);
            return stored && stored->name() == "Held Renamed";
        },
        20000))
        << "the rename asked for during the stop did not complete";
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            const TSInt64 row = setRow();
            return row >= 0 && std::static_pointer_cast<SetProxy>(libraries->itemAtRow(row))->name() == "Held Renamed" &&
                   rowText() == "Held Renamed";
        },
        10000))
        << "the set's row does not show its new name";
    EXPECT_TRUE(UiQtTurn([&] { return !notice->isVisible(); }, 10000)) << "the notice stays";
}

// The agent stopped (SIGSTOP) between its writes for longer than the link
// waits for its answer (shortened here to 6 s, from 30 s): New Set clicked
// and a face deleted during the stop hold the window no longer than a
// second, the View menu opens within a second throughout, and the status
// bar names both while they wait. New Set, left unanswered, is named in an
// alert that leaves the window working; the deletion, taken once the agent
// goes on, removes the face; Try Again makes the one set.
TEST_F(WindowCommandsTest, NewSetAndAFacesDeletionDuringAStopAreDoneOrNamedInAnAlert)
{
    const UiQtShorterAnswerWait shorterWait(6000);

    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    LibraryOutlineView* libraries = mPanes->libraryList();
    FontOutlineTableView* fonts = mPanes->fontList();
    QMenu* view = BarMenu("viewMenu");
    QMenu* edit = BarMenu("editMenu");
    QToolButton* newSet = ToolbarButton("addSetToolbarItem");
    QLabel* notice = mWindow->findChild<QLabel*>("agentNotAnsweringNotice");
    ASSERT_TRUE(view && edit && newSet && notice);
    FmHoldClock clock;
    const auto openView = [&](const std::string& when) { ExpectTheViewMenuOpensWithin(1000, when); };
    const std::string newSetName = GLocalizedStrings::Get("CommandNewSet");
    const std::string deleteName = GLocalizedStrings::Get("CommandDeleteFonts");

    libraries->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(
        libraries->viewport(), Qt::LeftButton, Qt::NoModifier,
        libraries->visualRect(libraries->indexOfRow(RowNamed(libraries, kLibrary)).siblingAtColumn(1)).center());
    ASSERT_TRUE(UiQtTurn([&] { return newSet->isEnabled(); }, 5000));
    const TSInt64 rows = libraries->numberOfRows();
    WaitUntilTheAgentIsQuiet(mAgent.GetPid());
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    QElapsedTimer stopped;
    stopped.start();

    clock.Restart();
    QTest::mouseClick(newSet, Qt::LeftButton);
    EXPECT_LT(clock.ElapsedMs(), 1000) << "New Set held the window";
    ClickFontRow(0);
    const std::string deleted = fonts->model()->index(0, 2).data().toString().toStdString();
    fonts->setFocus(Qt::MouseFocusReason);
    ClickMenuItem(edit, MenuAction(edit, "delete:"));
    QAbstractButton* remove = nullptr;
    ASSERT_TRUE(
        UiQtTurn([&] { return (remove = mWindow->findChild<QAbstractButton*>("alertButton0")) != nullptr; }, 5000))
        << "no alert to delete the face";
    clock.Restart();
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_LT(clock.ElapsedMs(), 1000) << "the deletion held the window";
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            const std::string said = notice->isVisible() ? notice->text().toStdString() : std::string();
            return said.find(newSetName) != std::string::npos && said.find(deleteName) != std::string::npos;
        },
        3000))
        << "the status bar does not name the commands that wait: " << notice->text().toStdString();
    // Past the link's wait: New Set is named in an alert, the window goes on.
    while (stopped.elapsed() < 10000)
    {
        openView(std::to_string(stopped.elapsed()) + " ms into the stop");
        UiQtTurn([] { return false; }, 1000);
    }
    QMessageBox* unanswered = VisibleAlertNaming(newSetName);
    ASSERT_NE(unanswered, nullptr) << "New Set, left unanswered, was dropped without a word";
    EXPECT_EQ(unanswered->windowModality(), Qt::NonModal);
    (void)Grab("agent-left-new-set-unanswered.png");
    EXPECT_EQ(rows, libraries->numberOfRows()) << "a set was made while the agent was stopped";
    mAgent.Signal(SIGCONT);

    // The deletion waited in line and is done once the agent goes on: the
    // list holds four faces, none of them the deleted one (a count alone
    // does not say which face went).
    const auto listsTheDeletedFace = [&]
    {
        for (int row = 0; row < fonts->numberOfRows(); ++row)
            if (fonts->model()->index(row, 2).data().toString().toStdString() == deleted)
                return true;
        return false;
    };
    EXPECT_TRUE(UiQtTurn([&] { return fonts->numberOfRows() == 4 && !listsTheDeletedFace(); }, 30000))
        << "the deleted face is still listed: " << fonts->numberOfRows();
    EXPECT_EQ(VisibleAlertNaming(deleteName), nullptr);
    EXPECT_TRUE(UiQtTurn([&] { return !notice->isVisible(); }, 20000)) << "the notice stays";
    // Try Again makes the set, once.
    QTest::mouseClick(unanswered->findChild<QAbstractButton*>("alertButton0"), Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn([&] { return libraries->numberOfRows() == rows + 1; }, 30000))
        << "Try Again made no set: " << libraries->numberOfRows() << " rows for " << rows;
    EndNameEditing(libraries);
    EXPECT_FALSE(UiQtTurn([&] { return libraries->numberOfRows() > rows + 1; }, 3000)) << "the set was made twice";
    // For a failure: what the window shows, and which library or set.
    std::string listed;
    for (int row = 0; row < fonts->numberOfRows(); ++row)
        listed += "\n  " + fonts->model()->index(row, 2).data().toString().toStdString();
    EXPECT_FALSE(listsTheDeletedFace())
        << deleted << " is listed again: " << fonts->numberOfRows() << " rows, of the "
        << libraries->currentIndex().siblingAtColumn(1).data().toString().toStdString() << " row:" << listed << "\n"
        << (Grab("deleted-face-listed-again.png"), "");
    openView("once the agent answers again");
}

// The account and setup actions during a stop past the link's wait (6 s
// here): a login from the login window, Sync Fonts, Synchronize Web Fonts,
// the setup wizard's deactivation of the System Fonts library and the
// share at the end of a move of in-place fonts (its task's thread) each
// hold the window no longer than a second, its loop never stands still for
// a second, the View menu opens within one, and the status bar names each
// while it waits; the login, first in line, is named in an alert once the
// link gives up on it, and a reopen then holds the window no longer while
// its gate's schema check is named. Once the agent goes on each has ended:
// the login form shows the outcome and takes input again, the wizard hears
// the deactivation's end, and one the agent left unanswered is named in an
// alert.
TEST_F(WindowCommandsTest, AccountAndSetupActionsDuringAStopAreDoneOrNamedInAnAlert)
{
    const UiQtShorterAnswerWait shorterWait(6000);

    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();
    QLabel* notice = mWindow->findChild<QLabel*>("agentNotAnsweringNotice");
    ASSERT_TRUE(bridge && notice);
    const auto named = [&](const std::string& name)
    { return notice->isVisible() && notice->text().contains(QString::fromStdString(name)); };

    // The login window over the window's bridge, as the start shows it to a
    // user without a session.
    const std::shared_ptr<TressoryLoginWindowController> loginWindow =
        TressoryLoginWindow::makeController([bridge] { return bridge; });
    loginWindow->showWindowWithLoginState(2);
    TressoryLoginWindow* login = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TressoryLoginWindow*>(top); form && form->isVisible())
            login = form;
    ASSERT_NE(login, nullptr);
    login->userNameField()->setText("designer@example.com");
    login->passwordField()->setText("secret");
    ASSERT_TRUE(login->logInButton()->isEnabled());

    // The wizard's last page with its box checked, over the window's bridge.
    class SFinishedView : public IWizardFinishedView
    {
    public:
        bool deactivateSystemFontsChecked() const override { return true; }
        bool cleanFontCachesChecked() const override { return false; }
        void setProgressShown(bool) override {}
    } finishedView;
    GWizardButtonState cancel, back, finish;
    WizardFinishedViewController finished(
        finishedView, WizardFinishedViewController::deactivationThrough([bridge] { return bridge; }), nullptr);
    finished.setButtons(&cancel, &back, &finish);
    FirstLaunchWizardWindowController wizard(nullptr, {});
    const TUInt32 libraryID = bridge->getFirstWorkgroupForType(kWorkgroupType_LocalPersonal);
    std::thread moveEnd;

    struct SCommand
    {
        const char* nameKey;
        std::function<void()> start;
        // What the user sees once it ran (none: its end is its name leaving
        // the status bar).
        std::function<bool()> done;
    };
    const SCommand commands[] = {
        {"CommandLogIn", [&] { QTest::mouseClick(login->logInButton(), Qt::LeftButton); },
         [&] {
             return login->userNameField()->isEnabled() &&
                    (!login->errorLabel()->text().isEmpty() || !login->isVisible());
         }},
        {"CommandSyncFonts", [] { GAppDelegate::Get()->syncFonts(); }, nullptr},
        {"CommandSynchronizeWebFonts", [&] { mController->handleSynchronizeWebFonts(); }, nullptr},
        {"CommandDeactivateSystemFonts",
         [&]
         {
             finished.continueButtonPressed(wizard);
             EXPECT_TRUE(finished.waitingForDeactivation());
         },
         [&] { return !finished.waitingForDeactivation() && !finish.isHidden(); }},
        {"CommandShareLibrary",
         [&] { moveEnd = std::thread([&] { bridge->shareTressoryWorkgroup(libraryID, true); }); }, nullptr},
    };

    WaitUntilTheAgentIsQuiet(mAgent.GetPid());
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    QElapsedTimer stopped;
    stopped.start();
    // The window's loop, timed throughout the stop.
    UiQtLoopGapWatch loop;
    loop.Start();
    FmHoldClock clock;
    for (const SCommand& command : commands)
    {
        clock.Restart();
        command.start();
        EXPECT_LT(clock.ElapsedMs(), 1000) << GLocalizedStrings::Get(command.nameKey) << " held the window";
    }
    if (moveEnd.joinable())
        moveEnd.join();
    for (const SCommand& command : commands)
    {
        const std::string name = GLocalizedStrings::Get(command.nameKey);
        EXPECT_TRUE(UiQtTurn([&] { return named(name); }, 3000))
            << "the status bar does not name " << name << ": " << notice->text().toStdString();
    }
    // The form waits for its outcome without holding the window.
    EXPECT_FALSE(login->userNameField()->isEnabled());
    ExpectTheViewMenuOpensWithin(1000, std::to_string(stopped.elapsed()) + " ms into the stop");
    (void)Grab("account-actions-during-a-stop.png");
    // Past the link's wait the first in line is named in an alert. The menu
    // is opened again once it is up: an alert that comes up takes the
    // focus, and with it an open menu.
    const auto anyNamed = [&]
    {
        for (const SCommand& command : commands)
            if (VisibleAlertNaming(GLocalizedStrings::Get(command.nameKey)))
                return true;
        return false;
    };
    EXPECT_TRUE(UiQtTurn(anyNamed, 30000)) << "the first command in line, left unanswered, was dropped";
    EXPECT_GT(stopped.elapsed(), 6000);
    ExpectTheViewMenuOpensWithin(1000, std::to_string(stopped.elapsed()) + " ms into the stop");
    // A reopen runs the gate, whose schema check then waits for the agent
    // without holding the window, and is named while it waits.
    const std::string check = GLocalizedStrings::Get("CommandCheckDatabaseVersions");
    clock.Restart();
    GAppDelegate::Get()->newMainWindow();
    EXPECT_LT(clock.ElapsedMs(), 1000) << "the reopen held the window";
    EXPECT_TRUE(UiQtTurn([&] { return named(check); }, 3000))
        << "the status bar does not name the reopen's check: " << notice->text().toStdString();
    loop.Stop();
    EXPECT_LT(loop.Longest(), 1000) << "the window's loop stood still during the stop";
    mAgent.Signal(SIGCONT);

    for (const SCommand& command : commands)
    {
        const std::string name = GLocalizedStrings::Get(command.nameKey);
        EXPECT_TRUE(
            UiQtTurn(
                [&] {
                    return VisibleAlertNaming(name) != nullptr || (!named(name) && (!command.done || command.done()));
                },
                40000))
            << name << " neither done nor named in an alert";
    }
    EXPECT_TRUE(UiQtTurn([&] { return !notice->isVisible(); }, 20000)) << "the notice stays";
    EXPECT_TRUE(mWindow->isVisible()) << "the reopen's gate took the check for a mismatch";
    loginWindow->orderOut();
    (void)Grab("account-actions-after-the-stop.png");
    // The sandbox's program has no cloud account: the agent refuses what
    // needs one, in a sheet on the window the user answers first.
    for (QMessageBox* alert : VisibleAlerts())
        if (alert->windowModality() == Qt::WindowModal)
            QTest::mouseClick(alert->findChild<QAbstractButton*>("alertButton0"), Qt::LeftButton);
    ExpectTheViewMenuOpensWithin(1000, "once the agent answers again");
}

// The first reads of a controller that has asked nothing yet (a new
// window's or dialog's: the login state, the account's name, a library's
// permissions) during a stop past the link's wait (6 s here), once the
// window itself has found the agent not answering: the first holds the
// window no longer than the answer watch's wait, those after it not at
// all, none is known meanwhile (no default stands for it), the status bar
// names the permissions while they wait, the View menu opens within a
// second throughout, and the window's loop never stands still for a
// second after the first. Once the agent goes on, each comes and what
// waited for it has run.
TEST_F(WindowCommandsTest, FirstReadsDuringAStopAreNotKnownUntilTheAgentAnswersAndWhatWaitsThenRuns)
{
    const UiQtShorterAnswerWait shorterWait(6000);

    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    QLabel* notice = mWindow->findChild<QLabel*>("agentNotAnsweringNotice");
    ASSERT_NE(notice, nullptr);
    const std::shared_ptr<CoreAgentController> fresh = CoreAgentController::create();
    ASSERT_TRUE(fresh) << "no controller over the running agent";
    WorkgroupProxy library;
    library.setWorkgroupID(fresh->getFirstWorkgroupForType(kWorkgroupType_LocalPersonal));
    library.setName("Held Library");
    ASSERT_NE(library.workgroupID(), 0u);

    struct SRead
    {
        const char* what;
        // True when the value is known; `known` runs once it comes.
        std::function<bool(std::function<void()>)> ask;
        bool waits;  // takes what runs once it comes
    };
    const SRead reads[] = {
        {"the login state", [&](std::function<void()> known) { return fresh->getLoginState(known).has_value(); }, true},
        {"the account's name",
         [&](std::function<void()> known)
         {
             CoreAgentController::TError error;
             const bool named = fresh->getLoggedInTressoryUserNameWithError(&error, known).has_value();
             // The agent's refusal (no account) is an answer too.
             return named || error.has_value();
         },
         true},
        {"a library's permissions",
         [&](std::function<void()>) { return fresh->workgroupCanCollectForOutput(&library).has_value(); }, false},
    };
    std::map<std::string, int> ran;

    WaitUntilTheAgentIsQuiet(mAgent.GetPid());
    ASSERT_TRUE(FmStopProcessBetweenWrites(mAgent.GetPid()));
    QElapsedTimer stopped;
    stopped.start();
    // The window's own first read in the stop takes the window's half
    // second, as the menus' do; the fresh controller's reads come after it.
    ExpectTheViewMenuOpensWithin(1000, "the idle window, at the stop's start");
    FmHoldClock clock;
    UiQtLoopGapWatch loop;
    // The window's half second for the first read, and a margin.
    const qint64 firstReadMs = 800;
    for (const SRead& read : reads)
    {
        SCOPED_TRACE(read.what);
        clock.Restart();
        EXPECT_FALSE(read.ask([&ran, what = std::string(read.what)] { ++ran[what]; }))
            << "known while the agent is stopped";
        EXPECT_LT(clock.ElapsedMs(), &read == reads ? firstReadMs : 300) << "it held the window";
        if (&read == reads)
            loop.Start();
    }
    EXPECT_TRUE(UiQtTurn([&] { return notice->isVisible() && notice->text().contains("Held Library"); }, 3000))
        << "the status bar does not name the permissions that wait: " << notice->text().toStdString();
    // Past the link's wait: still not known, asked for nothing more.
    while (stopped.elapsed() < 9000)
    {
        ExpectTheViewMenuOpensWithin(1000, std::to_string(stopped.elapsed()) + " ms into the stop");
        for (const SRead& read : reads)
        {
            clock.Restart();
            EXPECT_FALSE(read.ask(nullptr)) << read.what << " known while the agent is stopped";
            EXPECT_LT(clock.ElapsedMs(), 300) << read.what << " held the window";
        }
        UiQtTurn([] { return false; }, 1000);
    }
    loop.Stop();
    EXPECT_LT(loop.Longest(), 1000) << "the window's loop stood still during the stop";
    for (const SRead& read : reads)
        EXPECT_EQ(0, ran[read.what]) << read.what << " ran before its answer";
    mAgent.Signal(SIGCONT);

    for (const SRead& read : reads)
        EXPECT_TRUE(UiQtTurn([&] { return read.ask(nullptr) && (!read.waits || ran[read.what] > 0); }, 40000))
            << read.what << " did not come once the agent went on, or what waited for it did not run";
    EXPECT_TRUE(fresh->getLoginState().has_value());
    EXPECT_TRUE(UiQtTurn([&] { return !notice->isVisible(); }, 20000)) << "the notice stays";
    ExpectTheViewMenuOpensWithin(1000, "once the agent answers again");
}

TEST_F(WindowCommandsTest, NewLibrarySetAndSmartSetFromToolbarAndFileMenu)
{
    ShowLibrary();
    LibraryOutlineView* libraries = mPanes->libraryList();
    LibraryOutlineView* smartSets = mPanes->smartSetList();
    QMenu* file = BarMenu("fileMenu");
    ASSERT_NE(file, nullptr);
    for (const char* selector : {"newLibrary:", "createStaticSet:", "createSmartSet:", "addFonts:"})
        EXPECT_NE(MenuAction(file, selector), nullptr) << selector;

    struct SCase
    {
        const char* toolbarItem;
        const char* selector;
        bool smartSetList;
        // The new item opens the find bar on its criteria, not a name field.
        bool editsCriteria;
    };
    const SCase cases[] = {{"addLibraryToolbarItem", "newLibrary:", false, false},
                           {"addSetToolbarItem", "createStaticSet:", false, false},
                           {"addSmartSetToolbarItem", "createSmartSet:", true, true}};
    FindAndSmartSetController& find = mPanes->findController();
    const auto editorOpens = [&](const SCase& c, const char* how)
    {
        if (!c.editsCriteria)
            return;
        EXPECT_TRUE(UiQtTurn([&] { return find.isShowing() && find.editingSmartSet(); }, 10000))
            << how << ": no editor for the new smart set";
        // And it stays open once the lists have drawn their focus.
        EXPECT_FALSE(UiQtTurn([&] { return !find.isShowing(); }, 1000)) << how << ": the editor closed again";
        find.exitFindMode();
        UiQtTurn([&] { return !find.isShowing(); }, 5000);
    };
    for (const SCase& c : cases)
    {
        LibraryOutlineView* list = c.smartSetList ? smartSets : libraries;
        // The library stays the focused one, so a set has its place.
        libraries->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(libraries->viewport(), Qt::LeftButton, Qt::NoModifier,
                          libraries->visualRect(libraries->indexOfRow(RowNamed(libraries, kLibrary)).siblingAtColumn(1))
                              .center());
        QToolButton* button = ToolbarButton(c.toolbarItem);
        ASSERT_NE(button, nullptr) << c.toolbarItem;
        ASSERT_TRUE(UiQtTurn([&] { return button->isEnabled(); }, 5000)) << c.toolbarItem;
        const TSInt64 before = list->numberOfRows();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(UiQtTurn([&] { return list->numberOfRows() == before + 1; }, 20000))
            << c.toolbarItem << ": " << list->numberOfRows() << " rows, " << before << " before";
        editorOpens(c, c.toolbarItem);
        EndNameEditing(list);

        libraries->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(libraries->viewport(), Qt::LeftButton, Qt::NoModifier,
                          libraries->visualRect(libraries->indexOfRow(RowNamed(libraries, kLibrary)).siblingAtColumn(1))
                              .center());
        const TSInt64 again = list->numberOfRows();
        ClickMenuItem(file, MenuAction(file, c.selector));
        EXPECT_TRUE(UiQtTurn([&] { return list->numberOfRows() == again + 1; }, 20000)) << c.selector;
        editorOpens(c, c.selector);
        EndNameEditing(list);
    }
    (void)Grab("new-library-set-smart-set.png");
}

TEST_F(WindowCommandsTest, EveryPreviewTypeOfTheViewMenuSwitchesThePaneAndDrawsItsOwnPicture)
{
    ShowLibrary();
    SelectAllFaces();
    QMenu* types = mWindow->menuBar()->findChild<QMenu*>("previewTypeMenu");
    ASSERT_NE(types, nullptr);
    // One list of types: the menu's names are the options pop-up's.
    QStringList menuNames;
    for (QAction* type : types->actions())
        menuNames << type->text();
    QStringList popUpNames;
    QComboBox* popUp = mConfig->modePopUp();
    for (int i = 0; i < popUp->count(); ++i)
        popUpNames << popUp->itemText(i);
    EXPECT_EQ(menuNames, popUpNames);
    ASSERT_EQ(menuNames.size(), 6);

    std::map<int, QImage> pictures;
    for (QAction* type : types->actions())
    {
        const int mode = type->data().toInt();
        ClickMenuItem(types, type);
        ASSERT_TRUE(UiQtTurn([&] { return mController->previewConfigController()->currentPreviewMode() == mode; }, 10000))
            << type->text().toStdString();
        EXPECT_TRUE(UiQtTurn([&] { return popUp->currentData().toInt() == mode; }, 2000));
        EXPECT_TRUE(type->isChecked());
        if (mode >= PreviewConfigController::kPreviewMode_WebPage)
        {
            // The web previews draw pages of their own, off the preview list.
            (void)Grab(QString("preview-type-%1.png").arg(mode));
            continue;
        }
        // The pane's picture once it stops changing.
        QRect area;
        QImage last;
        const bool settled = UiQtTurn(
            [&]
            {
                UiQtTurn([] { return false; }, 400);
                area = AreaOf("topSplitSubview");
                if (area.isEmpty())
                    return false;
                const QImage now = mWindow->grab(area).toImage();
                const bool same = now == last && Ink(now, now.rect()) > 200;
                last = now;
                return same;
            },
            20000);
        EXPECT_TRUE(settled) << "the pane of " << type->text().toStdString() << " is blank or never settles";
        (void)Grab(QString("preview-type-%1.png").arg(mode));
        pictures[mode] = last;
    }
    // Each type of text preview draws a picture of its own.
    EXPECT_EQ(pictures.size(), 4u);
    for (const auto& [mode, picture] : pictures)
        for (const auto& [other, otherPicture] : pictures)
            if (mode < other)
            {
                EXPECT_NE(picture, otherPicture) << "modes " << mode << " and " << other << " look the same";
            }
}

TEST_F(WindowCommandsTest, ViewControlShowsItsPanesAndTheWindowKeepsItsStateAcrossRestart)
{
    ShowLibrary();
    SelectAllFaces();
    QButtonGroup* view = mWindow->toolbar()->viewToolbarItemSegmentedControl();
    struct SCase
    {
        int segment;
        const char* name;
        bool previews;
        bool list;
    };
    const SCase cases[] = {{1, "previews", true, false}, {0, "both", true, true},
                           {2, "list", false, true},     {1, "previews-after-list", true, false},
                           {2, "list-again", false, true}};
    for (const SCase& c : cases)
    {
        QTest::mouseClick(view->button(c.segment), Qt::LeftButton);
        EXPECT_TRUE(UiQtTurn(
            [&]
            {
                return !mWindow->isFontSplitAnimatingOrDragging() &&
                       !AreaOf("topSplitSubview").isEmpty() == c.previews &&
                       !AreaOf("bottomSplitSubview").isEmpty() == c.list;
            },
            5000))
            << c.name;
        const QImage picture = Grab(QString("view-%1.png").arg(c.name));
        // What shows is drawn: previews or rows, never a blank centre.
        const QRect middle = AreaOf("middleSplitSubview");
        if (c.previews)
        {
            EXPECT_GT(AreaOf("topSplitSubview").height(), middle.height() / 4) << c.name;
        }
        if (c.list)
        {
            EXPECT_GT(AreaOf("bottomSplitSubview").height(), middle.height() / 4) << c.name;
        }
        EXPECT_GT(Ink(picture, middle), 300) << c.name;
    }

    // The preview options shown in "Both": the previews keep their rows and
    // the list's rows end above the panel.
    QTest::mouseClick(view->button(0), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return !AreaOf("topSplitSubview").isEmpty(); }, 5000));
    QTest::mouseClick(mWindow->previewConfigButton(), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return !AreaOf("previewConfigMainView").isEmpty() && !mWindow->isPreviewConfigPanelAnimating(); },
                         5000));
    const QRect previews = AreaOf("previewPaneScrollView");
    const QRect panel = AreaOf("previewConfigMainView");
    EXPECT_GT(previews.height(), AreaOf("topSplitSubview").height() / 2) << "the previews shrank to their header";
    EXPECT_LE(previews.bottom(), panel.top());
    (void)Grab("view-both-with-preview-options.png");
    QTest::mouseClick(mWindow->previewConfigButton(), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return !mWindow->isPreviewConfigPanelAnimating(); }, 5000));
    QTest::mouseClick(view->button(2), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return AreaOf("topSplitSubview").isEmpty() && !mWindow->isFontSplitAnimatingOrDragging(); },
                         5000));

    // The user's frame and view, then quit and start again.
    mWindow->resize(1300, 850);
    mWindow->move(60, 40);
    ASSERT_TRUE(UiQtTurn([&] { return mWindow->size() == QSize(1300, 850); }, 5000));
    const QPoint position = mWindow->pos();
    Quit();
    Start();
    ShowLibrary();
    EXPECT_EQ(mWindow->size(), QSize(1300, 850));
    EXPECT_EQ(mWindow->pos(), position);
    QAbstractButton* list = mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(2);
    EXPECT_TRUE(UiQtTurn([&] { return list->isChecked(); }, 5000));
    EXPECT_TRUE(AreaOf("topSplitSubview").isEmpty());
    EXPECT_FALSE(AreaOf("bottomSplitSubview").isEmpty());
    (void)Grab("view-list-after-restart.png");
}

TEST_F(WindowCommandsTest, InfoTabDescribesTheSelectedFaceAfterTheInspirationTab)
{
    // The window starts again on the inspiration tab it was left on.
    QTest::mouseClick(Find<InfoTabPane>()->tabButton(2), Qt::LeftButton);
    Quit();
    Start();
    ShowLibrary();
    InfoTabPane* tabs = Find<InfoTabPane>();
    InfoView* info = Find<InfoView>();
    ASSERT_TRUE(tabs && info);
    ASSERT_TRUE(tabs->tabButton(2)->isChecked());
    // Rows by name order: 08 Italic, 08 Regular, 12 Bold, 12 Italic, 12 Regular.
    struct SCase
    {
        int row;
        const char* postScriptName;
        const char* style;
        const char* otherStyle;
    };
    const SCase cases[] = {{0, "EBGaramond08-Italic", "Italic", "Bold"},
                           {2, "EBGaramond12-Bold", "Bold", "Italic"}};
    for (const SCase& c : cases)
    {
        QTest::mouseClick(tabs->tabButton(2), Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return tabs->tabButton(2)->isChecked(); }, 5000));
        ClickFontRow(c.row);
        UiQtTurn([] { return false; }, 500);
        QTest::mouseClick(tabs->tabButton(0), Qt::LeftButton);
        // The tab comes up describing the item its pop-up names, never
        // the one it described before it was left. Until the click's
        // selection arrives that item may still be the library, whose
        // sections do not repeat its name.
        const QString named = info->popup()->currentText();
        const QString shown = InfoText(*info).section('\n', 1);
        if (shown.startsWith("Library Type"))
        {
            EXPECT_EQ(named, kLibrary) << "shown at once: " << InfoText(*info).toStdString();
        }
        else if (!named.isEmpty())
        {
            EXPECT_TRUE(shown.contains(named)) << "shown at once: " << InfoText(*info).toStdString();
        }
        EXPECT_TRUE(UiQtTurn(
            [&]
            {
                const QString text = InfoText(*info);
                return info->popup()->currentText() == c.postScriptName && text.contains(c.style) &&
                       !text.section('\n', 1).contains(c.otherStyle);
            },
            20000))
            << c.postScriptName << ": " << InfoText(*info).toStdString();
        (void)Grab(QString("info-after-inspiration-%1.png").arg(c.postScriptName));
    }
}

TEST_F(WindowCommandsTest, InfoTabDescribesNoFaceWhileNoneIsSelected)
{
    ShowLibrary();
    InfoTabPane* tabs = Find<InfoTabPane>();
    InfoView* info = Find<InfoView>();
    ASSERT_TRUE(tabs && info);
    QTest::mouseClick(tabs->tabButton(0), Qt::LeftButton);
    LibraryOutlineView* libraries = mPanes->libraryList();
    FontOutlineTableView* fonts = mPanes->fontList();
    const QString libraryInfo = QString::fromStdString(GLocalizedStrings::Get("NumberOfFonts"));
    const auto shows = [&](const std::string& popUp, bool library)
    {
        const QString text = InfoText(*info).section('\n', 1);
        return info->popup()->currentText().toStdString() == popUp && text.contains(libraryInfo) == library &&
               (library || text.contains(QString::fromStdString(popUp)));
    };
    // The library described, its faces listed and none selected.
    libraries->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(
        libraries->viewport(), Qt::LeftButton, Qt::NoModifier,
        libraries->visualRect(libraries->indexOfRow(RowNamed(libraries, kLibrary)).siblingAtColumn(1)).center());
    ASSERT_TRUE(UiQtTurn([&] { return shows(kLibrary, true); }, 10000)) << InfoText(*info).toStdString();
    UiQtTurn([] { return false; }, 1000);
    ASSERT_TRUE(fonts->selectionModel()->selectedRows().isEmpty());

    // A click on the list's blank part below its rows gives it the focus
    // and selects nothing: the library stays described.
    const QRect last = fonts->visualRect(fonts->model()->index(fonts->model()->rowCount() - 1, 2));
    ASSERT_LT(last.bottom() + 20, fonts->viewport()->height());
    QTest::mouseClick(fonts->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(last.center().x(), last.bottom() + 15));
    ASSERT_TRUE(UiQtTurn([&] { return fonts->hasFocus(); }, 5000));
    UiQtTurn([] { return false; }, 500);
    EXPECT_TRUE(fonts->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(shows(kLibrary, true)) << InfoText(*info).toStdString();
    EXPECT_EQ(info->popup()->count(), 1);
    (void)Grab("info-font-list-focused-without-selection.png");

    // A face clicked then is described.
    ClickFontRow(2);
    EXPECT_TRUE(UiQtTurn([&] { return shows("EBGaramond12-Bold", false); }, 10000)) << InfoText(*info).toStdString();
}

TEST_F(WindowCommandsTest, InfoTabsAndSearchFieldShowTheProgramsIconsWhereTheThemeHasNone)
{
    // A window made under a theme without those icons.
    Quit();
    QIcon::setThemeName("hicolor");
    Start();
    InfoTabPane* tabs = Find<InfoTabPane>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        const QImage picture = tabs->tabButton(i)->grab().toImage();
        EXPECT_FALSE(tabs->tabButton(i)->icon().isNull()) << "tab " << i;
        EXPECT_GT(Ink(picture, picture.rect()), 10) << "tab " << i << " draws no icon";
    }
    QLineEdit* search = mWindow->toolbar()->searchField();
    QAction* menuButton = search->findChild<QAction*>("searchMenuButton");
    ASSERT_NE(menuButton, nullptr);
    EXPECT_FALSE(menuButton->icon().isNull());
    (void)Grab("icons-without-theme.png");
}

TEST_F(WindowCommandsTest, ViewMenuShowsAndHidesTheInfoPaneAndItsTabs)
{
    ShowLibrary();
    QMenu* view = BarMenu("viewMenu");
    InfoTabPane* tabs = Find<InfoTabPane>();
    ASSERT_TRUE(view && tabs);
    const auto settled = [&] { return !mWindow->isMainSplitAnimatingOrDragging(); };
    struct SCase
    {
        const char* selector;
        bool paneShown;
        int tab;  // the checked tab button while the pane shows
    };
    // From the information tab on an open pane.
    QTest::mouseClick(tabs->tabButton(0), Qt::LeftButton);
    const SCase cases[] = {{"showHideInformation:", false, -1}, {"showHideAttributes:", true, 1},
                           {"showHideLustrelle:", true, 2},     {"showHideLustrelle:", false, -1},
                           {"showHideDetails:", true, 2},       {"showHideInformation:", true, 0}};
    for (const SCase& c : cases)
    {
        ClickMenuItem(view, MenuAction(view, c.selector));
        EXPECT_TRUE(UiQtTurn([&] { return settled() && !AreaOf("rightSplitSubview").isEmpty() == c.paneShown; },
                             5000))
            << c.selector;
        if (c.tab >= 0)
        {
            EXPECT_TRUE(tabs->tabButton(c.tab)->isChecked()) << c.selector;
        }
    }
    // The titles follow: the open information tab's item hides it.
    emit view->aboutToShow();
    EXPECT_EQ(MenuAction(view, "showHideInformation:")->text().toStdString(),
              GLocalizedStrings::Get("HideInformation"));
    EXPECT_EQ(MenuAction(view, "showHideAttributes:")->text().toStdString(), GLocalizedStrings::Get("ShowAttributes"));
    emit view->aboutToHide();
    (void)Grab("view-menu-info-pane.png");
}

TEST_F(WindowCommandsTest, SampleTemplatesKeepTheirFacesAndTakeATileClickedThereInBothAndPreviews)
{
    ShowLibrary();
    QButtonGroup* view = mWindow->toolbar()->viewToolbarItemSegmentedControl();
    QMenu* types = BarMenu("previewTypeMenu");
    ASSERT_NE(types, nullptr);
    QAction* templates = nullptr;
    QAction* typeLine = nullptr;
    for (QAction* type : types->actions())
    {
        if (type->data().toInt() == PreviewConfigController::kPreviewMode_TemplateComp)
            templates = type;
        if (type->data().toInt() == PreviewConfigController::kPreviewMode_TypeLine)
            typeLine = type;
    }
    ASSERT_TRUE(templates && typeLine);
    // Rows by name order: 08 Italic, 08 Regular, 12 Bold, 12 Italic, 12 Regular.
    struct SCase
    {
        int segment;
        const char* layout;
        int row;
        const char* file;
    };
    // The face chosen in the list before the mode comes is no pick there:
    // the headline comes back as it was left (the template's own face the
    // first time, the face its tile gave it the second), and takes the face
    // when its tile is clicked.
    const SCase cases[] = {{0, "both", 3, "EBGaramond12-Italic.otf"}, {1, "previews", 2, "EBGaramond12-Bold.otf"}};
    std::string leftFamily;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.layout);
        QTest::mouseClick(view->button(c.segment), Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
        if (c.segment == 1)
        {
            // The face is chosen in the list before the list goes.
            QTest::mouseClick(view->button(0), Qt::LeftButton);
            ASSERT_TRUE(UiQtTurn(
                [&] { return !mWindow->isFontSplitAnimatingOrDragging() && !AreaOf("bottomSplitSubview").isEmpty(); },
                5000));
        }
        ClickFontRow(c.row);
        ASSERT_TRUE(UiQtTurn([&] { return mPanes->fontList()->selectionModel()->isRowSelected(c.row); }, 5000));
        QTest::mouseClick(view->button(c.segment), Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
        // The loads of a template view made before: the template shown anew.
        int loads = 0;
        // Ended below, and with this turn of the loop when an assertion
        // leaves it first: the view lives on.
        QObject counting;
        QMetaObject::Connection counted;
        if (PasteboardWebView* before = Find<PasteboardWebView>())
            counted = QObject::connect(before, &PasteboardWebView::pageLoaded, &counting, [&](bool) { ++loads; });
        ClickMenuItem(types, templates);

        PasteboardWebView* sheet = Find<PasteboardWebView>();
        ASSERT_TRUE(sheet && UiQtTurn([&] { return sheet->isVisible(); }, 10000));
        QWebEngineView& page = *sheet->webView();
        auto inPage = [&](const char* script) { return UiQtRunScript(page, script); };
        ASSERT_TRUE(UiQtTurn([&] { return inPage("!!window.PasteboardController && !!document.body").toBool(); }, 30000));
        if (inPage("!!document.querySelector('[data-template-id=\"poster\"]')").toBool())
        {
            // The picker: a click on the poster's cell, as a user does.
            const QVariantList at = inPage("(function(){var r=document.querySelector('[data-template-id=\"poster\"]')"
                                           ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                        .toList();
            ASSERT_EQ(2, at.size());
            const QPoint point(at[0].toInt(), at[1].toInt());
            QTest::mouseMove(page.focusProxy(), point);
            QTest::mouseClick(page.focusProxy(), Qt::LeftButton, Qt::NoModifier, point);
        }
        const char* const family = "document.querySelector('[data-element=\"headline\"]').style.fontFamily";
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                return (!counted || loads > 0) &&
                       inPage("document.documentElement.classList.contains('ready')&&"
                              "!!document.querySelector('[data-element=\"headline\"]')")
                           .toBool();
            },
            30000));
        QObject::disconnect(counted);
        EXPECT_EQ(leftFamily, inPage(family).toString().toStdString()) << "the face chosen in the list was applied";
        // Its tile clicked: the pick.
        PreviewListView* tiles = Find<PreviewPaneView>()->listView();
        ASSERT_TRUE(UiQtTurn([&] { return tiles->list().numberOfRows() == 5; }, 20000));
        const SPreviewRect inner = ThumbnailPreviewCell::innerRect(tiles->list().rectForRow(c.row, false));
        tiles->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(tiles, Qt::LeftButton, Qt::NoModifier,
                          QRectF(inner.x, inner.y, inner.width, inner.height).toAlignedRect().center());
        // The face reaches the page and draws the selected headline.
        const bool drawn = UiQtTurn(
            [&]
            {
                return inPage("(function(){var h=document.querySelector('[data-element=\"headline\"]');"
                              "if(!h||!document.documentElement.classList.contains('ready'))return false;"
                              "var f=h.style.fontFamily.split(',')[0].replace(/[\"']/g,'').trim();"
                              "return f.length>0&&document.fonts.check('20px \"'+f+'\"')&&"
                              "Array.from(document.fonts).some(function(x){return x.family.replace(/\"/g,'')===f&&"
                              "x.status==='loaded';});})()")
                    .toBool();
            },
            30000);
        EXPECT_TRUE(drawn) << inPage("document.querySelector('[data-element=\"headline\"]').style.fontFamily")
                                  .toString()
                                  .toStdString();
        const QVariantList box = inPage("(function(){var h=document.querySelector('[data-element=\"headline\"]');"
                                        "var r=h.getBoundingClientRect();return [r.left,r.top,r.width,r.height,"
                                        "parseFloat(getComputedStyle(h).fontSize),h.textContent];})()")
                                     .toList();
        ASSERT_EQ(6, box.size());
        const QRect headline(page.mapTo(mWindow, QPoint(box[0].toInt(), box[1].toInt())),
                             QSize(box[2].toInt(), box[3].toInt()));
        const int faceWidth = InkWidthWithFontFile(QString(kFolder) + c.file, box[5].toString(), box[4].toDouble());
        ASSERT_GT(faceWidth, 100);
        // The page's synthetic bold adds a pixel or two; another face is
        // tens of pixels off. The web view shows the face a frame or more
        // after the page has it, later on a busy machine: the window is
        // grabbed until it shows it, or the wait ends on what it shows.
        const auto nearTheFace = [&](int width) { return std::abs(width - faceWidth) <= faceWidth * 0.03; };
        QImage window;
        int drawnWidth = 0;
        (void)UiQtTurn(
            [&]
            {
                window = mWindow->grab().toImage();
                drawnWidth = InkWidth(window, headline);
                return nearTheFace(drawnWidth);
            },
            10000);
        EXPECT_TRUE(window.save(Picture(QString("sample-template-%1.png").arg(c.layout))));
        EXPECT_NEAR(drawnWidth, faceWidth, faceWidth * 0.03) << c.file;
        leftFamily = inPage(family).toString().toStdString();

        // The template has the preview area, the thumbnails of every face
        // shown a strip below it.
        const QRect area = AreaOf("topSplitSubview");
        const QRect strip = AreaOf("bottomSplitSubview");
        EXPECT_GT(area.height(), 2 * strip.height())
            << "the template is squeezed; panel " << AreaOf("previewConfigMainView").height();
        EXPECT_FALSE(strip.isEmpty());
        NListView& thumbnails = Find<PreviewPaneView>()->listView()->list();
        EXPECT_TRUE(UiQtTurn([&] { return thumbnails.numberOfRows() == 5; }, 10000)) << thumbnails.numberOfRows();

        // The text preview again, in the layout it was left in.
        ClickMenuItem(types, typeLine);
        EXPECT_TRUE(UiQtTurn(
            [&]
            {
                return !mWindow->isFontSplitAnimatingOrDragging() &&
                       AreaOf("bottomSplitSubview").isEmpty() == (c.segment == 1);
            },
            10000));
    }
}

TEST_F(WindowCommandsTest, EveryPreviewModeIsLeftAgainForTheListAndTheTextPreviews)
{
    ShowLibrary();
    SelectAllFaces();
    using PCC = PreviewConfigController;
    ASSERT_NE(BarMenu("previewTypeMenu"), nullptr);
    QButtonGroup* view = mWindow->toolbar()->viewToolbarItemSegmentedControl();
    QToolButton* quickComp = ToolbarButton("templateCompToolbarItem");
    QToolButton* options = mWindow->previewConfigButton();
    ASSERT_TRUE(quickComp && options);

    enum EEnter
    {
        kQuickComp,
        kViewMenu,
        kOptionsPopUp
    };
    enum EBack
    {
        kBothSegment,
        kListSegment,
        kOptionsButton,
        kOptionsMenuItem,
        kOptionsShortcut
    };
    struct SCase
    {
        const char* name;
        EEnter enter;
        int webMode;
        EBack back;
        int textMode;  // the mode the way back leads to
        bool previews;  // the text previews shown after it
    };
    const SCase cases[] = {
        {"quick-comp-then-both", kQuickComp, PCC::kPreviewMode_TemplateComp, kBothSegment, PCC::kPreviewMode_TypeLine,
         true},
        {"web-page-then-list", kViewMenu, PCC::kPreviewMode_WebPage, kListSegment, PCC::kPreviewMode_TypeLine, false},
        {"templates-then-options-button", kOptionsPopUp, PCC::kPreviewMode_TemplateComp, kOptionsButton,
         PCC::kPreviewMode_Waterfall, true},
        {"web-page-then-options-menu-item", kViewMenu, PCC::kPreviewMode_WebPage, kOptionsMenuItem,
         PCC::kPreviewMode_ABC123, true},
        {"web-page-then-options-shortcut", kViewMenu, PCC::kPreviewMode_WebPage, kOptionsShortcut,
         PCC::kPreviewMode_TypeLine, true},
        {"quick-comp-then-options-shortcut", kQuickComp, PCC::kPreviewMode_TemplateComp, kOptionsShortcut,
         PCC::kPreviewMode_Waterfall, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewsSettled(); }, 5000));
        if (c.enter == kQuickComp)
        {
            ASSERT_TRUE(UiQtTurn([&] { return quickComp->isEnabled(); }, 5000));
            QTest::mouseClick(quickComp, Qt::LeftButton);
        }
        else if (c.enter == kViewMenu)
            ChoosePreviewType(c.webMode);
        else
        {
            if (AreaOf("previewConfigMainView").isEmpty())
                QTest::mouseClick(options, Qt::LeftButton);
            ASSERT_TRUE(
                UiQtTurn([&] { return PreviewsSettled() && !AreaOf("previewConfigMainView").isEmpty(); }, 5000));
            ChooseInPopUp(mConfig->modePopUp(), c.webMode);
        }
        ASSERT_TRUE(UiQtTurn([&] { return PreviewMode() == c.webMode && PreviewsSettled(); }, 10000));
        (void)Grab(QString("mode-way-back-%1-in.png").arg(c.name));

        switch (c.back)
        {
            case kBothSegment:
                QTest::mouseClick(view->button(0), Qt::LeftButton);
                break;
            case kListSegment:
                QTest::mouseClick(view->button(2), Qt::LeftButton);
                break;
            case kOptionsButton:
            case kOptionsMenuItem:
            case kOptionsShortcut:
                // The web mode's settings, with the mode pop-up, open where
                // the text modes' do; the pop-up leads back.
                ASSERT_TRUE(options->isVisible()) << "no Show Preview Options in the web mode";
                if (c.back == kOptionsButton)
                    QTest::mouseClick(options, Qt::LeftButton);
                else if (c.back == kOptionsShortcut)
                {
                    // Offline, the web page's start page fails to load: that
                    // is said beside the window, which keeps its focus and
                    // its keys.
                    if (c.webMode == PCC::kPreviewMode_WebPage &&
                        UiQtTurn([&] { return VisibleAlert() != nullptr; }, 15000))
                    {
                        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the page's alert blocks the window";
                        EXPECT_EQ(QApplication::activeWindow(), mWindow) << "the page's alert took the focus";
                    }
                    // The user works in the page first, so the keys come to
                    // the web view's own focus widget, as X delivers them.
                    ClickIntoShownPage();
                    Xdotool({"key", "--clearmodifiers", "ctrl+alt+o"});
                }
                else
                    ClickMenuItem(BarMenu("viewMenu"), MenuAction(BarMenu("viewMenu"), "respondToShowHidePreviewConfigButton:"));
                ASSERT_TRUE(
                    UiQtTurn([&] { return PreviewsSettled() && !AreaOf("previewConfigMainView").isEmpty(); }, 5000));
                (void)Grab(QString("mode-way-back-%1-options.png").arg(c.name));
                ChooseInPopUp(mConfig->modePopUp(), c.textMode);
                break;
        }
        EXPECT_TRUE(UiQtTurn(
            [&]
            {
                return PreviewMode() == c.textMode && PreviewsSettled() && !AreaOf("bottomSplitSubview").isEmpty() &&
                       AreaOf("topSplitSubview").isEmpty() != c.previews;
            },
            10000))
            << "mode " << PreviewMode() << ", previews " << !AreaOf("topSplitSubview").isEmpty() << ", list "
            << !AreaOf("bottomSplitSubview").isEmpty();
        // The list's rows are drawn again, and the text previews when shown.
        FontOutlineTableView* fonts = mPanes->fontList();
        EXPECT_TRUE(fonts->isVisible());
        EXPECT_EQ(fonts->numberOfRows(), 5);
        UiQtTurn([] { return false; }, 500);
        const QImage picture = Grab(QString("mode-way-back-%1-out.png").arg(c.name));
        EXPECT_GT(Ink(picture, AreaOf("bottomSplitSubview")), 300) << "the list is blank";
        if (c.previews)
        {
            EXPECT_GT(Ink(picture, AreaOf("topSplitSubview")), 300) << "the previews are blank";
        }
        // Both panes again for the next case, the options put away; a web
        // page's alert stays, as a user may leave it, and must not hold the
        // window's keys in the modes that follow.
        QTest::mouseClick(view->button(0), Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewsSettled() && !AreaOf("topSplitSubview").isEmpty(); }, 5000));
        if (!AreaOf("previewConfigMainView").isEmpty())
            QTest::mouseClick(options, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewsSettled() && AreaOf("previewConfigMainView").isEmpty(); }, 5000));
    }
}

TEST_F(WindowCommandsTest, DividersComeBackWhereTheyWereLeft)
{
    ShowLibrary();
    QButtonGroup* view = mWindow->toolbar()->viewToolbarItemSegmentedControl();
    QTest::mouseClick(view->button(0), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
    auto* mainSplit = mWindow->findChild<QSplitter*>("mainSplitView");
    auto* fontSplit = mWindow->findChild<QSplitter*>("fontSplitView");
    ASSERT_TRUE(mainSplit && fontSplit);
    // The library pane dragged to 300 px, the previews taller.
    const int previewsBefore = fontSplit->sizes()[0];
    DragDivider(mainSplit, 1, 300 - mainSplit->sizes()[0]);
    DragDivider(fontSplit, 1, 150);
    const int libraryWidth = mainSplit->sizes()[0];
    const int infoWidth = mainSplit->sizes()[2];
    const int previewsHeight = fontSplit->sizes()[0];
    ASSERT_NEAR(libraryWidth, 300, 2);
    ASSERT_GT(previewsHeight, previewsBefore + 100);
    (void)Grab("dividers-left.png");

    Quit();
    Start();
    ShowLibrary();
    mainSplit = mWindow->findChild<QSplitter*>("mainSplitView");
    fontSplit = mWindow->findChild<QSplitter*>("fontSplitView");
    ASSERT_TRUE(mainSplit && fontSplit);
    UiQtTurn([] { return false; }, 500);
    (void)Grab("dividers-after-restart.png");
    EXPECT_NEAR(mainSplit->sizes()[0], libraryWidth, 2);
    EXPECT_NEAR(mainSplit->sizes()[2], infoWidth, 2);
    EXPECT_NEAR(fontSplit->sizes()[0], previewsHeight, 3);
}

TEST_F(WindowCommandsTest, ViewMenuTogglesFamiliesAndEditMenuOpensAndClosesTheFind)
{
    ShowLibrary();
    FontOutlineTableView* fonts = mPanes->fontList();
    QMenu* view = BarMenu("viewMenu");
    ASSERT_NE(view, nullptr);
    QAction* families = MenuAction(view, "toggleFamilyView:");
    ASSERT_NE(families, nullptr);
    const auto firstRowIs = [&](GItem::EItemKind kind)
    {
        const auto item = fonts->numberOfRows() > 0 ? fonts->itemAtRow(0) : nullptr;
        return item && item->kind() == kind;
    };
    struct SCase
    {
        bool familiesAfter;
        GItem::EItemKind rows;
    };
    // The faces in families, then one face a row again.
    const SCase cases[] = {{true, GItem::kItem_FamilyProxy}, {false, GItem::kItem_FontProxy}};
    for (const SCase& c : cases)
    {
        emit view->aboutToShow();
        EXPECT_EQ(families->isChecked(), !c.familiesAfter);
        emit view->aboutToHide();
        ClickMenuItem(view, families);
        EXPECT_TRUE(UiQtTurn([&] { return firstRowIs(c.rows); }, 20000)) << "families " << c.familiesAfter;
        EXPECT_EQ(GUserDefaults::Standard().GetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey),
                  c.familiesAfter);
        (void)Grab(QString("view-menu-families-%1.png").arg(c.familiesAfter ? "on" : "off"));
    }
    EXPECT_EQ(fonts->numberOfRows(), 5);

    // One place in the Edit menu: Find Fonts while no find is open, then
    // Close Find, each running its own command.
    QMenu* edit = BarMenu("editMenu");
    ASSERT_NE(edit, nullptr);
    QAction* find = MenuAction(edit, "findFonts:");
    QAction* close = MenuAction(edit, "closeFindFonts:");
    ASSERT_TRUE(find && close);
    const auto findBarShown = [&] { return !AreaOf("findSearchHeader").isEmpty(); };
    const bool opens[] = {true, false};
    for (const bool open : opens)
    {
        emit edit->aboutToShow();
        EXPECT_EQ(find->isVisible(), open);
        EXPECT_EQ(close->isVisible(), !open);
        EXPECT_EQ(close->text().toStdString(), GLocalizedStrings::Get("CloseFind"));
        emit edit->aboutToHide();
        ClickMenuItem(edit, open ? find : close);
        EXPECT_TRUE(UiQtTurn([&] { return mPanes->findController().isShowing() == open; }, 5000)) << open;
        EXPECT_TRUE(UiQtTurn([&] { return findBarShown() == open; }, 5000)) << open;
        (void)Grab(QString("edit-menu-find-%1.png").arg(open ? "open" : "closed"));
    }
    // Its key still opens the find after the menu last showed Close Find.
    QTest::keyClick(mPanes->fontList(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(UiQtTurn([&] { return mPanes->findController().isShowing(); }, 5000));
}

TEST_F(WindowCommandsTest, TitleNamesTheProgramAloneWithoutAnAccount)
{
    ShowLibrary();
    // The sandbox signs no account in: no separator left dangling.
    EXPECT_EQ(mWindow->windowTitle().toStdString(), "Tressory Lumera");
}

TEST_F(WindowCommandsTest, EmptyLibraryShowsAHintWhereItsFontsWouldBe)
{
    ShowLibrary();
    LibraryOutlineView* libraries = mPanes->libraryList();
    FontOutlineTableView* fonts = mPanes->fontList();
    const auto names = [&]
    {
        std::set<std::string> found;
        for (TSInt64 row = 0; row < libraries->numberOfRows(); ++row)
            if (const auto item = libraries->itemAtRow(row); item && item->kind() == GItem::kItem_WorkgroupProxy)
                found.insert(std::static_pointer_cast<WorkgroupProxy>(item)->name());
        return found;
    };
    const std::set<std::string> before = names();
    QToolButton* newLibrary = ToolbarButton("addLibraryToolbarItem");
    ASSERT_NE(newLibrary, nullptr);
    ASSERT_TRUE(UiQtTurn([&] { return newLibrary->isEnabled(); }, 5000));
    QTest::mouseClick(newLibrary, Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return names().size() == before.size() + 1; }, 20000));
    EndNameEditing(libraries);
    std::string created;
    for (const std::string& name : names())
        if (before.count(name) == 0)
            created = name;
    ASSERT_FALSE(created.empty());

    struct SCase
    {
        const char* library;
        const char* search;
        int rows;
        const char* hintKey;  // null: no hint
    };
    // The hint's way to add fonts is an item of the menu bar.
    QMenu* file = BarMenu("fileMenu");
    QAction* addFonts = file ? MenuAction(file, "addFonts:") : nullptr;
    ASSERT_NE(addFonts, nullptr);
    const QString path = file->title().remove('&') + " \u203A " + addFonts->text().remove('&');
    EXPECT_TRUE(QString::fromStdString(GLocalizedStrings::Get("FontListEmptyLibraryHint")).contains(path))
        << path.toStdString();
    const SCase cases[] = {{created.c_str(), "", 0, "FontListEmptyLibraryHint"},
                           {kLibrary, "", 5, nullptr},
                           // No match is not an empty library.
                           {kLibrary, "Zzyzx", 0, nullptr},
                           {created.c_str(), "", 0, "FontListEmptyLibraryHint"}};
    QLineEdit* search = mWindow->toolbar()->searchField();
    for (const SCase& c : cases)
    {
        search->setFocus(Qt::MouseFocusReason);
        search->selectAll();
        if (*c.search != '\0')
            QTest::keyClicks(search, c.search);
        else
            QTest::keyClick(search, Qt::Key_Backspace);
        libraries->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(
            libraries->viewport(), Qt::LeftButton, Qt::NoModifier,
            libraries->visualRect(libraries->indexOfRow(RowNamed(libraries, c.library)).siblingAtColumn(1)).center());
        const QString expected = c.hintKey ? QString::fromStdString(GLocalizedStrings::Get(c.hintKey)) : QString();
        EXPECT_TRUE(
            UiQtTurn([&] { return fonts->numberOfRows() == c.rows && fonts->emptyListHint() == expected; }, 20000))
            << c.library << " '" << c.search << "': " << fonts->numberOfRows() << " rows, hint '"
            << fonts->emptyListHint().toStdString() << "'";
        UiQtTurn([] { return false; }, 300);
        const QImage list = fonts->viewport()->grab().toImage();
        (void)Grab(QString("empty-list-%1-%2.png").arg(c.library).arg(c.search));
        if (c.rows == 0)
        {
            if (c.hintKey)
            {
                EXPECT_GT(Ink(list, list.rect(), 230), 20) << "the hint is not drawn";
            }
            else
            {
                EXPECT_LT(Ink(list, list.rect(), 230), 5) << "an empty search result draws a hint";
            }
        }
    }
}

TEST_F(WindowCommandsTest, NameColumnTakesTheRoomAWiderWindowGives)
{
    ShowLibrary();
    FontOutlineTableView* fonts = mPanes->fontList();
    QHeaderView* head = fonts->header();
    const int name = FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier);
    ASSERT_FALSE(head->isSectionHidden(name));
    const QString longest = [&]
    {
        QString text;
        for (int row = 0; row < fonts->model()->rowCount(); ++row)
        {
            const QString shown = fonts->model()->index(row, name).data().toString();
            if (fonts->fontMetrics().horizontalAdvance(shown) > fonts->fontMetrics().horizontalAdvance(text))
                text = shown;
        }
        return text;
    }();
    ASSERT_FALSE(longest.isEmpty());
    const int needed = fonts->fontMetrics().horizontalAdvance(longest) + 60;  // icon, indent and padding
    const auto visibleWidth = [&]
    {
        int total = 0;
        for (int logical = 0; logical < head->count(); ++logical)
            total += head->isSectionHidden(logical) ? 0 : head->sectionSize(logical);
        return total;
    };

    // A narrow window and a name column the user made narrow: names cut.
    mWindow->resize(900, 700);
    ASSERT_TRUE(UiQtTurn([&] { return mWindow->size() == QSize(900, 700); }, 5000));
    head->resizeSection(name, 50);
    UiQtTurn([] { return false; }, 300);
    (void)Grab("names-narrow.png");

    struct SCase
    {
        QSize size;
        const char* picture;
        bool roomForLongest;
    };
    const SCase cases[] = {{QSize(1600, 900), "names-wider.png", true},
                           {QSize(1200, 800), "names-narrower-again.png", false}};
    for (const SCase& c : cases)
    {
        mWindow->resize(c.size);
        // No room is left unused right of the columns.
        EXPECT_TRUE(
            UiQtTurn([&] { return mWindow->size() == c.size && visibleWidth() >= fonts->viewport()->width(); }, 5000))
            << c.picture << ": name column " << head->sectionSize(name) << ", the columns " << visibleWidth() << " of "
            << fonts->viewport()->width();
        if (c.roomForLongest)
        {
            EXPECT_GE(head->sectionSize(name), needed) << c.picture << ": '" << longest.toStdString() << "' is cut";
        }
        (void)Grab(c.picture);
    }
    // The layout keeps the width the user gave, not the room it fills.
    EXPECT_EQ(fonts->columnWidth(FontList::displayNameColumnIdentifier), 50.0);
}

namespace
{
// What a menu or toolbar item is known by: its command, a preview type by
// its mode, an item without a command by its object name.
std::string ItemKey(const QMenu* menu, const QAction* item)
{
    if (menu != nullptr && menu->objectName() == "previewTypeMenu")
        return "previewType:" + std::to_string(item->data().toInt());
    const QString command = item->data().typeId() == QMetaType::QString ? item->data().toString() : QString();
    return (command.isEmpty() ? item->objectName() : command).toStdString();
}

struct SShownItem
{
    std::string key;
    std::string title;
    QAction* action = nullptr;
    QMenu* menu = nullptr;
    bool enabled = false;
    // Hidden while its twin takes its place (Find Fonts and Close Find).
    bool shown = true;
};

// Every item of the menu and its submenus, enabled and shown as the menu's
// opening validates it.
void CollectMenuItems(QMenu* menu, std::vector<SShownItem>& items)
{
    emit menu->aboutToShow();
    std::vector<QMenu*> submenus;
    for (QAction* item : menu->actions())
    {
        if (item->isSeparator())
            continue;
        if (item->menu() != nullptr)
            submenus.push_back(item->menu());
        else
            items.push_back(
                {ItemKey(menu, item), item->text().toStdString(), item, menu, item->isEnabled(), item->isVisible()});
    }
    emit menu->aboutToHide();
    for (QMenu* submenu : submenus)
        CollectMenuItems(submenu, items);
}

// The test that clicks each item of the main window and checks what it
// does: one row per menu command or toolbar item, written once.
const std::map<std::string, const char*>& CoveredItems()
{
    static const std::map<std::string, const char*> kCovered = {
        // File
        {"newLibrary:", "NewLibrarySetAndSmartSetFromToolbarAndFileMenu"},
        {"createStaticSet:", "NewLibrarySetAndSmartSetFromToolbarAndFileMenu"},
        {"createSmartSet:", "NewLibrarySetAndSmartSetFromToolbarAndFileMenu"},
        // These open dialogs of their own, tested with their dialogs.
        {"addFonts:", "WizardRealAgentScreenshotTest (the add-fonts progress)"},
        {"archiveToFolder:", "UiQtVaultScreenshotTest TheArchiveDialogWhileTheArchiverWorks"},
        {"restoreArchive:", "UiQtVaultScreenshotTest TheAlertOfAnArchiveThatCannotBeRestored"},
        {"print:", "UiQtWindowRightSideScreenshotTest (the previews printed to PDF)"},
        {"logOutTressory:", "UiQtPreferencesShellTest menusFollowTheState (only with an account)"},
        {"terminate:", "TressoryLumeraProcessTest (the session's quit ends the program as Quit does)"},
        // Edit
        {"delete:", "UiQtWindowLibrariesScreenshotTest (the delete alert)"},
        {"showPreferences:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"findFonts:", "ViewMenuTogglesFamiliesAndEditMenuOpensAndClosesTheFind"},
        {"closeFindFonts:", "ViewMenuTogglesFamiliesAndEditMenuOpensAndClosesTheFind"},
        // Fonts
        {"activateSelectedItemsTemporary:", "ActivationButtonsAndFontsMenuChangeWhatFontconfigLists"},
        {"activateSelectedItemsPermanent:", "ActivationButtonsAndFontsMenuChangeWhatFontconfigLists"},
        {"deactivateSelectedItems:", "ActivationButtonsAndFontsMenuChangeWhatFontconfigLists"},
        {"toggleFavorite:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"createStaticSetFromSelection:", "MenuItemsOfTheWindowDoWhatTheySay"},
        // Off for faces in the vault, as these are.
        {"revealFilesInFinder:", "WindowCommandsTest (core: its rule)"},
        {"collectFontsForOutput:", "UiQtWindowLibrariesScreenshotTest (two faces collected into a folder)"},
        // View
        {"toggleFamilyView:", "ViewMenuTogglesFamiliesAndEditMenuOpensAndClosesTheFind"},
        {"showHidePreviews:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"showHideFontList:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"respondToShowHidePreviewConfigButton:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"templateComp:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"showHideDetails:", "ViewMenuShowsAndHidesTheInfoPaneAndItsTabs"},
        {"showHideInformation:", "ViewMenuShowsAndHidesTheInfoPaneAndItsTabs"},
        {"showHideAttributes:", "ViewMenuShowsAndHidesTheInfoPaneAndItsTabs"},
        {"showHideLustrelle:", "ViewMenuShowsAndHidesTheInfoPaneAndItsTabs"},
        {"previewType:0", "EveryPreviewTypeOfTheViewMenuSwitchesThePaneAndDrawsItsOwnPicture"},
        {"previewType:1", "EveryPreviewTypeOfTheViewMenuSwitchesThePaneAndDrawsItsOwnPicture"},
        {"previewType:2", "EveryPreviewTypeOfTheViewMenuSwitchesThePaneAndDrawsItsOwnPicture"},
        {"previewType:3", "EveryPreviewTypeOfTheViewMenuSwitchesThePaneAndDrawsItsOwnPicture"},
        {"previewType:4", "EveryPreviewTypeOfTheViewMenuSwitchesThePaneAndDrawsItsOwnPicture"},
        {"previewType:5", "SampleTemplatesKeepTheirFacesAndTakeATileClickedThereInBothAndPreviews"},
        {"kinseeker:", "SimilarFontsScreenshotTest"},
        {"glyphWindow:", "MenuItemsOfTheWindowDoWhatTheySay"},
        // Window
        {"showMainWindow:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"showHideAllFloatingPreviews:", "UiQtWindowRightSideScreenshotTest (floating previews)"},
        {"mergeUnMergeFloatingPreviews:", "UiQtWindowRightSideScreenshotTest (floating previews)"},
        {"nextMergedFloatingPreview:", "UiQtWindowRightSideScreenshotTest (floating previews)"},
        {"previousMergedFloatingPreview:", "UiQtWindowRightSideScreenshotTest (floating previews)"},
        {"closeAllFloatingPreviews:", "UiQtWindowRightSideScreenshotTest (floating previews)"},
        // Help
        {"launchClientHelp:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"launchSupportWebsitePage:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"launchWebForumsPage:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"launchBlogPage:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"checkForUpdates:", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"fontCacheCleaner:", "FontCacheCleanerCommandTest"},
        {"managePlugins:", "PluginWindowTest"},
        {"showAboutBox:", "UiQtPreferencesShellTest menusFollowTheState (the about box's text)"},
        // The toolbar: its items and controls.
        {"tempActivateToolbarItem", "ActivationButtonsAndFontsMenuChangeWhatFontconfigLists"},
        {"permActivateToolbarItem", "ActivationButtonsAndFontsMenuChangeWhatFontconfigLists"},
        {"deactivateToolbarItem", "ActivationButtonsAndFontsMenuChangeWhatFontconfigLists"},
        {"viewToolbarItem", "ViewControlShowsItsPanesAndTheWindowKeepsItsStateAcrossRestart"},
        {"addLibraryToolbarItem", "NewLibrarySetAndSmartSetFromToolbarAndFileMenu"},
        {"addSetToolbarItem", "NewLibrarySetAndSmartSetFromToolbarAndFileMenu"},
        {"addSmartSetToolbarItem", "NewLibrarySetAndSmartSetFromToolbarAndFileMenu"},
        {"templateCompToolbarItem", "MenuItemsOfTheWindowDoWhatTheySay"},
        {"kinseekerToolbarItem", "SimilarFontsScreenshotTest"},
        {"quickSearchToolbarItem", "EmptyLibraryShowsAHintWhereItsFontsWouldBe"},
    };
    return kCovered;
}
}  // namespace

TEST_F(WindowCommandsTest, EveryMenuItemAndToolbarItemRunsACommandATestClicks)
{
    ShowLibrary();
    SelectAllFaces();
    // The menus as a user opens them, with the faces selected.
    std::vector<SShownItem> items;
    for (QAction* top : mWindow->menuBar()->actions())
        if (QMenu* menu = top->menu(); menu != nullptr && top->isVisible())
            CollectMenuItems(menu, items);
    const AppMenus* appMenus = ApplicationMenus();
    ASSERT_NE(appMenus, nullptr);
    const auto previewTypes = PreviewConfigController::modeItems();
    std::set<std::string> seen;
    for (const SShownItem& item : items)
    {
        SCOPED_TRACE(item.title + " (" + item.key + ")");
        seen.insert(item.key);
        if (item.enabled && item.shown)
        {
            EXPECT_EQ(CoveredItems().count(item.key), 1u) << "an enabled item no test clicks";
        }
        // Each item is one the window's command tables made and answer for.
        const std::string command = item.action->data().toString().toStdString();
        const bool routed = ShellWindowCommands::action(command) == item.action ||
                            appMenus->actionFor(command) == item.action || item.key.rfind("previewType:", 0) == 0 ||
                            item.key == "glyphWindow:" || item.action == ShellWindowKinseeker::menuItem();
        EXPECT_TRUE(routed) << "an item outside the command tables";
    }
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const SShownItem& item) { return item.key.rfind("previewType:", 0) == 0; }),
              static_cast<long>(previewTypes.size()));
    // The toolbar: every item and control.
    for (QAction* item : mWindow->toolbar()->actions())
    {
        if (item->isSeparator())
            continue;
        // A control stands on the toolbar under its own name.
        const QWidget* control = mWindow->toolbar()->widgetForAction(item);
        const std::string name =
            (item->objectName().isEmpty() && control ? control->objectName() : item->objectName()).toStdString();
        SCOPED_TRACE(name);
        EXPECT_EQ(CoveredItems().count(name), 1u) << "a toolbar item no test clicks";
        seen.insert(name);
    }
    // The table names nothing the window lacks.
    for (const auto& [key, test] : CoveredItems())
        if (seen.count(key) == 0)
            ADD_FAILURE() << key << " (" << test << ") is in no menu and not on the toolbar";
}

TEST_F(WindowCommandsTest, MenuItemsOfTheWindowDoWhatTheySay)
{
    ShowLibrary();
    SelectAllFaces();
    std::vector<SShownItem> items;
    for (QAction* top : mWindow->menuBar()->actions())
        if (QMenu* menu = top->menu())
            CollectMenuItems(menu, items);
    const auto click = [&](const char* key)
    {
        for (const SShownItem& item : items)
            if (item.key == key)
                return ClickMenuItem(item.menu, item.action);
        ADD_FAILURE() << "no item " << key;
    };
    // The web pages go to a browser that writes down what it was given.
    const std::string browser = FmTestMakeTempFolder("browser");
    const std::string opened = browser + "/opened";
    {
        std::ofstream script(browser + "/xdg-open");
        script << "#!/bin/sh\necho \"$1\" >> '" << opened << "'\n";
    }
    fs::permissions(browser + "/xdg-open", fs::perms::owner_all);
    ::setenv("PATH", (browser + ":" + std::getenv("PATH")).c_str(), 1);
    const auto lastOpened = [&]
    {
        std::ifstream in(opened);
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        return last;
    };
    const auto opens = [&](const std::string& address)
    {
        const std::string expected =
            QUrl(QString::fromStdString(address), QUrl::TolerantMode).toEncoded().toStdString();
        return [&, expected] { return lastOpened() == expected; };
    };
    const auto shown = [&](const char* area) { return !AreaOf(area).isEmpty(); };
    const auto shownWindow = [](auto* kind)
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && dynamic_cast<decltype(kind)>(window) != nullptr)
                return window;
        return static_cast<QWidget*>(nullptr);
    };
    const auto closeWindow = [](QWidget* window)
    {
        if (window != nullptr)
            window->close();
    };
    GlyphWindow* const glyphs = nullptr;
    StandalonePreferencesWindow* const preferences = nullptr;
    const auto favorite = [&]
    {
        const auto face = std::dynamic_pointer_cast<FontProxy>(mPanes->fontList()->itemAtRow(0));
        return face && face->isFavorite();
    };
    LibraryOutlineView* libraries = mPanes->libraryList();
    const TSInt64 libraryRows = libraries->numberOfRows();

    struct SCase
    {
        const char* item;
        // Before the click, when the item needs a state of its own.
        std::function<void()> before;
        std::function<bool()> effect;
        // Puts things back, also for the next case.
        std::function<void()> after;
    };
    const SCase cases[] = {
        {"showHidePreviews:", nullptr, [&] { return PreviewsSettled() && !shown("topSplitSubview"); },
         [&] { click("showHidePreviews:"); }},
        {"showHideFontList:", nullptr, [&] { return PreviewsSettled() && !shown("bottomSplitSubview"); },
         [&] { click("showHideFontList:"); }},
        {"respondToShowHidePreviewConfigButton:", nullptr,
         [&] { return PreviewsSettled() && shown("previewConfigMainView"); },
         [&]
         {
             click("respondToShowHidePreviewConfigButton:");
             EXPECT_TRUE(UiQtTurn([&] { return PreviewsSettled() && !shown("previewConfigMainView"); }, 5000));
         }},
        {"templateComp:", nullptr, [&] { return PreviewMode() == PreviewConfigController::kPreviewMode_TemplateComp; },
         [&] {
             mController->previewConfigController()->switchPreviewModesTo(
                 PreviewConfigController::kPreviewMode_TypeLine);
             // Back in a text mode the list is queried again, and the faces
             // selected before the web mode are selected again.
             EXPECT_TRUE(UiQtTurn(
                 [&] { return mPanes->fontList()->selectionModel()->selectedRows().size() == 5; }, 10000));
         }},
        {"toggleFavorite:", nullptr, [&] { return favorite(); }, [&] { click("toggleFavorite:"); }},
        {"createStaticSetFromSelection:", nullptr, [&] { return libraries->numberOfRows() == libraryRows + 1; },
         [&] { EndNameEditing(libraries); }},
        {"glyphWindow:", nullptr, [&] { return shownWindow(glyphs) != nullptr; },
         [&] { closeWindow(shownWindow(glyphs)); }},
        {"showPreferences:", nullptr, [&] { return shownWindow(preferences) != nullptr; },
         [&] { closeWindow(shownWindow(preferences)); }},
        // The main window put away, then brought back by its item.
        {"showMainWindow:", [&] { mWindow->hide(); }, [&] { return mWindow->isVisible(); }, [&] { mWindow->show(); }},
        {"launchClientHelp:", nullptr, opens(AppLinks::standaloneHelpURL()), nullptr},
        {"launchSupportWebsitePage:", nullptr, opens(AppLinks::localizedURL(AppLinks::kSupportURLKey)), nullptr},
        {"launchWebForumsPage:", nullptr, opens(AppLinks::localizedURL(AppLinks::kForumsURLKey)), nullptr},
        {"launchBlogPage:", nullptr, opens(AppLinks::localizedURL(AppLinks::kBlogURLKey)), nullptr},
        {"checkForUpdates:", nullptr, opens(AppLinks::updateURL()), nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewsSettled(); }, 5000));
        if (c.before)
            c.before();
        click(c.item);
        EXPECT_TRUE(UiQtTurn(c.effect, 20000)) << (lastOpened().empty() ? "" : "opened " + lastOpened());
        (void)Grab(QString("menu-item-%1.png").arg(QString(c.item).remove(':')));
        if (c.after)
            c.after();
        ASSERT_TRUE(UiQtTurn(
            [&] { return PreviewsSettled() && shown("topSplitSubview") && shown("bottomSplitSubview"); }, 10000))
            << "previews " << shown("topSplitSubview") << ", list " << shown("bottomSplitSubview");
    }
    EXPECT_FALSE(favorite()) << "the item again takes the favourite mark off";

    // The toolbar's Quick Comp runs the menu item's command.
    QToolButton* quickComp = ToolbarButton("templateCompToolbarItem");
    ASSERT_NE(quickComp, nullptr);
    ASSERT_TRUE(UiQtTurn([&] { return quickComp->isEnabled(); }, 5000));
    QTest::mouseClick(quickComp, Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn([&] { return PreviewMode() == PreviewConfigController::kPreviewMode_TemplateComp; }, 10000));
}

// Edit > Delete and the Delete key on a selected library ask to delete it,
// as its context menu does; Cancel keeps it.
TEST_F(WindowCommandsTest, EditDeleteAndTheDeleteKeyAskToDeleteTheSelectedLibrary)
{
    ShowLibrary();
    LibraryOutlineView* libraries = mPanes->libraryList();
    QMenu* edit = BarMenu("editMenu");
    ASSERT_NE(edit, nullptr);
    const TSInt64 rows = libraries->numberOfRows();
    const std::function<void()> asks[] = {[&] { ClickMenuItem(edit, MenuAction(edit, "delete:")); },
                                          [&] { QTest::keyClick(libraries, Qt::Key_Delete); }};
    for (const auto& ask : asks)
    {
        libraries->setFocus(Qt::MouseFocusReason);
        ask();
        QAbstractButton* cancel = nullptr;
        ASSERT_TRUE(
            UiQtTurn([&] { return (cancel = mWindow->findChild<QAbstractButton*>("alertButton1")) != nullptr; }, 20000))
            << "no delete alert";
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return mWindow->findChild<QAbstractButton*>("alertButton1") == nullptr; }, 20000));
        EXPECT_EQ(rows, libraries->numberOfRows());
        EXPECT_GE(RowNamed(libraries, kLibrary), 0);
        mWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
    }
}

namespace
{
// Calls painting with the area of each paint of the widget it filters, as
// the paint begins: what the rows were drawn from is read there.
struct SPaintWatch : QObject
{
    std::function<void(const QRect&)> painting;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painting(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};
}  // namespace

TEST_F(WindowCommandsTest, PreviewHeadersNameEveryFaceByItsDisplayNameOnceItsDetailsArrive)
{
    // Faces the window has not met yet, added while it runs.
    const std::string latinModern = "/usr/share/texmf/fonts/opentype/public/lm/";
    const auto added = UiQtAddFaces(*mController->coreAgentController(),
                                    {latinModern + "lmroman10-regular.otf", latinModern + "lmroman10-bold.otf",
                                     latinModern + "lmroman5-bold.otf", latinModern + "lmroman12-italic.otf"},
                                    {"LMRoman10-Regular", "LMRoman10-Bold", "LMRoman5-Bold", "LMRoman12-Italic"},
                                    "Latin Modern");
    ASSERT_EQ(added.size(), 4u) << "fonts-lmodern is needed";
    ShowLibrary();
    // The find over every library lists them with the system's faces whose
    // names hold "Roman" (Latin Modern's, whose display names are their
    // PostScript names, and URW's C059 and Nimbus Roman, whose are not):
    // faces whose details the window may not have read yet when their rows
    // are first drawn.
    QTest::keyClick(mPanes->fontList(), Qt::Key_F, Qt::ControlModifier);
    FindAndSmartSetController& find = mPanes->findController();
    ASSERT_TRUE(UiQtTurn([&] { return find.isShowing() && !find.isAnimatingViews(); }, 30000));
    SmartSetConditionView* condition = mPanes->findBar()->rowView(*find.conditionRows().front());
    ASSERT_NE(condition, nullptr);
    QLineEdit* value = condition->textField()->isVisible() ? condition->textField() : condition->comboBox()->lineEdit();
    ASSERT_TRUE(value && value->isVisible());
    QTest::keyClicks(value, "Roman");

    PreviewListView* listView = Find<PreviewPaneView>()->listView();
    NListView& list = listView->list();
    auto* cell = dynamic_cast<FontPreviewCell*>(list.cell().get());
    ASSERT_NE(cell, nullptr);
    const auto fontAt = [&](TSInt64 row)
    { return std::dynamic_pointer_cast<FontProxy>(list.dataSource()->listViewObjectValueForRow(list, row)); };
    // Until every face of the find is listed with its details read, each
    // header names its face by its display name or says it is loading:
    // never by its PostScript name, nor by nothing.
    const std::string loading = GLocalizedStrings::Get("Loading...");
    // The display name, with the note of a substitute sample after it.
    const auto namesItsFace = [](const std::string& name, const FontProxy& font)
    {
        const std::string display = font.menuAKADisplayName();
        return !display.empty() && name.compare(0, display.size(), display) == 0 &&
               (name.size() == display.size() || name.compare(display.size(), 2, "  ") == 0);
    };
    // What each visible row was drawn from, taken as its paint begins: the
    // face, and whether its details were read and its preview font had
    // come (or was known not to come) by then.
    SPaintWatch paints;
    std::map<TSInt64, std::pair<TUInt32, bool>> drawnFrom;
    paints.painting = [&](const QRect& dirty)
    {
        const SListRange visible = list.rangeOfVisibleRows();
        for (TUInt64 row = visible.location; row < visible.location + visible.length; ++row)
        {
            const SPreviewRect r = list.rectForRow(static_cast<TSInt64>(row), false);
            const auto font = fontAt(static_cast<TSInt64>(row));
            if (!font || !QRectF(r.x, r.y, r.width, r.height).toAlignedRect().intersects(dirty))
                continue;
            const FontPreviewCachedInfo* entry =
                listView->pane()->previewsDataSourceCache().getCachedInfoForFontProxy(font, false);
            const TSInt32 status = entry != nullptr ? entry->lastFontRequestStatus() : -1;
            // -1: not asked for yet.
            const bool fontSettled =
                status != -1 && ThumbnailPreviewCell::statusDrawingFor(status) != ThumbnailPreviewCell::kStatus_Pending;
            drawnFrom[static_cast<TSInt64>(row)] = {font->coreAgentID(), font->cached() && fontSettled};
        }
    };
    listView->installEventFilter(&paints);
    std::set<std::string> otherNames;
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            bool read = list.numberOfRows() > 5;
            for (TSInt64 row = 0; row < list.numberOfRows(); ++row)
            {
                const auto font = fontAt(row);
                if (!font)
                    return false;
                // The find's answer to the whole word, not to its first letters.
                read = read && font->cached() &&
                       QString::fromStdString(font->postScriptName()).contains("roman", Qt::CaseInsensitive);
            }
            // The headers a user can see: the visible rows while the list
            // is still a wider one (reading the header of each of two
            // thousand faces holds the GUI thread past the wait under
            // load), every row once it answers the find.
            const SListRange visible = list.rangeOfVisibleRows();
            const TSInt64 first = read ? 0 : static_cast<TSInt64>(visible.location);
            const TSInt64 end =
                read ? list.numberOfRows()
                     : std::min(list.numberOfRows(), static_cast<TSInt64>(visible.location + visible.length));
            for (TSInt64 row = first; row < end; ++row)
            {
                const auto font = fontAt(row);
                if (!font)
                    return false;
                cell->setObjectValue(font);
                const std::string name = cell->headerName();
                if (name != loading && !namesItsFace(name, *font))
                    otherNames.insert(name);
            }
            return read;
        },
        60000))
        << list.numberOfRows() << " rows";
    EXPECT_TRUE(otherNames.empty()) << "a header said '" << *otherNames.begin() << "'";
    // The pane draws a row again when its details arrive (the cache tells
    // once its pass is done) and when its preview font comes: X is read
    // once every visible row was last drawn with both there.
    const auto drawnRead = [&]
    {
        const SListRange visible = list.rangeOfVisibleRows();
        for (TUInt64 row = visible.location; row < visible.location + visible.length; ++row)
        {
            const auto font = fontAt(static_cast<TSInt64>(row));
            const auto drawn = drawnFrom.find(static_cast<TSInt64>(row));
            if (!font || drawn == drawnFrom.end() || drawn->second != std::make_pair(font->coreAgentID(), true))
                return false;
        }
        return visible.length > 0;
    };
    const bool drawnAgain = UiQtTurn(drawnRead, 30000);
    listView->removeEventFilter(&paints);
    ASSERT_TRUE(drawnAgain) << "a row was not drawn again once its details and its font were there";

    // What X shows of each visible row's name against the row drawn anew.
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(mWindow->winId()).toImage();
    const QImage drawn = listView->grab().toImage();
    EXPECT_TRUE(shown.save(Picture("preview-headers.png")));
    const QPoint offset = listView->mapTo(mWindow, QPoint(0, 0));
    const SListRange visible = list.rangeOfVisibleRows();
    ASSERT_GT(visible.length, 2u);
    for (TUInt64 row = visible.location; row < visible.location + visible.length; ++row)
    {
        const auto font = fontAt(static_cast<TSInt64>(row));
        ASSERT_TRUE(font);
        cell->setObjectValue(font);
        cell->calcDrawInfo(list.rectForRow(static_cast<TSInt64>(row), false));
        const std::string name = cell->headerName();
        EXPECT_TRUE(namesItsFace(name, *font)) << font->postScriptName() << ": " << name;
        const SPreviewRect& at = cell->fontNameRect();
        const QRect nameRect = QRectF(at.x, at.y, at.width, at.height).toAlignedRect().intersected(listView->rect());
        if (nameRect.bottom() >= listView->height() || nameRect.isEmpty())
            continue;
        EXPECT_EQ(shown.copy(nameRect.translated(offset)), drawn.copy(nameRect))
            << "row " << row << " (" << font->postScriptName() << ") shows a name it no longer has";
    }
}

TEST_F(WindowCommandsTest, AFaceActivatedOverItsSystemCopyIsToldWhenConflictsAreToBeTold)
{
    // DejaVu Sans in a library while the system's own copy stays listed by
    // fontconfig: activating the library's copy activates it over the
    // system's.
    const auto added = UiQtAddFaces(*mController->coreAgentController(), {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                    {"DejaVuSans"}, "Sans");
    ASSERT_EQ(added.size(), 1u) << "fonts-dejavu-core is needed";
    const std::string outcome = GLocalizedStrings::Get("RequestedFont");
    struct SCase
    {
        bool told;
    };
    const SCase cases[] = {{true}, {false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.told ? "conflicts told" : "conflicts not told");
        GUserDefaults::Standard().SetBool("kNotifyFontConflict", c.told);
        LibraryOutlineView* libraries = mPanes->libraryList();
        ASSERT_TRUE(UiQtTurn([&] { return RowNamed(libraries, "Sans") >= 0; }, 30000));
        libraries->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(libraries->viewport(), Qt::LeftButton, Qt::NoModifier,
                          libraries->visualRect(libraries->indexOfRow(RowNamed(libraries, "Sans")).siblingAtColumn(1))
                              .center());
        ASSERT_TRUE(UiQtTurn([&] { return mPanes->fontList()->numberOfRows() == 1; }, 30000));
        ClickFontRow(0);
        QToolButton* temporary = ToolbarButton("tempActivateToolbarItem");
        QToolButton* deactivate = ToolbarButton("deactivateToolbarItem");
        ASSERT_TRUE(temporary && deactivate);
        ASSERT_TRUE(UiQtTurn([&] { return temporary->isEnabled(); }, 5000));
        // The conflict window holds the program until it is answered: it is
        // read and closed from a timer, as a user reads and closes it.
        QStringList rows;
        bool opened = false;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout,
                         [&]
                         {
                             auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                             if (window == nullptr || window->objectName() != "CantActivateFonts")
                                 return;
                             opened = true;
                             auto* table = window->findChild<QTableWidget*>("fontTableView");
                             for (int row = 0; table && row < table->rowCount(); ++row)
                                 rows << table->item(row, 0)->text() + " | " + table->item(row, 1)->text();
                             (void)Grab(QString("system-conflict-%1.png").arg(c.told ? "told" : "not-told"));
                             window->accept();
                         });
        reader.start(200);
        QTest::mouseClick(temporary, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return deactivate->isEnabled(); }, 30000));
        UiQtTurn([&] { return opened; }, c.told ? 20000 : 3000);
        reader.stop();
        EXPECT_EQ(opened, c.told);
        if (c.told)
        {
            EXPECT_EQ(rows, QStringList{"DejaVu Sans | " + QString::fromStdString(outcome)});
        }
        QTest::mouseClick(deactivate, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return temporary->isEnabled(); }, 30000));
    }
}

TEST_F(WindowCommandsTest, SampleTemplateTilesDrawEachSampleInsideItsTileAfterAStartInTheModeAndAnEnlargedWindow)
{
    ShowLibrary();
    ChoosePreviewType(PreviewConfigController::kPreviewMode_TemplateComp);
    ASSERT_TRUE(UiQtTurn(
        [&] {
            return mController->previewConfigController()->currentPreviewMode() ==
                   PreviewConfigController::kPreviewMode_TemplateComp;
        },
        10000));
    mWindow->resize(900, 600);
    UiQtTurn([] { return false; }, 1000);
    // The next start opens in the mode it was left in, then the window grows.
    Quit();
    Start();
    ShowLibrary();
    const QSize sizes[] = {QSize(900, 600), QSize(1580, 880)};
    for (const QSize& size : sizes)
    {
        SCOPED_TRACE(size.width());
        mWindow->resize(size);
        PreviewListView* listView = Find<PreviewPaneView>()->listView();
        NListView& tiles = listView->list();
        ASSERT_TRUE(UiQtTurn([&] { return tiles.numberOfRows() == 5 && listView->isVisible(); }, 10000));
        // Each tile's sample once the faces are drawn: ink in its upper
        // part (the picture's badge and its name lie below), none in the
        // gap to the next tile.
        QImage window;
        QList<QRect> inner;
        const bool drawn = UiQtTurn(
            [&]
            {
                UiQtTurn([] { return false; }, 300);
                window = mWindow->grab().toImage();
                inner.clear();
                const QPoint offset = listView->mapTo(mWindow, QPoint(0, 0));
                for (TSInt64 row = 0; row < tiles.numberOfRows(); ++row)
                {
                    const SPreviewRect tile = tiles.rectForRow(row, false);
                    const SPreviewRect in = ThumbnailPreviewCell::innerRect(tile);
                    const QRect rect = QRectF(in.x, in.y, in.width, in.height).toAlignedRect().translated(offset);
                    // The tiles laid out and wholly in view.
                    if (in.width > 0 && rect.right() < QRect(offset, listView->size()).right())
                        inner << rect;
                }
                if (inner.size() < 2)
                    return false;
                for (const QRect& rect : inner)
                    if (Ink(window, QRect(rect.left(), rect.top(), rect.width(), rect.height() * 3 / 4)) < 40)
                        return false;
                return true;
            },
            30000);
        (void)Grab(QString("template-tiles-%1.png").arg(size.width()));
        EXPECT_TRUE(drawn) << "a tile shows no sample";

        for (const QRect& rect : inner)
        {
            const QRect gap(rect.right() + 2, rect.top(), 6, rect.height() * 3 / 4);
            EXPECT_EQ(Ink(window, gap), 0) << "ink right of the tile at x " << rect.left();
        }
    }
}

namespace
{
// Where the sample's ink lies across a tile of the thumbnail strip: its
// distance from the tile's inner left and right edges, in the rows between
// the activation badge and the name (the sample's band); -1 for both when
// the band holds no ink.
struct SSampleMargins
{
    int left = -1;
    int right = -1;
};
SSampleMargins SampleMargins(const QImage& window, const QRect& inner)
{
    const int badgeBottom =
        inner.top() +
        int(ThumbnailPreviewCell::kActivationBadgeInset + ThumbnailPreviewCell::kActivationBadgeImageSize) + 1;
    const auto [first, last] =
        InkColumns(window, QRect(QPoint(inner.left(), badgeBottom), QPoint(inner.right(), inner.bottom())));
    if (first < 0)
        return {};
    return {first - inner.left(), inner.right() - last};
}
}  // namespace

// The window on a screen it fits at every size tried, for pictures taken
// from the screen: a grab of a widget paints it again.
class WindowCommandsOnALargeScreenTest : public WindowCommandsTest
{
protected:
    WindowCommandsOnALargeScreenTest() { mScreen = "1600x1000x24"; }
};

// The thumbnail strip of both web modes, entered in a running session and
// after a start in the mode with the window resized: each tile draws its
// whole sample centred inside it, a margin either side (a sample clipped at
// the tile's own border leaves no ink in the gap between tiles, so the
// margins inside the tile are measured).
TEST_F(WindowCommandsOnALargeScreenTest, WebModeTilesDrawTheirWholeSampleCentredInsideTheTile)
{
    ShowLibrary();
    ASSERT_NE(BarMenu("previewTypeMenu"), nullptr);
    // Every tile wholly in view has its sample drawn with room either side.
    const auto checkTiles = [&](const QString& picture)
    {
        PreviewListView* listView = Find<PreviewPaneView>()->listView();
        NListView& tiles = listView->list();
        ASSERT_TRUE(UiQtTurn([&] { return tiles.numberOfRows() == 5 && listView->isVisible(); }, 10000));
        // Whether each tile's latest paint drew its sample: until its font
        // is ready for previews (at the start, and again after a resize
        // changes the sample's size) a tile shows the picture saying the
        // sample is on its way, whose ink at the tile's left edge would
        // pass for a sample set off centre.
        std::map<TSInt64, bool> drewSample;
        SPaintWatch paints;
        paints.painting = [&](const QRect& dirty)
        {
            for (TSInt64 row = 0; row < tiles.numberOfRows(); ++row)
            {
                const SPreviewRect r = tiles.rectForRow(row, false);
                if (!QRectF(r.x, r.y, r.width, r.height).toAlignedRect().intersects(dirty))
                    continue;
                const auto font =
                    std::dynamic_pointer_cast<FontProxy>(tiles.dataSource()->listViewObjectValueForRow(tiles, row));
                const FontPreviewCachedInfo* entry =
                    font ? listView->pane()->previewsDataSourceCache().infoForID(font->coreAgentID()) : nullptr;
                drewSample[row] =
                    entry != nullptr && ThumbnailPreviewCell::statusDrawingFor(entry->lastFontRequestStatus()) ==
                                            ThumbnailPreviewCell::kStatus_Sample;
            }
        };
        listView->installEventFilter(&paints);
        QImage window;
        std::vector<std::pair<QRect, SSampleMargins>> measured;
        const bool drawn = UiQtTurn(
            [&]
            {
                // What the screen shows: a grab of the widget would paint
                // the tiles again, with the layouts their first paint made.
                UiQtTurn([] { return false; }, 300);
                window = mWindow->screen()->grabWindow(mWindow->winId()).toImage();
                measured.clear();
                bool samplesDrawn = true;
                const QPoint offset = listView->mapTo(mWindow, QPoint(0, 0));
                for (TSInt64 row = 0; row < tiles.numberOfRows(); ++row)
                {
                    const SPreviewRect in = ThumbnailPreviewCell::innerRect(tiles.rectForRow(row, false));
                    const QRect rect = QRectF(in.x, in.y, in.width, in.height).toAlignedRect().translated(offset);
                    if (in.width > 0 && rect.right() < QRect(offset, listView->size()).right())
                    {
                        measured.push_back({rect, SampleMargins(window, rect)});
                        samplesDrawn = samplesDrawn && drewSample[row];
                    }
                }
                return measured.size() >= 2 && samplesDrawn &&
                       std::all_of(measured.begin(), measured.end(), [](const auto& m) { return m.second.left >= 0; });
            },
            30000);
        listView->removeEventFilter(&paints);
        window.save(Picture(picture));
        ASSERT_TRUE(drawn) << "a tile shows no sample";
        for (const auto& [rect, margins] : measured)
        {
            SCOPED_TRACE(QString("tile at x %1, %2 wide").arg(rect.left()).arg(rect.width()).toStdString());
            EXPECT_GE(margins.left, 4);
            EXPECT_GE(margins.right, 4) << "the sample runs into the tile's right edge";
            // Centred: the glyphs' side bearings leave the two a few points apart.
            EXPECT_LE(std::abs(margins.left - margins.right), 6 + rect.width() / 10)
                << "left " << margins.left << ", right " << margins.right;
        }
    };

    // Entered in a running session, through the toolbar and the View menu.
    struct SEnter
    {
        const char* name;
        int mode;
        bool toolbar;
    };
    const SEnter entered[] = {{"templates", PreviewConfigController::kPreviewMode_TemplateComp, true},
                              {"web-page", PreviewConfigController::kPreviewMode_WebPage, false}};
    for (const SEnter& e : entered)
    {
        SCOPED_TRACE(e.name);
        if (e.toolbar)
            QTest::mouseClick(ToolbarButton("templateCompToolbarItem"), Qt::LeftButton);
        else
            ChoosePreviewType(e.mode);
        ASSERT_TRUE(
            UiQtTurn([&] { return PreviewMode() == e.mode && !mWindow->isFontSplitAnimatingOrDragging(); }, 10000));
        checkTiles(QString("tiles-entered-%1.png").arg(e.name));
        ChoosePreviewType(PreviewConfigController::kPreviewMode_TypeLine);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewMode() == PreviewConfigController::kPreviewMode_TypeLine; }, 10000));
    }

    // A start in the mode, then the window resized smaller and larger.
    ChoosePreviewType(PreviewConfigController::kPreviewMode_TemplateComp);
    ASSERT_TRUE(UiQtTurn([&] { return PreviewMode() == PreviewConfigController::kPreviewMode_TemplateComp; }, 10000));
    UiQtTurn([] { return false; }, 500);
    Quit();
    Start();
    ShowLibrary();
    for (const QSize& size : {QSize(1000, 650), QSize(1520, 940)})
    {
        SCOPED_TRACE(size.width());
        mWindow->resize(size);
        checkTiles(QString("tiles-resized-%1.png").arg(size.width()));
    }
}

// The preview options opened in either web mode, at the first size and a
// larger one: they take the place of the web view's lower part, the strip
// of tiles below keeps its height, and no empty band opens between them.
TEST_F(WindowCommandsTest, WebModeTileStripKeepsItsHeightWithThePreviewOptionsOpen)
{
    ShowLibrary();
    ASSERT_NE(BarMenu("previewTypeMenu"), nullptr);
    QToolButton* options = mWindow->previewConfigButton();
    ASSERT_NE(options, nullptr);
    struct SCase
    {
        const char* name;
        int mode;
        QSize size;  // none: the program's first size
    };
    const SCase cases[] = {
        {"templates-first-size", PreviewConfigController::kPreviewMode_TemplateComp, QSize()},
        {"web-page-first-size", PreviewConfigController::kPreviewMode_WebPage, QSize()},
        {"templates-1400", PreviewConfigController::kPreviewMode_TemplateComp, QSize(1400, 900)},
        {"web-page-1400", PreviewConfigController::kPreviewMode_WebPage, QSize(1400, 900)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.size.isValid())
            mWindow->resize(c.size);
        ChoosePreviewType(c.mode);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewMode() == c.mode && PreviewsSettled(); }, 10000));
        UiQtTurn([] { return false; }, 300);
        const QRect strip = AreaOf("bottomSplitSubview");
        PreviewListView* tiles = Find<PreviewPaneView>()->listView();
        const int tilesHeight = tiles->height();
        ASSERT_FALSE(strip.isEmpty());
        ASSERT_GT(tilesHeight, 60);

        QTest::mouseClick(options, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewsSettled() && !AreaOf("previewConfigMainView").isEmpty(); }, 5000));
        (void)Grab(QString("web-options-%1.png").arg(c.name));
        const QRect panel = AreaOf("previewConfigMainView");
        const QRect web = AreaOf("previewPaneScrollView");
        EXPECT_EQ(AreaOf("bottomSplitSubview"), strip) << "the strip moved or shrank";
        EXPECT_EQ(tiles->height(), tilesHeight) << "the tiles shrank";
        EXPECT_FALSE(panel.intersects(strip)) << "the options lie over the tiles";
        EXPECT_FALSE(panel.intersects(web)) << "the options lie over the page";
        EXPECT_LE(std::abs(panel.top() - (web.bottom() + 1)), 1)
            << "a band of " << panel.top() - web.bottom() - 1 << " px between the page and the options";
        EXPECT_GE(panel.height(), mConfig->minimumSizeHint().height());

        QTest::mouseClick(options, Qt::LeftButton);
        ASSERT_TRUE(UiQtTurn([&] { return PreviewsSettled() && AreaOf("previewConfigMainView").isEmpty(); }, 5000));
        EXPECT_EQ(AreaOf("previewPaneScrollView").height(), AreaOf("topSplitSubview").height())
            << "the page does not take its room back";
    }
}

namespace
{
// The controls of the similar-font bar narrower than their words and
// values need ("name width of needed"), or overlapping the next one.
std::string SqueezedControls(const KinseekerArea& area)
{
    QStringList squeezed;
    QList<QWidget*> shown;
    for (QWidget* control : area.controls()->findChildren<QWidget*>())
        if (control->isVisible() && (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
                                     qobject_cast<QSlider*>(control)))
        {
            shown << control;
            if (control->width() < control->minimumSizeHint().width())
                squeezed << QString("%1 %2 of %3")
                                .arg(control->objectName().isEmpty() ? control->metaObject()->className()
                                                                     : control->objectName())
                                .arg(control->width())
                                .arg(control->minimumSizeHint().width());
        }
    for (QWidget* one : shown)
        for (QWidget* other : shown)
            if (one < other && one->geometry().intersects(other->geometry()))
                squeezed << QString("%1 over %2").arg(one->objectName(), other->objectName());
    return squeezed.join(", ").toStdString();
}
}  // namespace

// The similar-font view of a face, opened at the program's first size and
// the window then enlarged: the bar's controls keep their room and the
// list area fills the area below the panel, its previews wholly in view;
// leaving the view gives Both its previews and list back in their split,
// the previews showing the list's selection again.
TEST_F(WindowCommandsTest, SimilarFontViewKeepsItsLayoutThroughAResizeAndGivesBothItsSplitBack)
{
    ShowLibrary();
    GUserDefaults::Standard().SetBool(MainWindowKinseekerCommand::kIndexingSuppressionKey, true);
    QButtonGroup* view = mWindow->toolbar()->viewToolbarItemSegmentedControl();
    QTest::mouseClick(view->button(0), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
    auto* fontSplit = mWindow->findChild<QSplitter*>("fontSplitView");
    ASSERT_NE(fontSplit, nullptr);
    const double previewsShare = double(fontSplit->sizes()[0]) / (fontSplit->sizes()[0] + fontSplit->sizes()[1]);
    // EB Garamond 08 Italic, the first row.
    ClickFontRow(0);
    ASSERT_TRUE(UiQtTurn([&] { return mPanes->fontList()->selectionModel()->isRowSelected(0); }, 5000));
    const std::shared_ptr<KinseekerController> similar = ShellWindowKinseeker::controller();
    ASSERT_TRUE(similar);
    QTest::mouseClick(ToolbarButton("kinseekerToolbarItem"), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return similar->isShowingKinseeker() && !similar->isAnimatingViews(); }, 10000));
    auto* area = Find<KinseekerArea>();
    ASSERT_NE(area, nullptr);
    PreviewListView* previews = Find<PreviewPaneView>()->listView();

    // The panel on top with the matched face's row drawn, the list area
    // filling the rest, the previews wholly below the panel.
    const auto checkLayout = [&](const QString& picture)
    {
        ASSERT_TRUE(
            UiQtTurn([&] { return !similar->isAnimatingViews() && !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
        UiQtTurn([] { return false; }, 500);
        EXPECT_EQ(SqueezedControls(*area), "");
        const QRect panel = area->panel()->geometry();
        const QRect list = area->listArea()->geometry();
        // The panel reaches a point above the area's top, the list starts below it.
        EXPECT_LE(std::abs(list.top() - panel.bottom() - 1), 1)
            << "panel to " << panel.bottom() << ", list from " << list.top();
        EXPECT_EQ(list.bottom(), area->rect().bottom()) << "a band below the list area";
        EXPECT_EQ(list.width(), area->width());
        const QRect shown(previews->mapTo(mWindow, QPoint(0, 0)), previews->size());
        EXPECT_TRUE(previews->isVisible());
        EXPECT_GT(shown.height(), 100);
        EXPECT_GE(shown.top(), area->panel()->mapTo(mWindow, QPoint(0, area->panel()->height())).y())
            << "the previews lie under the panel";
        // The row's preview is rendered apart and drawn once it comes.
        KinseekerItemView* row = area->matchedFontView();
        EXPECT_TRUE(UiQtTurn(
            [&] {
                return Ink(Grab(picture), QRect(row->mapTo(mWindow, QPoint(0, 0)), row->size())) > 300;
            },
            10000))
            << "the matched face's row is blank";
    };
    checkLayout("similar-first-size.png");
    mWindow->resize(1400, 900);
    checkLayout("similar-1400.png");

    // Leaving the view: Both again, the previews over the list at their share.
    QTest::mouseClick(ToolbarButton("kinseekerToolbarItem"), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return !similar->isShowingKinseeker() && !similar->isAnimatingViews(); }, 10000));
    ASSERT_TRUE(UiQtTurn([&] { return !mWindow->isFontSplitAnimatingOrDragging(); }, 5000));
    UiQtTurn([] { return false; }, 500);
    const QImage both = Grab("similar-left-both.png");
    EXPECT_EQ(area->listArea()->geometry(), area->rect());
    const QList<int> sizes = fontSplit->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), previewsShare, 0.1)
        << "previews " << sizes[0] << ", list " << sizes[1];
    EXPECT_GT(AreaOf("topSplitSubview").height(), 160) << "a sliver of previews";
    EXPECT_GT(Ink(both, AreaOf("bottomSplitSubview")), 300) << "the list is blank";
    // The previews show the list's selected face again, not the results.
    EXPECT_TRUE(UiQtTurn([&] { return previews->list().numberOfRows() == 1; }, 10000))
        << previews->list().numberOfRows() << " previews";
    EXPECT_TRUE(UiQtTurn([&] { return Ink(Grab("similar-left-both-previews.png"), AreaOf("topSplitSubview")) > 300; },
                         10000))
        << "the previews are blank";
}

// File > Add Fonts of a folder holding only a cut EB Garamond and a text
// file, chosen in the panel: the sheet says that no font came in and names
// both files; the library keeps the sets it had, after a restart too, and
// the empty answer is read without an error in the log.
TEST_F(WindowCommandsTest, AnAddOfOnlyRefusedFilesLeavesTheSetTreeAsItWas)
{
    ShowLibrary();
    const fs::path folder = fs::path(FmTestMakeTempFolder("refused")) / "Refused Fonts";
    fs::create_directories(folder);
    {
        std::ifstream whole(std::string(kFolder) + "EBGaramond08-Italic.otf", std::ios::binary);
        std::string head(4096, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(folder / "EBGaramond08-Italic.otf", std::ios::binary) << head;
        std::ofstream(folder / "ReadMe.txt") << "The fonts of the poster.\n";
    }
    const TUInt32 library = std::static_pointer_cast<WorkgroupProxy>(
                                mPanes->libraryList()->itemAtRow(RowNamed(mPanes->libraryList(), kLibrary)))
                                ->workgroupID();
    const auto sets = [&]
    {
        CoreAgentController::TError error;
        CoreAgentController::TSetList list, appSets;
        CoreAgentController::TSetDictionary byID, appByID;
        (void)mController->coreAgentController()->getSetsInWorkgroup(library, &error, &list, &appSets, &byID,
                                                                      &appByID);
        std::set<std::string> names;
        for (const auto& set : list)
            names.insert(set->name());
        return names;
    };
    // The library's row opened, as a user looks for the folder's set.
    const auto RowOfSet = [&](const std::string& name)
    {
        LibraryOutlineView* list = mPanes->libraryList();
        list->expandAll();
        UiQtTurn([] { return false; }, 300);
        for (TSInt64 row = 0; row < list->numberOfRows(); ++row)
            if (const auto item = list->itemAtRow(row);
                item && item->kind() == GItem::kItem_SetProxy && std::static_pointer_cast<SetProxy>(item)->name() == name)
                return row;
        return TSInt64(-1);
    };
    const std::set<std::string> before = sets();
    const auto logged = std::make_shared<SCapturedLines>();
    GLogger::GetSharedInstance().SetAppender("refusedAddErrors", new GCaptureAppender(logged));

    QMenu* file = BarMenu("fileMenu");
    ClickMenuItem(file, MenuAction(file, "addFonts:"));
    OpenPanelRunner* panel = nullptr;
    ASSERT_TRUE(UiQtTurn([&] { return (panel = Find<OpenPanelRunner>()) && panel->isVisible(); }, 20000));
    panel->setDirectory(QString::fromStdString(folder.parent_path().string()));
    panel->selectFile(QString::fromStdString(folder.string()));
    auto* buttons = panel->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QAbstractButton* add = buttons->button(QDialogButtonBox::Open);
    ASSERT_TRUE(add && add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);

    ProblemFontsWindow* sheet = mWindow->problemFontsWindow();
    ASSERT_TRUE(UiQtTurn([&] { return sheet && sheet->isVisible(); }, 60000)) << "no result sheet";
    UiQtTurn([] { return false; }, 500);
    EXPECT_TRUE(sheet->grab().save(Picture("add-of-refused-files.png")));
    QString words;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        words += label->text() + "\n";
    EXPECT_TRUE(words.contains(QString::fromStdString(GLocalizedStrings::Get("FontsAddedNone")))) << words.toStdString();
    QStringList files;
    for (int row = 0; row < sheet->tableView()->rowCount(); ++row)
        for (int column = 0; column < sheet->tableView()->columnCount(); ++column)
            if (QTableWidgetItem* cell = sheet->tableView()->item(row, column))
                files << cell->text();
    EXPECT_TRUE(files.join(" ").contains("EBGaramond08-Italic.otf") && files.join(" ").contains("ReadMe.txt"))
        << files.join(", ").toStdString();
    QTest::mouseClick(sheet->doNotAddButton(), Qt::LeftButton);

    UiQtTurn([] { return false; }, 2000);
    EXPECT_EQ(sets(), before);
    EXPECT_LT(RowOfSet("Refused Fonts"), 0) << "the folder's set is listed";
    std::vector<std::string> arrayErrors;
    for (const std::string& line : logged->Get())
        if (line.find("kArrayIndexError") != std::string::npos)
            arrayErrors.push_back(line);
    EXPECT_EQ(arrayErrors, std::vector<std::string>());
    GLogger::GetSharedInstance().SetAppender("refusedAddErrors", nullptr);

    Quit();
    Start();
    ShowLibrary();
    EXPECT_EQ(sets(), before);
    EXPECT_LT(RowOfSet("Refused Fonts"), 0) << "the folder's set is listed after the restart";
}

namespace
{
// The window in Web Page on a page served on 127.0.0.1 (the fixture page
// with its heading), as the previews' type menu opens it.
class WindowWebPageTest : public WindowCommandsTest
{
protected:
    // Web Page chosen; the page's view once its engine is ready, null (with
    // a failure) when it never is.
    QWebEngineView* OpenWebPage()
    {
        GDictionary recent;
        recent.Set("0", GDictValue::String(mServer.Url("/page.html")));
        EXPECT_EQ(0u, GUserDefaults::Standard().SetDictionary(WebPreviewController::kRecentURLsKey, recent));
        ChoosePreviewType(PreviewConfigController::kPreviewMode_WebPage);
        QWebEngineView* page = nullptr;
        const bool ready = UiQtTurn(
            [&]
            {
                for (QWebEngineView* view : mWindow->findChildren<QWebEngineView*>())
                    if (view->isVisible())
                        page = view;
                return page != nullptr &&
                       WebPreviewQt::RunScript(*page, "!!(window.__webPreviewEngine||{}).ready").toBool() &&
                       WebPreviewQt::RunScript(*page, "!!document.getElementById('head')").toBool();
            },
            30000);
        EXPECT_TRUE(ready) << "the page did not load";
        return ready ? page : nullptr;
    }

    static constexpr int kClosedPort = 1;
    WebPreviewQt::PageServer mServer{kClosedPort};
};
}  // namespace

namespace
{
// The text drawn black on white in the file's own face at the pixel size:
// the file is read itself, never looked up by its family name (EB Garamond's
// italic shares its family with the system's upright copies).
QImage PictureWithFaceOfFile(const QString& file, const QString& text, double pixelSize)
{
    const QRawFont face(file, pixelSize);
    if (!face.isValid())
        return QImage();
    QGlyphRun run;
    run.setRawFont(face);
    const QList<quint32> glyphs = face.glyphIndexesForString(text);
    const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    QPointF pen(pixelSize / 2, pixelSize * 1.4);
    for (const QPointF& advance : advances)
    {
        positions << pen;
        pen += advance;
    }
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QImage image(int(pixelSize * (text.size() + 1)), int(pixelSize * 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.end();
    return image;
}

// How many pixels of the rectangle are dark and grey: text, not the blue
// selection frame drawn over the page.
int GreyInk(const QImage& image, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y))
            {
                const QColor c = image.pixelColor(x, y);
                if (qGray(c.rgb()) < 128 && std::max({c.red(), c.green(), c.blue()}) -
                                                    std::min({c.red(), c.green(), c.blue()}) < 48)
                    ++ink;
            }
    return ink;
}

// The fixture page's heading, h1 at 40 px, as the web preview shows it:
// its text's rectangle in the page, from a range over its words.
const char* const kHeadingBox =
    "(function(){var r=document.createRange();r.selectNodeContents(document.getElementById('head'));"
    "var b=r.getBoundingClientRect();return [b.left,b.top,b.width,b.height];})()";
}  // namespace

// Web Page with a page served on 127.0.0.1: the heading clicked in the page,
// then EB Garamond 08 Italic's tile, draws the heading in that face as it
// is, with as much ink as the face's own file gives the same words at the
// same size; a heading's bold faked over the face would give far more.
TEST_F(WindowWebPageTest, AWebPageHeadingSetInAFaceIsDrawnInTheFacesOwnWeight)
{
    ShowLibrary();
    QWebEngineView* page = OpenWebPage();
    ASSERT_NE(page, nullptr);

    // The heading clicked, as a user selects it.
    const QVariantList box = WebPreviewQt::RunScript(*page, kHeadingBox).toList();
    ASSERT_EQ(4, box.size());
    const QPoint at(int(box[0].toDouble() + box[2].toDouble() / 2), int(box[1].toDouble() + box[3].toDouble() / 2));
    QTest::mouseMove(page->focusProxy(), at);
    QTest::mouseClick(page->focusProxy(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(*page, "(function(){var s=window.__webPreviewEngine.selection();"
                                                  "return s.length==1&&s[0].id=='head';})()")
                .toBool();
        },
        10000));

    // EB Garamond 08 Italic's tile, the first by name.
    PreviewListView* tiles = Find<PreviewPaneView>()->listView();
    ASSERT_TRUE(UiQtTurn([&] { return tiles->list().numberOfRows() == 5; }, 20000));
    const SPreviewRect inner = ThumbnailPreviewCell::innerRect(tiles->list().rectForRow(0, false));
    tiles->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(tiles, Qt::LeftButton, Qt::NoModifier,
                      QRectF(inner.x, inner.y, inner.width, inner.height).toAlignedRect().center());
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return WebPreviewQt::RunScript(
                       *page, "(function(){var h=document.getElementById('head');"
                              "var f=h.style.fontFamily.split(',')[0].replace(/[\"']/g,'').trim();"
                              "return f.indexOf('ZeroEightItalic')>=0&&Array.from(document.fonts).some(function(x){"
                              "return x.family.replace(/\"/g,'')===f&&x.status==='loaded';});})()")
                .toBool();
        },
        30000))
        << WebPreviewQt::RunScript(*page, "document.getElementById('head').style.fontFamily").toString().toStdString();
    UiQtTurn([] { return false; }, 800);

    const QImage window = Grab("web-page-heading-in-an-italic.png");
    const QVariantList drawnBox = WebPreviewQt::RunScript(*page, kHeadingBox).toList();
    ASSERT_EQ(4, drawnBox.size());
    const QRect heading = QRect(page->mapTo(mWindow, QPoint(int(drawnBox[0].toDouble()), int(drawnBox[1].toDouble()))),
                                QSize(int(drawnBox[2].toDouble()) + 2, int(drawnBox[3].toDouble()) + 2));
    const QImage face = PictureWithFaceOfFile(QString(kFolder) + "EBGaramond08-Italic.otf", "Heading", 40);
    ASSERT_FALSE(face.isNull());
    (void)face.save(Picture("web-page-heading-face.png"));
    const int drawnInk = GreyInk(window, heading);
    const int faceInk = GreyInk(face, face.rect());
    ASSERT_GT(faceInk, 100);
    // The page's rasteriser gives the face a tenth more ink than Qt's; a
    // bold faked over it nearly doubles it.
    EXPECT_NEAR(drawnInk, faceInk, faceInk * 0.25)
        << "drawn " << drawnInk << ", the face's own " << faceInk << "; weight "
        << WebPreviewQt::RunScript(*page, "getComputedStyle(document.getElementById('head')).fontWeight")
               .toString()
               .toStdString();
}

// Sample Templates, then the view control's Previews: the text previews
// come back in the previews' layout, the font list hidden, as Both and List
// lead back to theirs.
TEST_F(WindowCommandsTest, ThePreviewsSegmentLeadsFromSampleTemplatesToThePreviewsAlone)
{
    ShowLibrary();
    QToolButton* quickComp = ToolbarButton("templateCompToolbarItem");
    ASSERT_TRUE(quickComp && UiQtTurn([&] { return quickComp->isEnabled(); }, 5000));
    QTest::mouseClick(quickComp, Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn(
        [&] { return PreviewMode() == PreviewConfigController::kPreviewMode_TemplateComp && PreviewsSettled(); },
        10000));
    UiQtTurn([] { return false; }, 500);
    (void)Grab("previews-segment-in-templates-before.png");

    QButtonGroup* view = mWindow->toolbar()->viewToolbarItemSegmentedControl();
    QTest::mouseClick(view->button(1), Qt::LeftButton);
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            return PreviewMode() == PreviewConfigController::kPreviewMode_TypeLine && PreviewsSettled() &&
                   AreaOf("bottomSplitSubview").isEmpty() && !AreaOf("topSplitSubview").isEmpty();
        },
        10000))
        << "mode " << PreviewMode() << ", previews " << !AreaOf("topSplitSubview").isEmpty() << ", list "
        << !AreaOf("bottomSplitSubview").isEmpty();
    UiQtTurn([] { return false; }, 500);
    const QImage picture = Grab("previews-segment-in-templates-after.png");
    EXPECT_TRUE(view->button(1)->isChecked());
    EXPECT_GT(Ink(picture, AreaOf("topSplitSubview")), 300) << "the previews are blank";
}

// A tile picked in Web Page is described; back in Both, where the list
// has no selection, the Info tab describes the library again, as it does
// whenever nothing is selected.
TEST_F(WindowWebPageTest, AfterWebPageAndBothTheInfoTabNoLongerDescribesTheTilesFace)
{
    ShowLibrary();
    InfoTabPane* tabs = Find<InfoTabPane>();
    InfoView* info = Find<InfoView>();
    ASSERT_TRUE(tabs && info);
    QTest::mouseClick(tabs->tabButton(0), Qt::LeftButton);
    const QString libraryInfo = QString::fromStdString(GLocalizedStrings::Get("NumberOfFonts"));
    const auto shows = [&](const std::string& popUp, bool library)
    {
        const QString text = InfoText(*info).section('\n', 1);
        return info->popup()->currentText().toStdString() == popUp && text.contains(libraryInfo) == library;
    };
    // The list focused by a click below its rows, nothing selected.
    ASSERT_NO_FATAL_FAILURE(ClickBelowTheFontRows());
    ASSERT_TRUE(UiQtTurn([&] { return shows(kLibrary, true); }, 10000)) << InfoText(*info).toStdString();

    // The page loaded first: a page that loads takes the focus.
    ASSERT_NE(OpenWebPage(), nullptr);
    PreviewListView* tiles = Find<PreviewPaneView>()->listView();
    // EB Garamond 12 Bold's tile, the third by name, once the strip is laid
    // out below the page.
    SPreviewRect inner;
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            if (!tiles->isVisible() || tiles->list().numberOfRows() != 5 || mWindow->isFontSplitAnimatingOrDragging())
                return false;
            inner = ThumbnailPreviewCell::innerRect(tiles->list().rectForRow(2, false));
            return inner.width > 0 && inner.y + inner.height <= tiles->height();
        },
        20000));
    UiQtTurn([] { return false; }, 500);
    tiles->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(tiles, Qt::LeftButton, Qt::NoModifier,
                      QRectF(inner.x, inner.y, inner.width, inner.height).toAlignedRect().center());
    const bool described = UiQtTurn([&] { return shows("EBGaramond12-Bold", false); }, 10000);
    (void)Grab("info-after-web-page-tile.png");
    ASSERT_TRUE(described) << InfoText(*info).toStdString();

    QTest::mouseClick(mWindow->toolbar()->viewToolbarItemSegmentedControl()->button(0), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            return mController->previewConfigController()->currentPreviewMode() !=
                       PreviewConfigController::kPreviewMode_WebPage &&
                   mPanes->fontList()->isVisible();
        },
        10000));
    ASSERT_TRUE(mPanes->fontList()->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(UiQtTurn([&] { return shows(kLibrary, true); }, 10000)) << InfoText(*info).toStdString();
    (void)Grab("info-after-web-page-then-both.png");
}


// Fonts > Collect for Output… with nothing selected tells a standalone user
// that no fonts are selected, in a sheet on the window; no permission is
// missing.
TEST_F(WindowCommandsTest, CollectForOutputWithNothingSelectedSaysNoFontsAreSelected)
{
    ShowLibrary();
    // A click on the list's blank part below its rows: the list has the
    // focus and nothing is selected.
    ASSERT_NO_FATAL_FAILURE(ClickBelowTheFontRows());
    ASSERT_TRUE(mPanes->fontList()->selectionModel()->selectedRows().isEmpty());
    QMenu* fonts = BarMenu("fontsMenu");
    ASSERT_NE(fonts, nullptr);
    ClickMenuItem(fonts, MenuAction(fonts, "collectFontsForOutput:"));
    QMessageBox* alert = nullptr;
    const bool said = UiQtTurn([&] { return (alert = VisibleAlert()) != nullptr; }, 10000);
    ASSERT_TRUE(said) << "nothing is said";
    UiQtTurn([] { return false; }, 300);
    EXPECT_TRUE(alert->grab().save(Picture("collect-with-nothing-selected.png")));
    EXPECT_EQ(alert->text().toStdString(), GLocalizedStrings::Get("CollectForOutputNothingSelected"));
    EXPECT_FALSE(alert->informativeText().contains("administrator")) << alert->informativeText().toStdString();
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    alert->accept();
}

namespace
{
// The words of the PDF's first page with their boxes in points (pdftotext -bbox).
struct SPdfWord
{
    QString text;
    QRectF box;
};
std::vector<SPdfWord> PdfWords(const QString& file)
{
    std::vector<SPdfWord> words;
    const QString html = UiQtPoppler("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    static const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto match = word.globalMatch(html); match.hasNext();)
    {
        const QRegularExpressionMatch m = match.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}
}  // namespace

class WindowPreviewPrintTest : public WindowCommandsTest
{
protected:
    // The previews printed as the window's Print command prints them, on
    // the program's printer, to the file; false when no dialog came or the
    // job did not end.
    bool PrintPreviewsTo(const QString& file)
    {
        QPrinter& printer = ShellApplication::sharedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const auto print = mController->previewPrinter();
        if (!UiQtTurn([&] { return print->shouldAllowPreviewPaneToBePrinted(); }, 20000))
            return false;
        print->print();
        return UiQtAcceptPrintDialog(60000) && UiQtTurn([&] { return !print->printingInProgress(); }, 60000);
    }
    // The alert's informative text, the alert closed; "" when none shows.
    QString TakeAlert()
    {
        QString text;
        (void)UiQtTurn(
            [&]
            {
                QMessageBox* alert = VisibleAlert();
                if (alert == nullptr)
                    return false;
                text = alert->informativeText();
                alert->accept();
                return true;
            },
            5000);
        return text;
    }
};

// The previews of every text mode printed to PDF on the program's
// high-resolution printer: the footer's date and page number at their
// 8 pt and inside the paper, the faces' labels at their 11 pt, and no ink
// of a sample line past the margins (the page drawn at 72 dpi, a pixel a
// point).
TEST_F(WindowPreviewPrintTest, FooterAndSampleLinesLieInsideTheMarginsAtTheirSizes)
{
    for (const char* tool : {"/usr/bin/pdftotext", "/usr/bin/pdftoppm", "/usr/bin/pdfinfo"})
        if (::access(tool, X_OK) != 0)
            GTEST_SKIP() << tool << " is not installed";
    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<int, const char*> modes[] = {{PreviewConfigController::kPreviewMode_ABC123, "abc123"},
                                                 {PreviewConfigController::kPreviewMode_Waterfall, "waterfall"},
                                                 {PreviewConfigController::kPreviewMode_Paragraph, "paragraph"},
                                                 {PreviewConfigController::kPreviewMode_TypeLine, "type-line"}};
    for (const auto& [mode, name] : modes)
    {
        SCOPED_TRACE(name);
        ChoosePreviewType(mode);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(UiQtTurn([&] { return PreviewMode() == mode; }, 10000));
        const QString pdf = Picture(QString("preview-print-%1.pdf").arg(name));
        QFile::remove(pdf);
        ASSERT_TRUE(PrintPreviewsTo(pdf));
        EXPECT_EQ(QString(), TakeAlert());
        ASSERT_GE(UiQtPdfPages(pdf), 1);
        const QSizeF paper = ShellApplication::sharedPrinter().pageLayout().fullRect(QPageLayout::Point).size();
        const std::vector<SPdfWord> words = PdfWords(pdf);
        ASSERT_FALSE(words.empty());
        // The footer: the words of the band at the bottom margin's top.
        const double footerTop = paper.height() - PreviewPrinter::kBottomMargin - 30;
        int footerWords = 0;
        for (const SPdfWord& word : words)
        {
            if (word.box.top() < footerTop)
                continue;
            ++footerWords;
            EXPECT_LT(word.box.height(), 11.0) << word.text.toStdString() << " is " << word.box.height() << " pt high";
            EXPECT_LE(word.box.bottom(), paper.height() - PreviewPrinter::kBottomMargin + 1) << word.text.toStdString();
        }
        EXPECT_GE(footerWords, 2) << "no date and page number at the foot";
        // The labels: the faces' names above their samples, at 11 pt (their
        // boxes as tall as the font's ascent and descent make them).
        int labels = 0;
        for (const SPdfWord& word : words)
            if (word.text.startsWith("EB") && word.box.top() < footerTop)
            {
                ++labels;
                EXPECT_GT(word.box.height(), 11.0) << word.text.toStdString();
                EXPECT_LT(word.box.height(), 17.0) << word.text.toStdString();
            }
        EXPECT_GE(labels, 1);
        // The ink of the first page: none past the side margins.
        const QString pages = Picture(QString("preview-print-%1").arg(name));
        QFile::remove(pages + "-1.png");
        ASSERT_EQ(0, QProcess::execute("pdftoppm", {"-png", "-r", "72", "-f", "1", "-l", "1", pdf, pages}));
        const QImage page(pages + "-1.png");
        ASSERT_FALSE(page.isNull());
        const int right = int(std::ceil(paper.width() - PreviewPrinter::kRightMargin)) + 2;
        const int left = int(PreviewPrinter::kLeftMargin) - 2;
        EXPECT_EQ(0, Ink(page, QRect(right, 0, page.width() - right, page.height()), 200))
            << "ink past the right margin of " << pages.toStdString() << "-1.png";
        EXPECT_EQ(0, Ink(page, QRect(0, 0, left, page.height()), 200))
            << "ink past the left margin of " << pages.toStdString() << "-1.png";
        // A line too long for the page ends with a whole glyph, short of the
        // margin: no glyph cut there (the rows' grey frame is lighter).
        const int margin = int(std::floor(paper.width() - PreviewPrinter::kRightMargin));
        EXPECT_EQ(0, Ink(page, QRect(margin - 3, 0, 3, page.height()), 90))
            << "a glyph is cut at the right margin of " << pages.toStdString() << "-1.png";
    }
}

// The previews printed to a file on a small disk of the test's own, full
// or with 20 KiB left (less than the print, which fills it part way): an
// alert says the disk is full with the room it really has, and nothing
// lies under the chosen name nor beside it; then printed into the home,
// each a whole PDF.
TEST_F(WindowPreviewPrintTest, APrintOntoAFullDiskSaysSoAndLeavesNoFileAndTheNextPrintsAreWhole)
{
    ShowLibrary();
    ASSERT_FALSE(HasFatalFailure());
    for (const unsigned long long room : {0ull, 20ull * 1024})
    {
        SCOPED_TRACE(std::to_string(room) + " bytes free");
        UiQtFullDisk disk;
        disk.Make(room);
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString onFullDisk = disk.Folder() + "/previews.pdf";
        ASSERT_TRUE(PrintPreviewsTo(onFullDisk));
        const QString said = TakeAlert();
        EXPECT_TRUE(said.contains("full")) << "the alert says: " << said.toStdString();
        EXPECT_TRUE(said.contains(onFullDisk)) << "the alert says: " << said.toStdString();
        EXPECT_TRUE(said.contains("(" + disk.RoomSaid() + " free)")) << "the alert says: " << said.toStdString();
        EXPECT_EQ(QStringList{"filler"}, disk.Files()) << "a file was left on the disk";

        const QString inHome = QDir::home().filePath(QString("previews-%1.pdf").arg(room));
        ASSERT_TRUE(PrintPreviewsTo(inHome));
        EXPECT_EQ(QString(), TakeAlert());
        EXPECT_GE(UiQtPdfPages(inHome), 1)
            << inHome.toStdString() << " is not a whole PDF (" << QFileInfo(inHome).size() << " bytes)";
        EXPECT_GT(QFileInfo(inHome).size(), static_cast<qint64>(room)) << "the print fits in the room left";
    }
}
