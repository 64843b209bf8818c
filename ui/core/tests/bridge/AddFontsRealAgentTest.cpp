// Adding fonts and editing the library against the real Typewarden in the
// test's sandbox, with the Debian fonts: what the agent reports and what
// the database holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "GOrchidraSdk.h"
#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteResultset.h"
#include "IMainWindowContext.h"
#include "LibraryProxies.h"
#include "OperationQueue.h"
#include "OrchidraSchemaTestSupport.h"
#include "GSqliteDatabaseConnMgr.h"
#include "FontProxies.h"
#include "OrchidraFacadeWrapper.h"
#include "UiTestSupport.h"

namespace
{
namespace fs = std::filesystem;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Each test gets its own agent process, its own controller and a new, empty library, so counts
// taken per library start from 0. Adds are followed through their end notice and other commands
// through the operation queue; after that the test asks the database directly. A machine without
// the DejaVu fonts skips the tests, and TearDown runs even then, with the members still unset.
class AddFontsRealAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        if (!fs::is_directory(kDejaVu))
            GTEST_SKIP() << "no DejaVu fonts";
        // Being static, this runs once in the process and later tests reuse its result: a start
        // that failed for the first test fails the assertion below for the others too.
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        // Run as root, the agent meets a file's mode as a user does.
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartServiceAsItsOwner());
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        auto library = std::make_shared<WorkgroupProxy>();
        // The counter keeps library names apart between the tests of one process.
        library->setName("Added " + std::to_string(++sLibraries));
        CoreAgentController::TError error;
        ASSERT_TRUE(mController->addANewLibrary(library, 3, &error)) << (error ? error->code : 0);
        // The command writes the new library's id into the proxy it was given. The check for 0
        // matters, since the adds and counts below all use this id.
        mLibrary = library->workgroupID();
        ASSERT_NE(0u, mLibrary);
    }
    void TearDown() override
    {
        // The order matters: the controller goes first, while its agent still runs, then the
        // queue, then the agent. The agent is waited for, so that it has ended before a next test
        // starts its own.
        mController.reset();
        OperationQueue::prepareToBeDeallocated();
        // The pointer is null when SetUp skipped or failed early, and an agent that has already
        // ended must not be signalled.
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        mAgent.reset();
        UiServicesTest::TearDown();
    }

    // A copy of the DejaVu folder with a cut TTF and a text file in it.
    static std::string DamagedDejaVuFolder()
    {
        const fs::path folder = fs::path(FmTestMakeTempFolder("dejavu")) / "DejaVu";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(kDejaVu))
            if (entry.path().extension() == ".ttf")
                fs::copy_file(entry.path(), folder / entry.path().filename());
        std::ifstream whole(std::string(kDejaVu) + "/DejaVuSans.ttf", std::ios::binary);
        // The first 4096 bytes keep the start of a real font and lose the rest, so the file looks
        // like a TTF by name and opening bytes but cannot be read whole.
        std::string head(4096, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        // The unnamed stream closes at the end of the statement, so the bytes are written out
        // before the agent is pointed at the folder.
        std::ofstream(folder / "Truncated.ttf", std::ios::binary) << head;
        std::ofstream(folder / "ReadMe.txt") << "These are the DejaVu fonts.\n";
        return folder.string();
    }

    // Turns the main thread until the add reports its end. On a timeout the expectation fails but
    // the test goes on with an empty notification, which is why callers assert userInfo before
    // they read from it.
    GNotification AddAndWait(const std::string& folder, std::optional<TUInt32> setID)
    {
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mController->addFontFiles({folder}, mLibrary, setID, 2, false, true);
        EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        // The observer is taken off again so that a second add in the same test is not also
        // recorded in this call's list.
        GNotificationCenter::Default().RemoveObserver(this, AddFontOperation::kNotification_FontAddingDone, nullptr);
        return done->empty() ? GNotification() : done->front();
    }

    // Asks the facade for the sets of this test's library only. One column is enough, as just the
    // rows are counted.
    size_t TopLevelSets()
    {
        GSqliteResultset rows;
        GSqliteQuery::SDataColumnSpec id;
        id.strColumnId = GOrchidraColumnID::GetSetIdColumnName();
        EXPECT_EQ(0u, mController->facadeWrapper()->data->GetTopLevelSets(rows, {mLibrary}, {id}));
        return rows.GetRowCount();
    }

    // One number the database answers now, on this thread's connection.
    static long long Number(const std::string& sql)
    {
        // Without a connection the answer is -1, which no count can be. A test expecting 0 rows
        // therefore fails and does not pass by accident.
        boost::shared_ptr<GSqliteDatabase> db;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
        return db ? QueryNumber(*db, sql) : -1;
    }
    // An empty queue answers at once, so this suits commands that have queued their operation by
    // the time they return. Adding files hands over from another thread and needs the end notice
    // instead.
    bool TasksDone()
    {
        return TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 60000);
    }

    // Shared by all tests of the class, because a new fixture object is made for each test and a
    // plain member would start at 0 again.
    static inline int sLibraries = 0;
    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<CoreAgentController> mController;
    TUInt32 mLibrary = 0;
};
}  // namespace

