// The export engine: names and folders, permission, set trees, the
// missing-font report, stopping, and the two handlers' replies.

#include "../assets/AssetTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FcAgentInProcess.h"
#include "FmTestWait.h"
#include "GFile.h"
#include "GKVControlMessages.h"
#include "GOrchidraExportFonts.h"
#include "GTaskThread.h"

namespace
{
typedef GOrchidraExportFonts E;

// 09:05:07 GMT on 9 March 2017.
GDateTime NinthOfMarch2017()
{
    // Zeroes the fields not set below. The month counts from 1, so 3 is March.
    SDateTime when = {};
    when.nYear = 2017;
    when.nMonth = 3;
    when.nDay = 9;
    when.nHour = 9;
    when.nMinute = 5;
    when.nSecond = 7;
    return GDateTime(when);
}

// An engine on a task thread of the test's own (a stop is the test's to set).
class FcTestEngine : public GOrchidraExportFonts
{
public:
    // The engine borrows the thread and does not own it, so the thread has to outlive the engine.
    explicit FcTestEngine(GTaskThread* thread) : mThread(thread) {}
    // The engine asks here for the thread it runs on. Handing back the test's thread lets StopTask
    // on that thread reach an engine called directly from the test body.
    GTaskThread* GetCurrentTaskThread() override { return mThread; }
    GTaskThread* mThread;
};

// Runs the engine without an agent or messages. Each test gets a task thread with a handler, a
// destination path and a fixed clock on top of what the asset fixture sets up.
class FcExportTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        FcAssetTest::SetUp();
        mThread = std::make_unique<GTaskThread>(mTaskManager);
        ASSERT_EQ(0u, mThread->SetTaskHandler(std::make_shared<FcTestTask>("export-test")));
        // Just the temporary parent is made here. The Fonts folder is left for the export to
        // create, so a test can tell that a refused request wrote nothing by checking that the
        // folder is absent.
        mDestination = FmTestMakeTempFolder("export") + "/Fonts";
        // The fixed time makes the name of the missing-font report predictable. The source is set
        // on the class and not on one engine, so TearDown has to put the default back or later
        // tests would see this clock.
        GOrchidraExportFonts::SetDateTimeSource([] { return NinthOfMarch2017(); });
    }
    void TearDown() override
    {
        GOrchidraExportFonts::SetDateTimeSource(GOrchidraExportFonts::TDateTimeSource());
        mThread->ClearTaskHandler();
        FcAssetTest::TearDown();
    }
    // Faces first..last in the vault, family "DejaVu Sans".
    void AddVaultFaces(int first, int last)
    {
        // The asset ID is ten times the face ID: face 2 has asset 20 and the file Face2.ttf. Tests
        // that look up an asset by number rely on this.
        for (int id = first; id <= last; ++id)
            AddVaultFace(id, id * 10, "Face" + std::to_string(id) + ".ttf");
    }
    // The result is the engine's error code, 0 for success. The engine is destroyed on return and
    // its references go with it, so a test that checks retained files or the current font must
    // make its own engine.
    TUInt32 Export(const std::vector<TUInt32>& fonts, const std::vector<TUInt32>& sets, TUInt32 library = 0,
                   bool ignoreUnavailable = false)
    {
        FcTestEngine engine(mThread.get());
        return engine.ExportFonts(fonts, sets, {}, library, GFileSystemSpec(mDestination), ignoreUnavailable);
    }

    // Declared before mThread, which is constructed from it. Members are destroyed in reverse
    // order, so the thread goes first and the manager outlives it.
    GTaskManager mTaskManager;
    std::unique_ptr<GTaskThread> mThread;
    std::string mDestination;
};
}  // namespace

