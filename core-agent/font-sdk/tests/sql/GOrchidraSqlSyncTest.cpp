// Server identity columns, replication state and ETags, pending uploads,
// deletion records, and the attributes and relations that replication
// writes.

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

// Exercises the GOrchidraSql functions that replication uses to read and write server UUIDs and
// versions, replication state, ETags, upload flags, deletion records and relations coming from the
// server. Uploads follow a fixed path: read the pending rows, keep each row's date_updated as a
// stamp, then mark only rows whose date still equals the stamp, so that a change made in between
// stays pending. The fixture's helpers insert rows directly, and the results are mostly read back
// with plain SQL. Faces shared through a server library are told apart from local ones in many
// checks, so the library type given to AddLibrary often decides the expected result.
typedef GOrchidraSql S;

namespace
{
const char* const kOld = "2020-01-01T00:00:00.000Z";

class GOrchidraSqlSyncTest : public OrchidraSqlFaceTest
{
protected:
    // The UUID and date are stored exactly as given, which lets tests store malformed ones. The
    // uploaded column is not set, and the tests count on such a row being pending. The keyword
    // text is "kw" plus the id, so 3 can be looked up as "kw3".
    void AddKeyword(int id, const std::string& uuid = "", const char* date = kOld)
    {
        Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid, date_updated) VALUES (" +
             std::to_string(id) + ", 'kw" + std::to_string(id) + "', '" + uuid + "', '" + date + "');");
    }

    // Rows start as not uploaded, and a keyword can be linked to several faces. The date is what
    // the Mark functions later compare with their stamps.
    void LinkKeyword(int face, int keyword, int uploaded = 0, const char* date = kOld)
    {
        Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id, uploaded, date_updated) VALUES (" +
             std::to_string(face) + ", " + std::to_string(keyword) + ", " + std::to_string(uploaded) +
             ", '" + date + "');");
    }

    // id -> date_updated of the pending rows of a result set.
    GOrchidraSql::TChangeStamps Stamps(GSqliteResultset& rs, const std::string& idColumn)
    {
        // Builds the map that the Mark functions take. The id column differs by table: FontFace_id
        // for favourites, id for attributes, rowid for relations. Reading uses EXPECT because the
        // function returns a value, which rules out ASSERT.
        GOrchidraSql::TChangeStamps stamps;
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            std::string date;
            EXPECT_EQ(0u, rs.GetValue(row, idColumn, id));
            EXPECT_EQ(0u, rs.GetValue(row, "date_updated", date));
            stamps[id] = date;
        }
        return stamps;
    }

    TUInt32Set Ids(const std::string& sql)
    {
        TUInt32Set ids;
        for (const auto& row : Rows(sql))
            ids.insert(std::stoul(row[0]));
        return ids;
    }
};
}  // namespace

// ---- Server identity columns ----

TEST_F(GOrchidraSqlSyncTest, ServerIdentityRoundTrips)
{
    AddKeyword(1);
    AddKeyword(2, "aaaaaaaa-0000-4000-8000-000000000002");
    AddKeyword(3, "AAAAAAAA-0000-4000-8000-00000000003");  // 35 characters
    // Junk values, so that the checks prove both outputs are reset for a row without server data.
    GUuid uuid = TestUuid(9);
    TUInt32 version = 7;
    ASSERT_EQ(0u, S::GetKeywordServerColumnValues(m_db, 1, uuid, version));
    EXPECT_TRUE(uuid.empty());
    EXPECT_EQ(0u, version);
    // Versions are unsigned in the code but stored as signed numbers: -1 is read back as
    // 4294967295 (2^32 - 1). The FontFace check below goes the other way and finds -1 in the
    // column.
    ASSERT_EQ(0u, S::SetKeywordVersion(m_db, 1, -1));
    ASSERT_EQ(0u, S::GetKeywordServerColumnValues(m_db, 1, uuid, version));
    EXPECT_EQ(4294967295u, version) << "the 32-bit pattern survives";
    AddFaceAt(5, 1);
    ASSERT_EQ(0u, S::SetFontFaceServerVersion(m_db, 5, 4294967295u));
    EXPECT_EQ("-1", Text("SELECT serverAssignedVersion FROM FontFace WHERE id = 5"));

    // GUuid gives the text in upper case, whatever the case in the table. ConvertIdToServerId
    // returns the stored text unchanged.
    ASSERT_EQ(0u, S::GetKeywordServerColumnValues(m_db, 2, uuid, version));
    EXPECT_EQ("AAAAAAAA-0000-4000-8000-000000000002", uuid.GetString());
    std::string text;
    ASSERT_EQ(0u, S::ConvertIdToServerId(m_db, "FontKeyword", 2, text));
    EXPECT_EQ("aaaaaaaa-0000-4000-8000-000000000002", text) << "as stored";
    TUInt32 id = 9;
    // The lookup compares the text exactly: the lower-case form finds row 2, while the upper-case
    // form of the same UUID returns kNotFound and resets id to 0. Pass the text as stored, not the
    // output of GUuid::GetString.
    ASSERT_EQ(0u, S::ConvertServerIdToId(m_db, "FontKeyword", text, id));
    EXPECT_EQ(2u, id);
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::ConvertServerIdToId(m_db, "FontKeyword", "AAAAAAAA-0000-4000-8000-000000000002", id));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::ConvertServerIdToId(m_db, "FontKeyword", "", id));
    EXPECT_EQ(GUuid::kInvalidUUIDFormat, S::GetKeywordServerColumnValues(m_db, 3, uuid, version));

    std::vector<GOrchidraSql::SServerValues> values;
    // Reading stops at row 3 with its malformed UUID, but the values of rows 1 and 2 stay in the
    // output. After an error the vector is therefore not empty.
    EXPECT_EQ(GUuid::kInvalidUUIDFormat, S::GetKeywordServerColumnValues(m_db, {1, 2, 3}, values));
    EXPECT_EQ(2u, values.size()) << "the rows before the bad one stay";
    // The result replaces the two old entries. The repeated 2 gives one entry and the unknown 77
    // none, and that is still a success.
    ASSERT_EQ(0u, S::GetKeywordServerColumnValues(m_db, {2, 2, 77}, values));
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(2u, values[0].Id);
    // The list form clears its output when nothing is found. The single form below leaves uuid as
    // it was in the same case.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetKeywordServerColumnValues(m_db, TUInt32Vector{}, values));
    EXPECT_TRUE(values.empty());
    uuid = TestUuid(9);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetKeywordServerColumnValues(m_db, 77, uuid, version));
    EXPECT_EQ(TestUuid(9), uuid);

    ASSERT_EQ(0u, S::SetServerUUID(m_db, 2, "FontKeyword", GUuid::kEmptyUuid));
    EXPECT_EQ("", Text("SELECT serverAssignedUuid FROM FontKeyword WHERE id = 2"));
    // Finds its row by the attribute's value: "kw1" is the keyword of row 1.
    ASSERT_EQ(0u, S::SetAttributeUUID(m_db, "FontKeyword", "keyword", "kw1", TestUuid(1)));
    EXPECT_EQ(TestUuid(1).GetString(), Text("SELECT serverAssignedUuid FROM FontKeyword WHERE id = 1"));
    // SQL can't bind a table name as a parameter, so the name goes into the statement text and has
    // to be checked first. FontFaceKeyword does exist, but it is refused as well.
    for (const char* table : {"FontKeyword; DROP TABLE FontFace", "NoSuchTable", "FontFaceKeyword"})
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetServerUUID(m_db, 1, table, TestUuid(3))) << table;
    // The column name goes the same way. This one would turn the condition into one that matches
    // every row.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::SetAttributeUUID(m_db, "FontKeyword", "keyword = keyword OR 1", "x", TestUuid(3)));
}

