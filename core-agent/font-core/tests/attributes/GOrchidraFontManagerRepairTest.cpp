// Repairing missing fonts: the five properties that must agree, the lower
// face id first among equals, the two ways a face is repaired, and files
// that are no fonts never reaching the helper.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraPreferences.h"
#include "GSqliteDatabase.h"

namespace
{
// The faces each file "holds", as the helper would report them.
class FakeAnalyzer : public GFontFileAnalyzer
{
public:
    // Counts each construction through the caller's reference, which is how the tests see whether
    // and how often the helper was started.
    explicit FakeAnalyzer(const std::map<std::string, std::vector<SFontMetaData>>& files, int& opened)
        : mFiles(files)
    {
        ++opened;
    }
    TUInt32 GetFontMetaData(const GFileSystemSpec& file, bool, std::vector<SFontMetaData>& faces) override
    {
        // Looks the file up by its full path. An unlisted file yields no faces and still returns
        // 0, so the caller has to cope with an empty list.
        const auto it = mFiles.find(file.GetFullPath());
        faces = it == mFiles.end() ? std::vector<SFontMetaData>() : it->second;
        return 0;
    }
    // Files named "crash..." kill the helper; files holding no face are corrupt.
    TUInt32 CheckForCorruption(const GFileSystemSpec& file, bool& corrupt) override
    {
        // Returns before corrupt is written, so the caller must go by the return code here and not
        // by the flag.
        if (file.GetLastPathComponent().rfind("crash", 0) == 0)
            return kShapeforgeCrashed;
        const auto it = mFiles.find(file.GetFullPath());
        // Unlisted and listed without faces both count as corrupt. That is why a file made by
        // TextFile, which is not entered in the map, is a corrupt one for this fake.
        corrupt = it == mFiles.end() || it->second.empty();
        return 0;
    }

private:
    // A reference to the map in the manager, so an analyzer must not outlive the manager that made
    // it.
    const std::map<std::string, std::vector<SFontMetaData>>& mFiles;
};

class RepairingFontManager : public GOrchidraFontManager
{
public:
    std::unique_ptr<GFontFileAnalyzer> NewFontFileAnalyzer() override
    {
        // Each call makes a new analyzer, while the map and the counter stay in the manager and
        // carry on across them.
        return std::make_unique<FakeAnalyzer>(files, analyzersOpened);
    }
    TUInt32 AddFileToVault(const GFileSystemSpec& file, TUInt32 workgroupID, EWorkgroupType type) override
    {
        // Writes down path, library id and numeric library type and copies nothing. The database
        // therefore stays as it was after a vault repair in these tests.
        vaultAdds.push_back(file.GetFullPath() + " " + std::to_string(workgroupID) + " " + std::to_string(type));
        return 0;
    }
    std::map<std::string, std::vector<SFontMetaData>> files;
    int analyzersOpened = 0;
    std::vector<std::string> vaultAdds;
};

class GOrchidraFontManagerRepairTest : public OrchidraSqlFaceTest
{
protected:
    typedef std::vector<TUInt32> TIds;