// What the user is told of each file an add leaves out: a cut EB Garamond
// (read no face from), a text file, an empty ".ttf", a sub-folder this user
// may not read, and a text file chosen alone; the readable faces still come
// in, and a damaged file is never added, not even when asked for where it is.
TEST_F(AddFontsRealAgentTest, EveryFileLeftOutIsToldWithItsReasonAndNoneIsAddedUntitled)
{
    const char* const kGaramond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Italic.otf";
    if (!fs::exists(kGaramond))
        GTEST_SKIP() << "no EB Garamond";
    const fs::path folder = fs::path(FmTestMakeTempFolder("mixed")) / "Mixed";
    fs::create_directories(folder / "Locked");
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"})
        fs::copy_file(fs::path(kDejaVu) / name, folder / name);
    // A sound font lies in the locked folder on purpose: were the folder read after all, the first
    // case would add three faces and not two.
    fs::copy_file(fs::path(kDejaVu) / "DejaVuSansMono.ttf", folder / "Locked" / "DejaVuSansMono.ttf");
    std::ifstream whole(kGaramond, std::ios::binary);
    std::string head(4096, '\0');
    whole.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(folder / "EBGaramond08-Italic.otf", std::ios::binary) << head;
    std::ofstream(folder / "ReadMe.txt") << "These are the DejaVu fonts.\n";
    std::ofstream(folder / "Empty.ttf").close();
    // The permissions go last, since the copy into the folder above would fail once it is closed.
    fs::permissions(folder / "Locked", fs::perms::none);

    struct SLeftOut
    {
        std::string file;
        std::string reason;
    };
    struct SCase
    {
        const char* what;
        std::vector<std::string> paths;
        TSInt32 location;
        bool addCorrupt;
        std::vector<SLeftOut> leftOut;  // in file-name order
        size_t added;
    };
    const std::string cut = (folder / "EBGaramond08-Italic.otf").string();
    // The cases run in order against one library. The folder holds two sound fonts and four
    // entries to refuse; the second case picks out the text file and the third the cut font, with
    // the corrupt flag set and location 0, and both must add nothing.
    const SCase cases[] = {
        {"the folder into the vault",
         {folder.string()},
         2,
         false,
         {{"EBGaramond08-Italic.otf", "CorruptFont"},
          {"Empty.ttf", "NotAFontFile"},
          {"Locked", "FileNotReadable"},
          {"ReadMe.txt", "NotAFontFile"}},
         2},
        {"a text file alone", {(folder / "ReadMe.txt").string()}, 2, false, {{"ReadMe.txt", "NotAFontFile"}}, 0},
        {"the cut font where it is, as the problem sheet's button asks",
         {cut},
         0,
         true,
         {{"EBGaramond08-Italic.otf", "CorruptFont"}},
         0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mController->addFontFiles(c.paths, mLibrary, std::nullopt, c.location, c.addCorrupt, false);
        ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        // Each round removes its observer, so that a round's list holds that round's notice alone.
        GNotificationCenter::Default().RemoveObserver(this, AddFontOperation::kNotification_FontAddingDone, nullptr);
        const GDictionaryPtr report = done->front().userInfo;
        ASSERT_TRUE(report);
        std::vector<std::pair<std::string, std::string>> told;
        for (const GDictValue& row : *report->Get(AddFontOperation::kNotification_CorruptFonts)->GetArray())
        {
            const GDictionaryPtr record = row.GetDictionary();
            // Only the last part of the path is compared, as the temporary folder's name changes;
            // for the unreadable folder that part is the folder's own name, Locked.
            told.emplace_back(fs::path(record->GetString(AddFontOperation::kOriginalFontKey)).filename().string(),
                              record->GetString(AddFontOperation::kReasonKey));
            // Nothing of these can be added where it lies: no face of the cut
            // font was read.
            EXPECT_FALSE(record->GetBool(AddFontOperation::kCanAddInPlaceKey)) << told.back().first;
        }
        // Sorting makes the comparison independent of the order in which the agent walks the
        // folder. The expected lists must then be written in plain character order, where
        // "EBGaramond08" comes before "Empty" because capital B sorts before small m.
        std::sort(told.begin(), told.end());
        std::vector<std::pair<std::string, std::string>> expected;
        for (const SLeftOut& each : c.leftOut)
            expected.emplace_back(each.file, each.reason);
        EXPECT_EQ(expected, told);
        EXPECT_EQ(c.added, report->Get(AddFontOperation::kNotification_AddedFontIDs)->GetArray()->size());
        // The wizard's words for the same report say how many fonts came in,
        // then name each file left out.
        const std::string text = AddFontOperation::notAddedText(report);
        // This test loads no English strings, so the text is built from the keys themselves. A
        // find result of 0 means the text begins with that key: None when nothing came in, Format
        // when something did.
        EXPECT_EQ(0u, text.find(c.added == 0 ? "FontsAddedNone " : "FontsAddedFormat ")) << text;
        for (const SLeftOut& each : c.leftOut)
            EXPECT_NE(std::string::npos, text.find(each.file + ": " + each.reason)) << text;
        EXPECT_TRUE(mAlerts->Shown().empty());
    }
    // The report could be right while the database is not, so this looks for a face stored under
    // the cut file's name or with a version of -1, in any library.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFace WHERE font_version = '-1' OR postscript_name = "
                        "'EBGaramond08-Italic.otf'"));
    // The total over all three cases is still the two DejaVu faces of the first one.
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(mLibrary)));
    // Opens the locked folder again so that the temporary files can be removed.
    fs::permissions(folder / "Locked", fs::perms::owner_all);
}