TEST_F(GOrchidraSqlSyncTest, UsersOfServerUuids)
{
    AddServer(1);
    AddServer(2);
    AddUser(5, 1, false, TestUuid(5).GetString());
    // The same UUID as user 5 but on another server. A server UUID therefore doesn't identify a
    // single local user, and the lookup returns both 5 and 6.
    AddUser(6, 2, false, TestUuid(5).GetString());
    AddUser(7, 2, false, TestUuid(7).GetString());
    TUInt32Set users = {9};
    // The old 9 is replaced and the unknown UUID is skipped. The call with no UUIDs then empties
    // the set and succeeds.
    ASSERT_EQ(0u, S::GetUsersFromUuids(m_db, {TestUuid(5), TestUuid(8)}, users));
    EXPECT_EQ((TUInt32Set{5, 6}), users);
    ASSERT_EQ(0u, S::GetUsersFromUuids(m_db, {}, users));
    EXPECT_TRUE(users.empty());
}

// ---- Replication state and ETags ----

TEST_F(GOrchidraSqlSyncTest, ReplicationStateOfUsers)
{
    AddServer(1);
    AddServer(2);
    AddUser(3, 1);
    AddUser(5, 1);
    AddUser(9, 1);
    AddUser(10, 2);
    GUuid datastore = TestUuid(1);
    TUInt32 number = 4;
    // Without a session the getters return kNotFound and reset their outputs, and the setter
    // refuses too, as these values belong to the logged-in user.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetServerDatastoreID(m_db, datastore));
    EXPECT_TRUE(datastore.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetServerGlobalChangeNumber(m_db, number));
    EXPECT_EQ(0u, number);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetServerDatastoreID(m_db, TestUuid(1)));

    // Takes the user first and the server second, the reverse of the LogIn used in the smart-set
    // tests.
    Login(3, 1);
    ASSERT_EQ(0u, S::SetServerDatastoreID(m_db, TestUuid(1)));
    Exec("UPDATE User SET serverDatastoreID = '" + TestUuid(1).GetString() + "' WHERE id = 5;");
    ASSERT_EQ(0u, S::GetServerDatastoreID(m_db, datastore));
    EXPECT_EQ(TestUuid(1), datastore);
    std::set<GUuid> datastores;
    // Users 3 and 5 share one datastore, which appears once. Users without a datastore appear as
    // the empty UUID.
    ASSERT_EQ(0u, S::GetServerDatastoreIDs(m_db, datastores));
    EXPECT_EQ((std::set<GUuid>{TestUuid(1), GUuid::kEmptyUuid}), datastores);

    // Gives users 3, 5, 9 and 10 change numbers equal to their ids, so that each row can be traced
    // in the next check.
    Exec("UPDATE User SET serverGlobalChangeNumber = id;");
    // Only numbers above 5 are lowered, and only on server 1, where user 3 is logged in: 9 becomes
    // 5, 3 is not raised, and 10 stays because that user is on server 2.
    ASSERT_EQ(0u, S::RewindServerGlobalChangeNumbers(m_db, 5));
    EXPECT_EQ((TestRows{{"3"}, {"5"}, {"5"}, {"10"}}),
              Rows("SELECT serverGlobalChangeNumber FROM User ORDER BY id"));
    ASSERT_EQ(0u, S::SetServerGlobalChangeNumber(m_db, 42));
    ASSERT_EQ(0u, S::GetServerGlobalChangeNumber(m_db, number));
    EXPECT_EQ(42u, number);

    Logout();
    // Needs no session and reaches the users of both servers, unlike the rewind above.
    ASSERT_EQ(0u, S::ClearAllServerReplicationStates(m_db));
    EXPECT_EQ(0, Count("User WHERE serverGlobalChangeNumber != 0 OR serverDatastoreID != ''"));
}