    void SetUp() override
    {
        // The base SetUp has to run first, since the helpers called below write to the database it
        // prepares.
        OrchidraSqlFaceTest::SetUp();
        mFolder = FmTestMakeTempFolder("repair");
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(10, kWorkgroupType_FontServer);
    }
    // A missing face left in place (or in the vault) whose file was path.
    void AddMissingFace(int id, const std::string& ps, int glyphSeal, int location = kLocationType_LeftInPlace,
                        int library = 1)
    {
        // The asset file gets the same id as the face, so the tests can read the path of face 2
        // from AssetFile row 2. The path under /gone is what a repair should replace.
        AddFaceAt(id, location, ps);
        Exec("UPDATE FontFace SET glyphseal_chk = " + std::to_string(glyphSeal) + " WHERE id = " + std::to_string(id));
        AddToLibrary(id, library);
        AddAssetFile(id, "/gone/" + std::to_string(id) + ".ttf");
        LinkFile(id, id);
    }
    // A file whose first bytes are an sfnt's, holding the given faces.
    std::string FontFile(const std::string& name, std::vector<SFontMetaData> faces)
    {
        const std::string path = mFolder + "/" + name;
        // The length is given because the literal holds zero bytes: 4 header bytes and the 4 of
        // "rest" make 8. Without it the string would end at the first zero and the file would be
        // empty.
        std::ofstream(path, std::ios::binary) << std::string("\0\1\0\0rest", 8);
        // The faces are taken by value, so each can be given this file's path without changing the
        // caller's copies.
        for (SFontMetaData& face : faces)
            face.sourceDizovariFontPath = path;
        // Enters the file in the map the fake analyzer reads; its content on disk does not name
        // the faces.
        mManager.files[path] = faces;
        return path;
    }
    std::string TextFile(const std::string& name)
    {
        // Written to disk but not entered in the manager's map, so the analyzer would find no face
        // in it either.
        const std::string path = mFolder + "/" + name;
        std::ofstream(path) << "no font";
        return path;
    }
    static SFontMetaData Face(const std::string& ps, int glyphSeal, const std::string& foundry = "Foundry")
    {
        // The fixed version, type and default foundry agree with the rows AddMissingFace makes. A
        // test changes one of them to get a face that differs in just that property.
        SFontMetaData face;
        face.strPostScriptName = ps;
        face.nGlyphSeal = glyphSeal;
        face.strVersion = "1.0";
        face.eFontType = kFontType_TrueType;
        face.scannedFoundry.strValue = foundry;
        return face;
    }
    // The reports as "value/max" and "error <code> <fontFaceID>".
    std::vector<std::string> Summary()
    {
        std::vector<std::string> out;
        for (const FcTaskReport& report : mReports)
        {
            GKVTree data;
            if (report.type == "progress")
            {
                (void)GProgressInfo(report.data).GetData(data);
                const std::string face = FcTaskReport{"", data}.Text("fontFaceID");
                // The face is added only to reports that carry an id, so a plain step reads "2/6"
                // and a repaired face "1/6 face 1".
                out.push_back(report.Progress() + (face.empty() ? "" : " face " + face));
            }
            else
            {
                (void)GErrorInfo(report.data).GetErrorData(data);
                const std::string face = FcTaskReport{"", data}.Text("fontFaceID");
                out.push_back("error " + report.Text("errorCode") + (face.empty() ? "" : " face " + face));
            }
        }
        return out;
    }
    TUInt32 Repair(const TIds& ids, const std::vector<std::string>& paths, bool stop = false)
    {
        // Builds a file spec from each path. The stop flag goes to the runner, not to the manager.
        std::vector<GFileSystemSpec> files(paths.begin(), paths.end());
        return mRunner.Run(m_db, [&] { return mManager.RepairMissingFonts(ids, files); }, mReports, stop);
    }
    std::string mFolder;
    RepairingFontManager mManager;
    FcTaskRunner mRunner;
    std::vector<FcTaskReport> mReports;
};
}  // namespace

TEST_F(GOrchidraFontManagerRepairTest, AllFivePropertiesMustAgreeAndTheLowerIdGoesFirst)
{
    // Faces 1 and 2 agree in all five properties, so the one matching file could serve either of
    // them and the id has to decide.
    AddMissingFace(1, "Sample-Bold", 50);
    AddMissingFace(2, "Sample-Bold", 50);
    AddMissingFace(3, "Other", 60);
    const std::string bold = FontFile("bold.ttf", {Face("Sample-Bold", 50)});
    // Name and checksum are those of face 3, and just the foundry differs.
    const std::string other = FontFile("other.ttf", {Face("Other", 60, "Another Foundry")});
    const std::string text = TextFile("readme.txt");

    ASSERT_EQ(0u, Repair({1, 2, 3}, {bold, other, text})) << "the repair ran";
    EXPECT_EQ(bold, Text("SELECT local_path FROM AssetFile WHERE id = 1"));
    // bold.ttf was used up by face 1. A file with one face repairs one missing face, so face 2
    // keeps its old path.
    EXPECT_EQ("/gone/2.ttf", Text("SELECT local_path FROM AssetFile WHERE id = 2"));
    EXPECT_EQ("/gone/3.ttf", Text("SELECT local_path FROM AssetFile WHERE id = 3")) << "the foundry differs";
    // The maximum of 6 is 3 faces plus 3 files. One repaired face and three files handled make
    // 4/6; the verdicts on faces 2 and 3 and on the text file follow, and then the count jumps to
    // 6/6.
    EXPECT_EQ((std::vector<std::string>{"0/0", "1/6 face 1", "2/6", "3/6", "4/6",
                                        "error GOrchidraFontManager::kFontDoesNotMatch face 2",
                                        "error GOrchidraFontManager::kFontDoesNotMatch face 3",
                                        "error GShapeforgeResults::kNotAFontFile", "6/6",
                                        "3/3"}),
              Summary());
    // Both font files went through one analyzer, so it is kept for the whole repair and not made
    // anew per file.
    EXPECT_EQ(1, mManager.analyzersOpened);

    // Each property alone keeps a face from matching.
    const struct
    {
        const char* what;
        SFontMetaData face;
    } kOneOff[] = {
        {"checksum", Face("Sample-Bold", 51)},
        {"name", Face("Sample Bold", 50)},
        {"foundry", Face("Sample-Bold", 50, "Acme")},
    };
    for (const auto& c : kOneOff)
    {
        SCOPED_TRACE(c.what);
        const std::string file = FontFile(std::string(c.what) + ".ttf", {c.face});
        // Returns 0 although nothing matched: a face without a match shows up in the reports, not
        // in the return code.
        ASSERT_EQ(0u, Repair({2}, {file}));
        EXPECT_EQ("/gone/2.ttf", Text("SELECT local_path FROM AssetFile WHERE id = 2"));
    }
    // Version and font type have no parameter in Face, so these two are changed by hand. Both
    // files go into one repair, and the unchanged path shows that neither matched.
    SFontMetaData version = Face("Sample-Bold", 50);
    version.strVersion = "2.0";
    SFontMetaData type = Face("Sample-Bold", 50);
    type.eFontType = kFontType_OpenTypePostscript;
    ASSERT_EQ(0u, Repair({2}, {FontFile("version.ttf", {version}), FontFile("type.ttf", {type})}));
    EXPECT_EQ("/gone/2.ttf", Text("SELECT local_path FROM AssetFile WHERE id = 2"));
}

