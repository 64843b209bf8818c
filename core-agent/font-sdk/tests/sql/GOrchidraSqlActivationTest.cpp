/*
 * Tests how activations are written, removed and read back. An activation is a FontActivation row
 * for one face and one user, with links to the face's files in FontActivationFile and counters in
 * the font sets that contain the face. The first tests write single states, and these single
 * writes then serve as the reference for the batch call. The later tests read: which modes count
 * as active, whose rows count in each product mode, previews by process, and what library
 * permissions allow. Calls without a user id work for the implicit user, which depends on the
 * product mode and the login.
 */
#include <algorithm>

#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

// Faces 1-3 in the vault: face 1 with two files, face 2 with one, face 3
// with none; face 4 left in place temporarily. Server 1 has users 5 and 6.
class GOrchidraSqlActivationTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        for (int face = 1; face <= 3; ++face)
            AddFaceAt(face, 1);
        AddFaceAt(4, 3);
        // The false sets this file apart from One.pfm: ReadsOfFilesLocationsAndDesignModes expects
        // One.pfm alone for face 1.
        AddAssetFile(10, "a/One.pfb", false);
        AddAssetFile(11, "a/One.pfm");
        AddAssetFile(20, "b/Two.otf");
        LinkFile(1, 10);
        LinkFile(1, 11);
        LinkFile(2, 20);
        AddServer(1);
        AddUser(5, 1, false, "USER-5");
        AddUser(6, 1, false, "USER-6");
    }

    // "user:status:activationID:links" of the face's rows, by user.
    std::string State(int face)
    {
        // A face without rows gives "". Two users give two groups parted by a space, the lower
        // user id first, which TheImplicitUserFollowsTheProductMode relies on.
        std::string text;
        for (const auto& row :
             Rows("SELECT a.user_id, a.status, a.activationID, (SELECT COUNT(*) FROM "
                  "FontActivationFile f WHERE f.FontActivation_id = a.id) FROM FontActivation a "
                  "WHERE a.face_id = " + std::to_string(face) + " ORDER BY a.user_id;"))
            text += (text.empty() ? "" : " ") + row[0] + ":" + row[1] + ":" + row[2] + ":" + row[3];
        return text;
    }

    std::vector<TUInt32> Active(bool bSystem, bool bServerPerm)
    {
        // The stale 99 shows that the call replaces the list. The result is sorted so that tests
        // need not depend on its order.
        std::vector<TUInt32> ids{99};
        EXPECT_EQ(0u, S::GetActiveFontIDs(m_db, {1, 2, 3, 4}, ids, bSystem, bServerPerm));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Follows one row through its life: created, updated in place, made inactive, removed.
TEST_F(GOrchidraSqlActivationTest, EachWriteReplacesTheRecordOfFaceAndUser)
{
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_userTemporary, 7));
    // Remembered to show that the second write updates the row instead of deleting and inserting
    // it, which would give a link table new ids to follow.
    const std::string rowId = Text("SELECT id FROM FontActivation;");
    // User 5, status 3 (temporary), activation id 7 and links to both files of face 1.
    EXPECT_EQ("5:3:7:2", State(1));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_userPermanent, 8));
    EXPECT_EQ("5:4:8:2", State(1));
    EXPECT_EQ(rowId, Text("SELECT id FROM FontActivation;"));

    // Inactive with an id keeps a row (and no active count); with 0 it goes.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_inactive, 8));
    EXPECT_EQ("5:0:8:2", State(1));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_inactive, 0));
    EXPECT_EQ("", State(1));
    // The file links must go together with their row.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontActivationFile;"));
    // Removing a row that was never there is a success.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 2, kActivationMode_inactive, 0));

    // A face without files gets its row and no links; all 64 bits survive.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 3, kActivationMode_system, ~0ULL));
    // The column holds signed 64-bit numbers, so the token with all bits set reads as -1 in text.
    // Read as unsigned below, it is the original value again.
    EXPECT_EQ("5:6:-1:0", State(3));
    GSqliteResultset rs;
    ASSERT_EQ(0u, Db().ExecQuery(&rs, "SELECT activationID FROM FontActivation WHERE face_id = 3;"));
    unsigned long long token = 0;
    ASSERT_EQ(0u, rs.GetValue(0, 0u, token));
    EXPECT_EQ(~0ULL, token);
}