TEST(GOrchidraExportFontsNamingTest, FolderNamesAreCleanedAndMadeUnique)
{
    // Each forbidden character becomes one underscore, with no merging of neighbours: the last
    // three of "x<y>z|?*" give three. A dot at either end is replaced too, but in "Fonts. " the
    // space is dropped and the dot before it stays. A name of spaces alone becomes empty, and the
    // bytes of a non-ASCII letter pass through unchanged.
    const std::pair<const char*, const char*> cleaned[] = {
        {"Fonts/Old", "Fonts_Old"}, {"A:B", "A_B"},       {"Fonts.", "Fonts_"},     {".Fonts", "_Fonts"},
        {"Fonts. ", "Fonts."},      {"   ", ""},          {"a\"b[c]d;e=f,g", "a_b_c_d_e_f_g"},
        {"x<y>z|?*", "x_y_z___"},   {"S\xC3\xA4ns", "S\xC3\xA4ns"},
    };
    for (const auto& c : cleaned)
        EXPECT_EQ(c.second, E::CleanUpFolderNameChars(c.first)) << c.first;

    const std::string root = FmTestMakeTempFolder("names");
    // Names in a row are created in order under one parent. "A:B" and "A/B" both clean to "A_B",
    // so the second gets "_1". Sans and SANS clash although each keeps its own case, while the two
    // spellings with a non-ASCII letter do not, so case is ignored for ASCII letters alone. In the
    // last row "Sans_1" is already taken by a real name, so the second "Sans" moves on to "_2".
    const struct
    {
        std::vector<std::string> names;
        std::vector<std::string> folders;
    } siblings[] = {
        {{"A:B", "A/B"}, {"A_B", "A_B_1"}},
        {{"Sans", "SANS"}, {"Sans", "SANS_1"}},
        {{"S\xC3\xA4ns", "S\xC3\x84NS"}, {"S\xC3\xA4ns", "S\xC3\x84NS"}},
        {{"Sans", "Sans_1", "Sans"}, {"Sans", "Sans_1", "Sans_2"}},
    };
    int row = 0;
    for (const auto& s : siblings)
    {
        // The set carries the names already used from one call to the next. Each row starts with
        // an empty set and its own parent, so rows cannot affect each other's suffixes.
        E::TNameSet names;
        const std::string parent = root + "/" + std::to_string(row++);
        for (size_t i = 0; i < s.names.size(); ++i)
        {
            // CreateSetFolder takes the parent in this argument and turns it into the new folder.
            // It is rebuilt on each pass, otherwise the second name would be nested inside the
            // first.
            GFileSystemSpec folder(parent);
            ASSERT_EQ(0u, E::CreateSetFolder(folder, s.names[i], names));
            EXPECT_EQ(parent + "/" + s.folders[i], folder.GetFullPath());
            EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(folder));
        }
    }
    E::TNameSet names;
    GFileSystemSpec folder(root);
    // The name cleans to nothing, so no folder can be made from it. The path passed in must stay
    // as it was, not half changed.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, E::CreateSetFolder(folder, "   ", names));
    EXPECT_EQ(root, folder.GetFullPath());

    // A second main file of the same name goes to the sibling "_1", then "_2".
    E::TNameSet exported;
    // Neither path exists on disk, so the names in the set are what rule out Arial and Arial_1.
    // The second entry is in capitals and still counts as the same file name.
    ASSERT_EQ(0u, E::InsertNameIntoSet(exported, root + "/Arial/Arial.ttf"));
    ASSERT_EQ(0u, E::InsertNameIntoSet(exported, root + "/Arial_1/ARIAL.TTF"));
    GFileSystemSpec sibling;
    ASSERT_EQ(0u, E::FindFolderForDupFilename("Arial.ttf", exported, GFileSystemSpec(root + "/Arial"), sibling));
    EXPECT_EQ(root + "/Arial_2", sibling.GetFullPath());

    // A file or a link at a folder's path is never used as the folder.
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(kDejaVuSans), GFileSystemSpec(root + "/file")));
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, E::CreateFolder(GFileSystemSpec(root + "/file")));
    // The link leads to a real directory, so a check that followed it would take it for a usable
    // folder.
    ASSERT_EQ(0, symlink("/tmp", (root + "/link").c_str()));
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, E::CreateFolder(GFileSystemSpec(root + "/link")));
    EXPECT_EQ(0u, E::CreateFolder(GFileSystemSpec(root + "/new/deep")));

    // Numbers are not padded: month 03 is written as 3 and 09:05:07 as 9_5_7.
    EXPECT_EQ("MissingFonts-2017_3_9-9_5_7.txt", E::MissingFontReportName(NinthOfMarch2017()));
}

