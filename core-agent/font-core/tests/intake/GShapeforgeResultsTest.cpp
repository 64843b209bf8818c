// Face records from analysis replies: status mapping, malformed faces,
// placement in the vault and the clean-up of copies never written.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GLogCapture.h"
#include "GShapeforgeKeys.h"
#include "GShapeforgeResults.h"

namespace
{
// Feeds hand-built reply trees to GShapeforgeResults and checks the face records, the vault files
// and the settled verdict that come out. Face, File and Reply nest into one another to form the
// tree an analysis returns, and the fixture supplies a source folder, a vault and a temp folder
// inside the vault. A results object owns the vault copies it made: a record whose
// bAddedToDatabase is still false when the object is destroyed loses its copy. Tests that want a
// file to stay therefore set that flag first, and use inner scopes to fix the moment of
// destruction.
typedef GShapeforgeKeys K;
typedef GShapeforgeResults R;

std::string WriteFile(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "font bytes of " << name;
    return path;
}

// Builds a complete, well-formed face with no status and no styles; tests add or clear single keys
// to get their variants. Type, foundry, PostScript name, version and glyph seal checksum return as
// folder names in the vault path, so changing a default here changes the paths expected below.
GKVTree Face(const std::string& ps, const std::string& type = "OpenType - TT",
             const std::string& platform = "crossplatform")
{
    GKVTree t;
    t.SetValueForKey(GValue(type), K::GetFontType());
    t.SetValueForKey(GValue(ps), K::GetPostscriptName());
    t.SetValueForKey(GValue(platform), K::GetPlatformName());
    t.SetValueForKey(GValue("Sans Serif"), K::GetClassificationName());
    t.SetValueForKey(GValue(ps + " Display"), K::GetDisplayName());
    t.SetValueForKey(GValue("Fam"), K::GetFamilyName());
    t.SetValueForKey(GValue("Foundry"), K::GetFoundry());
    t.SetValueForKey(GValue("2.37"), K::GetFontVersion());
    // The three checksums differ so that a mix-up shows: 22 must arrive as nGlyphSeal and 33 as
    // nKerningChecksum, while 11 must appear in neither.
    t.SetValueForKey(GValue(static_cast<unsigned int>(11)), K::GetLegacyGlyphSealChecksum());
    t.SetValueForKey(GValue(static_cast<unsigned int>(22)), K::GetGlyphSealChecksum());
    t.SetValueForKey(GValue(ps + " Full"), K::GetFullName());
    t.SetValueForKey(GValue(ps + " Win"), K::GetWindowsFullName());
    t.SetValueForKey(GValue(static_cast<unsigned int>(33)), K::GetKerningChecksum());
    return t;
}

// With withMetaData false the metadata key is absent altogether, which differs from an empty face
// list being present. An empty error likewise leaves the error key out instead of storing an empty
// text.
GKVTree File(const std::string& path, const std::vector<GKVTree>& faces, const std::string& error = "",
             bool withMetaData = true)
{
    GKVTree t;
    t.SetValueForKey(GValue(path), K::GetFontFileName());
    if (!error.empty())
        t.SetValueForKey(GValue(error), K::GetError());
    if (withMetaData)
    {
        std::vector<GValue::TreePtr> v;
        // The tree vector holds pointers, so each face is copied to the heap and the caller's
        // objects can go out of scope.
        for (const GKVTree& f : faces)
            v.push_back(GValue::TreePtr(new GKVTree(f)));
        t.SetValueForKey(GValue(v), K::GetMetaDataName());
    }
    return t;
}

GKVTree Reply(const std::vector<GKVTree>& files)
{
    std::vector<GValue::TreePtr> v;
    for (const GKVTree& f : files)
        v.push_back(GValue::TreePtr(new GKVTree(f)));
    GKVTree t;
    t.SetValueForKey(GValue(v), K::GetResultsKVTreeVector());
    return t;
}

class ShapeforgeResultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFiles = FmTestMakeTempFolder("src");
        mVaultRoot = FmTestMakeTempFolder("vault");
        mVault.reset(new GOrchidraFileVault(GFileSystemSpec(mVaultRoot)));
        // The temp folder marks which sources may be moved: a file lying in it is taken into the
        // vault, while a file from anywhere else is copied.
        mTemp = mVaultRoot + "/tmp";
        GFileSystem::OSCreateDirectory(GFileSystemSpec(mTemp), true);
    }
    std::string mFiles, mVaultRoot, mTemp;
    std::unique_ptr<GOrchidraFileVault> mVault;
};
}  // namespace

