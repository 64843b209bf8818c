// Smart sets, smart lists and favourites.

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

// Calls the static GOrchidraSql functions for smart sets, smart lists and favourites on the
// fixture's database m_db and checks the returned code, the output values and the rows left
// behind. A test seeds rows through raw SQL or fixture helpers, makes its calls, and reads the
// tables back with Rows, Text or Count, so that a write is checked apart from the matching getter.
// Zero means success. Many output variables start with a junk value, because whether a function
// resets, replaces or leaves them is part of what is tested. The steps within a test build on each
// other's rows, so their order matters.
typedef GOrchidraSql S;

namespace
{
// Both dates have the same fixed-width ISO form, so they sort the same way as text and as time.
// kOld is the date AddSmartSet stores by default, and kLater is newer than it.
const char* const kOld = "2020-01-01T00:00:00.000Z";
const char* const kLater = "2021-06-01T12:00:00.000Z";

// Uses EXPECT because googletest's ASSERT macros only work in functions returning void. A text
// that fails to parse marks the test as failed, but the test goes on with whatever the date then
// holds.
GDateTime Date(const char* text)
{
    GDateTime date(GDateTime::kEmptyDateTime);
    EXPECT_EQ(0u, date.SetFromISO8601String(text));
    return date;
}

class GOrchidraSqlSmartSetsTest : public OrchidraSqlTest
{
protected:
    // A smart-set row as the query layer would store it.
    void AddSmartSet(int id, bool locked = false, const std::string& uuid = "", const char* date = kOld,
                     const std::string& user = "0")
    {
        // The row starts as uploaded (1), so a change that makes it pending again shows up as 0.
        // The user is pasted in without quotes, which lets a caller pass "NULL" for a row without
        // an owner.
        Exec("INSERT INTO FontSmartSet (id, name, query_terms, isLocked, is_uploaded, date_updated, "
             "user_id, serverAssignedUuid) VALUES (" +
             std::to_string(id) + ", 'Smart " + std::to_string(id) + "', '<q/>', " +
             (locked ? "1" : "0") + ", 1, '" + date + "', " + user + ", " + Quoted(uuid) + ");");
    }

    TestRows SmartSet(int id)
    {
        // Values come back as text in the order name, query, upload flag, date, which is why the
        // tests compare flags with "0" and "1".
        return Rows("SELECT name, query_terms, is_uploaded, date_updated FROM FontSmartSet WHERE id = " +
                    std::to_string(id));
    }
};

GUuid Uuid(int n)
{
    return TestUuid(n);
}
}  // namespace

// ---- Smart sets ----

TEST_F(GOrchidraSqlSmartSetsTest, ChangesFollowTheDateRule)
{
    AddSmartSet(1);
    AddSmartSet(2, true);
    // The quote and the percent sign would damage a statement put together by plain pasting or
    // through a format string. The date equals the stored one, and the change still applies and
    // resets the upload flag to 0.
    ASSERT_EQ(0u, S::RenameSmartSet(m_db, 1, "it's 50%", Date(kOld)));
    EXPECT_EQ((TestRows{{"it's 50%", "<q/>", "0", kOld}}), SmartSet(1)) << "an equal date applies";
    // The rename left the flag at 0. It goes back to 1 so that the next check can tell whether a
    // refused change touches it.
    Exec("UPDATE FontSmartSet SET is_uploaded = 1;");
    // One millisecond before the stored kOld. The call still returns 0, so a caller can't learn
    // from the code that its change was too old.
    ASSERT_EQ(0u, S::SetSmartSetQuery(m_db, 1, "<q a='1'/>", Date("2019-12-31T23:59:59.999Z")));
    EXPECT_EQ((TestRows{{"it's 50%", "<q/>", "1", kOld}}), SmartSet(1)) << "an earlier date does not";
    ASSERT_EQ(0u, S::SetSmartSetQuery(m_db, 1, "<q a='1'/>", Date(kLater)));
    EXPECT_EQ((TestRows{{"it's 50%", "<q a='1'/>", "0", kLater}}), SmartSet(1));
    // The row now holds kLater, so this passes only if the date used when none is given is not
    // before it.
    ASSERT_EQ(0u, S::SetSmartSetQuery(m_db, 1, "<now/>"));
    EXPECT_EQ("<now/>", Text("SELECT query_terms FROM FontSmartSet WHERE id = 1")) << "default: now";

    // A locked smart set keeps its query but can be renamed.
    ASSERT_EQ(0u, S::SetSmartSetQuery(m_db, 2, "<x/>", Date(kLater)));
    // kLater is newer than the stored date, so the lock alone stops this change. Query, flag and
    // date all stay, and the call reports success.
    EXPECT_EQ((TestRows{{"Smart 2", "<q/>", "1", kOld}}), SmartSet(2));
    ASSERT_EQ(0u, S::RenameSmartSet(m_db, 2, "Built-in", Date(kLater)));
    EXPECT_EQ("Built-in", Text("SELECT name FROM FontSmartSet WHERE id = 2"));

    // A missing id is no error for the setters, while the getters return kNotFound for it. Empty
    // names and queries are refused.
    EXPECT_EQ(0u, S::RenameSmartSet(m_db, 99, "x"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RenameSmartSet(m_db, 1, ""));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetSmartSetQuery(m_db, 1, ""));
}

