// Set data with computed columns, visibility of sets, and set kinds.

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"

typedef GOrchidraSql S;

namespace
{
// Starts with library 1 (local personal) and library 2 (font server), both empty. Helpers turn
// results into maps and sets, so the tests don't depend on the order of rows.
class GOrchidraSqlSetKindsTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_FontServer);
    }

    // The default leaves the column unsorted, which matters because sorting by the computed child
    // count is refused.
    GSqliteQuery::SDataColumnSpec Spec(const std::string& id,
                                       GSqliteQuery::ESortOption sort = GSqliteQuery::eNoSorting)
    {
        return GSqliteQuery::SDataColumnSpec(id, "", sort, false, false);
    }

    // Set id -> value of one computed column.
    std::map<unsigned int, std::string> Column(const TUInt32Vector& ids, const std::string& columnId)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, S::GetSetDataByIDs(m_db, ids, {Spec(columnId)}, rs));
        std::map<unsigned int, std::string> values;
        for (unsigned int r = 0; r < rs.GetRowCount(); ++r)
        {
            unsigned int id = 0;
            std::string value;
            // The set id can be read although only columnId was asked for, so GetSetDataByIDs adds
            // it to the result itself. An id without a set gives no row and therefore no map
            // entry.
            EXPECT_EQ(0u, rs.GetValue(r, GOrchidraColumnID::GetSetIdColumnName(), id));
            EXPECT_EQ(0u, rs.GetValue(r, columnId, value));
            values[id] = value;
        }
        return values;
    }

    // Writes the three counters directly, without fonts behind them, so a test can choose
    // combinations at will.
    void SetCounts(int setId, int fonts, int perm, int temp)
    {
        Exec("UPDATE FontSet SET fontCount = " + std::to_string(fonts) + ", permActiveFontCount = " +
             std::to_string(perm) + ", tempActiveFontCount = " + std::to_string(temp) +
             " WHERE id = " + std::to_string(setId) + ";");
    }

    TUInt32Set VisibleSets(const TUInt32Vector& libraries, bool appSets, bool topLevelOnly)
    {
        // The 999 must be gone after the call; an implementation that appended to the vector would
        // let it slip into the compared set.
        TUInt32Vector ids = {999};
        EXPECT_EQ(0u, S::GetWorkgroupSetIDs(m_db, libraries, appSets, topLevelOnly, ids));
        return TUInt32Set(ids.begin(), ids.end());
    }
};
}  // namespace

// ---- Set data ----

TEST_F(GOrchidraSqlSetKindsTest, ChildCountsAndTheActivationStateOfWholeTrees)
{
    // Set 1 has the children 2, 3 and 4, set 5 lies below 2, and set 6 stands alone. Set 1
    // therefore counts 3 immediate children, not 4, since the grandchild is left out.
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 1, 1);
    AddSet(4, 1, 1);
    AddSet(5, 1, 2);
    AddSet(6, 1);
    EXPECT_EQ((std::map<unsigned int, std::string>{{1, "3"}, {2, "1"}, {5, "0"}, {6, "0"}}),
              Column({1, 2, 5, 6, 99}, GOrchidraColumnID::GetSetImmediateChildSetCountColumnName()));

    const std::string state = GOrchidraColumnID::GetSetActivationStateColumnName();
    EXPECT_EQ((std::map<unsigned int, std::string>{{1, "0"}, {6, "0"}}), Column({1, 6, 99}, state))
        << "trees without fonts: none active; a missing set: no row";
    // The parent columns go to set 1 and the child columns to its grandchild 5, so a right answer
    // needs sums over the whole tree. In the third row there are 2 + 1 = 3 fonts, 2 permanently
    // and 1 temporarily active; neither equals 3, so the state is 4.
    const struct
    {
        int parentFonts, parentPerm, parentTemp, childFonts, childPerm, childTemp;
        const char* expected;
    } kCases[] = {
        {2, 2, 0, 1, 1, 0, "2"},  // all permanently active
        {2, 0, 2, 1, 0, 1, "3"},  // all temporarily active
        {2, 2, 0, 1, 0, 1, "4"},  // a child font only temporarily active: mixed
        {0, 0, 0, 0, 0, 0, "0"},
        {2, 1, 1, 0, 0, 0, "4"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        // Both sets are rewritten for each case, so nothing carries over from the case before.
        SetCounts(1, c.parentFonts, c.parentPerm, c.parentTemp);
        SetCounts(5, c.childFonts, c.childPerm, c.childTemp);
        EXPECT_EQ(c.expected, Column({1}, state)[1]);
    }
    // Sums that meet both N = P and N = T read as permanently active.
    Exec("UPDATE FontSet SET fontCount = 0, permActiveFontCount = 0, tempActiveFontCount = 0;");
    // Below set 2 lies only set 5, so the sums are 1 + 1 fonts. The two updates then raise both
    // active counters to 1 in each set, which gives 2 for all three sums and makes the order of
    // the checks visible.
    SetCounts(2, 1, 1, 0);
    SetCounts(5, 1, 0, 1);
    Exec("UPDATE FontSet SET permActiveFontCount = 1, tempActiveFontCount = 1 WHERE id = 2;");
    Exec("UPDATE FontSet SET permActiveFontCount = 1, tempActiveFontCount = 1 WHERE id = 5;");
    EXPECT_EQ("2", Column({2}, state)[2]) << "N = P = T = 2";
    // The scratch table is gone after the call.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'FontSetActivationState'"));
}