TEST_F(GOrchidraSqlSyncTest, LockedAttributesLoseTheirServerUuidsTogether)
{
    Exec("INSERT INTO FontFoundry (id, value, isLocked, serverAssignedUuid) VALUES (5, 'L', 1, 'A'), "
         "(6, 'U', 0, 'B');");
    Exec("INSERT INTO FontStyle (id, style, isLocked, serverAssignedUuid) VALUES (1, 'S', 1, 'C');");
    // Makes the update of FontStyle fail. The locked foundry must then still have its UUID, as the
    // tables are cleared all together or not at all.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON FontStyle BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_NE(0u, S::ClearAllLockedAttributeServerUUIDs(m_db));
    EXPECT_EQ("A", Text("SELECT serverAssignedUuid FROM FontFoundry WHERE id = 5"));
    Exec("DROP TRIGGER refuse;");
    ASSERT_EQ(0u, S::ClearAllLockedAttributeServerUUIDs(m_db));
    // Foundry 5 is locked and loses its UUID, while the unlocked 6 keeps "B". Reading only ids
    // from 5 up keeps other foundry rows out of the comparison.
    EXPECT_EQ((TestRows{{"5", ""}, {"6", "B"}}), Rows("SELECT id, serverAssignedUuid FROM FontFoundry WHERE id >= 5 ORDER BY id"));
    EXPECT_EQ("", Text("SELECT serverAssignedUuid FROM FontStyle"));
}