TEST(ShapeforgeResultsMapping, StatusTextsMapExactly)
{
    GSharedLogCapture log;
    // The match is case-sensitive: "Not a Font File" has its own code, while the lower-case
    // spelling falls through to kError, as does "font_not_checked".
    const std::vector<std::pair<std::string, TUInt32>> cases = {
        {"", 0},
        {"font_good", 0},
        {"corrupt_cannot_repair", 0x0200400Du},
        {"repair_failed", 0x0300400Du},
        {"error", 0x0300400Du},
        {"font_invalid", 0x0100400Du},
        {"Not a Font File", 0x0100400Du},
        {"printer_file_missing", 0x0400400Du},
        {"corrupt", 0x0500400Du},
        {"Invalid GlyphSeal Version", 0x0600400Du},
        {"not a font file", CoreErrorCodes::kError},
        {"font_not_checked", CoreErrorCodes::kError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::GetErrorCodeFromShapeforgeError(c.first), c.second) << c.first;
    // The spelling "Uknown" is part of the expected log text, so correcting it on one side alone
    // breaks this check.
    EXPECT_EQ(log.CountContaining("Uknown Shapeforge Error = not a font file"), 1u);
}

TEST_F(ShapeforgeResultsTest, EmptyReplyAndNotAFontFileAreSkipped)
{
    R empty(GKVTree(), *mVault, "x", "", "", false, kAddFontLocation_InPlace, false);
    EXPECT_TRUE(empty.GetFontMetaDataVector().empty());
    EXPECT_FALSE(empty.HasErrors());
    EXPECT_FALSE(empty.UnsupportedFontsDetectedAndRemoved());
    EXPECT_TRUE(empty.AddingInPlace());

    const std::string good = WriteFile(mFiles, "Good.ttf");
    // The first file has a "Not a Font File" status and no metadata, and yields no record at all,
    // not even a placeholder. The file after it is still read, so one record remains.
    R r(Reply({File(mFiles + "/noise.bin", {}, "Not a Font File", false), File(good, {Face("Good")})}), *mVault,
        good, "", "", false, kAddFontLocation_InPlace, false);
    ASSERT_EQ(r.GetFontMetaDataVector().size(), 1u);
    const SFontMetaData& f = r.GetFontMetaDataVector()[0];
    EXPECT_EQ(f.strPostScriptName, "Good");
    EXPECT_EQ(f.sourceDizovariFontPath, good);
    EXPECT_TRUE(f.vaultDizovariFontPath.empty());
    EXPECT_EQ(f.eFontType, kFontType_OpenTypeTrueType);
    EXPECT_EQ(f.ePlatformType, kPlatform_CrossPlatform);
    // The reply carried no status for this face; the record gets "font_good" as its default.
    EXPECT_EQ(f.strError, "font_good");
    EXPECT_EQ(f.nGlyphSeal, 22u);
    EXPECT_EQ(f.nKerningChecksum, 33u);
    EXPECT_EQ(f.strWindowsFullName, "Good Win");
    EXPECT_TRUE(f.vScannedStyles.empty());
}

TEST_F(ShapeforgeResultsTest, MalformedFacesPlaceholdersAndStatuses)
{
    GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
    GKVTree noWinName = Face("B");
    // A face lacking its Windows full name counts as malformed, which ends the reading of its
    // file.
    noWinName.ClearValueForKey(K::GetWindowsFullName());
    GKVTree notChecked = Face("D");
    notChecked.SetValueForKey(GValue("font_not_checked"), K::GetError());
    GKVTree styled = Face("E");
    styled.SetValueForKey(GValue(std::vector<std::string>{"Bold", "", "Italic"}), K::GetStyles());
    GKVTree badPlatform = Face("F", "TrueType", "amiga");

    // In place: A stays, B and everything after it in the same file go;
    // the next file is read again.
    R r(Reply({File("/f/one.ttc", {Face("A"), noWinName, Face("C")}), File("/f/two.otf", {notChecked, styled}),
               File("/f/three.ttf", {badPlatform}), File("/f/dead.ttf", {}, "", false)}),
        *mVault, "x", "", "", false, kAddFontLocation_InPlace, false);
    const auto& v = r.GetFontMetaDataVector();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].strPostScriptName, "A");
    EXPECT_EQ(v[1].strPostScriptName, "D");
    EXPECT_EQ(v[1].strError, "font_not_checked");
    // The empty style is left out, so "Italic" moves from third place to index 1.
    ASSERT_EQ(v[2].vScannedStyles.size(), 2u);
    EXPECT_EQ(v[2].vScannedStyles[1].strValue, "Italic");
    // The placeholder stands for a file from which no face was read: its file name serves as
    // PostScript name and its version is "-1".
    EXPECT_EQ(v[3].strError, "corrupt_cannot_repair");
    EXPECT_EQ(v[3].strPostScriptName, "dead.ttf");
    EXPECT_EQ(v[3].strVersion, "-1");
    EXPECT_EQ(v[3].ePlatformType, kPlatform_CrossPlatform);
    // Neither the placeholder, the dropped faces nor "font_not_checked" raises HasErrors; the
    // "corrupt" face below does.
    EXPECT_FALSE(r.HasErrors());
    EXPECT_NE(log.All().find("No Metadata for File("), std::string::npos) << log.All();

    GKVTree corrupt = Face("G");
    corrupt.SetValueForKey(GValue("corrupt"), K::GetError());
    R bad(Reply({File("/f/g.ttf", {corrupt})}), *mVault, "x", "", "", false, kAddFontLocation_InPlace, false);
    EXPECT_TRUE(bad.HasErrors());

    // A wrong checksum component stops the reading; earlier records stay.
    R stop(Reply({File("/f/a.ttf", {Face("A")}), File("/f/b.ttf", {}, "Invalid GlyphSeal Version"),
                  File("/f/c.ttf", {Face("C")})}),
           *mVault, "x", "", "", false, kAddFontLocation_InPlace, false);
    ASSERT_EQ(stop.GetFontMetaDataVector().size(), 1u);
    EXPECT_EQ(log.CountContaining("Critical Error: Wrong GlyphSeal Framework."), 1u);
}

