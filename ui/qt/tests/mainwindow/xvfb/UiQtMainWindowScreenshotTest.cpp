// The main window as a user meets it, drawn by X (Xvfb) against the real
// Typewarden in the test's sandbox: the window with its panes so far, the
// problem-fonts sheet for the report of adding a folder that holds a
// truncated DejaVuSans.ttf (handed over as the library pane will), the
// can't-activate window for two files of one PostScript name, and the
// preparing sheet of a print job. Pictures in
// build/ui/screenshots/mainwindow/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "AddFontOperation.h"
#include "CantActivateFontsWindow.h"
#include "CoreAgentController.h"
#include "FmTestSandbox.h"
#include "LibraryProxies.h"
#include "MainWindow.h"
#include "MainWindowController.h"
#include "MainWindowSplitView.h"
#include "OperationQueue.h"
#include "PreviewPrintView.h"
#include "ProblemFontsWindow.h"
#include "UiQtTurn.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

QString Picture(const char* name)
{
    QDir().mkpath(QString(FM_UI_SCREENSHOTS) + "/mainwindow");
    return QDir(QString(FM_UI_SCREENSHOTS) + "/mainwindow").filePath(name);
}

// A labelled stand-in for a pane that is built elsewhere.
QWidget* Placeholder(const char* text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("QLabel { background: #e7edf6; color: #555; }");
    return label;
}

class StuckRows : public IPreviewPrintSource
{
public:
    size_t displayedFontCount() override { return 3; }
    std::shared_ptr<IPreviewPrintSource> copyForPrinting() override { return std::make_shared<StuckRows>(); }
    TSInt32 lastFontRequestStatus(size_t) override { return kStatus_Pending; }
    void requestFont(size_t) override {}
    void setPageSize(double, double) override {}
};

class MainWindowScreenshotTest : public UiQtScreenshotTest
{
protected:
    void SetUp() override
    {
        UiQtScreenshotTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mController = MainWindowController::createSharedInstance(CoreAgentController::create());
        ASSERT_TRUE(mController->coreAgentController());
        mWindow = std::make_unique<MainWindow>(mController);
        mController->setView(std::shared_ptr<IMainWindowView>(mWindow.get(), [](IMainWindowView*) {}));
        GMainWindowContext::Install(mController);
        mWindow->setLibraryPaneWidget(Placeholder("Libraries"));
        mWindow->setSmartSetPaneWidget(Placeholder("Smart sets"));
        mWindow->setPreviewPaneWidget(Placeholder("Previews"));
        mWindow->setFontPaneWidget(Placeholder("Fonts"));
        mWindow->setInfoPaneWidget(Placeholder("Info"));
        mWindow->resize(1100, 700);
        mController->awakeFromNib();
        mWindow->show();
    }
    // A new library of the agent's; 0 when it could not be made.
    TUInt32 NewLibrary(const std::string& name)
    {
        auto library = std::make_shared<WorkgroupProxy>();
        library->setName(name);
        CoreAgentController::TError error;
        return mController->coreAgentController()->addANewLibrary(library, 3, &error) ? library->workgroupID() : 0;
    }
    // The report of adding the folder into the library's vault, as the
    // library pane hands it to the sheet; null when none came in time.
    GDictionaryPtr AddAndReport(const fs::path& folder, TUInt32 libraryID)
    {
        GDictionaryPtr report;
        int token = 0;
        GNotificationCenter::Default().AddObserver(&token, AddFontOperation::kNotification_FontAddingDone, nullptr,
                                                   [&](const GNotification& done) { report = done.userInfo; });
        mController->coreAgentController()->addFontFiles({folder.string()}, libraryID, std::nullopt, 2, false, false);
        (void)UiQtTurn([&] { return report != nullptr; }, 60000);
        GNotificationCenter::Default().RemoveObserver(&token);
        return report;
    }
    void TearDown() override
    {
        if (mController)
            MainWindowController::prepareSharedInstanceToBeDeallocated();
        mWindow.reset();
        mController.reset();
        OperationQueue::prepareToBeDeallocated();
        UiQtScreenshotTest::TearDown();
    }
    static bool Save(QWidget* widget, const QString& file)
    {
        UiQtTurn([] { return false; }, 300);
        return widget->grab().save(file);
    }

    std::shared_ptr<MainWindowController> mController;
    std::unique_ptr<MainWindow> mWindow;
};
}  // namespace