TEST_F(FcExportTest, FamilyFoldersHoldTheFontsAndReexportsReuseOnlyIdenticalFiles)
{
    AddVaultFaces(1, 3);
    const struct
    {
        const char* family;
        const char* folder;
    } families[] = {{".Mono", "Mono"}, {"#Mono", "Mono"}, {"", "--"}, {"#.#A", "#A"}, {"Sans/Serif", "Sans_Serif"}};
    // One family row is renamed again and again. Leading dots and hashes are dropped, but not
    // without limit: "#.#A" loses its first two characters and keeps the second hash. An empty
    // name becomes "--". ".Mono" and "#Mono" give the same folder, which is reused and not
    // numbered.
    for (const auto& f : families)
    {
        // EscapeString supplies the quotes around the value, as the statement adds none.
        Exec("UPDATE FontFamily SET value = " + GSqliteDatabase::EscapeString(f.family) + " WHERE id = 1");
        GFileSystemSpec folder;
        ASSERT_EQ(0u, E::CreateFamilyNameFolder(mDb, 1, GFileSystemSpec(mDestination), folder));
        EXPECT_EQ(mDestination + "/" + f.folder, folder.GetFullPath()) << f.family;
    }
    // The exports below take their folder name from this row, so the name has to be back before
    // they run.
    Exec("UPDATE FontFamily SET value = 'DejaVu Sans' WHERE id = 1");

    ASSERT_EQ(0u, Export({1, 2, 3}, {}));
    // Five folders are expected: the loop left four, since two families shared Mono, and the
    // export added DejaVu Sans. Just the counts are compared, so the order of the list does not
    // matter.
    EXPECT_EQ((std::vector<std::string>{"DejaVu Sans", "Mono", "--", "#A", "Sans_Serif"}).size(),
              FmTestFolderNames(mDestination).size());
    EXPECT_EQ((std::vector<std::string>{"Face1.ttf", "Face2.ttf", "Face3.ttf"}),
              FmTestFolderNames(mDestination + "/DejaVu Sans"));
    // Again: the identical files count as written, nothing is added.
    ASSERT_EQ(0u, Export({1, 2}, {}));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(mDestination + "/DejaVu Sans_1")));
    // A different file under the same name goes beside it, never over it.
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(GFileSystemSpec(mDestination + "/DejaVu Sans/Face1.ttf")));
    // Puts the bold font under the name of the regular one: same name, different bytes.
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(kDejaVuSansBold),
                                            GFileSystemSpec(mDestination + "/DejaVu Sans/Face1.ttf")));
    ASSERT_EQ(0u, Export({1}, {}));
    // The clash moves the font to a sibling of the family folder, and the file keeps its own name.
    EXPECT_EQ((std::vector<std::string>{"Face1.ttf"}), FmTestFolderNames(mDestination + "/DejaVu Sans_1"));
    std::vector<TByte> kept, bold;
    GFile::Read(GFileSystemSpec(mDestination + "/DejaVu Sans/Face1.ttf"), kept);
    GFile::Read(GFileSystemSpec(kDejaVuSansBold), bold);
    // The bytes in the first folder are still the bold font's, so the export left the existing
    // file alone.
    EXPECT_EQ(bold, kept);
}

