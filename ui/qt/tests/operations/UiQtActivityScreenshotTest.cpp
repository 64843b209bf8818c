// The activity window and the one-line progress as a user meets them,
// drawn by X (Xvfb) against the real Typewarden: an add of Noto fonts, then
// an activation of the faces added and an export of them, running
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
#include "FmTestSandbox.h"
#include "GNotificationCenter.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"
#include "OneLineProgressView.h"
#include "OperationQueue.h"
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
    void setIsIndeterminate(bool indeterminate) override
    {
        // A range of 0 to 0 is Qt's busy bar. False changes nothing here; the bar leaves that
        // state once a maximum above 0 is set.
        if (indeterminate)
            setRange(0, 0);
    }
};

// Keeps the main thread's events going while it waits, so windows can draw and notices can arrive.
// The condition is asked before the clock, so one that came true during the last round still
// counts, even if the time has just run out.
bool Spin(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

// Copies at most count files, counted over both directories together, into a new temporary folder.
// Other entries, such as subdirectories, are passed over.
std::string NotoFolder(size_t count)
{
    const fs::path folder = fs::path(FmTestMakeTempFolder("noto")) / "Noto";
    fs::create_directories(folder);
    size_t copied = 0;
    for (const char* source : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"})
    {
        if (!fs::is_directory(source))
            continue;
        for (const auto& entry : fs::directory_iterator(source))
            if (copied < count && entry.is_regular_file())
            {
                fs::copy_file(entry.path(), folder / entry.path().filename());
                ++copied;
            }
    }
    // An empty string means that nothing was copied, and the test skips itself on it.
    return copied == 0 ? std::string() : folder.string();
}

// The main window with the test's library selected.
class SelectedLibraryWindow : public IMainWindowContext
{
public:
    void* GetWindow() override { return nullptr; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    // Null until the test sets selected.
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return selected; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&) override {}
    std::shared_ptr<WorkgroupProxy> selected;
};

// The test takes 0 as the sign that the add, or the activation and export, are over.
size_t Queued()
{
    return OperationQueue::sharedInstance()->operationArray().size();
}
}  // namespace

// One run in two stages. The add is pictured while it works and waited out, since the activation
// and the export need the IDs it reports; those two are then started one after the other, so that
// both have a row in the activity window.
TEST_F(UiQtScreenshotTest, TheActivityWindowWhileFontsAreAddedActivatedAndExported)
{
    const std::string folder = NotoFolder(200);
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
    // Installed before the first operation starts, so code that asks for the current library finds
    // the test's own.
    GMainWindowContext::Install(window);

    ActivityWindowController& activity = ActivityWindowController::sharedInstance();
    activity.show();
    QWidget lineWindow;
    lineWindow.resize(420, 28);
    // Owned by lineWindow through its parent, as is the line below, so neither is deleted by hand.
    auto* indicator = new BarIndicator();
    indicator->setParent(&lineWindow);
    indicator->setGeometry(4, 6, 80, 14);
    auto* line = new OneLineProgressView(&lineWindow);
    line->setGeometry(90, 4, 320, 20);
    line->setIndicatorWidget(indicator);
    // Declared after lineWindow and so destroyed before it, while the line and the bar it points
    // to still exist.
    OneLineProgressController progress(line, indicator);
    progress.awakeFromNib();
    line->setStopHandler([&] { progress.stopButtonClicked(); });
    lineWindow.show();

    std::vector<TUInt32> added;
    // The test object serves as the observer's key, and the same key removes it at the end. The
    // lambda writes to a local vector, so it must not outlive this function.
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
    // Waits for the row and for the line's text, so neither picture is taken empty.
    ASSERT_TRUE(Spin([&] { return activity.rowViewCount() == 1 && progress.progressText(); }, 60000));
    EXPECT_TRUE(activity.grab().save(ScreenshotFile("activity-window-adding-fonts.png")));
    EXPECT_TRUE(lineWindow.grab().save(ScreenshotFile("one-line-progress-adding-fonts.png")));
    // Both are needed: the IDs feed the next stage, and an empty queue means the rows counted
    // later belong to that stage alone.
    ASSERT_TRUE(Spin([&] { return !added.empty() && Queued() == 0; }, 300000));

    std::vector<CoreAgentController::TFontOrID> fonts(added.begin(), added.end());
    ASSERT_TRUE(controller->activateFonts(fonts, 4, true, true, &error)) << (error ? error->code : 0);
    ExportFontOperation::TThings things;
    for (TUInt32 id : added)
        things.push_back(id);
    controller->exportThings(things, FmTestMakeTempFolder("collected"), library->workgroupID(), false);
    // Not asserted: the activation may be over before the export has its row. The picture is then
    // left out, and the test goes on.
    if (Spin([&] { return activity.rowViewCount() == 2; }, 30000))
    {
        EXPECT_TRUE(activity.grab().save(ScreenshotFile("activity-window-activation-and-export.png")));
    }
    EXPECT_TRUE(lineWindow.grab().save(ScreenshotFile("one-line-progress-activation-and-export.png")));
    ASSERT_TRUE(Spin([] { return Queued() == 0; }, 300000));
    // The line fades only some time after the last operation has gone, so its target is waited for
    // and not read at once.
    EXPECT_TRUE(Spin([&] { return line->targetOpacity() == 0.0; }, 5000));

    // The observer goes first, then the line's controller and the activity window, and last the
    // queue they follow.
    GNotificationCenter::Default().RemoveObserver(this);
    progress.prepareToBeDeallocated();
    ActivityWindowController::prepareToBeDeallocated();
    OperationQueue::prepareToBeDeallocated();
}