TEST_F(GOrchidraSqlSetKindsTest, SetDataColumnsAndRefusals)
{
    AddSet(1, 1);
    AddSet(2, 2);
    GSqliteResultset rs;
    // No ids means an empty result and success, even for a computed column.
    ASSERT_EQ(0u, S::GetSetDataByIDs(m_db, {}, {Spec(GOrchidraColumnID::GetSetActivationStateColumnName())}, rs));
    EXPECT_EQ(0u, rs.GetRowCount());
    ASSERT_EQ(0u, S::GetSetDataByIDs(m_db, {2, 1},
                                     {Spec(GOrchidraColumnID::GetSetNameColumnName(), GSqliteQuery::eDescending),
                                      Spec(GOrchidraColumnID::GetSetWorkgroupIdColumnName())},
                                     rs));
    ASSERT_EQ(2u, rs.GetRowCount());
    std::string name;
    EXPECT_EQ(0u, rs.GetValue(0, GOrchidraColumnID::GetSetNameColumnName(), name));
    EXPECT_EQ("Set 2", name);

    // The computed child count can be shown but not sorted by. The refusal also clears the two
    // rows left in rs by the query before, so a caller can't mistake them for an answer.
    EXPECT_EQ(CoreErrorCodes::kNotSupported,
              S::GetSetDataByIDs(m_db, {1},
                                 {Spec(GOrchidraColumnID::GetSetImmediateChildSetCountColumnName(),
                                       GSqliteQuery::eAscending)},
                                 rs));
    EXPECT_EQ(0u, rs.GetRowCount());
    // Only columns of "FontSet" that the schema defines reach the statement.
    for (const char* id : {"FontFace__id", "FontSet__nosuch", "FontSet__id FROM User --", "nosplit"})
    {
        SCOPED_TRACE(id);
        // The four ids are, in turn, a column of another table, a column that does not exist, a
        // valid start followed by SQL text, and a name without the double underscore between table
        // and column. The exact error code is left open.
        EXPECT_NE(0u, S::GetSetDataByIDs(m_db, {1}, {Spec(id)}, rs));
    }
}

// ---- Visibility ----

