// Repairing missing fonts with the real Typewarden in the test's sandbox:
// DejaVu faces added in place, their files moved or deleted, then found
// again from a file or a folder. Also the requests' own rules against the
// fake agent: what an automatic folder repair asks for.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "AddFontOperation.h"
#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GErrorCodeTable.h"
#include "GFontManagerFacade.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraFacadeConstants.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "NullProxyCache.h"
#include "LibraryTestSupport.h"
#include "OrchidraSchemaTestSupport.h"
#include "RepairFontOperations.h"

namespace
{
namespace fs = std::filesystem;
// Only ever copied from, so the installed fonts stay as they are; SetUp skips the test when the
// folder is absent.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";
// The two action names RepairRequestTest holds at the fake agent, and by which it then takes each
// request to read it.
const char* const kRepairOne = "repairMissingFonts";
const char* const kRepairAll = "repairAllMissingFonts";

// The item cache as the repair sees it: the display name of every id, and
// the fonts it was told to drop.
class NamingCache : public NullProxyCache
{
public:
    void flushFontCaches(const std::vector<TUInt32>& fontIDs) override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Appended, not replaced: ids from several flushes add up in call order, repeats included.
        flushed.insert(flushed.end(), fontIDs.begin(), fontIDs.end());
    }
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32 fontID) override
    {
        // A new proxy at each call, for any id, even one no library holds. The text is made from
        // the id alone (7 gives "Display 7"), so finding it in a progress message shows that the
        // name was looked up here.
        auto font = std::make_shared<FontProxy>();
        font->setCoreAgentID(fontID);
        font->setMenuAKADisplayName("Display " + std::to_string(fontID));
        return font;
    }

    std::vector<TUInt32> Flushed()
    {
        // The copy is made under the lock, so a test can walk the result while another thread is
        // still flushing.
        std::lock_guard<std::mutex> guard(lock);
        return flushed;
    }

private:
    std::mutex lock;
    std::vector<TUInt32> flushed;
};

// The main window: a library it may have selected, and the answers of the
// mismatch sheets.
class RepairWindow : public UiLibrariesWindow
{
public:
    // Null stands for no library selected; tests set it before they ask for the repair.
    std::shared_ptr<WorkgroupProxy> selected;
    std::vector<TUInt32> mismatched;
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return selected; }
    // Only the font's id is kept, one entry per sheet ended, so a test can tell which font the
    // sheet was about and how often it came.
    void fontDoesNotMatchSheetDidEnd(TUInt32 fontID, int) override { mismatched.push_back(fontID); }
};