// A face that does not exist is a failure, never a row that "exists".
TEST_F(GOrchidraSqlActivationTest, AMissingFaceOrAnInvalidModeWritesNothing)
{
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetActivationState(m_db, 5, 404, kActivationMode_userTemporary, 1));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetActivationState(m_db, 5, 1, kActivationMode_invalid, 1));
    // Checked after both refusals, so it covers the missing face and the invalid mode.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontActivation;"));
    GOrchidraSql::TDatabasePtr none;
    // A null database pointer is reported as kInvalidParam.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetActivationState(none, 5, 1, kActivationMode_userTemporary, 1));
}

TEST_F(GOrchidraSqlActivationTest, ActivationMovesTheSetCounters)
{
    // The counters live in FontSet, so face 1 needs a library, a set in it and a link to that set
    // before anything can be counted.
    Exec("INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'L', '1');");
    Exec("INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (1, 1, 'S', '/', 0);");
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);");
    // Reads as "permanent/temporary"; there is just one set, so no WHERE is needed.
    auto counters = [&] { return Text("SELECT permActiveFontCount || '/' || tempActiveFontCount FROM FontSet;"); };
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_userTemporary, 7));
    EXPECT_EQ("0/1", counters());
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_userPermanent, 7));
    // Changing the mode moves the count from one counter to the other: 0/1 becomes 1/0.
    EXPECT_EQ("1/0", counters());
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 1, kActivationMode_userPermanent, 9));
    // Counted by row and not by face: face 1 is permanently active for two users, which makes 2.
    EXPECT_EQ("2/0", counters());
    // An empty list deletes nothing; it does not mean all faces.
    ASSERT_EQ(0u, S::DeleteFontActivationRows(m_db, {}));
    EXPECT_EQ("2/0", counters());
    // Without the third argument the rows of both users go, so the counter falls from 2 to 0.
    ASSERT_EQ(0u, S::DeleteFontActivationRows(m_db, {1}));
    EXPECT_EQ("0/0", counters());
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontActivationFile;"));
}