TEST_F(GOrchidraSqlSyncTest, ETagKeysAreThePathWithoutSchemeAndHost)
{
    // A first part with a dot is dropped as the host, even without a scheme: "fonts.example.com/a"
    // gives "a". The part "fontserver:8080" has no dot and stays in the key. Empty parts from
    // doubled or trailing slashes vanish, and a query string stays attached to the last part.
    const struct
    {
        const char* url;
        const char* key;
    } kCases[] = {
        {"https://fonts.example.com/a/b/c", "a/b/c"},
        {"https://fonts.example.com/a/b/c/", "a/b/c"},
        {"http://other.example.org//a//b/c", "a/b/c"},
        {"http://fontserver:8080/a/b", "fontserver:8080/a/b"},
        {"a/b/c", "a/b/c"},
        {"fonts.example.com/a", "a"},
        {"https://fonts.example.com", ""},
        {"https:", ""},
        {"", ""},
        {"https://h.example.com/lib?x=1", "lib?x=1"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.key, S::GetETagKey(c.url)) << c.url;
}

TEST_F(GOrchidraSqlSyncTest, ETagsAreStoredPerPathAndDeletedBelowAPrefix)
{
    std::string tag = "old";
    // An unknown URL is a success with an empty tag, so the old text must not survive.
    ASSERT_EQ(0u, S::GetETagForURL(m_db, "https://a.example.com/lib/1", tag));
    EXPECT_EQ("", tag);
    ASSERT_EQ(0u, S::SetETagForURL(m_db, "https://a.example.com/lib/1", "e1"));
    // Both URLs reduce to the key "lib/1", so the second call overwrites the first instead of
    // adding a row.
    ASSERT_EQ(0u, S::SetETagForURL(m_db, "https://b.example.com/lib/1", "e2"));
    EXPECT_EQ(1, Count("ReplicationETags"));
    ASSERT_EQ(0u, S::GetETagForURL(m_db, "https://c.example.net/lib/1/", tag));
    EXPECT_EQ("e2", tag) << "the same path under another host shares the ETag";

    for (const char* url : {"https://a.example.com/lib/1/sets", "https://a.example.com/lib/1/sets/9",
                            "https://a.example.com/lib/10", "https://a.example.com/lib/1x",
                            "https://a.example.com/LIB/1/sets", "https://a.example.com/lib_1/sets",
                            "https://a.example.com/libX1/sets"})
        ASSERT_EQ(0u, S::SetETagForURL(m_db, url, "e"));
    // The key "lib/1" takes itself, "lib/1/sets" and "lib/1/sets/9". It matches whole path parts,
    // so "lib/10" and "lib/1x" stay, and it respects case, so "LIB/1/sets" stays too.
    ASSERT_EQ(0u, S::DeleteAllETagsWithPrefix(m_db, "https://x.example.com/lib/1"));
    EXPECT_EQ((TestRows{{"LIB/1/sets"}, {"lib/10"}, {"lib/1x"}, {"libX1/sets"}, {"lib_1/sets"}}),
              Rows("SELECT key FROM ReplicationETags ORDER BY key"));
    // In a LIKE pattern an underscore matches any one character, so without escaping "lib_1" would
    // also take "libX1/sets".
    ASSERT_EQ(0u, S::DeleteAllETagsWithPrefix(m_db, "https://x.example.com/lib_1"));
    EXPECT_EQ(1, Count("ReplicationETags WHERE key = 'libX1/sets'")) << "'_' is no wildcard";
    EXPECT_EQ(0, Count("ReplicationETags WHERE key = 'lib_1/sets'"));

    // An empty URL and a bare host both reduce to the empty key. Only the empty URL is refused, so
    // the check has to look at the URL and not at the key.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteAllETagsWithPrefix(m_db, ""));
    ASSERT_EQ(0u, S::DeleteAllETagsWithPrefix(m_db, "https://x.example.com/"));
    EXPECT_EQ(0, Count("ReplicationETags")) << "a bare host takes every ETag";
    // Puts one row back so that DeleteAllETags has something to delete.
    ASSERT_EQ(0u, S::SetETagForURL(m_db, "https://a.example.com/x", "e"));
    ASSERT_EQ(0u, S::DeleteAllETags(m_db));
    EXPECT_EQ(0, Count("ReplicationETags"));
}

// ---- Pending uploads ----

TEST_F(GOrchidraSqlSyncTest, LinkFlagsOfLibrariesAndSets)
{
    for (int face = 1; face <= 3; ++face)
        AddFaceAt(face, 1);
    AddLibrary(1, kWorkgroupType_FontServer);
    AddLibrary(2, kWorkgroupType_LocalPersonal);
    for (int face = 1; face <= 3; ++face)
        AddToLibrary(face, 1);
    AddToLibrary(1, 2);
    // Set 10 is the only one that gets faces. Set 11 lies in the local library, and set 12 is
    // given a server UUID below.
    AddSet(10, 1);
    AddSet(11, 2);
    AddSet(12, 1);
    Exec("UPDATE FontSet SET serverAssignedUuid = 'X' WHERE id = 12;");
    AddToSet(1, 10);
    AddToSet(2, 10);

    // An empty list marks nothing. Had it meant the whole library, face 3 would be listed as
    // uploaded further down.
    ASSERT_EQ(0u, S::SetUploadedColumnForWorkgroupFonts(m_db, 1, {}, true));
    // Face 9 is not in the library. It is ignored and gets no link.
    ASSERT_EQ(0u, S::SetUploadedColumnForWorkgroupFonts(m_db, 1, {1, 2, 9}, true));
    TUInt32Set fonts = {7};
    ASSERT_EQ(0u, S::GetUploadedFontsForWorkgroup(m_db, 1, true, fonts));
    EXPECT_EQ((TUInt32Set{1, 2}), fonts);
    ASSERT_EQ(0u, S::GetUploadedFontsForWorkgroup(m_db, 1, false, fonts));
    EXPECT_EQ(TUInt32Set{3}, fonts);
    TUInt32Vector ids;
    // Library 1 still has face 3 pending and library 2 has face 1. Local libraries are not
    // filtered out here, so a caller that wants server libraries only has to do that itself.
    ASSERT_EQ(0u, S::GetWorkgroupsWithUnuploadedFonts(m_db, ids));
    EXPECT_EQ((TUInt32Set{1, 2}), TUInt32Set(ids.begin(), ids.end()));
    // Changes every link of the library, where the calls above changed only the listed faces.
    ASSERT_EQ(0u, S::SetUploadedColumnForWorkgroup(m_db, 1, false));
    EXPECT_EQ(0, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 1 AND uploaded = 1"));

    ASSERT_EQ(0u, S::SetFontUploadedColumnForSetFonts(m_db, 10, {2}, true));
    ASSERT_EQ(0u, S::GetUploadedFontsForSet(m_db, 10, true, fonts));
    EXPECT_EQ(TUInt32Set{2}, fonts);
    // Set 10 is listed because face 1 is still pending in it. Sets 11 and 12 hold no faces and so
    // have no pending link.
    ASSERT_EQ(0u, S::GetSetsWithUnuploadedFonts(m_db, ids));
    EXPECT_EQ(TUInt32Vector{10}, ids);
    ASSERT_EQ(0u, S::SetFontUploadedColumnForSet(m_db, 10, true));
    ASSERT_EQ(0u, S::GetSetsWithUnuploadedFonts(m_db, ids));
    EXPECT_TRUE(ids.empty());
    ASSERT_EQ(0u, S::GetUploadedFontsForSet(m_db, 11, true, fonts));
    EXPECT_TRUE(fonts.empty());

    ASSERT_EQ(0u, S::GetUnuploadedSets(m_db, ids));
    EXPECT_EQ(TUInt32Vector{10}, ids) << "not 11 (local library) nor 12 (known to the server)";

    // The column name becomes part of the statement, so a text that is more than a known column
    // name is refused before it runs.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::SetUploadedColumnForTable(m_db, "FontFaceSet", "FontSet_id", 10, "uploaded = 1 --", true));
}

TEST_F(GOrchidraSqlSyncTest, SmartSetsToUpload)
{
    Exec("INSERT INTO FontSmartSet (id, name, query_terms, isLocked, is_uploaded, serverAssignedUuid, "
         "date_updated) VALUES (1, 'a', 'q', 0, 0, 'U1', '" + std::string(kOld) + "'), "
         "(2, 'b', 'q', 1, 0, 'U2', ''), (3, 'c', 'q', 0, 0, '', ''), (4, 'd', 'q', 0, 1, 'U4', '');");
    TUInt32Vector ids;
    // Only row 1 meets every condition: 2 is locked, 3 has no server UUID and 4 is already
    // uploaded.
    ASSERT_EQ(0u, S::GetUnuploadedSmartSets(m_db, ids));
    EXPECT_EQ(TUInt32Vector{1}, ids);
    // The date has to be passed as a std::string. A plain character pointer would convert to bool
    // and pick the other overload, which marks without comparing dates. Here 2019 differs from the
    // stored 2020 date, so the row stays pending, and the call still returns 0.
    ASSERT_EQ(0u, S::SetSmartSetIsUploaded(m_db, 1, std::string("2019-01-01T00:00:00.000Z")));
    EXPECT_EQ("0", Text("SELECT is_uploaded FROM FontSmartSet WHERE id = 1")) << "changed since read";
    ASSERT_EQ(0u, S::SetSmartSetIsUploaded(m_db, 1, std::string(kOld)));
    EXPECT_EQ("1", Text("SELECT is_uploaded FROM FontSmartSet WHERE id = 1"));
    // The bool overload sets the flag whatever the date is, and here it puts row 4 back in the
    // queue. The unknown 99 is ignored.
    ASSERT_EQ(0u, S::SetSmartSetIsUploaded(m_db, 4, false));
    ASSERT_EQ(0u, S::SetSmartSetIsUploaded(m_db, 99, true));
    ASSERT_EQ(0u, S::GetUnuploadedSmartSets(m_db, ids));
    EXPECT_EQ(TUInt32Vector{4}, ids);
}

TEST_F(GOrchidraSqlSyncTest, AChangeBetweenReadAndMarkStaysPending)
{
    for (int face = 1; face <= 3; ++face)
        AddFaceAt(face, 1);
    AddServer(1);
    AddUser(5, 1);
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {1, 2}, true));
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {3}, true, 5));
    // Sets all dates back, so that the change made below surely gets a different one. Two changes
    // within the same millisecond could otherwise carry equal dates.
    Exec("UPDATE Favorite SET date_updated = '" + std::string(kOld) + "';");

    GSqliteResultset rs;
    ASSERT_EQ(0u, S::GetAllFavoriteFontsPendingUpload(m_db, rs));
    ASSERT_EQ(2u, rs.GetRowCount()) << "the favourites of no user only";
    // Taken before the user's change, as an upload would do it. Reading the stamps afterwards
    // would hide that change.
    const GOrchidraSql::TChangeStamps favorites = Stamps(rs, "FontFace_id");
    // The user unmarks face 2 while the upload is on its way.
    ASSERT_EQ(0u, S::SetFavoriteFonts(m_db, {2}, false));
    // Face 1 still has the date in its stamp and is marked. Unmarking face 2 gave it a new date,
    // so its stamp no longer fits and the row waits for the next upload.
    ASSERT_EQ(0u, S::MarkFavoriteFontsAsUploaded(m_db, favorites));
    EXPECT_EQ((TestRows{{"1", "1"}, {"2", "0"}}),
              Rows("SELECT FontFace_id, uploaded FROM Favorite WHERE User_id = 0 ORDER BY 1"));
    // With plain ids there is no date check, so face 2 is marked now. Face 3 has only a row of
    // user 5, which this call does not touch.
    ASSERT_EQ(0u, S::MarkFavoriteFontsAsUploaded(m_db, TUInt32Set{2, 3}));
    EXPECT_EQ(0, Count("Favorite WHERE User_id = 0 AND uploaded = 0"));
    EXPECT_EQ("0", Text("SELECT uploaded FROM Favorite WHERE User_id = 5")) << "another user's row";
    // The types are named because a bare {} would fit both overloads. Empty input is a success.
    ASSERT_EQ(0u, S::MarkFavoriteFontsAsUploaded(m_db, TUInt32Set{}));
    ASSERT_EQ(0u, S::MarkFavoriteFontsAsUploaded(m_db, GOrchidraSql::TChangeStamps{}));

    // Attribute values, the same way.
    AddKeyword(1, "K1");
    AddKeyword(2, "K2");
    ASSERT_EQ(0u, S::GetAttributesPendingUpload(m_db, "FontKeyword", rs));
    const GOrchidraSql::TChangeStamps keywords = Stamps(rs, "id");
    // Changes both the value and the date, but it is the date that keeps row 2 pending.
    Exec("UPDATE FontKeyword SET keyword = 'renamed', date_updated = '2030-01-01T00:00:00.000Z' WHERE id = 2;");
    ASSERT_EQ(0u, S::MarkAttributesAsUploaded(m_db, keywords, "FontKeyword"));
    EXPECT_EQ((TestRows{{"1", "1"}, {"2", "0"}}), Rows("SELECT id, uploaded FROM FontKeyword ORDER BY id"));
    ASSERT_EQ(0u, S::MarkAttributesAsUploaded(m_db, TUInt32Set{2}, "FontKeyword"));
    EXPECT_EQ(0, Count("FontKeyword WHERE uploaded = 0"));
}