// Runs the controller against a real agent process and checks the outcome in the database itself.
// Each test gets its own agent, cache, window and library; the SDK is initialised once for the
// whole process.
class RepairRealAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // Skipping leaves SetUp here, with mAgent and mController still null. TearDown runs all
        // the same, which is why it tests mAgent before using it.
        if (!fs::is_directory(kDejaVu))
            GTEST_SKIP() << "no DejaVu fonts";
        // Being static, this runs at the first test that gets here; later tests only check the
        // stored result again.
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        mCache = std::make_shared<NamingCache>();
        // Set before create() so that the controller works with mCache, which the test can then
        // question. The lambda holds this fixture's address, so TearDown has to take the factory
        // out again.
        CoreAgentController::setProxyCacheFactory([this](const std::shared_ptr<CoreAgentController>&)
                                                  { return mCache; });
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        mWindow = std::make_shared<RepairWindow>();
        GMainWindowContext::Install(mWindow);
        auto library = std::make_shared<WorkgroupProxy>();
        library->setName("Repairs");
        CoreAgentController::TError error;
        ASSERT_TRUE(mController->addANewLibrary(library, 3, &error));
        // addANewLibrary writes the new id into the proxy it is handed; AddInPlace later adds
        // fonts to that library.
        mLibrary = library->workgroupID();
    }
    void TearDown() override
    {
        GMainWindowContext::Install(nullptr);
        // The controller goes first, then the factory and the operation queue, while the agent is
        // still running. The agent is ended and waited for before the base class tears down what
        // lies beneath.
        mController.reset();
        CoreAgentController::setProxyCacheFactory(nullptr);
        OperationQueue::prepareToBeDeallocated();
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        UiServicesTest::TearDown();
    }

    // Copies of the DejaVu files added in place; the face id of each file
    // name.
    std::map<std::string, TUInt32> AddInPlace(const std::vector<std::string>& names)
    {
        // Each call works in a new temporary folder, so calling twice with the same names gives
        // two sets of files with different paths.
        const fs::path folder = fs::path(FmTestMakeTempFolder("inplace")) / "Fonts";
        fs::create_directories(folder);
        for (const std::string& name : names)
            fs::copy_file(fs::path(kDejaVu) / name, folder / name);
        // Observed before the fonts are added, so that a quick finish cannot be missed.
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mController->addFontFiles({folder.string()}, mLibrary, std::nullopt, 0, false, false);
        EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        // The notice of the end may come while the operation is still listed. Waiting for the
        // empty queue keeps it out of the operation counts the tests make next.
        EXPECT_TRUE(QueueEmpty());
        // Only this observer is removed; others the test has registered for itself stay.
        GNotificationCenter::Default().RemoveObserver(this, AddFontOperation::kNotification_FontAddingDone, nullptr);
        std::map<std::string, TUInt32> ids;
        // The row is found by the full path of the copy, so the stored local_path must match it
        // character for character.
        for (const std::string& name : names)
            ids[name] = static_cast<TUInt32>(
                Number("SELECT FontFaceFile.FontFace_id FROM FontFaceFile JOIN AssetFile ON AssetFile.id = "
                       "FontFaceFile.AssetFile_id WHERE AssetFile.local_path = '" +
                       (folder / name).string() + "'"));
        return ids;
    }
    static long long Number(const std::string& sql)
    {
        boost::shared_ptr<GSqliteDatabase> db;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
        // Without a connection the check above has already failed the test; -1 merely lets the
        // query helpers return.
        return db ? QueryNumber(*db, sql) : -1;
    }
    static std::string PathOf(TUInt32 fontID)
    {
        // Read from the database rather than from a proxy, so the answer is the path actually
        // stored for the font.
        boost::shared_ptr<GSqliteDatabase> db;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
        return db ? QueryText(*db,
                              "SELECT AssetFile.local_path FROM FontFaceFile JOIN AssetFile ON AssetFile.id = "
                              "FontFaceFile.AssetFile_id WHERE FontFaceFile.FontFace_id = " +
                                  std::to_string(fontID))
                  : std::string();
    }
    // A new folder holding the file, moved there.
    static std::string MoveAway(const std::string& from)
    {
        const fs::path to = fs::path(FmTestMakeTempFolder("moved")) / fs::path(from).filename();
        // Only the file moves. The database keeps the old path, and that is what makes the font a
        // missing one; the file name is unchanged.
        fs::rename(from, to);
        return to.string();
    }
    bool QueueEmpty()
    {
        // Turns the main thread while it waits, so queued reports are delivered here. It answers
        // false after 60 seconds, so callers must check the result.
        return TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 60000);
    }
    std::vector<std::string> SheetTitles()
    {
        std::vector<std::string> titles;
        for (const auto& shown : mAlerts->Shown())
            titles.push_back(shown.alert.messageText);
        return titles;
    }

    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<NamingCache> mCache;
    std::shared_ptr<CoreAgentController> mController;
    std::shared_ptr<RepairWindow> mWindow;
    TUInt32 mLibrary = 0;
};
}  // namespace