TEST_F(GOrchidraSqlSmartSetsTest, ReadingSmartSets)
{
    AddServer(1);
    AddUser(5, 1);
    // The three rows cover a real owner (5), a NULL owner and the default owner 0. Rows 1 and 3
    // are the locked ones.
    AddSmartSet(1, true, "", kLater, "5");
    AddSmartSet(2, false, "", kOld, "NULL");
    AddSmartSet(3, true);
    std::string name, xml;
    bool locked = false, uploaded = false;
    unsigned int user = 77;
    GDateTime date;
    ASSERT_EQ(0u, S::GetSmartSetInfo(m_db, 1, name, xml, locked, user, uploaded, date));
    EXPECT_EQ("Smart 1", name);
    EXPECT_EQ("<q/>", xml);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(5u, user);
    EXPECT_EQ(kLater, date.GetAsISO8601String(true));
    ASSERT_EQ(0u, S::GetSmartSetInfo(m_db, 2, name, xml, locked, user, uploaded, date));
    EXPECT_EQ(0u, user) << "a NULL owner is nobody";
    // The previous call already set user to 0. Without this junk value, a GetSmartSetUser that
    // wrote nothing would pass.
    user = 77;
    ASSERT_EQ(0u, S::GetSmartSetUser(m_db, 2, user));
    EXPECT_EQ(0u, user);
    ASSERT_EQ(0u, S::GetSmartSetQuery(m_db, 1, xml));
    EXPECT_EQ("<q/>", xml);

    // A failed read leaves the string as it was. GetSmartList behaves differently and clears its
    // strings.
    xml = "kept";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSmartSetQuery(m_db, 99, xml));
    EXPECT_EQ("kept", xml);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSmartSetInfo(m_db, 99, name, xml, locked, user, uploaded, date));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSmartSetUser(m_db, 99, user));
    // Starts as true so that the false has to be written by the call. A missing set is a normal
    // answer here, hence the 0 code.
    bool exists = true;
    ASSERT_EQ(0u, S::DoesSmartSetExist(m_db, 99, exists));
    EXPECT_FALSE(exists);
    ASSERT_EQ(0u, S::DoesSmartSetExist(m_db, 2, exists));
    EXPECT_TRUE(exists);

    // The 9 must be gone afterwards, as the result replaces the vector. Comparing as sets keeps
    // the test independent of row order.
    TUInt32Vector ids = {9};
    ASSERT_EQ(0u, S::GetLockedSmartSets(m_db, ids));
    EXPECT_EQ((TUInt32Set{1, 3}), TUInt32Set(ids.begin(), ids.end()));
    Exec("UPDATE FontSmartSet SET isLocked = 0;");
    ASSERT_EQ(0u, S::GetLockedSmartSets(m_db, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(GOrchidraSqlSmartSetsTest, ServerUuidsOfTheUsersSmartSets)
{
    AddServer(1);
    AddUser(5, 1);
    AddSmartSet(1, false, Uuid(1).GetString(), kOld, "5");
    AddSmartSet(2, false, "", kOld, "5");
    AddSmartSet(3, false, "", kOld, "5");
    AddSmartSet(4, false, Uuid(4).GetString(), kOld, "0");
    std::set<GUuid> uuids = {Uuid(9)};
    // Without a session there is no current user, so the call returns kNotFound, and the old entry
    // is cleared all the same.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupSmartSetUuidsForCurrentUser(m_db, uuids));
    EXPECT_TRUE(uuids.empty());
    LogIn(1, 5);
    ASSERT_EQ(0u, S::GetWorkgroupSmartSetUuidsForCurrentUser(m_db, uuids));
    // Sets 2 and 3 have no server UUID and both become the empty UUID, which a std::set holds
    // once, so three rows give two entries. Set 4 belongs to user 0 and is left out.
    EXPECT_EQ((std::set<GUuid>{GUuid::kEmptyUuid, Uuid(1)}), uuids);

    TUInt32Vector ids;
    // The lookup ignores the owner: set 4 is found although user 5 is logged in. The unknown UUID
    // is skipped without an error.
    ASSERT_EQ(0u, S::GetSmartSetIDsFromUuids(m_db, {Uuid(4), Uuid(7)}, ids));
    EXPECT_EQ(TUInt32Vector{4}, ids);
}

TEST_F(GOrchidraSqlSmartSetsTest, DeletingSmartSetsLeavesTombstonesForTheServer)
{
    AddSmartSet(1, false, Uuid(1).GetString());
    AddSmartSet(2, false, Uuid(1).GetString());  // two rows of one server smart search
    AddSmartSet(3);                              // never reached the server
    AddSmartSet(4, false, Uuid(4).GetString());
    AddSmartSet(5, false, Uuid(5).GetString());
    AddSmartSet(6);

    // The vector type is spelled out because a bare {} could mean the id overload or the UUID
    // overload.
    ASSERT_EQ(0u, S::DeleteSmartSets(m_db, TUInt32Vector{}));
    // Rows 1 and 2 share a UUID and leave one tombstone, row 3 has no UUID and leaves none, and
    // the unknown 99 is ignored.
    ASSERT_EQ(0u, S::DeleteSmartSets(m_db, TUInt32Vector{1, 2, 3, 99}));
    EXPECT_EQ((TestRows{{Uuid(1).GetString()}}), Rows("SELECT uuid FROM DeletedSmartSets"));
    ASSERT_EQ(0u, S::DeleteSmartSets(m_db, TUInt32Vector{4}, false));
    EXPECT_EQ(1, Count("DeletedSmartSets")) << "no tombstone without the flag";
    EXPECT_EQ(2, Count("FontSmartSet"));

    // By UUID: the empty UUID names no server object and so deletes nothing
    // (it would otherwise take every local smart set).
    ASSERT_EQ(0u, S::DeleteSmartSets(m_db, std::vector<GUuid>{GUuid::kEmptyUuid, Uuid(77)}));
    EXPECT_EQ(2, Count("FontSmartSet"));
    ASSERT_EQ(0u, S::DeleteSmartSets(m_db, std::vector<GUuid>{Uuid(5), GUuid::kEmptyUuid}));
    // Only row 5 matches. Row 6 has an empty UUID and survives, although the empty UUID is in the
    // list.
    EXPECT_EQ((TestRows{{"6"}}), Rows("SELECT id FROM FontSmartSet"));
    EXPECT_EQ(2, Count("DeletedSmartSets"));

    // The second call finds nothing to remove and still returns 0, so clearing can be repeated.
    ASSERT_EQ(0u, S::ClearDeletedSmartSet(m_db, Uuid(1)));
    ASSERT_EQ(0u, S::ClearDeletedSmartSet(m_db, Uuid(1)));
    EXPECT_EQ((TestRows{{Uuid(5).GetString()}}), Rows("SELECT uuid FROM DeletedSmartSets"));
}

TEST_F(GOrchidraSqlSmartSetsTest, AFailedDeleteLeavesNoTombstone)
{
    AddSmartSet(1, false, Uuid(1).GetString());
    // Lets the delete of the row itself fail. The tombstone must then be undone too, or it would
    // report a deletion for a smart set that still exists.
    Exec("CREATE TRIGGER refuse BEFORE DELETE ON FontSmartSet BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_NE(0u, S::DeleteSmartSets(m_db, TUInt32Vector{1}));
    EXPECT_EQ(0, Count("DeletedSmartSets"));
    EXPECT_EQ(1, Count("FontSmartSet"));
}

// ---- Smart lists ----

TEST_F(GOrchidraSqlSmartSetsTest, SmartListsBelongToTheClientUserOnly)
{
    AddServer(1);
    AddUser(5, 1);
    unsigned int id = 9;
    ASSERT_EQ(0u, S::InsertSmartList(m_db, "Bob's 100%", "<l a='%'/>", id, GUuid::kEmptyUuid, 0));
    // Rows shows a NULL as "{null}". The Text checks below get the same marker through IFNULL.
    EXPECT_EQ((TestRows{{"Bob's 100%", "<l a='%'/>", "{null}", "", "0"}}),
              Rows("SELECT name, query_terms, user_id, serverAssignedUuid, serverAssignedVersion FROM "
                   "FontSmartList WHERE id = " + std::to_string(id)));
    LogIn(1, 5);
    ASSERT_EQ(0u, S::InsertSmartList(m_db, "b", "<l/>", id, Uuid(2), 3));
    EXPECT_EQ("{null}", Text("SELECT IFNULL(user_id, '{null}') FROM FontSmartList WHERE id = " +
                             std::to_string(id)))
        << "standalone: no owner even with a session";
    // An owner is stored only when client-server mode and a session come together. The mode stays
    // set after Logout, so the list inserted next shows that the mode alone is not enough.
    SetMode(GOrchidraConfig::eClientServer);
    ASSERT_EQ(0u, S::InsertSmartList(m_db, "c", "<l/>", id, Uuid(3), 0));
    EXPECT_EQ("5", Text("SELECT user_id FROM FontSmartList WHERE id = " + std::to_string(id)));
    Logout();
    ASSERT_EQ(0u, S::InsertSmartList(m_db, "d", "<l/>", id, GUuid::kEmptyUuid, 0));
    EXPECT_EQ("{null}", Text("SELECT IFNULL(user_id, '{null}') FROM FontSmartList WHERE id = " +
                             std::to_string(id)));

    // The trigger has to go so that the raw insert below can add a second session.
    Exec("DROP TRIGGER single_session_constraint;");
    LogIn(1, 5);
    Exec("INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
         "VALUES (5, 1, 'SECOND', 1, '');");
    const long long lists = Count("FontSmartList");
    // With two sessions the owner is ambiguous, so nothing is inserted and id is reset to 0
    // instead of keeping the id of the previous list.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, S::InsertSmartList(m_db, "e", "<l/>", id, GUuid::kEmptyUuid, 0));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertSmartList(m_db, "", "<l/>", id, GUuid::kEmptyUuid, 0));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertSmartList(m_db, "f", "", id, GUuid::kEmptyUuid, 0));
    EXPECT_EQ(lists, Count("FontSmartList"));
}

TEST_F(GOrchidraSqlSmartSetsTest, ReadingChangingAndDeletingSmartLists)
{
    Exec("INSERT INTO FontSmartList (id, name, query_terms, serverAssignedUuid) VALUES "
         "(1, 'One', '<1/>', ''), (2, 'Two', '<2/>', '" + Uuid(2).GetString() + "'), "
         "(3, 'Three', '<3/>', ''), (4, 'Four', '<4/>', '" + Uuid(4).GetString() + "');");
    std::string name = "x", xml = "y";
    // Lists 2 and 4 carry server UUIDs, while 1 and 3 are local with an empty one. The delete
    // checks below depend on that split.
    ASSERT_EQ(0u, S::GetSmartList(m_db, 2, name, xml));
    EXPECT_EQ("Two", name);
    EXPECT_EQ("<2/>", xml);
    // Unlike GetSmartSetQuery, a failed read empties both strings, so a caller must not expect its
    // old values to survive.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSmartList(m_db, 99, name, xml));
    EXPECT_EQ("", name);
    EXPECT_EQ("", xml);

    ASSERT_EQ(0u, S::RenameSmartList(m_db, 1, "it's"));
    ASSERT_EQ(0u, S::SetSmartListQuery(m_db, 1, "<new/>"));
    EXPECT_EQ((TestRows{{"it's", "<new/>"}}), Rows("SELECT name, query_terms FROM FontSmartList WHERE id = 1"));
    EXPECT_EQ(0u, S::RenameSmartList(m_db, 99, "x"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RenameSmartList(m_db, 1, ""));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetSmartListQuery(m_db, 1, ""));

    TUInt32Vector ids;
    ASSERT_EQ(0u, S::GetSmartListIDsFromUuids(m_db, {Uuid(4), Uuid(9)}, ids));
    EXPECT_EQ(TUInt32Vector{4}, ids);

    ASSERT_EQ(0u, S::DeleteSmartLists(m_db, TUInt32Vector{}));
    ASSERT_EQ(0u, S::DeleteSmartList(m_db, GUuid::kEmptyUuid));
    ASSERT_EQ(0u, S::DeleteSmartLists(m_db, std::vector<GUuid>{GUuid::kEmptyUuid}));
    EXPECT_EQ(4, Count("FontSmartList")) << "the empty UUID deletes no local list";
    ASSERT_EQ(0u, S::DeleteSmartList(m_db, Uuid(2)));
    // The unsigned literal picks the overload that deletes by id. Together with the calls around
    // it this removes 2, 3 and 4, and 99 is ignored.
    ASSERT_EQ(0u, S::DeleteSmartList(m_db, 3u));
    ASSERT_EQ(0u, S::DeleteSmartLists(m_db, TUInt32Vector{4, 99}));
    EXPECT_EQ((TestRows{{"1"}}), Rows("SELECT id FROM FontSmartList"));

    GOrchidraSql::TDatabasePtr none;
    // The database pointer is checked before the empty list, which with a valid database would
    // return 0.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteSmartLists(none, TUInt32Vector{}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteSmartSets(none, TUInt32Vector{}));
}

TEST_F(GOrchidraSqlSmartSetsTest, ServerUuidsOfTheUsersSmartLists)
{
    AddServer(1);
    AddUser(5, 1);
    Exec("INSERT INTO FontSmartList (name, query_terms, user_id, serverAssignedUuid) VALUES "
         "('a', 'q', 5, ''), ('b', 'q', 5, ''), ('c', 'q', NULL, '" + Uuid(3).GetString() + "');");
    std::set<GUuid> uuids = {Uuid(1)};
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSmartListUuidsForCurrentUser(m_db, uuids));
    EXPECT_TRUE(uuids.empty());
    LogIn(1, 5);
    ASSERT_EQ(0u, S::GetSmartListUuidsForCurrentUser(m_db, uuids));
    // Lists a and b belong to user 5 and merge into one empty UUID. List c has a UUID but no
    // owner, so it is missing here.
    EXPECT_EQ((std::set<GUuid>{GUuid::kEmptyUuid}), uuids);
}

// ---- Favourites ----

TEST_F(GOrchidraSqlSmartSetsTest, MarkingAndUnmarkingFavourites)
{
    AddFaces(1, 3);
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {}, true));
    // Face 1 is listed twice but gets one row. With no user given, the rows belong to user 0.
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {1, 2, 1}, true));
    EXPECT_EQ((TestRows{{"1", "0", "1", "0"}, {"2", "0", "1", "0"}}),
              Rows("SELECT FontFace_id, User_id, is_favorite, uploaded FROM Favorite ORDER BY 1"));
    // Gives the rows a known old state, so that the checks after the next call show which of them
    // it touched.
    Exec("UPDATE Favorite SET uploaded = 1, date_updated = '2001-01-01T00:00:00.000Z';");
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {1, 3}, false));
    EXPECT_EQ((TestRows{{"1", "0", "0"}, {"2", "1", "1"}, {"3", "0", "0"}}),
              Rows("SELECT FontFace_id, is_favorite, uploaded FROM Favorite ORDER BY 1"))
        << "unmarking keeps a row, pending upload";
    // Face 1 was changed and face 3 newly added, both with a fresh date. Face 2 was not in the
    // call and keeps the old one.
    EXPECT_EQ(2, Count("Favorite WHERE date_updated != '2001-01-01T00:00:00.000Z'"));

    bool favorite = true;
    ASSERT_EQ(0u, S::GetFontIsFavorite(m_db, 3, favorite));
    EXPECT_FALSE(favorite);
    ASSERT_EQ(0u, S::GetFontIsFavorite(m_db, 2, favorite));
    EXPECT_TRUE(favorite);
    unsigned int count = 9;
    ASSERT_EQ(0u, S::GetNumberOfFavoriteFonts(m_db, count));
    // Three rows exist, but only face 2 still has is_favorite set, so the count can't be a plain
    // row count.
    EXPECT_EQ(1u, count);

    // What is written is what is read, logged in or not: the rows of the
    // callers' user.
    LogIn(1, 5);
    // No user is passed, so this still reads the row of user 0 although user 5 is logged in. The
    // session never selects the user here.
    ASSERT_EQ(0u, S::GetFontIsFavorite(m_db, 2, favorite));
    EXPECT_TRUE(favorite);
    // This adds a row of its own for user 5. The mark of user 0 on face 3 stays off, as the last
    // read shows.
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {3}, true, 5));
    ASSERT_EQ(0u, S::GetFontIsFavorite(m_db, 3, favorite, 5));
    EXPECT_TRUE(favorite);
    ASSERT_EQ(0u, S::GetFontIsFavorite(m_db, 3, favorite));
    EXPECT_FALSE(favorite);

    // A missing face fails the call whole.
    EXPECT_NE(0u, S::SetFavoriteFonts(m_db, {3, 99}, true));
    // Face 3 comes before the missing 99 in the list and was unmarked for user 0 earlier. The 0
    // shows that the part already done was taken back.
    EXPECT_EQ("0", Text("SELECT is_favorite FROM Favorite WHERE FontFace_id = 3 AND User_id = 0"));
}

