// The main window's left and middle as a user meets them, drawn by X (Xvfb)
// against the real Typewarden in the test's sandbox, started as the program
// starts it: the libraries listed (one made through the bridge after the
// window opened), a library chosen and its DejaVu and Liberation faces
// listed, the find bar narrowing the list as a condition is typed, the
// find saved as a smart set that lists the same faces, and a face dropped
// on a set (made with fontctl) through the library list's drop path
// joining it. Pictures in build/ui/screenshots/window/. Then the
// find of three conditions with its results, saved and opened in the
// smart-set bar, the alert of its removal, a new library's name being
// edited, the select-app panel and two faces collected into a folder, in
// build/ui/screenshots/find/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QDragEnterEvent>
#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "CoreAgentController.h"
#include "FindAndSmartSetController.h"
#include "FindBarView.h"
#include "FmTestSandbox.h"
#include "FontOutlineTableView.h"
#include "FontPaneController.h"
#include "GUserDefaults.h"
#include "LibraryOutlineView.h"
#include "MainWindowFontCommands.h"
#include "MainWindowSplitView.h"
#include "OpenPanelRunner.h"
#include "ShellWindowLibraries.h"
#include "SmartSetConditionView.h"
#include "SmartSetController.h"
#include "UiQtAgentFaces.h"
#include "UiQtProgramWindow.h"
#include "UiQtTurn.h"
#include "WorkgroupController.h"

namespace
{
namespace fs = std::filesystem;

QString Picture(const char* area, const char* name)
{
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/" + area);
    return QDir(QString(FM_UI_SCREENSHOTS) + "/" + area).filePath(name);
}

bool Save(QWidget* widget, const char* name, const char* area = "window")
{
    UiQtTurn([] { return false; }, 300);
    return widget->grab().save(Picture(area, name));
}

bool Fontctl(const std::string& arguments)
{
    const std::string command = std::string("'") + FM_FONTCTL_PATH + "' -standalone " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A few DejaVu and Liberation faces in a folder of the test's own.
std::string FontFolder()
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("window")) / "Faces";
    fs::create_directories(folder);
    for (const char* file :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
          "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
          "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"})
    {
        if (!fs::exists(file))
            return std::string();
        fs::copy_file(file, folder / fs::path(file).filename());
    }
    return folder.string();
}

class WindowLibrariesScreenshotTest : public UiQtProgramWindowTest
{
protected:
    void SetUp() override
    {
        UiQtScreenshotTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mFolder = FontFolder();
        if (mFolder.empty())
            GTEST_SKIP() << "the DejaVu and Liberation faces are not installed";
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        StartWindow(QSize(1100, 700));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow)) << "the window never became active";
    }

    TSInt64 LibraryRow(const std::string& name) { return Row(mPanes->libraryList(), name); }
    QPoint RowCenter(LibraryOutlineView* list, TSInt64 row)
    {
        return list->visualRect(list->indexOfRow(row).siblingAtColumn(list == mPanes->libraryList() ? 1 : 0)).center();
    }
    // The names the font list shows, in its order.
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        FontOutlineTableView* fonts = mPanes->fontList();
        for (TSInt64 row = 0; row < fonts->numberOfRows(); ++row)
            if (const auto item = fonts->itemAtRow(row))
                names.push_back(fonts->pane().cellValue(item, "menuName").text);
        return names;
    }
    static bool AllContain(const std::vector<std::string>& names, const std::string& part)
    {
        return !names.empty() &&
               std::all_of(names.begin(), names.end(),
                           [&](const std::string& name) { return name.find(part) != std::string::npos; });
    }
    static bool AnyContains(const std::vector<std::string>& names, const std::string& part)
    {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return name.find(part) != std::string::npos; });
    }

    std::string mFolder;
};
}  // namespace