// The plain successful case: one file, no folder search. The new path must be stored, the progress
// must show the cached display name, and the cache must be told to drop the font.
TEST_F(RepairRealAgentTest, AMovedFaceIsRepairedFromItsNewPlaceNamedAndFlushed)
{
    const auto ids = AddInPlace({"DejaVuSans.ttf", "DejaVuSerif.ttf"});
    const TUInt32 sans = ids.at("DejaVuSans.ttf");
    ASSERT_NE(0u, sans);
    const std::string moved = MoveAway(PathOf(sans));
    const auto done = Observe(Operation::kNotification_OperationDone);
    const auto repaired = Observe(RepairFontOperation::kNotification_MissingFontRepaired);
    // The messages the progress showed, one per report.
    std::vector<std::string> messages;
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationValuesUpdated, nullptr,
                                               [&](const GNotification& n)
                                               {
                                                   // The message is copied at each report because the
                                                   // operation is shared and its text may have changed
                                                   // by the time the test looks.
                                                   const auto op = std::any_cast<TOperationPtr>(n.object);
                                                   messages.push_back(op->messageString().value_or(""));
                                               });
    ASSERT_TRUE(mController->repairFontWithID(sans, moved, false));
    ASSERT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());
    ASSERT_TRUE(QueueEmpty());
    // The repaired notice may arrive after the queue has emptied, so it gets a wait of its own.
    ASSERT_TRUE(TurnUntil([&] { return !repaired->empty(); }));
    EXPECT_EQ(moved, PathOf(sans));
    ASSERT_EQ(1u, done->size());
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), "Display " + std::to_string(sans)));
    const std::vector<TUInt32> flushed = mCache->Flushed();
    EXPECT_NE(flushed.end(), std::find(flushed.begin(), flushed.end(), sans));
    EXPECT_TRUE(mAlerts->Shown().empty());

    // A file given as the folder to search: refused before anything is sent.
    EXPECT_FALSE(mController->repairAllFontsWithFilesInDirectory(moved));
    // Still empty: the refusal left no operation behind that would wait for an answer.
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}

TEST_F(RepairRealAgentTest, ThreeQuickRepairsAreAnnouncedOnce)
{
    const std::vector<std::string> names = {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"};
    const auto ids = AddInPlace(names);
    const auto repaired = Observe(RepairFontOperation::kNotification_MissingFontRepaired);
    std::map<TUInt32, std::string> moved;
    // Keyed by font id, so the repairs below are asked in id order, not in the order of the names.
    for (const std::string& name : names)
        moved[ids.at(name)] = MoveAway(PathOf(ids.at(name)));
    std::vector<boost::shared_ptr<GMacOrchidraTaskProxy>> proxies;
    for (const auto& font : moved)
    {
        ASSERT_TRUE(mController->repairFontWithID(font.first, font.second, false));
        // Taken right after each request, while the newest operation is still the last in the
        // list. Holding the proxy lets the test watch it after its operation has left the queue.
        proxies.push_back(OperationQueue::sharedInstance()->operationArray().back()->orchidraTaskProxy());
    }
    // The main thread turns only once every report of the three is queued
    // for it (a proxy forgets its operation once it queued the finish), so
    // they arrive together.
    ASSERT_TRUE(EventuallyTrue(
        [&]
        {
            for (const auto& proxy : proxies)
                if (proxy->getDelegate())
                    return false;
            return true;
        },
        60000));
    ASSERT_TRUE(QueueEmpty());
    // Runs whatever is still posted, so that a second or third notice would be counted by the last
    // check.
    mMainThread->RunPending();
    for (const auto& font : moved)
        EXPECT_EQ(font.second, PathOf(font.first));
    EXPECT_EQ(1u, repaired->size());
}

// The sans file is deleted and the serif's offered instead. The repair has to end in one sheet
// that names the sans font, with its stored path untouched.
TEST_F(RepairRealAgentTest, AWrongFileGetsTheMismatchSheetWithTheFontsId)
{
    const auto ids = AddInPlace({"DejaVuSans.ttf", "DejaVuSerif.ttf"});
    const TUInt32 sans = ids.at("DejaVuSans.ttf");
    const std::string sansPath = PathOf(sans);
    const std::string serifPath = PathOf(ids.at("DejaVuSerif.ttf"));
    fs::remove(sansPath);
    ASSERT_TRUE(mController->repairFontWithID(sans, serifPath, false));
    ASSERT_TRUE(QueueEmpty());
    ASSERT_EQ((std::vector<std::string>{"FontDoesNotMatchAlertTitle"}), SheetTitles());
    EXPECT_EQ((std::vector<TUInt32>{sans}), mWindow->mismatched);
    EXPECT_EQ(sansPath, PathOf(sans));
}

TEST_F(RepairRealAgentTest, AFontAlreadyPresentGetsTheDuplicateSheetAtEachSingleRepair)
{
    // The same two faces twice, in two folders: a missing copy pointed at
    // the other copy's file cannot take it.
    const auto first = AddInPlace({"DejaVuSans.ttf", "DejaVuSerif.ttf"});
    const auto second = AddInPlace({"DejaVuSans.ttf", "DejaVuSerif.ttf"});
    const TUInt32 sans = first.at("DejaVuSans.ttf");
    // Adding the same faces from a second folder must have made separate fonts; otherwise there
    // would be no other copy to collide with.
    ASSERT_NE(sans, second.at("DejaVuSans.ttf"));
    const std::string otherSans = PathOf(second.at("DejaVuSans.ttf"));
    fs::remove(PathOf(sans));
    // The queue empties between the rounds, so the second repair is a new one, and its sheet must
    // not be held back because the first was already shown.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(mController->repairFontWithID(sans, otherSans, false));
        ASSERT_TRUE(QueueEmpty());
    }
    EXPECT_EQ((std::vector<std::string>{"DuplicateFontAlertTitle", "DuplicateFontAlertTitle"}), SheetTitles());
}