TEST_F(GOrchidraSqlSyncTest, RelationsPendingUploadOfSharedVaultFaces)
{
    AddFaceAt(1, 1);  // vault, two font-server libraries
    AddFaceAt(2, 2);  // left in place
    AddFaceAt(3, 1);  // vault, only a local library
    AddFaceAt(4, 1);  // vault, keyword unknown to the server
    AddLibrary(1, kWorkgroupType_FontServer);
    AddLibrary(2, kWorkgroupType_Cohortia);
    AddLibrary(3, kWorkgroupType_LocalPersonal);
    AddToLibrary(1, 1);
    AddToLibrary(1, 2);
    AddToLibrary(2, 1);
    AddToLibrary(3, 3);
    AddToLibrary(4, 1);
    AddKeyword(1, "K1");
    AddKeyword(2);
    // Only face 1 passes all the conditions. Face 2 is not in the vault, face 3 is in no server
    // library, and the keyword of face 4 has no server UUID.
    LinkKeyword(1, 1);
    LinkKeyword(2, 1);
    LinkKeyword(3, 1);
    LinkKeyword(4, 2);
    GSqliteResultset rs;
    ASSERT_EQ(0u, S::GetAllAttributeRelationsPendingUpload(m_db, "FontFaceKeyword", "FontKeyword_id",
                                                           "FontKeyword", false, rs));
    // Face 1 is in two server libraries but its relation is listed once. A plain join over the
    // libraries would return it twice and send it twice.
    ASSERT_EQ(1u, rs.GetRowCount());
    // The rowid is what marking needs later. The font is described by its own properties, with no
    // local face id among them.
    EXPECT_EQ((std::vector<std::string>{"rowid", "Server__server_uuid", "date_updated",
                                        "FontFace__postscript_name", "FontFace__font_version",
                                        "FontFace__type", "FontFace__platform", "FontFace__glyphseal_chk",
                                        "FontFoundry__value"}),
              rs.GetColumnNames());
    std::string value;
    ASSERT_EQ(0u, rs.GetValue(0, "Server__server_uuid", value));
    EXPECT_EQ("K1", value);
    ASSERT_EQ(0u, rs.GetValue(0, "FontFace__postscript_name", value));
    EXPECT_EQ("PS1", value);

    // A relation that changes between read and mark stays pending.
    const GOrchidraSql::TChangeStamps stamps = Stamps(rs, "rowid");
    // Creates a relation that could now be uploaded but was not in the result read above. With no
    // stamp of its own it must stay unmarked.
    LinkKeyword(4, 1);
    Exec("UPDATE FontFaceKeyword SET date_updated = '2031-01-01T00:00:00.000Z' WHERE FontFace_id = 1;");
    // The relation of face 1 got a new date and the new one of face 4 has no stamp, so nothing at
    // all is marked.
    ASSERT_EQ(0u, S::MarkAttributeRelationsAsUploaded(m_db, stamps, "FontFaceKeyword"));
    EXPECT_EQ(0, Count("FontFaceKeyword WHERE uploaded = 1"));
    // Passing the row id without a date marks the relation in spite of the change.
    ASSERT_EQ(0u, S::MarkAttributeRelationsAsUploaded(m_db, TUInt32Set{stamps.begin()->first}, "FontFaceKeyword"));
    EXPECT_EQ(1, Count("FontFaceKeyword WHERE uploaded = 1 AND FontFace_id = 1"));

    // Scanned styles are never sent.
    Exec("INSERT INTO FontStyle (id, style, serverAssignedUuid) VALUES (1, 'Bold', 'S1');");
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1);");
    ASSERT_EQ(0u, S::GetAllAttributeRelationsPendingUpload(m_db, "FontFaceStyle", "FontStyle_id",
                                                           "FontStyle", true, rs));
    EXPECT_EQ(0u, rs.GetRowCount());
    // Links the same face and style again, this time as assigned. One row comes back, so the
    // scanned link next to it is left out without hiding the assigned one.
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 0);");
    ASSERT_EQ(0u, S::GetAllAttributeRelationsPendingUpload(m_db, "FontFaceStyle", "FontStyle_id",
                                                           "FontStyle", true, rs));
    EXPECT_EQ(1u, rs.GetRowCount());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetAllAttributeRelationsPendingUpload(m_db, "FontFaceKeyword", "FontKeyword_id) --",
                                                       "FontKeyword", false, rs));
}

