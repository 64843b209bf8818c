// Moving fonts left in place into the vault: new faces take over from the
// old faces of the same file and the exact same PostScript name, the old
// ones leave the library, and a stop before the carry-over leaves no
// duplicates.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GFontActivationManager.h"
#include "GOrchidraFontManager.h"

namespace
{
// Adds each listed file as vault faces of the names given per path.
class FakeAdder : public GVaultFontAdder
{
public:
    // Takes the manager's map, counter and call list by reference, so ids and calls carry on when
    // the manager makes another adder.
    FakeAdder(const std::map<std::string, std::vector<std::string>>& faces, int& nextID, std::vector<int>& calls,
              bool stopAfterAdding)
        : mFaces(faces), mNextID(nextID), mCalls(calls), mStopAfterAdding(stopAfterAdding)
    {
    }
    TUInt32 AddFonts(const std::vector<std::string>& paths, TUInt32 workgroupID, bool corruptOnly,
                     TAddedFonts& added) override
    {
        // One entry per call, 1 for a pass over corrupt files and 0 for the normal one. The tests
        // read both the number and the kind of the passes from it.
        mCalls.push_back(corruptOnly ? 1 : 0);
        if (corruptOnly)
            return 0;
        // Gets a connection of its own from the connection manager, since AddFonts is not handed a
        // database.
        GOrchidraSql::TDatabasePtr db;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
        std::set<std::string> seen;
        for (const std::string& path : paths)
        {
            // Two faces of one collection can bring the same path twice. Adding it again would
            // create a second copy of each face in the file.
            if (!seen.insert(path).second)
                continue;
            // at() throws for a path the test did not list, so an unexpected file cannot pass
            // unnoticed.
            for (const std::string& name : mFaces.at(path))
            {
                const std::string id = std::to_string(mNextID);
                // Inserts the face and its library row together, so a new face is at once a member
                // next to the old one. The move has to undo just that when it is stopped.
                EXPECT_EQ(0u, db->ExecNonQuery(
                                  "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                                  "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                                  "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                                  "platform, system_font_kind) VALUES (" +
                                  id + ", 1, 1, 1, 1, " + GSqliteDatabase::EscapeString(name) +
                                  ", 'Face', 'Face', 'Face', '1.0', 'TrueType', 0, 1, 0, '1', '2', 0);"
                                  "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" +
                                  id + ", " + std::to_string(workgroupID) + ");"));
                // Hands back the id with its path, and the counter moves on only after the id was
                // used in the SQL above.
                added.emplace_back(mNextID++, path);
            }
        }
        // The user stops the task while the files are being added.
        if (mStopAfterAdding)
            GTaskManager::GetSharedInstance().GetCurrentTaskThread()->StopTask();
        return 0;
    }
    // With no corrupt fonts found the move makes no second pass, which the first test checks
    // through adderCalls.
    bool FoundCorruptFonts() const override { return false; }

private:
    const std::map<std::string, std::vector<std::string>>& mFaces;
    int& mNextID;
    std::vector<int>& mCalls;
    bool mStopAfterAdding;
};

class NeverActive : public GFontActivationManager
{
public:
    NeverActive() : GFontActivationManager(false) {}
    // Reports each face as inactive, so the moves here run without an activation to carry over.
    TUInt32 GetIsFontActive(TUInt32, bool& active, EActivationMode& mode) override
    {
        active = false;
        mode = kActivationMode_inactive;
        return 0;
    }
};

class VaultFontManager : public FcDeletingFontManager
{
public:
    std::unique_ptr<GVaultFontAdder> GetFontAdder() override
    {
        return std::make_unique<FakeAdder>(faces, nextID, adderCalls, stopAfterAdding);
    }
    std::shared_ptr<GFontActivationManager> GetActivationManager() override { return std::make_shared<NeverActive>(); }

    std::map<std::string, std::vector<std::string>> faces;
    // Starts above the fixture's faces 1 to 4, so an id of 11 or more marks a face the adder made.
    int nextID = 11;
    std::vector<int> adderCalls;
    bool stopAfterAdding = false;
};

class GOrchidraFontManagerVaultTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddSet(1, 1);
        // Two faces of one collection file, left in place, and a vault face.
        AddFaceAt(1, kLocationType_LeftInPlace, "Sample-Bold");
        // Differs from face 1 by a space in place of the hyphen, so a loose comparison of names
        // would mix the two up.
        AddFaceAt(2, kLocationType_LeftInPlace, "Sample Bold");
        AddFaceAt(3, kLocationType_Vault, "Vaulted");
        AddFaceAt(4, kLocationType_LeftInPlaceCorrupt, "Broken");
        AddAssetFile(1, mPath);
        // Both faces link to asset 1. Faces 3 and 4 get no file, as they are not meant to move.
        for (int face : {1, 2})
            LinkFile(face, 1);
        for (int face : {1, 2, 3, 4})
            AddToLibrary(face, 1);
        AddToSet(1, 1);
        // A different keyword for each face shows later which old face a new one took over from.
        Exec("INSERT INTO FontKeyword (id, keyword) VALUES (1, 'one'), (2, 'two');"
             "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1), (2, 2);");
        for (int face : {1, 2, 3, 4})
        {
            ASSERT_EQ(0u, GOrchidraSql::AssignFoundryToFonts(m_db, 1, {TUInt32(face)}, false, GDateTime::kEmptyDateTime));
            ASSERT_EQ(0u,
                      GOrchidraSql::AssignClassificationToFonts(m_db, 1, {TUInt32(face)}, false, GDateTime::kEmptyDateTime));
        }
        // The names get ids 11, 12 and 13 in this order. "Sample-Italic" has no old face to take
        // over from.
        mManager.faces[mPath] = {"Sample-Bold", "Sample Bold", "Sample-Italic"};
    }
    // The inner query sorts, so that the joined ids come out in a fixed order.
    std::string Faces() { return Text("SELECT group_concat(FontFace_id) FROM (SELECT FontFace_id FROM FontFaceWorkgroup ORDER BY 1)"); }

    const std::string mPath = "/fonts/Sample.ttc";
    VaultFontManager mManager;
    FcTaskRunner mRunner;
    std::vector<FcTaskReport> mReports;
};
}  // namespace