TEST_F(GOrchidraSqlSetKindsTest, WhichSetsOfLibrariesAUserSees)
{
    AddLibrary(3, kWorkgroupType_MasterGoogle);
    AddServer(1);
    AddUser(5, 1);
    AddUser(6, 1);
    // Library 1 (local personal), 2 (font server), 3 (Google).
    AddSet(1, 1, 0, kSetType_Private, false, "", 6);   // another user's private set
    // After the library and the parent come the type, the server permanent flag, the application
    // identifier and the owner. Sets 2 and 3 differ only in the owner, which shows whose private
    // sets are filtered.
    AddSet(2, 2, 0, kSetType_Private, false, "", 6);
    AddSet(3, 2, 0, kSetType_Private, false, "", 5);   // own private set
    AddSet(4, 2, 0, kSetType_Shared);
    AddSet(5, 2, 0, 3);                                // a system-font set
    AddSet(6, 2, 4, kSetType_Shared);                  // child
    AddSet(7, 2, 0, kSetType_Shared, false, "COM.APP");
    AddSet(8, 3, 0, kSetType_Private, false, "", 6);

    // An empty list of libraries selects no set, rather than the sets of all libraries.
    EXPECT_TRUE(VisibleSets({}, true, false).empty());
    EXPECT_EQ((TUInt32Set{1, 2, 3, 4, 5, 6, 7, 8}), VisibleSets({1, 2, 3}, true, false))
        << "nobody logged in: every set";
    // Leaves out set 7, which belongs to an application, and set 6, which is a child of 4.
    EXPECT_EQ((TUInt32Set{1, 2, 3, 4, 5, 8}), VisibleSets({1, 2, 3}, false, true));
    // Together with topLevelOnly, the appSets argument picks application sets instead of ordinary
    // ones. Without topLevelOnly, as in the first full list, both kinds come back.
    EXPECT_EQ((TUInt32Set{7}), VisibleSets({1, 2, 3}, true, true));

    // User 5 logs in on server 1. Of the private sets of user 6, only set 2 in the font server
    // library disappears; sets 1 and 8 stay because of the kind of library they are in.
    LogIn(1, 5);
    EXPECT_EQ((TUInt32Set{1, 3, 4, 5, 6, 7, 8}), VisibleSets({1, 2, 3}, true, false))
        << "standalone: another's private sets only in the local personal and Google libraries";
    SetMode(GOrchidraConfig::eClientServer);
    // The exception for local personal and Google libraries ends in this mode, so sets 1, 2 and 8
    // are all hidden from user 5.
    EXPECT_EQ((TUInt32Set{3, 4, 5, 6, 7}), VisibleSets({1, 2, 3}, true, false));
    EXPECT_EQ((TUInt32Set{3, 4, 5}), VisibleSets({1, 2, 3}, false, true));
}

TEST_F(GOrchidraSqlSetKindsTest, WhetherTheClientUserMaySeeASet)
{
    AddServer(1);
    AddUser(5, 1);
    AddUser(6, 1);
    // Library 2 is the only one user 5 belongs to, which is what hides set 5 in library 1 later
    // on.
    AddMember(2, 5);
    AddSet(1, 2, 0, kSetType_Shared, true);
    AddSet(2, 2, 0, kSetType_Shared, false);
    AddSet(3, 2, 0, kSetType_Private, false, "", 5);
    AddSet(4, 2, 0, kSetType_Private, false, "", 6);
    AddSet(5, 1, 0, kSetType_Shared, true);  // a library user 5 is not in

    bool visible = true;
    // With nobody logged in the answer is plain existence: set 99 gives false, and set 4 gives
    // true although it is someone's private set.
    ASSERT_EQ(0u, S::IsCurrentClientUserSet(m_db, 99, visible));
    EXPECT_FALSE(visible);
    ASSERT_EQ(0u, S::IsCurrentClientUserSet(m_db, 4, visible));
    EXPECT_TRUE(visible) << "nobody logged in: whether it exists";

    LogIn(1, 5);
    visible = true;
    // The check has no meaning for a logged-in user in standalone mode. It fails, and it also
    // writes false, so the true set just before does not survive.
    EXPECT_EQ(CoreErrorCodes::kError, S::IsCurrentClientUserSet(m_db, 1, visible))
        << "standalone with a logged-in user";
    EXPECT_FALSE(visible);
    // expected holds the answers for sets 1 to 5, at index set - 1.
    const struct
    {
        GOrchidraConfig::EProductMode mode;
        bool expected[5];
    } kModes[] = {{GOrchidraConfig::eClientServer, {true, true, true, false, false}},
                  {GOrchidraConfig::eThinClient, {true, false, false, false, false}}};
    // In client-server mode user 5 sees both shared sets of library 2 and the own private set 3. A
    // thin client is narrower: only set 1, the shared one with the server permanent flag, is left.
    for (const auto& row : kModes)
    {
        SetMode(row.mode);
        for (unsigned int set = 1; set <= 5; ++set)
        {
            SCOPED_TRACE(std::to_string(row.mode) + " set " + std::to_string(set));
            ASSERT_EQ(0u, S::IsCurrentClientUserSet(m_db, set, visible));
            EXPECT_EQ(row.expected[set - 1], visible);
        }
    }
}