TEST_F(GOrchidraSqlSmartSetsTest, MergingTheServersFavouritesByDate)
{
    AddFaces(1, 2);
    ASSERT_EQ(0u, S::UpsertFavoriteFont(m_db, 1, true, true, Date(kOld)));
    EXPECT_EQ((TestRows{{"1", "1", kOld}}),
              Rows("SELECT is_favorite, uploaded, date_updated FROM Favorite WHERE FontFace_id = 1"));
    // An equal date loses here, while RenameSmartSet applies a change with an equal date. The call
    // returns 0 either way.
    ASSERT_EQ(0u, S::UpsertFavoriteFont(m_db, 1, false, true, Date(kOld)));
    ASSERT_EQ(0u, S::UpsertFavoriteFont(m_db, 1, false, true, Date("2019-01-01T00:00:00.000Z")));
    EXPECT_EQ("1", Text("SELECT is_favorite FROM Favorite WHERE FontFace_id = 1"))
        << "equal or older server dates lose";
    // Only a newer date replaces the row, and then the favourite flag, the upload flag and the
    // date are all taken from the call.
    ASSERT_EQ(0u, S::UpsertFavoriteFont(m_db, 1, false, false, Date(kLater)));
    EXPECT_EQ((TestRows{{"0", "0", kLater}}),
              Rows("SELECT is_favorite, uploaded, date_updated FROM Favorite WHERE FontFace_id = 1"));
    // A merge by date needs a date, so an empty one is refused and face 2 gets no row.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::UpsertFavoriteFont(m_db, 2, true, true, GDateTime::kEmptyDateTime));
    EXPECT_EQ(0, Count("Favorite WHERE FontFace_id = 2"));

    GSqliteResultset rs;
    ASSERT_EQ(0u, S::GetFavoritesRowsForFonts(m_db, {}, rs));
    EXPECT_EQ(0u, rs.GetRowCount());
    // Face 2 has no favourite row and adds nothing to the result, not even a placeholder.
    ASSERT_EQ(0u, S::GetFavoritesRowsForFonts(m_db, {1, 2}, rs));
    ASSERT_EQ(1u, rs.GetRowCount());
    // Both the names and their order are checked, so reordering the columns of the query fails
    // here.
    EXPECT_EQ((std::vector<std::string>{"FontFace_id", "User_id", "is_favorite", "uploaded", "date_updated"}),
              rs.GetColumnNames());

    unsigned int count = 9;
    ASSERT_EQ(0u, S::GetNumberOfFavoriteFonts(m_db, count));
    EXPECT_EQ(0u, count);
}

TEST_F(GOrchidraSqlSmartSetsTest, DeletingTheFavouritesOfFaces)
{
    AddFaces(1, 2);
    AddServer(1);
    AddUser(5, 1);
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {1, 2}, true));
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {1}, true, 5));
    ASSERT_EQ(0u, S::DeleteAllFavoritesForFonts(m_db, {}));
    // Face 1 has rows for user 0 and user 5, and both go. Had the empty list in the previous call
    // meant every face, the row of face 2 would be missing below.
    ASSERT_EQ(0u, S::DeleteAllFavoritesForFonts(m_db, {1, 99}));
    EXPECT_EQ((TestRows{{"2"}}), Rows("SELECT FontFace_id FROM Favorite")) << "the rows of every user";
}