// The words of an add count what happened: faces new to the library, faces
// it already held (also held as a copy under another file name), and files
// refused, each with its number.
TEST_F(AddFontsRealAgentTest, TheWordsOfAnAddCountAddedHeldAndRefusedApart)
{
    // Here the sentences themselves are compared, singular and plural included, so the English
    // strings must be loaded before the first add.
    mStrings->LoadEnglish();
    const fs::path folder = fs::path(FmTestMakeTempFolder("held"));
    fs::create_directories(folder / "First");
    fs::create_directories(folder / "Again");
    fs::create_directories(folder / "Mixed");
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"})
    {
        fs::copy_file(fs::path(kDejaVu) / name, folder / "First" / name);
        // The same bytes under another name: the agent has to know the face by its content, since
        // a check by file name would count it as new.
        fs::copy_file(fs::path(kDejaVu) / name, folder / "Again" / (std::string("Copy of ") + name));
    }
    std::ofstream(folder / "Again" / "ReadMe.txt") << "These are the DejaVu fonts.\n";
    // One face the library already holds from the first case, DejaVuSans, and two new to it.
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"})
        fs::copy_file(fs::path(kDejaVu) / name, folder / "Mixed" / name);
    std::ofstream(folder / "Mixed" / "Empty.ttf").close();
    std::ofstream(folder / "Mixed" / "Notes.txt") << "notes\n";

    struct SCase
    {
        const char* what;
        std::string folder;
        std::string words;
    };
    // The order is part of the test, as each case builds on what the earlier ones left in the
    // library. The first adds 2 faces. The second finds those 2 held and refuses ReadMe.txt. The
    // third adds Mono and Serif, finds Sans held and refuses Empty.ttf and Notes.txt.
    const SCase cases[] = {
        {"a first add", "First", "2 fonts were added. Every file was added."},
        {"a re-add of the same faces under other names", "Again",
         "No fonts were added. 2 fonts were already in the library. 1 file was not added."},
        {"new and held faces together", "Mixed",
         "2 fonts were added. 1 font was already in the library. 2 files were not added."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mController->addFontFiles({(folder / c.folder).string()}, mLibrary, std::nullopt, 2, false, false);
        ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        GNotificationCenter::Default().RemoveObserver(this, AddFontOperation::kNotification_FontAddingDone, nullptr);
        const GDictionaryPtr report = done->front().userInfo;
        ASSERT_TRUE(report);
        // The two texts are joined with a space to make the whole sentence. With nothing refused,
        // the second one reads "Every file was added." and is not empty.
        EXPECT_EQ(c.words, AddFontOperation::addedText(report) + " " + AddFontOperation::refusedText(report))
            << AddFontOperation::notAddedText(report);
    }
    // Two faces from the first case and two from the third; the held ones made no second row.
    EXPECT_EQ(4, Number("SELECT COUNT(*) FROM FontFaceWorkgroup WHERE FontWorkgroup_id = " + std::to_string(mLibrary)));
}

// A Type 1 folder as URW ships it, each .t1 beside its .afm, with a text
// file and a metrics file whose font is not there: only those two are not
// added, in the words and in the list of files left out.
TEST_F(AddFontsRealAgentTest, MetricsFilesBesideTheirType1FontsAreNoFilesLeftOut)
{
    mStrings->LoadEnglish();
    const fs::path urw = "/usr/share/fonts/type1/urw-base35";
    const char* const kFaces[] = {"C059-Roman", "C059-Bold", "NimbusSans-Regular", "NimbusMonoPS-Regular",
                                  "URWBookman-Light"};
    const fs::path folder = fs::path(FmTestMakeTempFolder("type1")) / "URW";
    fs::create_directories(folder);
    for (const char* face : kFaces)
        for (const char* extension : {".t1", ".afm"})
        {
            // Each font is copied with its metrics file, and one missing file skips the whole
            // test, since the counts below hold only for the full set of five pairs.
            const fs::path file = urw / (std::string(face) + extension);
            if (!fs::exists(file))
                GTEST_SKIP() << file << " is not installed";
            fs::copy_file(file, folder / file.filename());
        }
    if (!fs::exists(urw / "P052-Roman.afm"))
        GTEST_SKIP() << "no P052 metrics";
    // This metrics file comes without its .t1, so it belongs to no font in the folder and has to
    // be told as left out.
    fs::copy_file(urw / "P052-Roman.afm", folder / "P052-Roman.afm");
    std::ofstream(folder / "ReadMe.txt") << "These are the URW fonts.\n";

    const GNotification done = AddAndWait(folder.string(), std::nullopt);
    const GDictionaryPtr report = done.userInfo;
    ASSERT_TRUE(report);
    // The folder holds 12 files: five pairs, the lone .afm and the text file. The five matched
    // .afm files appear in neither number, so the 5 added and 2 refused do not sum to 12.
    EXPECT_EQ("5 fonts were added. 2 files were not added.",
              AddFontOperation::addedText(report) + " " + AddFontOperation::refusedText(report))
        << AddFontOperation::notAddedText(report);
    std::vector<std::string> told;
    for (const GDictValue& row : *report->Get(AddFontOperation::kNotification_CorruptFonts)->GetArray())
        told.push_back(
            fs::path(row.GetDictionary()->GetString(AddFontOperation::kOriginalFontKey)).filename().string());
    std::sort(told.begin(), told.end());
    EXPECT_EQ((std::vector<std::string>{"P052-Roman.afm", "ReadMe.txt"}), told);
}

TEST_F(AddFontsRealAgentTest, AnAddIntoASetMakesNoTopLevelSet)
{
    auto set = std::make_shared<SetProxy>();
    set->setName("Target");
    int called = 0;
    CoreAgentController::TError error;
    ASSERT_TRUE(mController->addAStaticTopLevelSet(
        set, mLibrary, {}, [&](const std::shared_ptr<SetProxy>&) { ++called; }, &error));
    // The callback marks the end of the task, and only then is the set's id filled in; the add
    // below needs that id.
    ASSERT_TRUE(TurnUntil([&] { return called == 1; }, 30000));
    ASSERT_NE(0u, set->coreAgentID());
    EXPECT_EQ(mLibrary, set->parentWorkgroupID());
    // The library is new, so this set is its only one. The count is asserted here to give the
    // check after the add a known starting point.
    ASSERT_EQ(1u, TopLevelSets());

    const GNotification done = AddAndWait(DamagedDejaVuFolder(), set->coreAgentID());
    ASSERT_TRUE(done.userInfo);
    EXPECT_EQ(set->coreAgentID(), done.userInfo->GetUInt32(AddFontOperation::kNotification_TheSetID));
    // Still one: the fonts went into the set named by its id, and the add made no further set for
    // the folder.
    EXPECT_EQ(1u, TopLevelSets());
    EXPECT_TRUE(mController->setHasChildren(set, &error) == false);
    // False could also be the answer of a failed query; the empty error shows that the set really
    // was found to have no children.
    EXPECT_FALSE(error);
}

// One library is taken through rename, set creation, adding, removal and deletion, each step
// resting on the state left by the one before. The renames are read back as soon as the call
// returns; the other steps run as tasks, so the queue must be empty before the database is asked.
TEST_F(AddFontsRealAgentTest, TheDatabaseAfterTheEditingCommands)
{
    const GNotification done = AddAndWait(DamagedDejaVuFolder(), std::nullopt);
    ASSERT_TRUE(done.userInfo);
    std::vector<TUInt32> added;
    for (const GDictValue& id : *done.userInfo->Get(AddFontOperation::kNotification_AddedFontIDs)->GetArray())
        added.push_back(id.GetUInt32());
    // The steps below use the first three ids, so fewer would read past the end of the list.
    ASSERT_GE(added.size(), 3u);
    const std::string library = std::to_string(mLibrary);
    CoreAgentController::TError error;

    // A fresh proxy with just the id and the new name is enough: the library is found by its id.
    auto renamed = std::make_shared<WorkgroupProxy>();
    renamed->setWorkgroupID(mLibrary);
    renamed->setName("Renamed library");
    ASSERT_TRUE(mController->renameLibrary(renamed, &error));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontWorkgroup WHERE id = " + library + " AND name = 'Renamed library'"));

    auto set = std::make_shared<SetProxy>();
    set->setName("Chosen");
    // The set starts with one font and without a callback, so the end of the task is seen through
    // the queue.
    ASSERT_TRUE(mController->addAStaticTopLevelSet(set, mLibrary, {added[0]}, nullptr, &error));
    ASSERT_TRUE(TasksDone());
    // Read only after the task has ended, because the id is put into the proxy while it runs.
    const std::string setID = std::to_string(set->coreAgentID());
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontSet WHERE id = " + setID + " AND workgroup_id = " + library));
    set->setName("Chosen again");
    ASSERT_TRUE(mController->renameSet(set, &error));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontSet WHERE id = " + setID + " AND name = 'Chosen again'"));

    // Duplicates are sent as given; the set holds each font once.
    ASSERT_TRUE(mController->addFontIds({added[1], added[2], added[1]}, set, &error));
    ASSERT_TRUE(TasksDone());
    // One font from the creation plus two different ones from a list of three makes 3 rows, not 4.
    EXPECT_EQ(3, Number("SELECT COUNT(*) FROM FontFaceSet WHERE FontSet_id = " + setID));
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(added[1]);
    // Naming a set limits the deletion to it: the set goes from 3 fonts to 2, while the font's row
    // for the library stays, as the two counts below check.
    ASSERT_TRUE(mController->deleteFonts(std::vector<std::shared_ptr<FontProxy>>{font},
                                         std::vector<std::shared_ptr<SetProxy>>{set}, &error));
    ASSERT_TRUE(TasksDone());
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM FontFaceSet WHERE FontSet_id = " + setID));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontFaceWorkgroup WHERE FontFace_id = " + std::to_string(added[1]) +
                        " AND FontWorkgroup_id = " + library));

    ASSERT_TRUE(mController->deleteSets({set}, &error));
    ASSERT_TRUE(TasksDone());
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontSet WHERE id = " + setID));
    // The library goes last, since the steps above need it; the proxy used for the rename serves
    // again, as it carries the id.
    ASSERT_TRUE(mController->deleteLibrary(renamed, &error));
    ASSERT_TRUE(TasksDone());
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontWorkgroup WHERE id = " + library));
    // Checked once at the end, this covers the whole run: no step may have raised an alert, the
    // add with its damaged file included.
    EXPECT_TRUE(mAlerts->Shown().empty());
}