TEST_F(GOrchidraSqlSetKindsTest, ServerUuidsOfALibrarysSets)
{
    AddServer(1);
    AddUser(5, 1);
    AddSet(1, 2, 0, kSetType_Shared);
    AddSet(2, 2, 0, kSetType_Private, false, "", 5);
    AddSet(3, 2, 0, kSetType_Private, false, "", 6);
    AddSet(4, 2, 0, kSetType_Shared);
    // Sets 1 and 4 get the same UUID and set 2 keeps the empty one, so four sets carry three
    // different values.
    Exec("UPDATE FontSet SET serverAssignedUuid = 'AAAAAAAA-0000-4000-8000-000000000001' WHERE id IN (1, 4);");
    Exec("UPDATE FontSet SET serverAssignedUuid = 'AAAAAAAA-0000-4000-8000-000000000003' WHERE id = 3;");
    std::set<GUuid> uuids;
    ASSERT_EQ(0u, S::GetWorkgroupSetUuidsFilterByUser(m_db, 2, false, uuids));
    EXPECT_EQ(3u, uuids.size()) << "two UUIDs and the empty one, duplicates collapsed";
    // Filtering by user needs a logged-in user. Without one the call fails and empties the three
    // values collected before.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupSetUuidsFilterByUser(m_db, 2, true, uuids));
    EXPECT_TRUE(uuids.empty());
    LogIn(1, 5);
    // User 5 gets the shared sets 1 and 4, which count as one UUID, and the private set 2 with the
    // empty one. Set 3 belongs to user 6 and drops out.
    ASSERT_EQ(0u, S::GetWorkgroupSetUuidsFilterByUser(m_db, 2, true, uuids));
    GUuid shared(true);
    ASSERT_EQ(0u, shared.Set("AAAAAAAA-0000-4000-8000-000000000001"));
    EXPECT_EQ((std::set<GUuid>{GUuid::kEmptyUuid, shared}), uuids)
        << "the shared sets and the user's own private set";
}

// ---- Kinds ----