// A batch leaves what the same writes one by one leave: rows, file links
// and set counters, starting from rows of both users in every state.
TEST_F(GOrchidraSqlActivationTest, ABatchWritesWhatTheWritesOneByOneWrite)
{
    // All three vault faces are in the set, so the counters are part of what the batch has to get
    // right.
    Exec("INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'L', '1');");
    Exec("INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (1, 1, 'S', '/', 0);");
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1), (2, 1), (3, 1);");
    // Starting point: user 5 has face 1 temporary and face 2 permanent, face 3 has no row. The row
    // of user 6 on face 2 must survive each batch, as the batches are written for user 5.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_userTemporary, 7));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 2, kActivationMode_userPermanent, 8));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 2, kActivationMode_userPermanent, 9));
    // Puts the counters and one entry per row and linked file into a text. The start reads "2/1
    // 1:5:3:7:10 1:5:3:7:11 2:5:4:8:20 2:6:4:9:20". The LEFT JOIN keeps rows without files, and
    // the ORDER BY makes two snapshots comparable. Row ids are left out, so they are not compared.
    auto snapshot = [&]
    {
        std::string text = Text("SELECT permActiveFontCount || '/' || tempActiveFontCount FROM FontSet;");
        for (const auto& row : Rows("SELECT a.face_id, a.user_id, a.status, a.activationID, f.AssetFile_id FROM "
                                    "FontActivation a LEFT JOIN FontActivationFile f ON f.FontActivation_id = a.id "
                                    "ORDER BY 1, 2, 5;"))
            text += " " + row[0] + ":" + row[1] + ":" + row[2] + ":" + row[3] + ":" + row[4];
        return text;
    };
    typedef std::vector<S::SActivationState> TBatch;
    // What the writes leave, taken back afterwards.
    auto expectedAndRolledBack = [&](const TBatch& batch, const char* before, bool bAtOnce)
    {
        // The transaction encloses the preparation and the writes, so each run starts from the
        // same rows.
        GScopedSqliteTransaction transaction;
        EXPECT_EQ(0u, transaction.Begin(m_db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        // Runs inside the transaction, so changed file links are taken back as well.
        if (before != nullptr)
            Exec(before);
        if (bAtOnce)
            EXPECT_EQ(0u, S::SetActivationStates(m_db, 5, batch));
        else
            for (const S::SActivationState& state : batch)
                EXPECT_EQ(0u, S::SetActivationState(m_db, 5, state.faceID, state.mode, state.activationID));
        // Has to be taken before the rollback, which removes what it describes.
        const std::string left = snapshot();
        EXPECT_EQ(0u, transaction.Rollback());
        return left;
    };
    // Files that a face lost and gained since its row was linked.
    const char* const kFilesChanged =
        "DELETE FROM FontFaceFile WHERE FontFace_id = 1 AND AssetFile_id = 11; "
        "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 20), (3, 10);";
    // The batches cover rows that are inserted, updated, removed or unchanged, alone and mixed,
    // with and without changed files. With kFilesChanged, face 1 goes from files 10 and 11 to 10
    // and 20, and face 3 gains file 10. Even a state equal to the stored one must then bring the
    // links up to date.
    struct Case
    {
        const char* name;
        TBatch batch;
        // SQL to run ahead of the writes, or null for none.
        const char* before;
    } const kCases[] = {
        {"new, updated and removed rows",
         {{3, kActivationMode_system, ~0ULL}, {1, kActivationMode_userPermanent, 4}, {2, kActivationMode_inactive, 0}},
         nullptr},
        {"inactive with an id keeps its row",
         {{1, kActivationMode_inactive, 7}, {2, kActivationMode_userTemporary, 0}},
         nullptr},
        {"a face without a row removed", {{3, kActivationMode_inactive, 0}}, nullptr},
        {"the same state again", {{1, kActivationMode_userTemporary, 7}}, nullptr},
        // Modes that sort alike are still different states.
        {"a mode of the same sort rank", {{1, kActivationMode_designUserTemporary, 7}}, nullptr},
        {"only the id changes", {{1, kActivationMode_userTemporary, 11}}, nullptr},
        {"the same state, the files changed", {{1, kActivationMode_userTemporary, 7}}, kFilesChanged},
        // Each alone: the row's state is as it was, only one of its links.
        {"the same state, a file lost",
         {{1, kActivationMode_userTemporary, 7}},
         "DELETE FROM FontFaceFile WHERE FontFace_id = 1 AND AssetFile_id = 11;"},
        {"the same state, a file gained",
         {{1, kActivationMode_userTemporary, 7}},
         "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 20);"},
        {"new, kept and removed rows, the files changed",
         {{3, kActivationMode_userTemporary, 3},
          {1, kActivationMode_userPermanent, 7},
          {2, kActivationMode_inactive, 0}},
         kFilesChanged},
        // Batches of one kind, as an activation writes them: each needs
        // only some of the writes, and still every one of its links.
        {"only new rows, with files",
         {{3, kActivationMode_pluginAuto, ~0ULL}},
         "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (3, 10), (3, 20);"},
        {"only the ids change",
         {{1, kActivationMode_userTemporary, 12}, {2, kActivationMode_userPermanent, 13}},
         nullptr},
        {"only the ids change, the files changed",
         {{1, kActivationMode_userTemporary, 12}, {2, kActivationMode_userPermanent, 13}},
         kFilesChanged},
        {"only removed rows", {{1, kActivationMode_inactive, 0}, {2, kActivationMode_inactive, 0}}, nullptr},
        {"only removed rows, the files changed",
         {{1, kActivationMode_inactive, 0}, {2, kActivationMode_inactive, 0}},
         kFilesChanged},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The single writes supply the expected text, so no results are spelled out in the table.
        // Both runs are rolled back, so it does not matter which argument is evaluated first.
        ASSERT_EQ(expectedAndRolledBack(c.batch, c.before, false), expectedAndRolledBack(c.batch, c.before, true));
    }

    // A failing face leaves none of the batch.
    const std::string before = snapshot();
    // Each batch begins with a valid change of face 1 to permanent with id 1. If the call stopped
    // halfway, that change would show in the snapshot. Naming a face twice is refused in a batch,
    // although the same two writes would be possible one after the other.
    struct Failure
    {
        const char* name;
        TBatch batch;
        TUInt32 err;
    } const kFailures[] = {
        {"missing face",
         {{1, kActivationMode_userPermanent, 1}, {404, kActivationMode_userTemporary, 1}},
         CoreErrorCodes::kNotFound},
        {"invalid mode",
         {{1, kActivationMode_userPermanent, 1}, {2, kActivationMode_invalid, 1}},
         CoreErrorCodes::kInvalidParam},
        {"a face twice",
         {{1, kActivationMode_userPermanent, 1}, {1, kActivationMode_inactive, 0}},
         CoreErrorCodes::kInvalidParam},
    };
    // The state is compared after each failure, so one that left something behind is named by its
    // trace.
    for (const Failure& c : kFailures)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.err, S::SetActivationStates(m_db, 5, c.batch));
        EXPECT_EQ(before, snapshot());
    }
}