TEST_F(ShapeforgeResultsTest, MultipleMasterOnWindowsIsDropped)
{
    // Unlike a malformed face, a dropped Multiple Master face does not end its file: W follows it
    // in the same file and is kept. UnsupportedFontsDetectedAndRemoved is how a caller learns that
    // something was left out.
    R r(Reply({File("/f/mm.pfb", {Face("MM", "PostScript - MM", "win"), Face("W", "PostScript", "win")})}), *mVault,
        "x", "", "", false, kAddFontLocation_InPlace, false);
    ASSERT_EQ(r.GetFontMetaDataVector().size(), 1u);
    EXPECT_EQ(r.GetFontMetaDataVector()[0].strPostScriptName, "W");
    EXPECT_EQ(r.GetFontMetaDataVector()[0].ePlatformType, kPlatform_Win);
    EXPECT_TRUE(r.UnsupportedFontsDetectedAndRemoved());
}

TEST_F(ShapeforgeResultsTest, CopiesUserFilesAndMovesOnlySeparatedCopies)
{
    const std::string user = WriteFile(mFiles, "User.otf");
    const std::string printer = WriteFile(mFiles, "User.pfm");
    GKVTree face = Face("User", "OpenType - PS");
    face.SetValueForKey(GValue(printer), K::GetPrinterName());
    std::string vaultPath;
    {
        // The source lies outside the temp folder, so it must be copied. The inner scope destroys
        // the results before the vault file is checked again.
        R r(Reply({File(user, {face})}), *mVault, user, "", mTemp, false, kAddFontLocation_Vault, false);
        EXPECT_FALSE(r.AddingInPlace());
        ASSERT_EQ(r.GetFontMetaDataVector().size(), 1u);
        SFontMetaData& f = r.GetFontMetaDataVector()[0];
        vaultPath = f.vaultDizovariFontPath;
        // The path is built as type folder, foundry, PostScript name, version, glyph seal checksum
        // and file name: OTPS, Foundry, User, 2.37, 22, User.otf. The printer file goes into the
        // same folder under its own name.
        EXPECT_EQ(vaultPath, mVaultRoot + "/OTPS/Foundry/User/2.37/22/User.otf");
        EXPECT_EQ(f.vaultPrinterFile, mVaultRoot + "/OTPS/Foundry/User/2.37/22/User.pfm");
        EXPECT_TRUE(f.bDizovariFontInVault);
        EXPECT_TRUE(f.bPrinterFileInVault);
        // The user's own files stay, printer file included.
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(user)));
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(printer)));
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(f.vaultPrinterFile)));
        // Marks the record as written, so the destructor at the end of this scope leaves the vault
        // files in place.
        f.bAddedToDatabase = true;
    }
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultPath)));

    // This source lies in the temp folder, as a separated face would, so placing it moves it and
    // the original path is empty afterwards.
    const std::string split = WriteFile(mTemp, "Split-1.ttf");
    {
        R r(Reply({File(split, {Face("Split")})}), *mVault, split, "", mTemp, false, kAddFontLocation_Vault, false);
        ASSERT_EQ(r.GetFontMetaDataVector().size(), 1u);
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(split)));
        r.GetFontMetaDataVector()[0].bAddedToDatabase = true;
    }

    // A second add of the same face finds the file there: not ours to delete.
    {
        R again(Reply({File(user, {Face("User", "OpenType - PS")})}), *mVault, user, "", mTemp, false,
                kAddFontLocation_Vault, false);
        ASSERT_EQ(again.GetFontMetaDataVector().size(), 1u);
        // False means that this object did not create the vault file. The record is left unflagged
        // on purpose: destroying it must still not delete the copy the first add made.
        EXPECT_FALSE(again.GetFontMetaDataVector()[0].bDizovariFontInVault);
    }
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultPath)));

    // A file the library holds, added again to another place: copied, never
    // moved out from under its records.
    {
        // The PostScript name "Moved" gives a target folder other than that of "User", so a new
        // file has to be made. The source is in the vault but not in its temp folder, and hence is
        // copied.
        R held(Reply({File(vaultPath, {Face("Moved", "OpenType - PS")})}), *mVault, vaultPath, "", mTemp, false,
               kAddFontLocation_Vault, false);
        ASSERT_EQ(held.GetFontMetaDataVector().size(), 1u);
        EXPECT_TRUE(held.GetFontMetaDataVector()[0].bDizovariFontInVault);
        held.GetFontMetaDataVector()[0].bAddedToDatabase = true;
    }
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultPath)));
}