TEST_F(GOrchidraSqlSetKindsTest, TypeOwnerAndFlagChangeWholeSubtreesOnly)
{
    // Two separate trees, 5 over 6 over 7 and 15 over 16. The ids are chosen to overlap as text,
    // so a subtree search for a bare 5 or 6 would also catch 15 or 16.
    AddSet(5, 1, 0, kSetType_Shared);
    AddSet(6, 1, 5, kSetType_Shared, true);
    AddSet(7, 1, 6, kSetType_Shared);
    AddSet(15, 1, 0, kSetType_Shared);
    AddSet(16, 1, 15, kSetType_Shared);
    LogIn(1, 4);
    // Making a set private also gives it an owner, the logged-in user 4, and the whole tree
    // follows. The other tree stays shared with owner 0.
    ASSERT_EQ(0u, S::SetTopLevelSetType(m_db, 5, kSetType_Private));
    EXPECT_EQ((TestRows{{"5", "0", "4"}, {"6", "0", "4"}, {"7", "0", "4"}, {"15", "1", "0"}, {"16", "1", "0"}}),
              Rows("SELECT id, type, user_id FROM FontSet ORDER BY id"));
    Logout();
    // Works on a child as well: sets 6 and 7 become shared and lose their owner, while the parent
    // 5 above them remains private. No login is needed for this direction.
    ASSERT_EQ(0u, S::SetTopLevelSetType(m_db, 6, kSetType_Shared));
    EXPECT_EQ((TestRows{{"0", "4"}, {"1", "0"}, {"1", "0"}}),
              Rows("SELECT type, user_id FROM FontSet WHERE id IN (5, 6, 7) ORDER BY id"));
    // Changing a set that does not exist succeeds without effect.
    EXPECT_EQ(0u, S::SetTopLevelSetType(m_db, 99, kSetType_Shared));

    ASSERT_EQ(0u, S::SetIsServerPermActiveSet(m_db, 15, true));
    // Set 6 was created with the flag on, so its 0 below proves that clearing the flag also runs
    // down the tree.
    ASSERT_EQ(0u, S::SetIsServerPermActiveSet(m_db, 5, false));
    EXPECT_EQ((TestRows{{"5", "0"}, {"6", "0"}, {"7", "0"}, {"15", "1"}, {"16", "1"}}),
              Rows("SELECT id, isServerPermActive FROM FontSet ORDER BY id"));
}

TEST_F(GOrchidraSqlSetKindsTest, FontsOfServerPermanentActiveSets)
{
    AddFaces(1, 6);
    AddServer(1);
    AddUser(5, 1);
    AddUser(6, 1);
    AddLibrary(3, kWorkgroupType_Global);
    AddMember(2, 5);
    AddSet(1, 2, 0, kSetType_Shared, true);                 // counts
    AddSet(2, 2, 0, kSetType_Private, true, "", 5);         // own private: counts
    AddSet(3, 2, 0, kSetType_Private, true, "", 6);         // another's private
    AddSet(4, 3, 0, kSetType_Shared, true);                 // library without user 5
    AddSet(5, 2, 0, kSetType_Shared, false);                // not flagged
    AddSet(6, 2, 0, 4, true);                               // system-font type
    // The arguments are face and set: face 2 is in the sets 1 and 2, the other faces are in one
    // set each.
    AddToSet(1, 1);
    AddToSet(2, 1);
    AddToSet(2, 2);
    AddToSet(3, 3);
    AddToSet(4, 4);
    AddToSet(5, 5);
    AddToSet(6, 6);

    TUInt32Vector fonts = {9};
    // The answer depends on the logged-in user, so without one it is kNotFound and the 9 is
    // cleared.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontIdsFromServerPermActiveSets(m_db, fonts));
    EXPECT_TRUE(fonts.empty());
    LogIn(1, 5);
    ASSERT_EQ(0u, S::GetFontIdsFromServerPermActiveSets(m_db, fonts));
    EXPECT_EQ((TUInt32Set{1, 2}), TUInt32Set(fonts.begin(), fonts.end()));
    // Face 2 reaches user 5 through two sets but may be listed once. The comparison as a set would
    // hide a duplicate, so the size of the vector is checked as well.
    EXPECT_EQ(2u, fonts.size());

    bool contains = true;
    ASSERT_EQ(0u, S::ContainsAtLeastOneServerPermActiveSets(m_db, {}, contains));
    EXPECT_FALSE(contains);
    // Set 5 lacks the flag and set 99 does not exist; neither counts and neither is an error.
    ASSERT_EQ(0u, S::ContainsAtLeastOneServerPermActiveSets(m_db, {5, 99}, contains));
    EXPECT_FALSE(contains);
    // Sets 3 and 4 count here although user 5 can't see them: this check and GetSPASFromSets look
    // at the flag alone.
    ASSERT_EQ(0u, S::ContainsAtLeastOneServerPermActiveSets(m_db, {5, 3, 4}, contains));
    EXPECT_TRUE(contains);
    TUInt32Vector spas;
    ASSERT_EQ(0u, S::GetSPASFromSets(m_db, {5, 3, 4, 99}, spas));
    EXPECT_EQ((TUInt32Set{3, 4}), TUInt32Set(spas.begin(), spas.end()));

    TUInt32Set spased;
    // The second list names sets to ignore. Face 3 is included although its set belongs to another
    // user, so this call does not filter by user as GetFontIdsFromServerPermActiveSets does.
    ASSERT_EQ(0u, S::GetSPASedFonts(m_db, {1, 2, 3, 5}, {}, spased));
    EXPECT_EQ((TUInt32Set{1, 2, 3}), spased);
    ASSERT_EQ(0u, S::GetSPASedFonts(m_db, {1, 3}, {1, 3}, spased));
    EXPECT_TRUE(spased.empty()) << "their only flagged sets are excluded";
    ASSERT_EQ(0u, S::GetSPASedFonts(m_db, {2}, {1}, spased));
    EXPECT_EQ(TUInt32Set{2}, spased) << "still held by set 2";
    // Input and output are the same object, so the call must finish reading the faces before it
    // clears the result. Face 6 is not returned: its set is flagged, and the system-font type
    // makes no difference here.
    TUInt32Set same = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(0u, S::GetNonSPASedFonts(m_db, same, same));
    EXPECT_EQ(TUInt32Set{5}, same);

    bool any = true;
    // An empty list of sets is an error that leaves the output untouched, unlike the empty list in
    // ContainsAtLeastOneServerPermActiveSets, which gives false.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AreAnySetsInWorkgroup(m_db, {}, 2, any));
    EXPECT_TRUE(any);
    // Set 4 is in library 3 and set 99 does not exist, so neither is found in library 2. Adding
    // set 1 is enough to turn the answer true.
    ASSERT_EQ(0u, S::AreAnySetsInWorkgroup(m_db, {4, 99}, 2, any));
    EXPECT_FALSE(any);
    ASSERT_EQ(0u, S::AreAnySetsInWorkgroup(m_db, {4, 1}, 2, any));
    EXPECT_TRUE(any);
}