// Standalone mode writes and reads the rows of no user, even with a cloud
// session; the client modes those of the logged-in user.
TEST_F(GOrchidraSqlActivationTest, TheImplicitUserFollowsTheProductMode)
{
    // The expected user "0" is the id under which rows of no user are stored. A client without a
    // session falls back to it too.
    struct Case
    {
        GOrchidraConfig::EProductMode mode;
        bool bSession;
        const char* user;
    } const kCases[] = {
        {GOrchidraConfig::eStandalone, false, "0"},
        {GOrchidraConfig::eStandalone, true, "0"},
        {GOrchidraConfig::eClientServer, true, "5"},
        {GOrchidraConfig::eClientServer, false, "0"},
        {GOrchidraConfig::eThinClient, true, "5"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(GOrchidraConfig::ProductModeToString(c.mode) + (c.bSession ? " session" : ""));
        // All cases share one database, so activations and the session of the previous case are
        // removed first. File links go before the rows they refer to.
        Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation; DELETE FROM ServerSession;");
        SetMode(c.mode);
        if (c.bSession)
            Login(5, 1);
        // Another user's row of every face must not count for this user.
        for (int face = 1; face <= 2; ++face)
            ASSERT_EQ(0u, S::SetActivationState(m_db, 6, face, kActivationMode_userPermanent, 1));
        ASSERT_EQ(0u, S::SetActivationState(m_db, 1, kActivationMode_userTemporary, 3));
        // Rows are ordered by user, and 0 and 5 both come before 6, so the text up to the first
        // space is the implicit user's row.
        EXPECT_EQ(std::string(c.user) + ":3:3:2", State(1).substr(0, State(1).find(' ')));
        // Face 2 has a row of user 6 alone and must be missing.
        EXPECT_EQ((std::vector<TUInt32>{1}), Active(false, false));

        std::map<TUInt32, bool> activated;
        ASSERT_EQ(0u, S::GetFontIsActivated(m_db, 1, {1, 2, 404}, activated));
        // The unknown face 404 gets no entry at all, while the existing face 2 is reported as
        // false.
        EXPECT_EQ((std::map<TUInt32, bool>{{1, true}, {2, false}}), activated);

        // The third argument limits the deletion to the implicit user: both rows of user 6 remain.
        ASSERT_EQ(0u, S::DeleteFontActivationRows(m_db, {1, 2}, true));
        EXPECT_EQ("6:4:1:2", State(1));
        EXPECT_EQ(2, Number("SELECT COUNT(*) FROM FontActivation;"));
    }
    // The loop ends in eThinClient, so the mode is set back.
    SetMode(GOrchidraConfig::eStandalone);
}

TEST_F(GOrchidraSqlActivationTest, WhichModesCountAsActive)
{
    // The three flags are the expected answers of GetActiveFontIDs without options, with
    // server-permanent fonts and with system fonts. Each option adds just its own mode:
    // server-permanent does not appear when system fonts are asked for, nor the other way round.
    struct Case
    {
        EActivationMode mode;
        bool bPlain, bWithServerPerm, bWithSystem;
    } const kCases[] = {
        {kActivationMode_inactive, false, false, false},
        {kActivationMode_pluginAuto, true, true, true},
        {kActivationMode_userTemporary, true, true, true},
        {kActivationMode_userPermanent, true, true, true},
        {kActivationMode_serverPermanent, false, true, false},
        {kActivationMode_system, false, false, true},
        {kActivationMode_missing, false, false, false},
        {kActivationMode_inactiveUserPermanent, false, false, false},
        {kActivationMode_designUserTemporary, true, true, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
        // The activation id is 1 and not 0, because an inactive state with id 0 would remove the
        // row. This way the mode decides, not a missing row.
        ASSERT_EQ(0u, S::SetActivationState(m_db, 2, c.mode, 1));
        const std::vector<TUInt32> none, two{2};
        EXPECT_EQ(c.bPlain ? two : none, Active(false, false));
        EXPECT_EQ(c.bWithServerPerm ? two : none, Active(false, true));
        EXPECT_EQ(c.bWithSystem ? two : none, Active(true, false));
    }
    // A system activation of another user counts when system fonts are asked for.
    Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation;");
    // User 6 is not the implicit user; for other modes such a row does not count, as the product
    // mode test shows.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 3, kActivationMode_system, 3));
    EXPECT_EQ((std::vector<TUInt32>{3}), Active(true, false));
    // No faces asked for gives no faces back, even with both options on, and the old content is
    // removed.
    std::vector<TUInt32> ids{1};
    ASSERT_EQ(0u, S::GetActiveFontIDs(m_db, {}, ids, true, true));
    EXPECT_TRUE(ids.empty());
}

TEST_F(GOrchidraSqlActivationTest, ActivatedMeansActiveOrPreviewedByTheProcess)
{
    // Face 1 is previewed by process 300, face 3 by process 400 and face 2 by both.
    Exec("INSERT INTO FontPreviewActivation (fontface_id, processId, activation_token) VALUES "
         "(1, 300, 0), (2, 300, 0), (2, 400, 0), (3, 400, 0);");
    // A row whose mode is not an active one must not make face 1 count for process 400.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 1, kActivationMode_missing, 0));
    // Server-permanent counts as activated here, although GetActiveFontIDs leaves it out unless
    // asked.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 4, kActivationMode_serverPermanent, 1));
    std::map<TUInt32, bool> activated;
    // The map is reused, so the second answer has to overwrite the first. For process 300 just
    // face 3 is false, for process 400 just face 1.
    for (TUInt32 process : {300u, 400u})
    {
        ASSERT_EQ(0u, S::GetFontIsActivated(m_db, process, {1, 2, 3, 4}, activated));
        // Face 2 is previewed by both processes: the caller's own preview counts.
        EXPECT_EQ((std::map<TUInt32, bool>{{1, process == 300}, {2, true}, {3, process == 400}, {4, true}}),
                  activated);
    }
}

TEST_F(GOrchidraSqlActivationTest, ReadsOfFilesLocationsAndDesignModes)
{
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, 1, kActivationMode_userTemporary, 1));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 2, kActivationMode_serverPermanent, 1));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 3, kActivationMode_designUserPermanent, 1));
    // Starts as true, so the first answer of false must really be written.
    bool bPerm = true;
    // File 11 belongs to face 1, which user 5 has active, but temporarily.
    ASSERT_EQ(0u, S::IsAssetPermActiveForUser(m_db, 11, 5, bPerm));
    EXPECT_FALSE(bPerm);
    // A server-permanent activation counts as permanent. The next call asks for the same file with
    // user 5, who has no row for it.
    ASSERT_EQ(0u, S::IsAssetPermActiveForUser(m_db, 20, 6, bPerm));
    EXPECT_TRUE(bPerm);
    ASSERT_EQ(0u, S::IsAssetPermActiveForUser(m_db, 20, 5, bPerm));
    EXPECT_FALSE(bPerm);

    // One row per active vault face and dizovari file, any user.
    Exec("UPDATE FontFace SET fontLocation = '2' WHERE id = 3;");
    GSqliteResultset rs;
    ASSERT_EQ(0u, S::GetActiveFontsInVault(m_db, rs));
    // Face 1 has two linked files, yet gives one row.
    ASSERT_EQ(2u, rs.GetRowCount());
    std::set<std::string> paths;
    for (unsigned int r = 0; r < rs.GetRowCount(); ++r)
    {
        std::string path;
        ASSERT_EQ(0u, rs.GetValue(r, GOrchidraColumnID::GetLocalPathColumnName(), path));
        paths.insert(path);
    }
    EXPECT_EQ((std::set<std::string>{"a/One.pfm", "b/Two.otf"}), paths);

    std::vector<TUInt32> ids;
    // The design activation of face 3 belongs to user 6, and nobody is logged in: the call does
    // not ask whose it is.
    ASSERT_EQ(0u, S::GetAllDesignActivatedFontIDs(m_db, ids));
    EXPECT_EQ((std::vector<TUInt32>{3}), ids);
    // Temporary refers to where the font lies, not to its activation: face 4 has no activation
    // row, while face 1, activated temporarily, is not in the list.
    ASSERT_EQ(0u, S::GetAllTemporaryFonts(m_db, ids));
    EXPECT_EQ((std::vector<TUInt32>{4}), ids);
}