TEST_F(FcExportTest, SetTreesBecomeFolderTrees)
{
    AddVaultFaces(1, 4);
    // The arguments are the set, its library, its parent (0 for a top-level set) and its name.
    // AddToSet takes the face first and then the set. The tree is Top with two sets named Child,
    // the first of which holds Grandchild; Other and Empty stand beside Top.
    AddSet(1, 1, 0, "Top");
    AddSet(2, 1, 1, "Child");
    AddSet(3, 1, 2, "Grandchild");
    AddSet(4, 1, 0, "Other");
    AddSet(5, 1, 0, "Empty");
    AddSet(6, 1, 1, "Child");  // same name, same level: made unique
    AddToSet(1, 1);
    AddToSet(2, 3);
    AddToSet(3, 4);
    AddToSet(2, 6);
    AddToSet(1, 3);

    std::vector<TUInt32> toExport;
    // Set 3 lies under 1 by way of 2, so it is dropped: exporting 1 covers it. The sets that
    // remain keep the order of the request.
    ASSERT_EQ(0u, E::RemoveRedundantChildSets(mDb, {3, 1, 4}, toExport));
    EXPECT_EQ((std::vector<TUInt32>{1, 4}), toExport);
    TUInt32 count = 0;
    ASSERT_EQ(0u, E::GetTotalFontCountInAllSets(mDb, {1, 3}, count));
    // Memberships are added up, not distinct faces: 1 + 0 + 2 + 1 is 4, although just faces 1 and
    // 2 are involved.
    EXPECT_EQ(4u, count);  // set 1, 2 (none), 3 (two), 6 (one); 3 once
    std::vector<TUInt32> children;
    ASSERT_EQ(0u, E::GetChildSetsUnderParent(mDb, 1, children));
    // Direct children alone are returned. Set 3 is a grandchild and is missing here.
    EXPECT_EQ((std::vector<TUInt32>{2, 6}), children);

    ASSERT_EQ(0u, Export({}, {1, 4, 5, 3}));
    // Empty gets no folder because it holds no fonts, and Grandchild does not appear at this level
    // because its parent's tree already includes it.
    EXPECT_EQ((std::vector<std::string>{"Other", "Top"}), FmTestFolderNames(mDestination));
    EXPECT_EQ((std::vector<std::string>{"Child", "Child_1", "DejaVu Sans"}), FmTestFolderNames(mDestination + "/Top"));
    // Child has no fonts of its own, so it holds the subfolder and no family folder.
    EXPECT_EQ((std::vector<std::string>{"Grandchild"}), FmTestFolderNames(mDestination + "/Top/Child"));
    EXPECT_EQ((std::vector<std::string>{"Face1.ttf", "Face2.ttf"}),
              FmTestFolderNames(mDestination + "/Top/Child/Grandchild/DejaVu Sans"));
    // Face 2 is in two sets and is written under both, so the same file in another set's folder
    // does not count as a duplicate.
    EXPECT_EQ((std::vector<std::string>{"Face2.ttf"}), FmTestFolderNames(mDestination + "/Top/Child_1/DejaVu Sans"));
}