TEST_F(RepairRealAgentTest, AFolderRepairAskedWithAFailingSingleOneIsQueuedAndAnswers)
{
    const auto ids = AddInPlace({"DejaVuSans.ttf", "DejaVuSerif.ttf"});
    const TUInt32 sans = ids.at("DejaVuSans.ttf");
    const std::string sansPath = PathOf(sans);
    fs::remove(sansPath);
    // The file given for the sans face is the serif's: the single repair
    // fails; the search of that file's folder is asked all the same.
    const std::string serifMoved = MoveAway(PathOf(ids.at("DejaVuSerif.ttf")));
    // The folder search takes its library from the window's selection, so the one holding both
    // fonts is selected here.
    mWindow->selected = std::make_shared<WorkgroupProxy>();
    mWindow->selected->setWorkgroupID(mLibrary);
    const auto done = Observe(Operation::kNotification_OperationDone);
    ASSERT_TRUE(mController->repairFontWithID(sans, serifMoved, true));
    // One operation for the single repair and one for the folder, both queued before either has
    // answered.
    EXPECT_EQ(2u, OperationQueue::sharedInstance()->operationArray().size());
    ASSERT_TRUE(QueueEmpty());
    // Both operations must report done, the failed one included. The sheet checks that follow then
    // show that the folder search added no sheet of its own.
    ASSERT_TRUE(TurnUntil([&] { return done->size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"FontDoesNotMatchAlertTitle"}), SheetTitles());
    EXPECT_EQ((std::vector<TUInt32>{sans}), mWindow->mismatched);
    EXPECT_EQ(sansPath, PathOf(sans));
}

namespace
{
// Uses the fake agent and holds both repair actions, so the operations stay queued while a test
// reads what was sent and chooses when, and with what, each is answered.
class RepairRequestTest : public LibraryCommandTest
{
protected:
    void SetUp() override
    {
        LibraryCommandTest::SetUp();
        mWindow = std::make_shared<RepairWindow>();
        GMainWindowContext::Install(mWindow);
        mAgent.Hold(kRepairOne);
        mAgent.Hold(kRepairAll);
    }
    std::shared_ptr<RepairWindow> mWindow;
};
}  // namespace