TEST_F(GOrchidraSqlActivationTest, LibraryPermissionsDecideWhatTheUserMayActivate)
{
    std::vector<TUInt32> allowed;
    // Without a logged-in user there is nobody to check, which is kNotFound and not an empty
    // success.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontsCurrentUserCanActivate(m_db, {1}, allowed));
    Login(5, 1);
    AddLibrary(1, kWorkgroupType_Global);
    AddLibrary(2, kWorkgroupType_Personal);
    AddLibrary(3, kWorkgroupType_WorkgroupAdmin);
    // Library 1 grants activation, library 2 does not, library 3 never counts.
    AddMember(1, 5);
    AddMember(2, 5);
    AddMember(3, 5);
    // Finds the permissions through the membership row of library 2, whose one member is user 5.
    Exec("UPDATE FontWorkgroupUserPermissions SET canActivateFonts = 0 WHERE id = (SELECT "
         "workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE FontWorkgroup_id = 2);");
    AddToLibrary(1, 1);
    AddToLibrary(1, 2);
    AddToLibrary(2, 2);
    AddToLibrary(3, 3);
    ASSERT_EQ(0u, S::GetFontsCurrentUserCanActivate(m_db, {1, 2, 3, 4}, allowed));
    // One library that denies outweighs another that grants: face 2 is in libraries 1 and 2 and is
    // refused. Face 3 is just in library 3, which does not count, and face 4 is in none, so
    // neither is allowed.
    EXPECT_EQ((std::vector<TUInt32>{1}), allowed);
    // Emptied by hand, so the check shows that nothing is added for an empty list, not that old
    // ids are removed.
    allowed.clear();
    ASSERT_EQ(0u, S::GetFontsCurrentUserCanActivate(m_db, {}, allowed));
    EXPECT_TRUE(allowed.empty());
}