TEST_F(FcExportTest, PermissionFollowsTheLibrariesOfTheFontsAndSets)
{
    AddLibrary(2, 2);  // a personal (server) library: no export from it
    AddLibrary(3, 9);  // Typekit: may be exported, but holds nothing exportable
    AddVaultFaces(1, 2);
    // The last argument is the library the face belongs to.
    AddFace(3, "Personal", 1, 2, 2);
    AddFace(4, "Typekit", 1, 2, 3);
    AddSet(1, 2, 0, "Server set");
    AddToSet(3, 1);
    AddSet(2, 1, 0, "Local set");
    AddToSet(1, 2);

    FcTestEngine engine(mThread.get());
    // Permission is judged by the library of a set, not by that of a single font: face 3 passes,
    // while set 1 of the same library is refused. Naming library 1 beside that set does not help,
    // as the set's own library decides. The exportable list holds requested fonts and stays empty
    // when sets or a library are asked for.
    const struct
    {
        const char* name;
        std::vector<TUInt32> fonts, sets;
        TUInt32 library;
        bool canExport;
        std::vector<TUInt32> exportable;
    } cases[] = {
        {"local fonts", {1, 2}, {}, 0, true, {1, 2}},
        {"a personal library's font", {3}, {}, 0, true, {3}},
        {"a set of a personal library", {}, {1}, 0, false, {}},
        {"the same, naming a local library", {}, {1}, 1, false, {}},
        {"a set of the local library", {}, {2}, 0, true, {}},
        {"a personal library by name", {}, {}, 2, false, {}},
        {"the local library by name", {}, {}, 1, true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected answer, so the check fails if the call returns 0
        // without setting it.
        bool canExport = !c.canExport;
        std::vector<TUInt32> exportable;
        ASSERT_EQ(0u, engine.CanExport(mDb, c.library, c.fonts, c.sets, canExport, exportable));
        EXPECT_EQ(c.canExport, canExport);
        EXPECT_EQ(c.exportable, exportable);
    }
    // A refused set request touches no destination.
    EXPECT_EQ(E::kNotGrantedPermissionToExportFonts, Export({}, {1}));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(mDestination)));
    // A font of a personal library passes the permission but is in no
    // exportable library; so is a Typekit font.
    EXPECT_EQ(E::kNoFontsToExport, Export({3}, {}));
    EXPECT_EQ(E::kNoFontsToExport, Export({4}, {}));
    // Fonts and sets may not be combined in one request. A request with neither, and no library,
    // is a different case: it is valid but has nothing to export.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, Export({1}, {2}));
    EXPECT_EQ(E::kNoFontsToExport, Export({}, {}));
    // In a client mode a user who is no member of the library may not.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    EXPECT_EQ(E::kNotGrantedPermissionToExportFonts, Export({1}, {}));
    // The mode is set through a static call, not on the engine, so it is put back by hand. The
    // check before it is an EXPECT, so a failure there still reaches this line.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
}

TEST_F(FcExportTest, DestinationsMustBeCanonicalWritableAndOutsideTheVault)
{
    AddVaultFaces(1, 1);
    FcTestEngine engine(mThread.get());
    const std::string outside = FmTestMakeTempFolder("dest");
    const std::string link = outside + "/link";
    // The link points back to its own folder, so "link/inside" would resolve to an ordinary
    // writable place. It is refused because a link is part of the path.
    ASSERT_EQ(0, symlink(outside.c_str(), link.c_str()));
    // The path with ".." is refused as written and not tidied up first, even though it would end
    // in a plain folder. The vault is refused both as the destination itself and as a parent.
    // Folders that do not exist yet are accepted.
    const struct
    {
        std::string path;
        TUInt32 expected;
    } cases[] = {
        {outside + "/a/../b", GFileSystem::kInvalidPath},
        {link + "/inside", GFileSystem::kInvalidPath},
        {mVault + "/export", E::kCannotWriteToDestinationFolder},
        {mVault, E::kCannotWriteToDestinationFolder},
        {outside + "/new/deeper", 0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, engine.CheckDestinationFolder(GFileSystemSpec(c.path)));
    }
    // The probe leaves nothing behind, makes no folder, and never writes
    // through a name it did not create.
    ASSERT_EQ(0u, E::VerifyWriteAccessToDestFolderForExport(GFileSystemSpec(outside + "/new/deeper")));
    // The link was there before. Neither the folder "new" nor a probe file may show up beside it.
    EXPECT_EQ((std::vector<std::string>{"link"}), FmTestFolderNames(outside));
    // A folder that cannot be written to (a file stands in the way).
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(kDejaVuSans), GFileSystemSpec(outside + "/file")));
    EXPECT_EQ(E::kCannotWriteToDestinationFolder,
              E::VerifyWriteAccessToDestFolderForExport(GFileSystemSpec(outside + "/file/sub")));
}