TEST_F(RepairRequestTest, AutorepairAlsoSearchesTheFilesFolderForTheSelectedLibrary)
{
    const std::string file = WriteFile("Found.ttf");
    struct SCase
    {
        const char* name;
        TUInt32 selected;  // 0 for none
    };
    const SCase cases[] = {{"no library selected", 0}, {"a library selected", kLocal}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The window is shared by the cases, so the selection is cleared before each one.
        mWindow->selected = nullptr;
        if (c.selected != 0)
        {
            mWindow->selected = std::make_shared<WorkgroupProxy>();
            mWindow->selected->setWorkgroupID(c.selected);
        }
        ASSERT_TRUE(mController->repairFontWithID(31, file, true));
        EXPECT_EQ(2u, OperationQueue::sharedInstance()->operationArray().size());
        const GKVMessage one = TakeRequest(kRepairOne);
        std::vector<TUInt32> fontIDs;
        std::vector<std::string> paths;
        EXPECT_EQ(0u, one.GetMessageDataValue("fontIDs", fontIDs));
        EXPECT_EQ(0u, one.GetMessageDataValue("paths", paths));
        EXPECT_EQ((std::vector<TUInt32>{31}), fontIDs);
        EXPECT_EQ((std::vector<std::string>{file}), paths);
        const GKVMessage all = TakeRequest(kRepairAll);
        // Starts at a value neither case expects. With no library selected the message must really
        // carry 0; a value left unread would show as 99.
        TUInt32 workgroupID = 99;
        std::string folder;
        EXPECT_EQ(0u, all.GetMessageDataValue("workgroupID", workgroupID));
        EXPECT_EQ(0u, all.GetMessageDataValue("path", folder));
        EXPECT_EQ(c.selected, workgroupID);
        EXPECT_EQ(fs::path(file).parent_path().string(), folder);
        // Both are answered before the next round. Left queued, they would make the next count 4
        // instead of 2.
        Finish(one, {});
        Finish(all, {});
        ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }));
    }
    // Without autorepair, or for a file with no folder part, one request.
    ASSERT_TRUE(mController->repairFontWithID(31, file, false));
    // "Loose.ttf" has an empty parent path, so there is no folder to search even though autorepair
    // is on.
    ASSERT_TRUE(mController->repairFontWithID(31, "Loose.ttf", true));
    EXPECT_EQ(2u, OperationQueue::sharedInstance()->operationArray().size());
    // The requests of the loop were taken, so the two held now are the ones just asked. Waiting
    // for them first gives the count below its meaning.
    EXPECT_TRUE(mAgent.WaitForHeld(kRepairOne, 2, 5000));
    // Two in total, one from each case of the loop: neither of the last two calls asked for a
    // folder repair.
    EXPECT_EQ(2u, mAgent.GetReceivedWithAction(kRepairAll).size());
}

TEST_F(RepairRequestTest, AFolderRepairStillAnswersAfterTheSingleRepairFailed)
{
    const std::string file = WriteFile("Found.ttf");
    const auto done = Observe(Operation::kNotification_OperationDone);
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    ASSERT_TRUE(mController->repairFontWithID(31, file, true));
    ASSERT_EQ(2u, OperationQueue::sharedInstance()->operationArray().size());
    const GKVMessage one = TakeRequest(kRepairOne);
    const GKVMessage all = TakeRequest(kRepairAll);
    (void)mAgent.SendReply(GKVReplyMessage(one, FM_REGISTERED_ERROR_CODE(GShapeforgeResults, kRepairFailed)));
    // The failed repair reports both an error and its end; waiting for the two together settles
    // the counts before the queue is looked at.
    ASSERT_TRUE(TurnUntil([&] { return done->size() == 1 && errors->size() == 1; }));
    // The failure is the single repair's alone: the folder repair waits on.
    EXPECT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());
    Finish(all, {});
    ASSERT_TRUE(TurnUntil([&] { return done->size() == 2; }));
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
    // Still one error after both have ended, so the folder repair finished without taking over the
    // other's failure.
    EXPECT_EQ(1u, errors->size());
}