TEST_F(GOrchidraSqlSetKindsTest, ApplicationSetsAndTheirFonts)
{
    AddFaces(1, 4);
    // Face n is in set n. Set 2 is a child of set 1, and sets 3 and 4 are in the other library.
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 2);
    AddSet(4, 2);
    AddToSet(1, 1);
    AddToSet(2, 2);
    AddToSet(3, 3);
    AddToSet(4, 4);
    // The identifier is stored in upper case, and the apostrophe checks that it reaches the SQL
    // statement as data.
    ASSERT_EQ(0u, S::SetAppSetIdentifier(m_db, 1, "com.Bob's.app"));
    ASSERT_EQ(0u, S::SetAppSetIdentifier(m_db, 3, "COM.BOB'S.APP"));
    EXPECT_EQ("COM.BOB'S.APP", Text("SELECT appIdentifier FROM FontSet WHERE id = 1"));
    EXPECT_EQ("", Text("SELECT appIdentifier FROM FontSet WHERE id = 2")) << "children keep theirs";

    TUInt32Vector fonts = {9};
    // A third spelling finds sets 1 and 3. Face 2 comes in through its parent set, although set 2
    // has no identifier of its own; face 4 stays out.
    ASSERT_EQ(0u, S::GetFontIdsFromAppIdentifier(m_db, "Com.bob'S.App", fonts));
    EXPECT_EQ((TUInt32Set{1, 2, 3}), TUInt32Set(fonts.begin(), fonts.end()))
        << "the application's sets, their children, in every library";
    // Sets 2 and 4 have an empty identifier, yet an empty search must not match them.
    ASSERT_EQ(0u, S::GetFontIdsFromAppIdentifier(m_db, "", fonts));
    EXPECT_TRUE(fonts.empty());
    ASSERT_EQ(0u, S::GetFontIdsFromAppIdentifier(m_db, "other", fonts));
    EXPECT_TRUE(fonts.empty());

    bool app = false;
    ASSERT_EQ(0u, S::GetIsAppSet(m_db, 1, app));
    EXPECT_TRUE(app);
    // Storing an empty identifier is how a set stops being an application set.
    ASSERT_EQ(0u, S::SetAppSetIdentifier(m_db, 1, ""));
    ASSERT_EQ(0u, S::GetIsAppSet(m_db, 1, app));
    EXPECT_FALSE(app);
    // Asking about a missing set is an error, while writing to one succeeds without effect.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetIsAppSet(m_db, 99, app));
    EXPECT_EQ(0u, S::SetAppSetIdentifier(m_db, 99, "x"));
}