TEST_F(GOrchidraFontManagerVaultTest, EachNewFaceTakesOverFromTheOldFaceOfItsExactName)
{
    FcDataChangeListener listener;
    GAgentNotificationManager& notes = GAgentNotificationManager::GetSharedInstance();
    // Registered before the move, so that neither the notice at its start nor the one at its end
    // is missed.
    ASSERT_EQ(0u, notes.RegisterClientForNotification(listener.Client().GetName(), "ignoreDataChangeNotifications"));
    ASSERT_EQ(0u, notes.RegisterClientForNotification(listener.Client().GetName(), "resumeDataChangeNotifications"));

    // An empty list of faces stands for all faces of library 1 that are left in place.
    ASSERT_EQ(0u, mManager.MoveLeftInPlaceFontsIntoTheVault(1, {}));
    // 1 and 2 gave way to 11 and 12, and 13 was taken out again. Face 3 was in the vault already,
    // and the corrupt face 4 is not moved.
    EXPECT_EQ("3,4,11,12", Faces()) << "the old faces left, the import of a face never in place too";
    EXPECT_EQ("1", Text("SELECT group_concat(FontKeyword_id) FROM FontFaceKeyword WHERE FontFace_id = 11"));
    EXPECT_EQ("2", Text("SELECT group_concat(FontKeyword_id) FROM FontFaceKeyword WHERE FontFace_id = 12"))
        << "\"Sample Bold\" is not \"Sample-Bold\"";
    // The set membership of face 1 passed to face 11, and the old row is gone.
    EXPECT_EQ("11", Text("SELECT group_concat(FontFace_id) FROM FontFaceSet WHERE FontSet_id = 1"));
    EXPECT_EQ((std::vector<int>{0}), mManager.adderCalls) << "one call for the file, no corrupt pass";
    GKVMessage note;
    // The actions arrive in lower case, though they were registered in mixed case.
    EXPECT_TRUE(listener.Client().WaitForAction("ignoredatachangenotifications", note));
    EXPECT_TRUE(listener.Client().WaitForAction("resumedatachangenotifications", note));
    (void)notes.UnregisterClientForNotification(listener.Client().GetName(), "ignoreDataChangeNotifications");
    (void)notes.UnregisterClientForNotification(listener.Client().GetName(), "resumeDataChangeNotifications");
}

TEST_F(GOrchidraFontManagerVaultTest, AStopAfterTheVaultPassLeavesNoDuplicates)
{
    mManager.stopAfterAdding = true;
    EXPECT_EQ(CoreErrorCodes::kStopped,
              mRunner.Run(m_db, [&] { return mManager.MoveLeftInPlaceFontsIntoTheVault(1, {}); }, mReports));
    EXPECT_EQ("1,2,3,4", Faces()) << "the old faces stay, the new ones went again";
    // The new faces are gone from FontFace itself, not just from the library.
    EXPECT_EQ(0, Count("FontFace WHERE id >= 11"));
}

TEST_F(GOrchidraFontManagerVaultTest, ChosenFacesAndLibrariesWithoutFontsInPlace)
{
    // Only the chosen face of the library moves; the vault face is no choice.
    mManager.faces[mPath] = {"Sample-Bold"};
    // Face 1 becomes face 11. Face 2 stays in place although it shares the file, because it was
    // not chosen.
    ASSERT_EQ(0u, mManager.MoveFontsIntoTheVault({1, 3}));
    EXPECT_EQ("2,3,4,11", Faces());
    // Nothing left in place among the chosen: nothing added.
    mManager.adderCalls.clear();
    // Face 3 is in the vault and face 4 is corrupt, so no candidate is left and the adder is not
    // called.
    ASSERT_EQ(0u, mManager.MoveLeftInPlaceFontsIntoTheVault(1, {3, 4}));
    EXPECT_TRUE(mManager.adderCalls.empty());
    // An empty choice is a success and not an error.
    EXPECT_EQ(0u, mManager.MoveFontsIntoTheVault({}));
}
