// The wizard's add-fonts page against the real Typewarden in the test's
// sandbox: a copy of the DejaVu folder chosen, added to the local personal
// library by Continue, then listed as a fixed row; the library holds its
// fonts afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSdk.h"
#include "GSqliteDatabaseConnMgr.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "OrchidraSchemaTestSupport.h"
#include "UiTestSupport.h"
#include "WizardPages.h"

namespace
{
namespace fs = std::filesystem;
// A fixed system path. On a machine without this folder SetUp skips the test instead of failing
// it.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Keeps what the test waits for or may read afterwards. Nothing is ever selected, and the calls
// about buttons, ranges and reloads are dropped.
class RowsView : public IWizardAddFontsView
{
public:
    void reloadTable() override {}
    std::vector<size_t> selectedRows() const override { return {}; }
    void clearSelection() override {}
    void setAddEnabled(bool) override {}
    void setRemoveEnabled(bool) override {}
    void setTableEnabled(bool enabled) override { tableEnabled = enabled; }
    void showProgress(bool shown) override { progress = shown; }
    void setProgressRange(double, double, double) override {}
    void setStatusText(const std::string& text) override { status.push_back(text); }
    void showNotAdded(const std::string& text) override { notAdded = text; }
    bool tableEnabled = true, progress = false;
    std::string notAdded;
    std::vector<std::string> status;
};

class WizardRealAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // A skip leaves SetUp here, but gtest still runs TearDown, which therefore has to cope
        // with an agent and a controller that were never made.
        if (!fs::is_directory(kDejaVu))
            GTEST_SKIP() << "no DejaVu fonts";
        // The static runs the initialization once per process; a later SetUp checks the kept
        // result again instead of initializing twice.
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        // The agent must be running before the controller is created, since the controller is its
        // client.
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
    }
    void TearDown() override
    {
        // The client side goes first, while the agent can still answer: the controller, then the
        // operation queue, and the agent process last.
        mController.reset();
        OperationQueue::prepareToBeDeallocated();
        // The pointer is null after a skip, and an agent that has already exited must not be
        // signalled.
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        mAgent.reset();
        UiServicesTest::TearDown();
    }

    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<CoreAgentController> mController;
};

TEST_F(WizardRealAgentTest, AChosenDejaVuFolderGoesIntoTheLocalPersonalLibraryInPlace)
{
    // Zero means that there is no such library yet. The lookup and the creation below use the same
    // type number, and since creating reports just success, the id is looked up a second time.
    TUInt32 library = mController->getFirstWorkgroupForType(3);
    if (library == 0)
    {
        auto made = std::make_shared<WorkgroupProxy>();
        made->setName("Local Fonts");
        CoreAgentController::TError error;
        ASSERT_TRUE(mController->addANewLibrary(made, 3, &error));
        library = mController->getFirstWorkgroupForType(3);
    }
    ASSERT_NE(library, 0u);
    // The vault page's choice: fonts stay where they are.
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(true), 0u);

    const fs::path folder = fs::path(FmTestMakeTempFolder("wizard-dejavu")) / "DejaVu";
    fs::create_directories(folder);
    // Only .ttf files are copied, so the text file written afterwards is the one entry in the
    // folder that the add has to reject.
    for (const auto& entry : fs::directory_iterator(kDejaVu))
        if (entry.path().extension() == ".ttf")
            fs::copy_file(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "ReadMe.txt") << "These are the DejaVu fonts.\n";

    RowsView view;
    std::shared_ptr<CoreAgentController> bridge = mController;
    WizardAddFontsViewController page(view, [bridge]() { return bridge; });
    GWizardButtonState cancel, back, cont;
    page.setButtons(&cancel, &back, &cont);
    page.loadView();
    page.viewDidAppear();
    // Delivers the chosen folder as the closing panel would, so no panel is opened.
    page.openPanelDidEnd({folder.string()});
    ASSERT_TRUE(page.hasFontsToAdd());

    // The page needs a wizard to be passed, but during an add it moves to no page, so one without
    // a view or pages will do.
    FirstLaunchWizardWindowController wizard(nullptr, {});
    page.continueButtonPressed(wizard);
    EXPECT_TRUE(view.progress);
    EXPECT_FALSE(cont.isEnabled());
    // The agent works in another process and its replies arrive on the main thread, which has to
    // be turned until the page hides its progress.
    ASSERT_TRUE(TurnUntil([&]() { return !view.progress; }, 100000));
    EXPECT_TRUE(cont.isEnabled());
    EXPECT_EQ(cont.title(), "Continue");
    // The page says which file was left out, and why.
    EXPECT_NE(std::string::npos, view.notAdded.find("ReadMe.txt: NotAFontFile")) << view.notAdded;
    // After the add the folder stays in the list but can no longer be selected, so it cannot be
    // removed or added again.
    bool fixed = false;
    for (const SWizardPathRow& row : page.paths())
        fixed = fixed || (row.path == folder.string() && !row.selectable);
    EXPECT_TRUE(fixed);

    boost::shared_ptr<GSqliteDatabase> db;
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
    const long long fonts =
        QueryNumber(*db, "SELECT COUNT(*) FROM FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(library));
    // A lower bound, because the number of faces depends on the fonts installed on the machine.
    EXPECT_GE(fonts, 10);
    // Left in place: the faces point into the chosen folder.
    const long long inPlace = QueryNumber(*db, "SELECT COUNT(*) FROM FontFace WHERE fontLocation = '2'");
    // The '2' in this column is not the page's add location: getAddLocation() gives 0 with this
    // preference on and 2 with it off.
    EXPECT_GE(inPlace, 10);
    (void)GOrchidraPreferences::GetSharedInstance().SetAddFontsLeftInPlace(false);
}
}  // namespace