TEST_F(GOrchidraSqlSetKindsTest, StartupSetsSetting)
{
    AddServer(1);
    AddUser(5, 1);
    bool disabled = true;
    // A user who has not stored the setting reads as false, so startup sets are on by default.
    ASSERT_EQ(0u, S::GetDisableStartupSetsSetting(m_db, 5, disabled));
    EXPECT_FALSE(disabled);
    ASSERT_EQ(0u, S::SetDisableStartupSetsSetting(m_db, 5, true));
    ASSERT_EQ(0u, S::GetDisableStartupSetsSetting(m_db, 5, disabled));
    EXPECT_TRUE(disabled);
    // User 6 does not exist: the write still reports success, and only the read afterwards reveals
    // it.
    EXPECT_EQ(0u, S::SetDisableStartupSetsSetting(m_db, 6, true));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetDisableStartupSetsSetting(m_db, 6, disabled));
}

TEST_F(GOrchidraSqlSetKindsTest, SystemFontSetsOneSetPerLocation)
{
    unsigned int id = 77;
    // The set is placed in the library of system fonts. Without that library the call fails and
    // leaves no set behind.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::InsertSystemFontsSet(m_db, kLocationType_SystemUser, id))
        << "no system-fonts library";
    EXPECT_EQ(0, Count("FontSet"));
    AddLibrary(4, kWorkgroupType_System);
    // A vault is not a system location, so both the insert and the lookup refuse it, and id keeps
    // its 77.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertSystemFontsSet(m_db, kLocationType_Vault, id));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSystemFontsSetIDByLocation(m_db, kLocationType_Vault, id));
    EXPECT_EQ(77u, id);

    // The set name and the type stored for each system location. These types, 2 to 6, are what
    // marks a set as a system-font set.
    const struct
    {
        EFontLocationType location;
        const char* name;
        int type;
    } kLocations[] = {{kLocationType_SystemUnknown, "Other", 2}, {kLocationType_SystemUser, "User", 3},
                      {kLocationType_SystemLocal, "Local", 4},   {kLocationType_SystemNetwork, "Network", 5},
                      {kLocationType_System, "System", 6}};
    for (const auto& row : kLocations)
    {
        SCOPED_TRACE(row.name);
        unsigned int first = 0, second = 0;
        ASSERT_EQ(0u, S::InsertSystemFontsSet(m_db, row.location, first));
        // The second call must find the set made by the first and return its id, so callers can
        // repeat it freely. Ten calls over five locations leave five sets.
        ASSERT_EQ(0u, S::InsertSystemFontsSet(m_db, row.location, second));
        EXPECT_EQ(first, second);
        // The set lands in library 4 at the top level, with lineage "/". Outside client mode and
        // with nobody logged in, the creator is written as "--".
        EXPECT_EQ((TestRows{{row.name, std::to_string(row.type), "4", "--", "/"}}),
                  Rows("SELECT name, type, workgroup_id, createdBy, lineage FROM FontSet WHERE id = " +
                       std::to_string(first)));
    }
    EXPECT_EQ(5, Count("FontSet"));

    // A client names the logged-in user as creator.
    Exec("DELETE FROM FontSet;");
    SetMode(GOrchidraConfig::eClientServer);
    LogIn(1, 3);
    // The earlier sets were deleted because an existing one would be returned as it is, still with
    // its old creator.
    ASSERT_EQ(0u, S::InsertSystemFontsSet(m_db, kLocationType_System, id));
    EXPECT_EQ("user3", Text("SELECT createdBy FROM FontSet"));
}