TEST_F(GOrchidraFontManagerRepairTest, VaultFacesComeBackThroughTheVaultOfTheirLibrary)
{
    // The face is marked as a vault face of library 10, which selects the second way of repair.
    AddMissingFace(4, "Vaulted", 70, kLocationType_Vault, 10);
    const std::string file = FontFile("vaulted.ttf", {Face("Vaulted", 70)});
    ASSERT_EQ(0u, Repair({4}, {file}));
    // The first 10 is the library id, the second the number of its type. The file is handed over
    // once.
    EXPECT_EQ((std::vector<std::string>{file + " 10 10"}), mManager.vaultAdds) << "with the library's server kind";
    // The repair itself does not point the asset at the found file, as it does for a face left in
    // place; that is left to the vault.
    EXPECT_EQ("/gone/4.ttf", Text("SELECT local_path FROM AssetFile WHERE id = 4"));
}

TEST_F(GOrchidraFontManagerRepairTest, APathAnotherAssetHoldsDropsTheFace)
{
    AddMissingFace(1, "Sample-Bold", 50);
    const std::string file = FontFile("bold.ttf", {Face("Sample-Bold", 50)});
    // Asset 99 already holds the path, so giving it to asset 1 breaks a database constraint.
    AddAssetFile(99, file);
    // The second file would match face 1 as well. It is there to show that a face whose update
    // failed is not tried again.
    ASSERT_EQ(0u, Repair({1}, {file, FontFile("again.ttf", {Face("Sample-Bold", 50)})}));
    EXPECT_EQ((std::vector<std::string>{"0/0", "error GSqliteDatabase::kConstraintViolation face 1", "1/3", "3/3",
                                        "1/1"}),
              Summary())
        << "tried once, and no verdict at the end";
}

TEST_F(GOrchidraFontManagerRepairTest, FilesThatAreNoFontsNeverStartTheHelper)
{
    AddMissingFace(1, "Sample-Bold", 50);
    ASSERT_EQ(0u, Repair({1}, {TextFile("a.txt"), TextFile("b.txt")}));
    // Neither text file led to an analyzer, so the check of the content comes before the helper is
    // started.
    EXPECT_EQ(0, mManager.analyzersOpened);
    std::string name;
    EXPECT_EQ(GOrchidraFontManager::kNotAFontFile, mManager.GetFontNameFromPath(GFileSystemSpec(TextFile("c.txt")), name));
    // Even with the error code the name is filled in, with the last part of the path.
    EXPECT_EQ("c.txt", name);
    // For a real font file the PostScript name of its face is returned instead of the file name.
    EXPECT_EQ(0u, mManager.GetFontNameFromPath(GFileSystemSpec(FontFile("d.ttf", {Face("Named-Face", 5)})), name));
    EXPECT_EQ("Named-Face", name);
}