// ---- Deletion records ----

TEST_F(GOrchidraSqlSyncTest, DeletionRecordsWaitUntilCleared)
{
    // UUIDs and dates are paired by position, so two UUIDs with one date are refused.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::AddDeletedAttributes(m_db, "DeletedFontKeyword", {TestUuid(1), TestUuid(2)}, {kOld}));
    ASSERT_EQ(0u, S::AddDeletedAttributes(m_db, "DeletedFontKeyword", {}, {}));
    EXPECT_EQ(0, Count("DeletedFontKeyword"));
    ASSERT_EQ(0u, S::AddDeletedAttributes(m_db, "DeletedFontKeyword", {TestUuid(1), TestUuid(2)},
                                          {kOld, "d2"}));
    // A second record for the same UUID is accepted with code 0 but doesn't replace the first.
    ASSERT_EQ(0u, S::AddDeletedAttributes(m_db, "DeletedFontKeyword", {TestUuid(1)}, {"later"}));
    std::vector<GUuid> uuids = {TestUuid(9)};
    std::vector<std::string> dates = {"x"};
    ASSERT_EQ(0u, S::GetAttributesPendingDeletion(m_db, "DeletedFontKeyword", uuids, dates));
    ASSERT_EQ(2u, uuids.size());
    // The rows may come back in either order, so the position of the first UUID is looked up
    // before its date is checked. The two vectors run in parallel.
    EXPECT_EQ(kOld, dates[uuids[0] == TestUuid(1) ? 0 : 1]) << "the first record's date stays";
    ASSERT_EQ(0u, S::ClearAttributesPendingDeletion(m_db, "DeletedFontKeyword", {}));
    // The UUID 7 has no record and is ignored, while the record of UUID 1 goes.
    ASSERT_EQ(0u, S::ClearAttributesPendingDeletion(m_db, "DeletedFontKeyword", {TestUuid(1), TestUuid(7)}));
    ASSERT_EQ(0u, S::ClearAttributesPendingDeletion(m_db, "DeletedFontKeyword", {TestUuid(2)}));
    uuids = {TestUuid(9)};
    ASSERT_EQ(0u, S::GetAttributesPendingDeletion(m_db, "DeletedFontKeyword", uuids, dates));
    EXPECT_TRUE(uuids.empty()) << "an empty table leaves no old entries";
    EXPECT_TRUE(dates.empty());

    // Two identical records are allowed here, unlike the attribute records above. They can be told
    // apart only by their row ids.
    Exec("INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES "
         "('F1', '" + TestUuid(1).GetString() + "', '" + kOld + "'), ('F1', '" + TestUuid(1).GetString() +
         "', '" + kOld + "');");
    TUInt32Vector rowIDs = {9};
    std::vector<std::string> identifiers;
    std::vector<GDateTime> when;
    ASSERT_EQ(0u, S::GetRelationsPendingDeletion(m_db, "DeletedFontFaceTag", rowIDs, identifiers, uuids, when));
    ASSERT_EQ(2u, rowIDs.size());
    EXPECT_EQ((std::vector<std::string>{"F1", "F1"}), identifiers);
    EXPECT_EQ(kOld, when[0].GetAsISO8601String(true));
    // Added after the read, so its row id is not in the list and it must survive the clearing. Its
    // UUID and date are malformed, which does no harm as the row is deleted before the records are
    // read again.
    Exec("INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('F2', 'U', 'd');");
    ASSERT_EQ(0u, S::ClearRelationsPendingDeletion(m_db, "DeletedFontFaceTag", rowIDs));
    EXPECT_EQ((TestRows{{"F2"}}), Rows("SELECT font_identifier FROM DeletedFontFaceTag"));
    ASSERT_EQ(0u, S::ClearRelationsPendingDeletion(m_db, "DeletedFontFaceTag", {}));
    Exec("DELETE FROM DeletedFontFaceTag;");
    // All four vectors still hold entries from the earlier read, so each has to be emptied even
    // though no row is found.
    ASSERT_EQ(0u, S::GetRelationsPendingDeletion(m_db, "DeletedFontFaceTag", rowIDs, identifiers, uuids, when));
    EXPECT_TRUE(rowIDs.empty() && identifiers.empty() && uuids.empty() && when.empty());
}