TEST_F(FcExportTest, MissingFilesAreReportedOnceAndTheExportGoesOn)
{
    AddVaultFaces(1, 2);
    // Face 3 is kept in place, and its file is gone.
    AddFace(3, "GonePS", 2);
    // The path is absolute and lies outside the vault. Its folder exists but the file was never
    // created.
    AddAsset(30, FmTestMakeTempFolder("gone") + "/Gone.ttf", true, true);
    Link(3, 30);
    // This succeeds although unavailable fonts are not being ignored: a lost file that was kept in
    // place goes into the report and does not fail the export.
    ASSERT_EQ(0u, Export({1, 2, 3}, {}));
    const std::string report = mDestination + "/MissingFonts-2017_3_9-9_5_7.txt";
    std::string text;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(report), text));
    // One line for the font: its name, a space and the path as stored in the database.
    EXPECT_EQ("GonePS " + Text("SELECT local_path FROM AssetFile WHERE id = 30") + "\n", text);
    EXPECT_EQ("7", Text("SELECT status FROM FontActivation WHERE face_id = 3"));
    EXPECT_EQ((std::vector<std::string>{"Face1.ttf", "Face2.ttf"}), FmTestFolderNames(mDestination + "/DejaVu Sans"));

    // Nothing missing: no report. A vault file gone: unavailable.
    const std::string again = FmTestMakeTempFolder("again") + "/Fonts";
    // Face 2 loses its vault file while its database rows stay, so the loss shows up when the
    // engine tries to get the file.
    GFileSystem::OSDeleteFile(GFileSystemSpec(mVault + "/TT/Sample/Face2/Face2.ttf"));
    {
        FcTestEngine engine(mThread.get());
        EXPECT_EQ(E::kFontUnavailableToExport,
                  engine.ExportFonts({1, 2}, {}, {}, 0, GFileSystemSpec(again), false));
        // After the failure the engine still tells which font it stopped at.
        EXPECT_EQ(2u, engine.GetCurrentFontID());
    }
    // Face 1 was available, yet nothing of it is in the destination: without the ignore flag, one
    // unavailable vault font fails the whole request.
    EXPECT_EQ((std::vector<std::string>{}), FmTestFolderNames(again));
    {
        FcTestEngine engine(mThread.get());
        EXPECT_EQ(0u, engine.ExportFonts({1, 2}, {}, {}, 0, GFileSystemSpec(again), true));
    }
    // Face 2 is passed over without a report, as a missing vault file is not listed there.
    EXPECT_EQ((std::vector<std::string>{"DejaVu Sans"}), FmTestFolderNames(again));
    {
        FcTestEngine engine(mThread.get());
        // With no available font left the error differs from the one for a partly available
        // request.
        EXPECT_EQ(E::kNoAvailableFontsToExport, engine.ExportFonts({2}, {}, {}, 0, GFileSystemSpec(again), false));
    }
}

TEST_F(FcExportTest, AStopEndsTheExportAfterTheCurrentFont)
{
    AddVaultFaces(1, 3);
    // The stop is set before the export begins. One font is still handled, so the engine looks for
    // a stop after a font and not before the first.
    mThread->StopTask();
    FcTestEngine engine(mThread.get());
    EXPECT_EQ(E::kTaskStopped, engine.ExportFonts({1, 2, 3}, {}, {}, 0, GFileSystemSpec(mDestination), false));
    EXPECT_EQ(1u, engine.GetRetainedFiles().size());
    // Asset 10 belongs to face 1, the one font that was reached.
    EXPECT_EQ(1u, Manager().GetCoordinatorRefCount(10));  // held while the engine lives
}