TEST_F(ShapeforgeResultsTest, UnwrittenCopiesAndFailedSplitsLeaveNothing)
{
    GSharedLogCapture log(GLogger::kLoggingLevel_Info);
    const std::string user = WriteFile(mFiles, "Lost.ttf");
    std::string vaultPath;
    {
        // The record is never flagged as written, so the end of this scope must delete the copy
        // and log its path.
        R r(Reply({File(user, {Face("Lost")})}), *mVault, user, "", mTemp, false, kAddFontLocation_Vault, false);
        ASSERT_EQ(r.GetFontMetaDataVector().size(), 1u);
        vaultPath = r.GetFontMetaDataVector()[0].vaultDizovariFontPath;
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultPath)));
    }
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultPath)));
    EXPECT_EQ(log.CountContaining("Dizovari copied to vault but not added to the DB: " + vaultPath), 1u);

    // Two faces of one file copied into the vault: one failed record, and
    // the copy the first face made is gone again.
    const std::string ttc = WriteFile(mFiles, "Pair.ttc");
    // Two faces of one file cannot be placed as separate vault files here. P1 is copied first,
    // then the whole file fails: its copy is removed and a single record, pointing at the source,
    // replaces both faces.
    R r(Reply({File(ttc, {Face("P1"), Face("P2")})}), *mVault, ttc, "", mTemp, false, kAddFontLocation_Vault, false);
    ASSERT_EQ(r.GetFontMetaDataVector().size(), 1u);
    EXPECT_EQ(r.GetFontMetaDataVector()[0].strError, "corrupt_cannot_repair");
    EXPECT_EQ(r.GetFontMetaDataVector()[0].sourceDizovariFontPath, ttc);
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(mVaultRoot + "/OTTT/Foundry/P1/2.37/22/Pair.ttc")));

    // Corrupt-only runs copy the corrupt faces alone.
    GKVTree corrupt = Face("Bad");
    corrupt.SetValueForKey(GValue("corrupt"), K::GetError());
    const std::string badFile = WriteFile(mFiles, "Bad.ttf");
    const std::string goodFile = WriteFile(mFiles, "Fine.ttf");
    // The true argument asks for a corrupt-only run. Both runs return a record, but only the one
    // with the "corrupt" face makes a vault copy; the good face stays where it was.
    R c(Reply({File(badFile, {corrupt})}), *mVault, badFile, "", mTemp, true, kAddFontLocation_Vault, false);
    R g(Reply({File(goodFile, {Face("Fine")})}), *mVault, goodFile, "", mTemp, true, kAddFontLocation_Vault, false);
    ASSERT_EQ(c.GetFontMetaDataVector().size(), 1u);
    ASSERT_EQ(g.GetFontMetaDataVector().size(), 1u);
    EXPECT_TRUE(c.GetFontMetaDataVector()[0].bDizovariFontInVault);
    EXPECT_FALSE(g.GetFontMetaDataVector()[0].bDizovariFontInVault);
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(g.GetFontMetaDataVector()[0].vaultDizovariFontPath)));
}