TEST_F(MainWindowScreenshotTest, TheWindowWithItsPanes)
{
    ASSERT_TRUE(UiQtTurn([&] { return mWindow->isVisible(); }, 30000));
    EXPECT_TRUE(Save(mWindow.get(), Picture("window.png")));
    EXPECT_EQ(3, mWindow->mainSplitView()->count());
}

TEST_F(MainWindowScreenshotTest, TheProblemFontsSheetOfAFolderWithATruncatedFont)
{
    if (!fs::exists(kDejaVu) || !fs::exists(kLiberation))
        GTEST_SKIP() << "no DejaVu or Liberation fonts";
    const fs::path folder = fs::path(FmTestMakeTempFolder("problem")) / "Fonts";
    fs::create_directories(folder);
    {
        std::ifstream in(kDejaVu, std::ios::binary);
        std::vector<char> bytes(4096);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream out(folder / "DejaVuSans.ttf", std::ios::binary);
        out.write(bytes.data(), in.gcount());
    }
    fs::copy_file(kLiberation, folder / "LiberationSans-Regular.ttf");
    const TUInt32 library = NewLibrary("Problem fonts");
    ASSERT_NE(0u, library);
    const GDictionaryPtr report = AddAndReport(folder, library);
    ASSERT_TRUE(report);
    // The library pane hands the report over once adding has finished.
    mController->problemFontsWindowController()->runProblemFontsSheetWithContextInfo(report);
    ProblemFontsWindow* sheet = mWindow->problemFontsWindow();
    ASSERT_TRUE(UiQtTurn([&] { return sheet->isVisible(); }, 30000));
    EXPECT_GE(sheet->tableView()->rowCount(), 1);
    EXPECT_TRUE(Save(sheet, Picture("problem-fonts.png")));
    sheet->doNotAddButton()->click();
}

// A second add of the same folder with one new face in it: the sheet
// counts the face added, the face the library already held and the file
// refused, each with its number.
TEST_F(MainWindowScreenshotTest, TheProblemFontsSheetOfAReAddCountsAddedHeldAndRefused)
{
    const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    if (!fs::exists(kDejaVu) || !fs::exists(kLiberation) || !fs::exists(kSerif))
        GTEST_SKIP() << "no DejaVu or Liberation fonts";
    const fs::path folder = fs::path(FmTestMakeTempFolder("readd")) / "Fonts";
    fs::create_directories(folder);
    fs::copy_file(kLiberation, folder / "LiberationSans-Regular.ttf");
    std::ofstream(folder / "ReadMe.txt") << "Fonts for the poster.\n";
    const TUInt32 library = NewLibrary("Added again");
    ASSERT_NE(0u, library);
    struct SAdd
    {
        const char* picture;
        const char* title;
    };
    const SAdd adds[] = {
        {"problem-fonts-first-add.png", "1 font was added. 1 file was not added."},
        {"problem-fonts-re-add.png",
         "1 font was added. 1 font was already in the library. 1 file was not added."},
    };
    for (const SAdd& add : adds)
    {
        SCOPED_TRACE(add.picture);
        const GDictionaryPtr report = AddAndReport(folder, library);
        ASSERT_TRUE(report);
        mController->problemFontsWindowController()->runProblemFontsSheetWithContextInfo(report);
        ProblemFontsWindow* sheet = mWindow->problemFontsWindow();
        ASSERT_TRUE(UiQtTurn([&] { return sheet->isVisible(); }, 30000));
        const QLabel* title = sheet->findChild<QLabel*>("problemFontsTitleText");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(QString(add.title), title->text());
        EXPECT_TRUE(Save(sheet, Picture(add.picture)));
        sheet->doNotAddButton()->click();
        ASSERT_TRUE(UiQtTurn([&] { return !sheet->isVisible(); }, 30000));
        // The next add brings one new face beside the one now held.
        fs::copy_file(kSerif, folder / "DejaVuSerif.ttf", fs::copy_options::skip_existing);
    }
}