namespace
{
// Sends requests as a client would, to an agent running in the test process, and checks the
// replies. The agent starts after the asset fixture is set up and stops before it is torn down, so
// it does not run without the fixture's data.
class FcAssetHandlersTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        FcAssetTest::SetUp();
        mAgent.StartAgent();
    }
    void TearDown() override
    {
        mAgent.StopAgent();
        FcAssetTest::TearDown();
    }
    // The agent helper is itself a test fixture. The empty TestBody makes it a concrete class that
    // can be a member here, and StartAgent and StopAgent run its set-up and tear-down, which the
    // test framework does not do for a member.
    struct FcAgent : public FcAgentInProcessTest
    {
        void TestBody() override {}
        void StartAgent() { SetUp(); }
        void StopAgent() { TearDown(); }
        using FcAgentInProcessTest::Ask;
        using FcAgentInProcessTest::Deliver;
    } mAgent;

    // Builds a valid request for face 1. Turning off a flag leaves the key out altogether, which
    // the handler treats differently from a key with an empty value.
    GKVMessage ExportRequest(const std::string& destination, bool withFonts = true, bool withFlag = true)
    {
        GKVMessage msg;
        msg.SetMessageAction("exportFonts");
        if (withFonts)
            msg.SetMessageDataValue("fontIDs", GValue(std::vector<unsigned int>{1}));
        msg.SetMessageDataValue("workgroupID", GValue(0u));
        msg.SetMessageDataValue("fsDestinationFolder", GValue(destination));
        if (withFlag)
            msg.SetMessageDataValue("ignoreUnavailableFonts", GValue(false));
        return msg;
    }
};
}  // namespace