TEST_F(ShapeforgeResultsTest, ConcurrentAddsOfOneFontLeaveOneOwnerOfItsCopy)
{
    // Analyses of the same font on several threads at once: exactly one of
    // them made the vault copy, and the others, never added, leave it there.
    const std::string user = WriteFile(mFiles, "Twice.ttf");
    const GKVTree reply = Reply({File(user, {Face("Twice")})});
    const size_t kThreads = 8;
    // Sized before the threads start, so each thread writes to its own slot and the vector never
    // reallocates; no lock is needed.
    std::vector<std::unique_ptr<R>> results(kThreads);
    std::atomic<size_t> ready{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and then waits until all eight have arrived, so the
            // constructors start close together and compete for the same vault path. The index is
            // captured by value because the loop goes on changing it.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            results[i].reset(new R(reply, *mVault, user, "", mTemp, false, kAddFontLocation_Vault, false));
        });
    // Joining first makes every slot complete before the main thread reads it.
    for (std::thread& t : threads)
        t.join();
    size_t owners = 0;
    std::string vaultPath;
    for (std::unique_ptr<R>& r : results)
    {
        ASSERT_EQ(r->GetFontMetaDataVector().size(), 1u);
        SFontMetaData& face = r->GetFontMetaDataVector()[0];
        vaultPath = face.vaultDizovariFontPath;
        // Only the owner's record is flagged. The other seven stay unflagged, so clearing the
        // results also proves that their destructors leave a copy they did not make.
        if (face.bDizovariFontInVault)
        {
            ++owners;
            face.bAddedToDatabase = true;
        }
    }
    EXPECT_EQ(owners, 1u);
    results.clear();
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vaultPath)));
}

// Whether an analysed file needs nothing more of the library once its
// batch is written: a verdict on the file settles it, a failure of the
// agent's own does not.
TEST_F(ShapeforgeResultsTest, OnlyAVerdictOnTheFileSettlesIt)
{
    GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
    GKVTree corrupt = Face("Bad");
    corrupt.SetValueForKey(GValue("corrupt"), K::GetError());
    GKVTree noWinName = Face("NoWin");
    noWinName.ClearValueForKey(K::GetWindowsFullName());
    const std::string placed = WriteFile(mFiles, "Placed.ttf");
    // Each row pairs a reply with whether its records get written and whether the file then counts
    // as settled. The same good face appears twice to show that writing alone makes the
    // difference: settled when written, unsettled when not. A damaged face is settled without
    // being written, while a malformed face is not.
    const struct
    {
        const char* name;
        GKVTree reply;
        // Also selects the location: a row with a temp folder is placed in the vault, one without
        // is analysed in place. Gone.ttf is never created on disk, which is what makes its placing
        // fail.
        std::string tempFolder;
        bool written;
        bool settled;
    } cases[] = {
        {"no face read", Reply({File("/f/dead.ttf", {}, "", false)}), "", false, true},
        {"not a font", Reply({File("/f/words.ttf", {}, "Not a Font File", false)}), "", false, true},
        {"no reply", GKVTree(), "", false, true},
        {"damaged face", Reply({File("/f/bad.ttf", {corrupt})}), "", false, true},
        {"good face written", Reply({File("/f/good.ttf", {Face("Good")})}), "", true, true},
        {"good face not written", Reply({File("/f/good.ttf", {Face("Good")})}), "", false, false},
        {"malformed face", Reply({File("/f/odd.ttf", {noWinName})}), "", false, false},
        {"checksum component wrong", Reply({File("/f/b.ttf", {}, "Invalid GlyphSeal Version")}), "", false, false},
        {"placing in the vault failed", Reply({File(mFiles + "/Gone.ttf", {Face("Gone")})}), mTemp, false, false},
        {"placed and written", Reply({File(placed, {Face("Placed")})}), mTemp, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        R r(c.reply, *mVault, "x", "", c.tempFolder, false,
            c.tempFolder.empty() ? kAddFontLocation_InPlace : kAddFontLocation_Vault, false);
        // The flags are set before IsSettled is asked, because its answer depends on them. For the
        // placed file they also keep the vault copy from being deleted when the results go out of
        // scope.
        if (c.written)
            for (SFontMetaData& face : r.GetFontMetaDataVector())
                face.bAddedToDatabase = true;
        EXPECT_EQ(c.settled, r.IsSettled());
    }
}