// ---- Attributes and relations from the server ----

TEST_F(GOrchidraSqlSyncTest, AttributeIdsByValueAndByUuid)
{
    AddKeyword(1);
    AddKeyword(2);
    AddKeyword(3, TestUuid(3).GetString());
    TUInt32 id = 0;
    ASSERT_EQ(0u, S::GetAttributeIDFromValue(m_db, "FontKeyword", "keyword", "kw3", id));
    EXPECT_EQ(3u, id);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAttributeIDFromValue(m_db, "FontKeyword", "keyword", "none", id));
    // The map is added to, not replaced. The entry for UUID 3 is overwritten with the real id 3,
    // the entry for UUID 9 stays, and keywords 1 and 2 share one entry for the empty UUID. Which
    // of their ids it holds is left open.
    std::map<GUuid, TUInt32> ids = {{TestUuid(9), 9}, {TestUuid(3), 99}};
    ASSERT_EQ(0u, S::GetIDsByUUIDs(m_db, "FontKeyword", ids));
    EXPECT_EQ(3u, ids.size()) << "one entry for the empty UUID; the old entry stays";
    EXPECT_EQ(3u, ids[TestUuid(3)]);
    EXPECT_EQ(9u, ids[TestUuid(9)]);
}

TEST_F(GOrchidraSqlSyncTest, AssignedAttributesOfAFace)
{
    AddFaceAt(1, 1);
    AddFaceAt(2, 1);
    Exec("UPDATE FontClassification SET serverAssignedUuid = '" + TestUuid(1).GetString() + "';");
    Exec("INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id, date_updated) VALUES (1, 1, '" +
         std::string(kOld) + "');");
    // The empty date must come back as the empty GDateTime and not make the whole read fail.
    Exec("INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id, date_updated) VALUES (1, 1, '');");
    Exec("INSERT INTO FontStyle (id, style) VALUES (1, 'Bold'), (2, 'Wide');");
    // Style 1 was scanned and style 2 assigned, so only 2 is expected.
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1), (1, 2, 0);");
    AddKeyword(7);
    LinkKeyword(1, 7);
    TUInt32 classification = 9, foundry = 9;
    GDateTime classificationDate, foundryDate;
    TUInt32Vector styles = {9}, keywords, licenses = {9};
    ASSERT_EQ(0u, S::GetFontFaceAssignedAttributeIDs(m_db, 1, classification, classificationDate, foundry,
                                                     foundryDate, styles, keywords, licenses));
    EXPECT_EQ(1u, classification);
    EXPECT_EQ(kOld, classificationDate.GetAsISO8601String(true));
    EXPECT_EQ(GDateTime::kEmptyDateTime, foundryDate);
    EXPECT_EQ(TUInt32Vector{2}, styles) << "assigned styles only";
    EXPECT_EQ(TUInt32Vector{7}, keywords);
    EXPECT_TRUE(licenses.empty());

    GUuid classificationUuid, foundryUuid;
    std::vector<GUuid> styleUuids, keywordUuids, licenseUuids;
    // The foundry is assigned but has no server UUID, so the result is the empty one. Keyword 7
    // likewise adds an empty UUID to the list instead of being left out, so a caller has to expect
    // such entries.
    ASSERT_EQ(0u, S::GetFontFaceAssignedAttributeUuids(m_db, 1, classificationUuid, foundryUuid, styleUuids,
                                                       keywordUuids, licenseUuids));
    EXPECT_EQ(TestUuid(1), classificationUuid);
    EXPECT_TRUE(foundryUuid.empty());
    EXPECT_EQ(std::vector<GUuid>{GUuid::kEmptyUuid}, keywordUuids);

    styles = {9};
    // Face 2 is given no attributes in this test, which is reported as kNotFound.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontFaceAssignedAttributeIDs(m_db, 2, classification,
                                                                            classificationDate, foundry,
                                                                            foundryDate, styles, keywords,
                                                                            licenses));
    EXPECT_TRUE(styles.empty()) << "reset before the failing read";
}