TEST_F(FcAssetHandlersTest, ExportRepliesAsThePartSays)
{
    AddVaultFace(1, 10);
    AddSet(1, 1);
    FcTestClient client;
    const std::string destination = FmTestMakeTempFolder("handler") + "/Out";
    GKVMessage reply;

    GKVMessage ok = ExportRequest(destination);
    ASSERT_TRUE(mAgent.Ask(ok, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    EXPECT_EQ((std::vector<std::string>{"DejaVuSans.ttf"}), FmTestFolderNames(destination + "/DejaVu Sans"));

    // The missing flag is not taken as false: the whole request is rejected as invalid data.
    GKVMessage noFlag = ExportRequest(destination, true, false);
    ASSERT_TRUE(mAgent.Ask(noFlag, client, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    EXPECT_EQ("CoreErrorCodes::kNullPointer", reply.GetMessageFault());

    GKVMessage empty = ExportRequest("");
    ASSERT_TRUE(mAgent.Ask(empty, client, reply));
    EXPECT_EQ("CoreErrorCodes::kInvalidParam", reply.GetMessageFault());

    GKVMessage both = ExportRequest(destination);
    both.SetMessageDataValue("setIDs", GValue(std::vector<unsigned int>{1}));
    ASSERT_TRUE(mAgent.Ask(both, client, reply));
    EXPECT_EQ("CoreErrorCodes::kInvalidParam", reply.GetMessageFault());

    // A present but empty set list is not widened to the library.
    GKVMessage emptySets = ExportRequest(destination, false);
    emptySets.SetMessageDataValue("setIDs", GValue(std::vector<unsigned int>{}));
    // Names a library that can be exported. If the empty list were ignored, this request would
    // succeed, as the next one does without the key.
    emptySets.SetMessageDataValue("workgroupID", GValue(1u));
    ASSERT_TRUE(mAgent.Ask(emptySets, client, reply));
    EXPECT_EQ("GOrchidraExportFonts::kNoFontsToExport", reply.GetMessageFault());

    // No list at all: the whole library.
    GKVMessage library = ExportRequest(FmTestMakeTempFolder("library") + "/All", false);
    library.SetMessageDataValue("workgroupID", GValue(1u));
    ASSERT_TRUE(mAgent.Ask(library, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());

    // A relative path is reported as an invalid path, whereas the empty one above is an invalid
    // parameter.
    GKVMessage relative = ExportRequest("relative/folder");
    ASSERT_TRUE(mAgent.Ask(relative, client, reply));
    EXPECT_EQ("GFileSystem::kInvalidPath", reply.GetMessageFault());

    GKVMessage intoVault = ExportRequest(mVault + "/out");
    ASSERT_TRUE(mAgent.Ask(intoVault, client, reply));
    EXPECT_EQ("GOrchidraExportFonts::kCannotWriteToDestinationFolder", reply.GetMessageFault());
}

TEST_F(FcAssetHandlersTest, AcquireRepliesWithTheFace)
{
    AddVaultFace(1, 10);
    PutInVault("TT/Sample/Face1/Printer", kDejaVuSansBold);
    // Gives face 1 a second file, so the request below has to make both assets 10 and 11 ready
    // before it succeeds.
    AddAsset(11, "TT/Sample/Face1/Printer", false);
    Link(1, 11);
    AddFace(2, "NoFiles");
    FcTestClient client;
    GKVMessage reply;

    GKVMessage_AcquireFontFaceFiles two(1, kAcquireAssetHint_Preview);
    ASSERT_TRUE(mAgent.Ask(two, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    unsigned int face = 0;
    EXPECT_EQ(0u, reply.GetMessageDataValue("fontFaceID", face));
    EXPECT_EQ(1u, face);
    EXPECT_TRUE(Flag(10, "isReady"));
    EXPECT_TRUE(Flag(11, "isReady"));
    // The handler lets go of its references once it has replied.
    EXPECT_TRUE(EventuallyTrue([&] { return Manager().GetCoordinatorCount() == 0; }));

    GKVMessage_AcquireFontFaceFiles none(2, kAcquireAssetHint_Preview);
    ASSERT_TRUE(mAgent.Ask(none, client, reply));
    EXPECT_EQ("fault.error.CoreErrorCodes::kNotFound", reply.GetMessageAction());
    // The fault still names the face, so the client can match it to its request.
    EXPECT_EQ(0u, reply.GetMessageDataValue("fontFaceID", face));
    EXPECT_EQ(2u, face);

    // In a client mode only a face of a library the user is a member of.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    // The same face was acquired a moment ago. It now gets the same error as a face without files.
    GKVMessage_AcquireFontFaceFiles notMine(1, kAcquireAssetHint_Preview);
    ASSERT_TRUE(mAgent.Ask(notMine, client, reply));
    EXPECT_EQ("fault.error.CoreErrorCodes::kNotFound", reply.GetMessageAction());
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));

    // Built by hand because the typed message takes a hint in its constructor. The reply to this
    // incomplete request carries no face ID.
    GKVMessage noHint;
    noHint.SetMessageAction("acquireFontFaceAssets");
    noHint.SetMessageDataValue("fontFaceID", GValue(1u));
    ASSERT_TRUE(mAgent.Ask(noHint, client, reply));
    EXPECT_NE("success.ok", reply.GetMessageAction());
    EXPECT_NE(0u, reply.GetMessageDataValue("fontFaceID", face));
}

TEST_F(FcAssetHandlersTest, AStoppedExportIsAnsweredAsStopped)
{
    // The stop has to arrive before the export is done. With one or two fonts the export could
    // finish first and answer with success.
    const int kFonts = 60;
    for (int id = 1; id <= kFonts; ++id)
        AddVaultFace(id, id * 10, "Face" + std::to_string(id) + ".ttf");
    std::vector<unsigned int> fonts;
    for (int id = 1; id <= kFonts; ++id)
        fonts.push_back(static_cast<unsigned int>(id));
    FcTestClient client;
    GKVMessage request = ExportRequest(FmTestMakeTempFolder("stopped") + "/Out");
    // Replaces the single font that ExportRequest put in.
    request.SetMessageDataValue("fontIDs", GValue(fonts));
    // Deliver returns the task's ID and does not wait for a reply as Ask does, which leaves time
    // to send the stop.
    const std::string taskID = mAgent.Deliver(request, client);
    GKVMessage_StopTask stop(taskID);
    mAgent.Deliver(stop, client);
    GKVMessage reply;
    // Waits on the export's own ID: the answer wanted is the one to the export, not one to the
    // stop message.
    ASSERT_TRUE(client.WaitForReply(taskID, reply));
    EXPECT_EQ("fault.taskStopped", reply.GetMessageAction());
    unsigned int code = 0;
    EXPECT_EQ(0u, reply.GetMessageDataValue("TModuleErrorCode", code));
    EXPECT_EQ(CoreErrorCodes::kStopped, code);
}