TEST_F(MainWindowScreenshotTest, TheCantActivateWindowForTwoFilesOfOnePostScriptName)
{
    if (!fs::exists(kDejaVu))
        GTEST_SKIP() << "no DejaVu fonts";
    const fs::path base = FmTestMakeTempFolder("conflict");
    for (const char* sub : {"one", "two"})
    {
        fs::create_directories(base / sub);
        fs::copy_file(kDejaVu, base / sub / "DejaVuSans.ttf");
    }
    const auto bridge = mController->coreAgentController();
    auto library = std::make_shared<WorkgroupProxy>();
    library->setName("Conflicts");
    CoreAgentController::TError error;
    ASSERT_TRUE(bridge->addANewLibrary(library, 3, &error));
    std::vector<TUInt32> ids;
    int token = 0;
    int adds = 0;
    GNotificationCenter::Default().AddObserver(
        &token, AddFontOperation::kNotification_FontAddingDone, nullptr,
        [&](const GNotification& done)
        {
            ++adds;
            if (const GDictValue* added = done.userInfo->Get(AddFontOperation::kNotification_AddedFontIDs))
                if (const auto* array = added->GetArray())
                    for (const GDictValue& id : *array)
                        ids.push_back(id.GetUInt32());
        });
    for (const char* sub : {"one", "two"})
    {
        const int before = adds;
        bridge->addFontFiles({(base / sub).string()}, library->workgroupID(), std::nullopt, 0, false, false);
        ASSERT_TRUE(UiQtTurn([&] { return adds > before; }, 60000));
    }
    GNotificationCenter::Default().RemoveObserver(&token);
    ASSERT_FALSE(ids.empty());
    // The first file stays active; the second was asked for over it.
    const std::vector<TUInt32> current = {ids.front()};
    const std::vector<TUInt32> requested = {ids.back()};
    auto rows = std::make_shared<CantActivateFontsController>(bridge);
    rows->setConflicts(current, requested);
    ASSERT_EQ(2u, rows->rows().size());
    EXPECT_FALSE(rows->rows()[0].displayName.empty());
    CantActivateFontsWindow window(rows, mWindow.get());
    window.show();
    ASSERT_TRUE(UiQtTurn([&] { return window.isVisible(); }, 30000));
    EXPECT_TRUE(Save(&window, Picture("cant-activate.png")));
    window.accept();
}

TEST_F(MainWindowScreenshotTest, ThePreparingSheetOfAPrintJob)
{
    // Printing is for a signed-in user; the standalone agent answers so.
    if (!mController->coreAgentController()->isLoggedInTressory().value_or(false))
        GTEST_SKIP() << "the agent reports no login";
    const auto printer = mController->previewPrinter();
    printer->setSource(std::make_shared<StuckRows>());
    printer->print();
    QDialog* sheet = mWindow->printView()->preparingSheet();
    ASSERT_TRUE(UiQtTurn([&] { return sheet->isVisible(); }, 30000));
    EXPECT_TRUE(Save(sheet, Picture("preparing-print-job.png")));
    printer->cancelPrinting();
    EXPECT_FALSE(sheet->isVisible());
}

// The window made 400x300 and then as big as before: its panes (the three
// side by side, the library's two, the previews over the font list) come
// back to their sizes, the library pane's names whole again.
TEST_F(MainWindowScreenshotTest, PanesComeBackToTheirWidthsAfterTheWindowWasMadeSmall)
{
    ASSERT_TRUE(UiQtTurn([&] { return mWindow->isVisible(); }, 30000));
    MainWindowMainSplitView* split = mWindow->mainSplitView();
    const QSize frame = mWindow->size();
    const QList<int> before = split->sizes();
    std::vector<std::pair<QSplitter*, QList<int>>> others;
    for (const char* name : {"leftSplitSubview", "fontSplitView"})
    {
        auto* other = mWindow->findChild<QSplitter*>(name);
        ASSERT_NE(other, nullptr) << name;
        others.emplace_back(other, other->sizes());
    }
    mWindow->resize(400, 300);
    ASSERT_TRUE(UiQtTurn([&] { return mWindow->width() < frame.width(); }, 5000)) << "the window kept its width";
    EXPECT_TRUE(Save(mWindow.get(), Picture("window-made-small.png")));
    mWindow->resize(frame);
    ASSERT_TRUE(UiQtTurn([&] { return mWindow->size() == frame && split->sizes() == before; }, 5000))
        << "the panes are " << split->sizes()[0] << ", " << split->sizes()[1] << " and " << split->sizes()[2]
        << " wide, not " << before[0] << ", " << before[1] << " and " << before[2];
    for (const auto& [other, sizes] : others)
        EXPECT_EQ(sizes, other->sizes()) << other->objectName().toStdString();
    EXPECT_TRUE(Save(mWindow.get(), Picture("window-made-small-and-wide-again.png")));
}