TEST_F(GOrchidraSqlSyncTest, RelationsFromTheServerTouchOnlySharedFonts)
{
    AddFaceAt(1, 1);
    AddFaceAt(2, 1);
    AddFaceAt(3, 1);  // not shared: only a local library
    AddLibrary(1, kWorkgroupType_FontServer);
    AddLibrary(2, kWorkgroupType_LocalPersonal);
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    // Face 3 is the control in all the steps below: it is in a local library only, so the server's
    // lists must never change its relations.
    AddToLibrary(3, 2);
    Exec("INSERT INTO FontClassification (id, value) VALUES (2, 'Serif');");
    Exec("INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id, uploaded) VALUES "
         "(1, 2, 0), (2, 2, 0), (3, 2, 0);");

    // Listed with no font at all: shared faces fall back to their scanned
    // classification (1), others keep theirs.
    ASSERT_EQ(0u, S::UpsertRelations(m_db, "FontFaceClassification", "FontClassification_id",
                                     "scanned_classification_id", 2, {}, {}, false, false));
    // Faces 1 and 2 end up with classification 1 and uploaded set to 1, so the change that came
    // from the server isn't pending for upload. Face 3 keeps classification 2 and stays pending.
    EXPECT_EQ((TestRows{{"1", "1", "1"}, {"2", "1", "1"}, {"3", "2", "0"}}),
              Rows("SELECT FontFace_id, FontClassification_id, uploaded FROM FontFaceClassification ORDER BY 1"));

    // Keywords by date, with and without removing the ones not listed.
    AddKeyword(5);
    LinkKeyword(1, 5);
    LinkKeyword(3, 5);
    // The empty string means that there is no scanned column to fall back to, as there was for the
    // classification. The links of faces 1 and 3 both stay.
    ASSERT_EQ(0u, S::UpsertRelations(m_db, "FontFaceKeyword", "FontKeyword_id", "", 5, {}, {}, false, false));
    EXPECT_EQ(2, Count("FontFaceKeyword")) << "nothing without removeMissing";
    GDateTime later(GDateTime::kEmptyDateTime);
    ASSERT_EQ(0u, later.SetFromISO8601String("2022-02-02T02:02:02.002Z"));
    // The server lists only face 2. It gets the link with the given date and counts as uploaded,
    // the link of the shared face 1 goes, and face 3 keeps its row with the old date and flag.
    ASSERT_EQ(0u, S::UpsertRelations(m_db, "FontFaceKeyword", "FontKeyword_id", "", 5, {2},
                                     {later}, false, true));
    EXPECT_EQ((TestRows{{"2", "1", "2022-02-02T02:02:02.002Z"}, {"3", "0", kOld}}),
              Rows("SELECT FontFace_id, uploaded, date_updated FROM FontFaceKeyword ORDER BY 1"));
    // Faces and dates are paired by position, so two faces with one date are refused.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpsertRelations(m_db, "FontFaceKeyword", "FontKeyword_id",
                                                                "", 5, {1, 2}, {later}, false, true));

    // Styles: assigned ones of shared faces go, scanned ones stay.
    Exec("INSERT INTO FontStyle (id, style) VALUES (1, 'Bold'), (2, 'Wide');");
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1), (1, 1, 0), "
         "(2, 1, 0), (3, 1, 0);");
    ASSERT_EQ(0u, S::UpsertRelations(m_db, "FontFaceStyle", "FontStyle_id", "", 1, {2}, {GDateTime::kEmptyDateTime},
                                     true, true));
    // Face 1 loses its assigned row and keeps the scanned one, face 2 is listed and stays, and
    // face 3 isn't shared. Face 1 therefore appears only with IsScanned 1.
    EXPECT_EQ((TestRows{{"1", "1"}, {"2", "0"}, {"3", "0"}}),
              Rows("SELECT FontFace_id, IsScanned FROM FontFaceStyle ORDER BY 1, 2"));
    // An empty date is accepted and stored as empty text, while UpsertFavoriteFont refuses one.
    EXPECT_EQ("", Text("SELECT date_updated FROM FontFaceStyle WHERE FontFace_id = 2"));

    // Trimming with an empty list takes every relation of the shared faces.
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (2, 2, 0);");
    // The list names the attributes to keep, not those to remove. Style 2 isn't in it, so its link
    // on face 2 goes.
    ASSERT_EQ(0u, S::TrimRelations(m_db, "FontFaceStyle", "FontStyle_id", "", {1}, true));
    EXPECT_EQ(0, Count("FontFaceStyle WHERE FontStyle_id = 2"));
    // Nothing is kept, so the assigned style of face 2 goes too. The scanned style of face 1 and
    // the style of the unshared face 3 stay.
    ASSERT_EQ(0u, S::TrimRelations(m_db, "FontFaceStyle", "FontStyle_id", "", {}, true));
    EXPECT_EQ((TestRows{{"1", "1"}, {"3", "0"}}), Rows("SELECT FontFace_id, IsScanned FROM FontFaceStyle ORDER BY 1"));
    ASSERT_EQ(0u, S::TrimRelations(m_db, "FontFaceKeyword", "FontKeyword_id", "", {}, false));
    EXPECT_EQ((TestRows{{"3"}}), Rows("SELECT FontFace_id FROM FontFaceKeyword"));
    // The name of the fallback column is checked as well, even for a table where none is needed.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::TrimRelations(m_db, "FontFaceKeyword", "FontKeyword_id", "nosuch_column", {}, false));

    // Without a shared font nothing is removed.
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontWorkgroup_id = 1;");
    // Face 1 was shared only through library 1, whose links are now deleted, so no shared face is
    // left. The empty keep list then removes nothing, and the links of faces 1 and 3 both stay.
    LinkKeyword(1, 5);
    ASSERT_EQ(0u, S::TrimRelations(m_db, "FontFaceKeyword", "FontKeyword_id", "", {}, false));
    EXPECT_EQ(2, Count("FontFaceKeyword"));
}

TEST_F(GOrchidraSqlSyncTest, FontsAndLibrariesOfTheServer)
{
    for (int face = 1; face <= 3; ++face)
        AddFaceAt(face, 1);
    // The global and the personal library count as server libraries in the checks below, the local
    // personal one does not.
    AddLibrary(1, kWorkgroupType_Global);
    AddLibrary(2, kWorkgroupType_Personal);
    AddLibrary(3, kWorkgroupType_LocalPersonal);
    AddToLibrary(1, 1);
    AddToLibrary(1, 2);
    AddToLibrary(2, 2);
    AddToLibrary(3, 3);
    TUInt32Vector fonts = {9}, libraries = {9};
    // An empty font list is refused before anything is written, so both vectors keep their 9.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::ExtractServerFontsAndWorkgroups(m_db, {}, {1}, fonts, libraries));
    EXPECT_EQ(TUInt32Vector{9}, fonts);
    ASSERT_EQ(0u, S::ExtractServerFontsAndWorkgroups(m_db, {1, 2, 3}, {2, 3}, fonts, libraries));
    // Face 1 is in two server libraries but is listed once, and face 3 drops out because it is
    // only in the local one. Vectors are compared here, so the order of the result matters too.
    EXPECT_EQ((TUInt32Vector{1, 2}), fonts);
    EXPECT_EQ(TUInt32Vector{2}, libraries);
    // Input that is entirely local gives two empty lists and a success code, where empty input
    // above was an error.
    ASSERT_EQ(0u, S::ExtractServerFontsAndWorkgroups(m_db, {3}, {3}, fonts, libraries));
    EXPECT_TRUE(fonts.empty() && libraries.empty());
}
