// The activity window and the one-line progress as a user meets them,
// drawn by X (Xvfb) against the real Typewarden: an add of Noto fonts, then
// an activation of the 2,000 faces added and an export of them, running
// together. Pictures in build/ui/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>

#include "ActivityWindowController.h"
#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "CoreAgentUtils.h"
#include "FmTestSandbox.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"
#include "OneLineProgressView.h"
#include "OperationQueue.h"
#include "SfTestFonts.h"
#include "UiQtScreenshotSupport.h"

namespace
{
namespace fs = std::filesystem;

// A plain bar standing in for the main window's image control.
class BarIndicator : public QProgressBar, public IProgressIndicatorView
{
public:
    void setMinIntValue(int value) override { setMinimum(value); }
    void setMaxIntValue(int value) override { setMaximum(value); }
    void setIntValue(int value) override { setValue(value); }
    // A QProgressBar with the range 0 to 0 shows a busy bar. Turning the state off changes nothing
    // here; the next maximum ends it, for instance setMaxIntValue(100) makes the range 0 to 100.
    void setIsIndeterminate(bool indeterminate) override
    {
        if (indeterminate)
            setRange(0, 0);
    }
};

// Runs the event loop by hand until done holds. The condition is tested before the clock, so one
// that already holds succeeds without handling an event; false means the time ran out.
bool Spin(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        // processEvents returns as soon as no events are left, so the short sleep keeps the loop
        // from using a whole core while the agent works.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

// Copies of count Noto files, and copies of the smallest of them, each under
// a PostScript and full name of its own, until the folder holds the number
// of files given as faces (a collection among the Noto files adds more);
// empty without Noto fonts.
std::string NotoFolder(size_t count, size_t faces)
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("noto")) / "Noto";
    fs::create_directories(folder);
    size_t copied = 0;
    fs::path smallest;
    for (const char* source : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"})
    {
        if (!fs::is_directory(source))
            continue;
        // The limit counts files over both folders together: once count is reached the loops run
        // on but copy nothing more. Directory order is unspecified, so which files are taken may
        // differ between machines.
        for (const auto& entry : fs::directory_iterator(source))
            if (copied < count && entry.is_regular_file())
            {
                fs::copy_file(entry.path(), folder / entry.path().filename());
                ++copied;
                // Only .ttf files may become the template, which leaves out .ttc collections with
                // several faces. The smallest keeps the many copies cheap to write and to analyse.
                if (entry.path().extension() == ".ttf" &&
                    (smallest.empty() || entry.file_size() < fs::file_size(smallest)))
                    smallest = entry.path();
            }
    }
    // Without a .ttf there is no template for the copies, so this counts as having no Noto fonts
    // even when other files were copied.
    if (copied == 0 || smallest.empty())
        return std::string();
    const std::vector<TByte> font = SfReadFile(smallest.string());
    // Starts at the number already copied, so the folder ends with faces files: with 200 copied
    // and 2000 asked for, i runs from 200 to 1999 and writes 1800 copies, NotoActivityCopy200 to
    // NotoActivityCopy1999.
    for (size_t i = copied; i < faces; ++i)
    {
        const std::string name = "NotoActivityCopy" + std::to_string(i);
        // In the OpenType name table, 4 is the full name and 6 the PostScript name. The text is
        // plain ASCII, so widening it char by char to UTF-32 is correct.
        SfWriteFile((folder / (name + ".ttf")).string(),
                    SfWithNameTexts(font, {{4, std::u32string(name.begin(), name.end())},
                                           {6, std::u32string(name.begin(), name.end())}}));
    }
    return folder.string();
}

// The main window with the test's library selected.
class SelectedLibraryWindow : public IMainWindowContext
{
public:
    // Answers with the selected library and otherwise with neutral values: no native window, a
    // fresh dictionary, no workgroup by ID and no permission.
    void* GetWindow() override { return nullptr; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return selected; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override {}
    std::shared_ptr<WorkgroupProxy> selected;
};

size_t Queued()
{
    return OperationQueue::sharedInstance()->operationArray().size();
}
}  // namespace

// Runs in two stages: the add has to finish and report its font IDs before the activation and the
// export can be started on them. The observer, the Spin conditions and the progress controller all
// work on locals of this test, which is why they are detached at the end.
TEST_F(UiQtScreenshotTest, TheActivityWindowWhileFontsAreAddedActivatedAndExported)
{
    const size_t kFaces = 2000;
    const std::string folder = NotoFolder(200, kFaces);
    if (folder.empty())
        GTEST_SKIP() << "no Noto fonts";
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    auto library = std::make_shared<WorkgroupProxy>();
    library->setName("Noto activity");
    CoreAgentController::TError error;
    ASSERT_TRUE(controller->addANewLibrary(library, 3, &error));
    auto window = std::make_shared<SelectedLibraryWindow>();
    window->selected = library;
    GMainWindowContext::Install(window);

    ActivityWindowController& activity = ActivityWindowController::sharedInstance();
    activity.show();
    QWidget lineWindow;
    lineWindow.resize(420, 28);
    // Both the bar and the progress view get lineWindow as their Qt parent, which deletes them;
    // the controller only receives pointers to them.
    auto* indicator = new BarIndicator();
    indicator->setParent(&lineWindow);
    indicator->setGeometry(4, 6, 80, 14);
    auto* line = new OneLineProgressView(&lineWindow);
    line->setGeometry(90, 4, 320, 20);
    line->setIndicatorWidget(indicator);
    OneLineProgressController progress(line, indicator);
    progress.awakeFromNib();
    line->setStopHandler([&] { progress.stopButtonClicked(); });
    lineWindow.show();

    std::vector<TUInt32> added;
    // Registered before the add starts, so its end cannot be missed. The IDs are gathered here
    // because the activation, the export and the final check all need them.
    GNotificationCenter::Default().AddObserver(
        this, AddFontOperation::kNotification_FontAddingDone, nullptr,
        [&](const GNotification& done)
        {
            if (done.userInfo && done.userInfo->Get(AddFontOperation::kNotification_AddedFontIDs))
                for (const GDictValue& id :
                     *done.userInfo->Get(AddFontOperation::kNotification_AddedFontIDs)->GetArray())
                    added.push_back(id.GetUInt32());
        });
    controller->addFontFiles({folder}, library->workgroupID(), std::nullopt, 2, false, false);
    // Waits for both views, so that neither picture is taken before the add has reached it.
    ASSERT_TRUE(Spin([&] { return activity.rowViewCount() == 1 && progress.progressText(); }, 60000));
    EXPECT_TRUE(activity.grab().save(ScreenshotFile("activity-window-adding-fonts.png")));
    EXPECT_TRUE(lineWindow.grab().save(ScreenshotFile("one-line-progress-adding-fonts.png")));
    // Both conditions are needed: the IDs show that the add reported its result, and the empty
    // queue that its operation is gone and will not count as a row in the next stage.
    ASSERT_TRUE(Spin([&] { return !added.empty() && Queued() == 0; }, 300000));
    // At least and not exactly, since a collection file counts once in the folder but adds several
    // faces.
    ASSERT_GE(added.size(), kFaces);

    std::vector<CoreAgentController::TFontOrID> fonts(added.begin(), added.end());
    ASSERT_TRUE(controller->activateFonts(fonts, 4, true, true, &error)) << (error ? error->code : 0);
    ExportFontOperation::TThings things;
    for (TUInt32 id : added)
        things.push_back(id);
    // Started straight after the activation with no events pumped in between, so the two
    // operations can overlap.
    controller->exportThings(things, FmTestMakeTempFolder("collected"), library->workgroupID(), false);
    // Not an assertion, because a quick activation may end before the export has its row. The
    // picture of the two rows is then left out and the test goes on.
    if (Spin([&] { return activity.rowViewCount() == 2; }, 30000))
    {
        // Both rows past their first title, each in words, not a key.
        const auto row = [&](size_t r) { return dynamic_cast<ActivityRowWidget*>(activity.existingViewForRow(r)); };
        const QString preparing = QString::fromStdString(
            GLocalizedStrings::Get("ProgressTitle_Preparing", CoreAgentUtils::kProgressStringsTable));
        const auto titled = [&](size_t r) {
            return row(r) != nullptr && !row(r)->titleField()->text().isEmpty() &&
                   row(r)->titleField()->text() != preparing;
        };
        // The wait also ends when a row goes away, so a finished operation does not cost the full
        // 30 seconds. The count is then tested again, because the row checks below need both rows.
        if (Spin([&] { return activity.rowViewCount() != 2 || (titled(0) && titled(1)); }, 30000) &&
            activity.rowViewCount() == 2)
        {
            // The string keys begin with "Progress", as in "ProgressTitle_Preparing", so a text
            // with that start would be a key that was shown untranslated.
            for (size_t r = 0; r < 2; ++r)
                for (const QLabel* field : {row(r)->titleField(), row(r)->messageField()})
                    EXPECT_FALSE(field->text().startsWith("Progress")) << field->text().toStdString();
        }
        EXPECT_TRUE(activity.grab().save(ScreenshotFile("activity-window-activation-and-export.png")));
    }
    EXPECT_TRUE(lineWindow.grab().save(ScreenshotFile("one-line-progress-activation-and-export.png")));
    ASSERT_TRUE(Spin([] { return Queued() == 0; }, 300000));
    // The line fades out only after the queue has emptied, so its target opacity gets a wait of
    // its own.
    EXPECT_TRUE(Spin([&] { return line->targetOpacity() == 0.0; }, 5000));
    CoreAgentController::TError listError;
    // An empty list means that all the added fonts are active, but a failed call could give one
    // too; the error check tells the two apart.
    EXPECT_TRUE(controller->getFontIDsNotActivated(added, &listError).empty());
    EXPECT_FALSE(listError);

    // The observer goes first, as its lambda writes to the local vector. The progress controller
    // and the activity window are then released before the queue they follow.
    GNotificationCenter::Default().RemoveObserver(this);
    progress.prepareToBeDeallocated();
    ActivityWindowController::prepareToBeDeallocated();
    OperationQueue::prepareToBeDeallocated();
}