TEST_F(GOrchidraFontManagerRepairTest, AStopEndsTheRepairWithoutVerdicts)
{
    AddMissingFace(1, "Sample-Bold", 50);
    // The file would match, so it is the stop alone that keeps face 1 from being repaired.
    EXPECT_EQ(CoreErrorCodes::kStopped, Repair({1}, {FontFile("bold.ttf", {Face("Sample-Bold", 50)})}, true));
    // The closing reports still come, but no kFontDoesNotMatch for face 1, since its files were
    // not all tried.
    EXPECT_EQ((std::vector<std::string>{"0/0", "2/2", "1/1"}), Summary());
    EXPECT_EQ("/gone/1.ttf", Text("SELECT local_path FROM AssetFile WHERE id = 1"));
}

TEST_F(GOrchidraFontManagerRepairTest, FoldersAreWalkedWithoutFollowingLinks)
{
    namespace fs = std::filesystem;
    const std::string inner = mFolder + "/inner";
    // The folder must exist before FontFile writes into it, as opening an output stream does not
    // create folders.
    fs::create_directory(inner);
    const std::string regular = FontFile("inner/kept.ttf", {});
    // One link to the file and one to its folder. If links were followed, kept.ttf would turn up
    // three times instead of once.
    fs::create_symlink(regular, mFolder + "/link.ttf");
    fs::create_directory_symlink(inner, mFolder + "/linked-folder");
    std::vector<GFileSystemSpec> files;
    ASSERT_EQ(0u, mManager.CollectFilesInFolder(GFileSystemSpec(mFolder), files));
    EXPECT_EQ((std::vector<GFileSystemSpec>{GFileSystemSpec(regular)}), files);

    // A library without missing faces walks nothing; an empty folder has nothing to try.
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.RepairAllMissingFontsInWorkgroup(GFileSystemSpec(mFolder), 1); },
                              mReports));
    AddMissingFace(1, "Sample-Bold", 50);
    // AddMissingFace does not write the missing state, so it is set here for the repair that looks
    // for missing faces in the library itself.
    ASSERT_EQ(0u, GOrchidraSql::SetActivationState(m_db, 1, kActivationMode_missing, 0));
    const std::string empty = FmTestMakeTempFolder("empty");
    // With a missing face and no file to try the result is kNotFound, while the call above without
    // missing faces returned 0.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              mRunner.Run(m_db, [&] { return mManager.RepairAllMissingFontsInWorkgroup(GFileSystemSpec(empty), 1); },
                          mReports));
    EXPECT_EQ("1/1", mReports.back().Progress());
}

TEST_F(GOrchidraFontManagerRepairTest, CorruptFilesListEveryFaceTheyHold)
{
    // Faces 1 and 2 share a collection the helper finds no face in; face 3's
    // file kills the helper; face 4's file is sound.
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(FmTestMakeTempFolder("vault")));

    for (int face = 1; face <= 4; ++face)
        AddFaceAt(face, kLocationType_LeftInPlace, "Face" + std::to_string(face));
    // Neither text file is in the map: the collection counts as corrupt for holding no face, and
    // crash.ttf makes the fake return kShapeforgeCrashed.
    const std::string collection = TextFile("collection.ttc");
    const std::string crash = TextFile("crash.ttf");
    const std::string sound = FontFile("sound.ttf", {Face("Face4", 4)});
    AddAssetFile(1, collection);
    AddAssetFile(2, crash);
    AddAssetFile(3, sound);
    // Assets 1, 2 and 3 belong to faces 1 and 2, face 3, and face 4 in that order.
    LinkFile(1, 1);
    LinkFile(2, 1);
    LinkFile(3, 2);
    LinkFile(4, 3);
    // Starts with an id that is no face, to show that the list is replaced and not added to.
    std::vector<TUInt32> corrupt{99};
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.GetCorruptFontsFromIDs({1, 3, 4}, corrupt); }, mReports));
    // Face 2 was not asked for, and face 3 is listed because a crash of the helper counts as
    // corruption.
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3}), corrupt) << "face 2 shares the corrupt file";
    EXPECT_EQ((std::vector<std::string>{"1/3", "1/3", "2/3", "3/3", "3/3"}), Summary());

    EXPECT_EQ(GOrchidraFontManager::kNoFontsToScanForCorruption,
              mRunner.Run(m_db, [&] { return mManager.GetCorruptFontsFromIDs({}, corrupt); }, mReports));
    // Set last, as the scans above need the mode they started in. Face 1 is a valid choice, so the
    // error comes from the mode.
    SetMode(GOrchidraConfig::eClientServer);
    EXPECT_EQ(CoreErrorCodes::kError,
              mRunner.Run(m_db, [&] { return mManager.GetCorruptFontsFromIDs({1}, corrupt); }, mReports));
    EXPECT_EQ((std::vector<std::string>{"error CoreErrorCodes::kError", "1/1"}), Summary()) << "no started report";
}