TEST_F(WindowLibrariesScreenshotTest, LibrariesFontsFindSmartSetsAndDropsAsAUserMeetsThem)
{
    LibraryOutlineView* libraries = mPanes->libraryList();
    LibraryOutlineView* smartSets = mPanes->smartSetList();
    FontOutlineTableView* fonts = mPanes->fontList();
    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();

    // A library made after the window opened is listed by the pane itself.
    auto studio = std::make_shared<WorkgroupProxy>();
    studio->setName("Studio");
    CoreAgentController::TError error;
    ASSERT_TRUE(bridge->addANewLibrary(studio, 3, &error));
    ASSERT_TRUE(UiQtTurn([&] { return LibraryRow("Studio") >= 0; }, 30000)) << "the new library is not listed";

    // DejaVu and Liberation faces copied into the vault, into that library.
    ASSERT_TRUE(UiQtAddFilesAndWait(*bridge, {mFolder}, studio->workgroupID(), 2));
    EXPECT_TRUE(Save(mWindow, "libraries.png"));

    // Choosing the library lists its faces.
    ClickRow(libraries, LibraryRow("Studio"));
    ASSERT_TRUE(UiQtTurn([&] { return ListedNames().size() == 5; }, 30000))
        << "listed " << ListedNames().size() << " rows for the library of five faces";
    EXPECT_TRUE(AnyContains(ListedNames(), "DejaVu Sans"));
    EXPECT_TRUE(AnyContains(ListedNames(), "Liberation Mono"));
    EXPECT_TRUE(Save(mWindow, "library-fonts.png"));

    // The find bar slides in over the list and narrows it as the user types.
    // Measured in the window: the split lies in the similar-font area's holder.
    const auto splitTop = [&] { return mWindow->fontSplitView()->mapTo(mWindow, QPoint(0, 0)).y(); };
    const int topBefore = splitTop();
    QTest::keyClick(fonts, Qt::Key_F, Qt::ControlModifier);
    FindAndSmartSetController& find = mPanes->findController();
    ASSERT_TRUE(UiQtTurn([&] { return find.isShowing() && !find.isAnimatingViews(); }, 30000));
    EXPECT_GT(splitTop(), topBefore) << "the find bar did not push the list down";
    ASSERT_EQ(find.conditionRows().size(), size_t(1));
    SmartSetConditionView* row = mPanes->findBar()->rowView(*find.conditionRows().front());
    ASSERT_TRUE(row);
    // The find searches the chosen library (the pop-up starts on all of them).
    int studioEntry = -1;
    for (size_t i = 0; i < find.workgroupPopupEntries().size(); ++i)
        if (find.workgroupPopupEntries()[i].title == "Studio")
            studioEntry = int(i);
    ASSERT_GE(studioEntry, 0);
    emit mPanes->findBar()->workgroupPopup()->activated(studioEntry);
    // The row's value control for its criterion: a field, or a box of names.
    QLineEdit* value = row->textField()->isVisible() ? row->textField() : row->comboBox()->lineEdit();
    ASSERT_TRUE(value && value->isVisible());
    QTest::keyClicks(value, "DejaVu");
    EXPECT_TRUE(UiQtTurn([&] { return ListedNames().size() == 2 && AllContain(ListedNames(), "DejaVu"); }, 30000))
        << "the find left " << ListedNames().size() << " rows";
    EXPECT_TRUE(Save(mWindow, "find.png"));

    // Saved as a smart set, the find's conditions list the same faces.
    const TSInt64 smartSetsBefore = smartSets->numberOfRows();
    ASSERT_TRUE(mPanes->findBar()->saveButton()->isEnabled());
    QTest::mouseClick(mPanes->findBar()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return smartSets->numberOfRows() == smartSetsBefore + 1; }, 30000));
    (void)smartSets->cancelEditing();
    QTest::keyClick(fonts, Qt::Key_Escape);
    ASSERT_TRUE(UiQtTurn([&] { return !find.isShowing() && !find.isAnimatingViews(); }, 30000));
    TSInt64 newRow = -1;
    for (TSInt64 i = 0; i < smartSets->numberOfRows(); ++i)
        if (const auto item = smartSets->itemAtRow(i))
            if (item->kind() == GItem::kItem_SmartSetProxy &&
                !std::static_pointer_cast<SmartSetProxy>(item)->isLocked())
                newRow = i;
    ASSERT_GE(newRow, 0);
    ClickRow(smartSets, newRow);
    EXPECT_TRUE(UiQtTurn([&] { return ListedNames().size() == 2 && AllContain(ListedNames(), "DejaVu"); }, 30000))
        << "the smart set listed " << ListedNames().size() << " rows";
    EXPECT_TRUE(Save(mWindow, "smart-set.png"));

    // A set made outside the window appears in the library list; a face
    // dropped on it through the list's drop path joins it.
    ASSERT_TRUE(
        Fontctl("-createTopLevelSet name=Posters type=private workgroupid=" + std::to_string(studio->workgroupID())));
    libraries->expandItem(libraries->itemAtRow(LibraryRow("Studio")));
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            libraries->expandItem(libraries->itemAtRow(LibraryRow("Studio")));
            return LibraryRow("Posters") >= 0;
        },
        30000))
        << "the new set is not listed";
    ClickRow(libraries, LibraryRow("Studio"));
    ASSERT_TRUE(UiQtTurn([&] { return ListedNames().size() == 5; }, 30000));
    TSInt64 mono = -1;
    for (TSInt64 i = 0; i < fonts->numberOfRows(); ++i)
        if (fonts->pane().cellValue(fonts->itemAtRow(i), "menuName").text.find("Liberation Mono") != std::string::npos)
            mono = i;
    ASSERT_GE(mono, 0);
    fonts->selectRows({mono});
    std::unique_ptr<QMimeData> data(fonts->mimeDataForSelection());
    const QPoint target = RowCenter(libraries, LibraryRow("Posters"));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(target, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(libraries->viewport(), &enter);
    QDragMoveEvent move(target, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(libraries->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(target), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(libraries->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ClickRow(libraries, LibraryRow("Posters"));
    EXPECT_TRUE(
        UiQtTurn([&] { return ListedNames().size() == 1 && AllContain(ListedNames(), "Liberation Mono"); }, 30000))
        << "the set lists " << ListedNames().size() << " rows";
    EXPECT_TRUE(Save(mWindow, "dropped-on-set.png"));
}

TEST_F(WindowLibrariesScreenshotTest, AFindOfThreeConditionsItsSmartSetANewLibraryAppSetsAndCollecting)
{
    LibraryOutlineView* libraries = mPanes->libraryList();
    FontOutlineTableView* fonts = mPanes->fontList();
    const std::shared_ptr<CoreAgentController> bridge = mController->coreAgentController();
    auto studio = std::make_shared<WorkgroupProxy>();
    studio->setName("Proofs");
    CoreAgentController::TError error;
    ASSERT_TRUE(bridge->addANewLibrary(studio, 3, &error));
    ASSERT_TRUE(UiQtTurn([&] { return LibraryRow("Proofs") >= 0; }, 30000)) << "the new library is not listed";
    ASSERT_TRUE(UiQtAddFilesAndWait(*bridge, {mFolder}, studio->workgroupID(), 2));
    ClickRow(libraries, LibraryRow("Proofs"));
    ASSERT_TRUE(UiQtTurn([&] { return ListedNames().size() == 5; }, 30000));

    // Three conditions, all to be met, each added with the row's plus and
    // typed into its field: of the Liberation faces, those whose PostScript
    // names hold an "S" (Sans and Serif, not Mono).
    QTest::keyClick(fonts, Qt::Key_F, Qt::ControlModifier);
    FindAndSmartSetController& find = mPanes->findController();
    ASSERT_TRUE(UiQtTurn([&] { return find.isShowing() && !find.isAnimatingViews(); }, 30000));
    for (size_t i = 0; i < find.workgroupPopupEntries().size(); ++i)
        if (find.workgroupPopupEntries()[i].title == "Proofs")
            emit mPanes->findBar()->workgroupPopup()->activated(int(i));
    // Every condition must hold: the match pop-up's other entry.
    QComboBox* match = mPanes->findBar()->matchPopup();
    ASSERT_EQ(match->count(), 2);
    const int all = 1 - match->currentIndex();
    match->setCurrentIndex(all);
    emit match->activated(all);
    const char* const texts[] = {"Liberation", "ion", "S"};
    for (size_t i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            SmartSetConditionView* last = mPanes->findBar()->rowView(*find.conditionRows().back());
            ASSERT_TRUE(last);
            QTest::mouseClick(last->addButton(), Qt::LeftButton);
            ASSERT_TRUE(
                UiQtTurn([&] { return find.conditionRows().size() == i + 1 && !find.isAnimatingViews(); }, 30000));
        }
        SmartSetConditionView* row = mPanes->findBar()->rowView(*find.conditionRows()[i]);
        ASSERT_TRUE(row);
        QLineEdit* value = row->textField()->isVisible() ? row->textField() : row->comboBox()->lineEdit();
        ASSERT_TRUE(value && value->isVisible());
        QTest::keyClicks(value, texts[i]);
    }
    EXPECT_TRUE(UiQtTurn(
        [&]
        {
            const auto names = ListedNames();
            return names.size() == 2 && AllContain(names, "Liberation") && !AnyContains(names, "Mono");
        },
        30000))
        << "the find left " << ListedNames().size() << " rows";
    EXPECT_TRUE(Save(mWindow, "find-three-conditions.png", "find"));

    // Saved, the find is a smart set; editing it opens the smart-set bar on
    // its three conditions.
    LibraryOutlineView* smartSets = mPanes->smartSetList();
    const TSInt64 smartSetsBefore = smartSets->numberOfRows();
    QTest::mouseClick(mPanes->findBar()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(UiQtTurn([&] { return smartSets->numberOfRows() == smartSetsBefore + 1; }, 30000));
    (void)smartSets->cancelEditing();
    QTest::keyClick(fonts, Qt::Key_Escape);
    ASSERT_TRUE(UiQtTurn([&] { return !find.isShowing() && !find.isAnimatingViews(); }, 30000));
    TSInt64 saved = -1;
    for (TSInt64 i = 0; i < smartSets->numberOfRows(); ++i)
        if (const auto item = smartSets->itemAtRow(i))
            if (item->kind() == GItem::kItem_SmartSetProxy &&
                !std::static_pointer_cast<SmartSetProxy>(item)->isLocked())
                saved = i;
    ASSERT_GE(saved, 0);
    ClickRow(smartSets, saved);
    mPanes->smartSetController().performAction(WorkgroupAndSetBaseController::kAction_EditSetOrSmartSearch);
    EXPECT_TRUE(UiQtTurn(
        [&] {
            return find.isShowing() && !find.isAnimatingViews() && find.editingSmartSet() &&
                   find.conditionRows().size() == 3;
        },
        30000))
        << "the smart-set bar did not open on the three conditions";
    EXPECT_TRUE(Save(mWindow, "smart-set-edit-bar.png", "find"));
    QTest::keyClick(fonts, Qt::Key_Escape);
    (void)UiQtTurn([&] { return !find.isShowing() && !find.isAnimatingViews(); }, 30000);

    // Removing it asks first, in the window's own alert; Cancel keeps it.
    ClickRow(smartSets, saved);
    QTest::keyClick(smartSets, Qt::Key_Delete);
    QAbstractButton* cancel = nullptr;
    ASSERT_TRUE(
        UiQtTurn([&] { return (cancel = mWindow->findChild<QAbstractButton*>("alertButton1")) != nullptr; }, 30000))
        << "no delete alert";
    QWidget* alert = cancel->window();
    EXPECT_TRUE(Save(alert, "delete-alert.png", "find"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    (void)UiQtTurn([] { return false; }, 300);
    EXPECT_EQ(smartSets->numberOfRows(), smartSetsBefore + 1);
    // Without a window manager the window takes the keys back by itself.
    mWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));

    // A new library opens with its name in the row's editor.
    const TSInt64 rowsBefore = libraries->numberOfRows();
    libraries->setFocus();
    QTest::keyClick(libraries, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(UiQtTurn([&] { return libraries->numberOfRows() == rowsBefore + 1 && libraries->isEditing(); }, 30000))
        << "no new library being named: rows " << libraries->numberOfRows() << " of " << rowsBefore + 1 << ", editing "
        << libraries->isEditing();
    EXPECT_TRUE(Save(mWindow, "new-library-named.png", "find"));
    (void)libraries->cancelEditing();

    // The select-app panel, in the folder of a test application.
    const QString applications = QString::fromStdString(FmTestMakeTempFolder("apps")) + "/applications";
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + "/org.example.Specimen.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Specimen Writer\nExec=/bin/true\n");
    entry.close();
    GUserDefaults::Standard().SetString(MainWindowFontCommands::kCreateAppSetPathKey, applications.toStdString());
    ClickRow(libraries, LibraryRow("Proofs"));
    mPanes->fontCommands().createAppSet();
    OpenPanelRunner* panel = nullptr;
    ASSERT_TRUE(
        UiQtTurn([&] { return (panel = mWindow->findChild<OpenPanelRunner*>()) && panel->isVisible(); }, 30000));
    panel->selectFile(entry.fileName());
    EXPECT_TRUE(Save(panel, "select-app-panel.png", "find"));
    panel->reject();

    // Two faces collected for output: the panel takes a new folder and the
    // agent writes both files into it.
    ASSERT_TRUE(UiQtTurn([&] { return ListedNames().size() == 5; }, 30000));
    const MainWindowFontCommands::TItems items = {fonts->itemAtRow(0), fonts->itemAtRow(1)};
    const QString collected = QString::fromStdString(FmTestMakeTempFolder("collect")) + "/For print";
    ASSERT_TRUE(QDir().mkpath(collected));
    mPanes->fontCommands().collectFontsForOutput(items);
    const auto shownPanel = [&]() -> OpenPanelRunner*
    {
        for (OpenPanelRunner* each : mWindow->findChildren<OpenPanelRunner*>())
            if (each->isVisible())
                return each;
        return nullptr;
    };
    ASSERT_TRUE(UiQtTurn([&] { return (panel = shownPanel()) != nullptr; }, 30000)) << "no collect panel";
    panel->setDirectory(QFileInfo(collected).path());
    panel->selectFile(collected);
    EXPECT_TRUE(Save(panel, "collect-panel.png", "find"));
    panel->accept();
    const auto files = [&]
    {
        QStringList found;
        for (QDirIterator it(collected, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            found << it.next();
        return found;
    };
    EXPECT_TRUE(UiQtTurn([&] { return files().size() >= 2; }, 60000))
        << "collected " << files().join(", ").toStdString();
}
