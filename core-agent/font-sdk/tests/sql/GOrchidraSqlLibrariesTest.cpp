// Library rows, fonts and users of libraries, permissions, deletion and the
// all-server-fonts library.

#include <set>

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GFontManagerConstants.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

// Runs the GOrchidraSql library calls on the fixture's SQLite database and checks the returned
// codes, the output arguments and, through direct SQL, the rows left behind. Tests seed rows with
// the Add helpers or raw inserts, pick a product mode and login where the answer depends on them,
// make the call, then read the tables back. Output arguments are often given a marker value first,
// such as 42, 77 or {99}, so that a check can tell whether a failed call cleared them or left them
// alone. Many cases build on rows made earlier in the same test, so the order of steps matters.
typedef GOrchidraSql S;

namespace
{
// Both helpers read state back by a different route from the call under test: Permission goes
// straight to the tables, while MembershipNames goes through the display query and its column
// aliases.
class GOrchidraSqlLibrariesTest : public OrchidraSqlTest
{
protected:
    // One flag of a member's permissions row.
    std::string Permission(int libraryId, int userId, const std::string& column)
    {
        // The inner select finds the link row of this library and user, and its foreign key leads
        // to the flags. For a user who is not a member the inner select is NULL, so no permissions
        // row matches. The column is pasted in as SQL text, so it must be a real column name.
        return Text("SELECT " + column +
                    " FROM FontWorkgroupUserPermissions WHERE id = (SELECT "
                    "workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE FontWorkgroup_id = " +
                    std::to_string(libraryId) + " AND User_id = " + std::to_string(userId) + ")");
    }

    std::vector<std::string> MembershipNames(int faceId)
    {
        // EXPECT rather than ASSERT is needed here, because ASSERT can only be used in functions
        // returning void. The names keep the row order of the result, which lets callers check
        // sorting as well as content.
        GSqliteResultset rs;
        EXPECT_EQ(0u, S::GetFontWorkgroupMembershipInfo(m_spDb, faceId, rs));
        std::vector<std::string> names;
        for (unsigned int r = 0; r < rs.GetRowCount(); ++r)
        {
            std::string name;
            EXPECT_EQ(0u, rs.GetValue(r, "FontWorkgroup__name", name));
            names.push_back(name);
        }
        return names;
    }
};

// The order is the parameter order of SetWorkgroupUserPermissions: entry n names the column that
// flag argument n must reach. The loops that index this array use a literal 19, so a new column
// has to be added here at its argument's position and in those loops too.
const char* const kPermissionColumns[] = {
    "canAddFonts",       "canActivateFonts",          "canDeleteFonts",
    "canExportFonts",    "canCreateSharedSets",       "canModifyAnySharedSet",
    "canCreateServerPermActiveSets", "canRenameFamily", "canRegroupFamily",
    "canApplyKeywords",  "canApplyStyles",            "canApplyClassifications",
    "canApplyFoundries", "canApplyLicenses",          "canModStylesList",
    "canModClassificationsList", "canModKeywordsList", "canModFoundryList",
    "isWorkgroupAdmin"};
}  // namespace

// ---- Library rows and types ----

TEST_F(GOrchidraSqlLibrariesTest, LibraryRowsKeepTextsExactlyAndTheSchemaGuardsTypes)
{
    unsigned int id = 0;
    ASSERT_EQ(0u, S::InsertWorkgroupRow(m_spDb, "Bob's 100% fonts", kWorkgroupType_LocalPersonal,
                                        "me", GDateTime::kEmptyDateTime, "you",
                                        GDateTime::kEmptyDateTime, GUuid::kEmptyUuid, 7, id));
    // A table name with its WHERE clause, reused both as the argument of Count and after "SELECT
    // name FROM".
    const std::string row = "FontWorkgroup WHERE id = " + std::to_string(id);
    // The doubled quote is SQL's escape for one quote, so this matches the name exactly as passed
    // in. The empty date and empty UUID are stored as empty text, not as NULL, which would fail
    // these comparisons.
    EXPECT_EQ(1, Count(row + " AND name = 'Bob''s 100% fonts' AND type = '3' AND createdBy = 'me' "
                             "AND modifiedBy = 'you' AND creation_date = '' AND "
                             "modification_date = '' AND serverAssignedUuid = '' AND "
                             "serverAssignedVersion = 7"));
    // The name holds a quote and a complete statement. Reading it back unchanged shows that it was
    // stored as data and did not end the SQL literal early.
    ASSERT_EQ(0u, S::RenameWorkgroup(m_spDb, id, "it's '); DROP TABLE FontSet; --"));
    EXPECT_EQ("it's '); DROP TABLE FontSet; --", Text("SELECT name FROM " + row));
    // An update that matches no row is success, so a caller cannot learn from the return code
    // whether the library exists.
    EXPECT_EQ(0u, S::RenameWorkgroup(m_spDb, 999, "nobody"));

    // Passed to both failing inserts below; it must still be 42 after them, since the new id is
    // written on success alone.
    unsigned int untouched = 42;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertWorkgroupRow(m_spDb, "", kWorkgroupType_Global, "", GDateTime(), "", GDateTime(),
                                    GUuid::kEmptyUuid, 0, untouched));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RenameWorkgroup(m_spDb, id, ""));
    // An empty name is refused as an invalid parameter, but an unknown type gets as far as the
    // database and comes back as a constraint violation. Callers see two different codes for bad
    // input.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::InsertWorkgroupRow(m_spDb, "x", kWorkgroupType_Unknown, "", GDateTime(), "",
                                    GDateTime(), GUuid::kEmptyUuid, 0, untouched));
    EXPECT_EQ(42u, untouched);
    // The cast makes a type value that the schema's constraint refuses on update as well as on
    // insert.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::SetWorkgroupType(m_spDb, id, static_cast<EWorkgroupType>(12)));
    ASSERT_EQ(0u, S::SetWorkgroupType(m_spDb, id, kWorkgroupType_MasterNimbra));
    EWorkgroupType type = kWorkgroupType_Unknown;
    ASSERT_EQ(0u, S::GetWorkgroupType(m_spDb, id, type));
    EXPECT_EQ(kWorkgroupType_MasterNimbra, type);
    // A missing library leaves the output as it was, so the type read just before is still there.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupType(m_spDb, 999, type));
    EXPECT_EQ(kWorkgroupType_MasterNimbra, type);

    // The system-fonts library exists once: found, not created again.
    bool created = false;
    unsigned int systemId = 0, again = 0;
    ASSERT_EQ(0u, S::CreateDefaultLibrary(m_spDb, "System", kWorkgroupType_System, created, systemId));
    EXPECT_TRUE(created);
    EXPECT_EQ(1, Count("FontWorkgroup WHERE id = " + std::to_string(systemId) +
                       " AND createdBy = '--' AND modifiedBy = '--' AND creation_date != ''"));
    // The lookup goes by type and not by name: another name still yields the first library's id.
    // The flag is true from the call before, so reading false proves that it is written on this
    // path too.
    ASSERT_EQ(0u, S::CreateDefaultLibrary(m_spDb, "Other name", kWorkgroupType_System, created, again));
    EXPECT_FALSE(created);
    EXPECT_EQ(systemId, again);
    // A plain insert bypasses the lookup of CreateDefaultLibrary, so here the database itself has
    // to refuse a second system library.
    EXPECT_NE(0u, S::InsertWorkgroupRow(m_spDb, "Second", kWorkgroupType_System, "", GDateTime(), "",
                                        GDateTime(), GUuid::kEmptyUuid, 0, again));
    EXPECT_EQ(1, Count("FontWorkgroup WHERE type = '4'"));
}

TEST_F(GOrchidraSqlLibrariesTest, CreateDefaultLibraryReportsAFailedLookup)
{
    // The test mode cannot be resolved without a login-state reader, so the
    // lookup fails: nothing may be created on that guess.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eTest, true));
    bool created = false;
    unsigned int id = 5;
    EXPECT_NE(0u, S::CreateDefaultLibrary(m_spDb, "Local", kWorkgroupType_LocalPersonal, created, id));
    // Had the failed lookup been taken for "not found", a library row would now exist and the flag
    // would be true.
    EXPECT_FALSE(created);
    EXPECT_EQ(0, Count("FontWorkgroup"));
}

TEST_F(GOrchidraSqlLibrariesTest, TypesOfSeveralLibraries)
{
    AddLibrary(1, 3);
    AddLibrary(2, 10);
    AddLibrary(3, 10);
    AddLibrary(4, 1);
    // The marker 99 must vanish on success, which shows that the result replaces the old content.
    // Libraries 1, 2 and 3 have types 3, 10 and 10, so the answer is {3, 10}; library 4 was not
    // asked for and its type 1 must not appear.
    std::set<unsigned int> types = {99};
    ASSERT_EQ(0u, S::GetWorkgroupsTypes(m_spDb, TUInt32Vector{1, 2, 3}, types));
    EXPECT_EQ((std::set<unsigned int>{3, 10}), types);

    // An id given twice is one library; an id of none is not found.
    ASSERT_EQ(0u, S::GetWorkgroupsTypes(m_spDb, TUInt32Vector{1, 1}, types));
    EXPECT_EQ((std::set<unsigned int>{3}), types);
    types = {99};
    // One unknown id fails the whole request, even though library 1 exists. An empty list counts
    // as not found too.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupsTypes(m_spDb, TUInt32Vector{1, 77}, types));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupsTypes(m_spDb, TUInt32Vector{}, types));
    EXPECT_EQ((std::set<unsigned int>{99}), types) << "the vector form leaves it on failure";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupsTypes(m_spDb, TUInt32Set{1, 77}, types));
    EXPECT_TRUE(types.empty()) << "the set form clears it first";

    TUInt32Vector ids = {99};
    ASSERT_EQ(0u, S::GetWorkgroupIDsByTypes(m_spDb, {kWorkgroupType_LocalPersonal, kWorkgroupType_FontServer}, ids));
    EXPECT_EQ((TUInt32Set{1, 2, 3}), TUInt32Set(ids.begin(), ids.end()));
    // The comparison above goes through a set, which would hide an id returned twice; the size
    // check catches that.
    EXPECT_EQ(3u, ids.size());
    // An empty type list is a caller error and leaves the three ids in place. A type that no
    // library has, as in the next call, is success with an emptied list.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetWorkgroupIDsByTypes(m_spDb, {}, ids));
    EXPECT_EQ(3u, ids.size());
    ASSERT_EQ(0u, S::GetWorkgroupIDsForType(m_spDb, kWorkgroupType_Typekit, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(GOrchidraSqlLibrariesTest, PersonalLibraryOfTheLoggedInUserInClientModes)
{
    // Both libraries have the personal type 2, but user 5 belongs to library 2 alone. A lookup
    // that ignored membership could just as well return library 1.
    AddServer(1);
    AddUser(5, 1);
    AddUser(6, 1);
    AddLibrary(1, 2, "Other personal");
    AddLibrary(2, 2, "Mine");
    AddMember(1, 6);
    AddMember(2, 5);
    Login(5, 1);

    unsigned int id = 0;
    SetMode(GOrchidraConfig::eClientServer);
    ASSERT_EQ(0u, S::GetWorkgroupID(m_spDb, kWorkgroupType_LocalPersonal, id));
    EXPECT_EQ(2u, id) << "either personal type, among the logged-in user's libraries";
    // Removes the link but keeps the library, so the following "not found" can come only from the
    // missing membership. This lookup sets the id to 0 when it fails.
    Exec("DELETE FROM FontWorkgroupUser WHERE FontWorkgroup_id = 2;");
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupID(m_spDb, kWorkgroupType_Personal, id));
    EXPECT_EQ(0u, id);

    // A personal library made in a client mode is linked to nobody.
    bool created = false;
    // Two libraries of this type already exist, yet a new one is made, because the lookup in a
    // client mode finds none linked to user 5. Linking the new library to a user is left to the
    // caller.
    ASSERT_EQ(0u, S::CreateDefaultLibrary(m_spDb, "New", kWorkgroupType_Personal, created, id));
    EXPECT_TRUE(created);
    EXPECT_EQ(0, Count("FontWorkgroupUser WHERE FontWorkgroup_id = " + std::to_string(id)));

    SetMode(GOrchidraConfig::eStandalone);
    // Three libraries of type 2 exist by now, so the test accepts any nonzero id instead of fixing
    // which one is returned.
    ASSERT_EQ(0u, S::GetWorkgroupID(m_spDb, kWorkgroupType_Personal, id));
    EXPECT_NE(0u, id) << "standalone mode ignores the user links";
    // In standalone mode the two personal types are distinct: the type 2 rows do not answer a
    // request for the local personal type, as they did in client-server mode above.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupID(m_spDb, kWorkgroupType_LocalPersonal, id));
}

TEST_F(GOrchidraSqlLibrariesTest, ModifiedStampAcceptsOnlyNamesOfTheSchema)
{
    AddLibrary(1, 3);
    // The same object is passed to the call and formatted for the check, so the comparison does
    // not depend on the clock.
    const GDateTime when;
    ASSERT_EQ(0u, S::UpdateWorkgroupModifiedByAndDate(m_spDb, "Ann's", when, 1));
    EXPECT_EQ(1, Count("FontWorkgroup WHERE modifiedBy = 'Ann''s' AND modification_date = '" +
                       when.GetAsISO8601String(true) + "'"));
    Exec("INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (9, 1, 's', '/', 0);");
    ASSERT_EQ(0u, S::UpdateModifiedByAndDate(m_spDb, "FontSet", "id", "Bo", when, 9));
    EXPECT_EQ("Bo", Text("SELECT modifiedBy FROM FontSet WHERE id = 9"));

    // Table and column names cannot be bound as SQL parameters, so they become part of the
    // statement text and must match the schema's names first. The second entry, for example, would
    // stretch the update to every row. The last one is refused for its letter case alone, although
    // SQLite itself would accept it.
    const struct
    {
        const char* table;
        const char* column;
    } kRefused[] = {{"FontSet; DROP TABLE FontFace", "id"},
                    {"FontSet", "id = 9 OR 1"},
                    {"NoSuchTable", "id"},
                    {"FontFaceSet", "FontSet_id"},  // no created/modified columns
                    {"fontset", "id"}};
    for (const auto& row : kRefused)
    {
        SCOPED_TRACE(std::string(row.table) + " / " + row.column);
        EXPECT_EQ(CoreErrorCodes::kInvalidParam,
                  S::UpdateModifiedByAndDate(m_spDb, row.table, row.column, "x", when, 9));
    }
    // The refused calls used "x" as the name and 9 as the id, so a statement that had run against
    // this row would have replaced "Bo".
    EXPECT_EQ("Bo", Text("SELECT modifiedBy FROM FontSet WHERE id = 9"));
    EXPECT_EQ(1, Count("sqlite_master WHERE name = 'FontFace'"));
}

// ---- Fonts in libraries ----

TEST_F(GOrchidraSqlLibrariesTest, AddingFontsToALibrary)
{
    AddFaces(1, 3);
    AddLibrary(1, 3);
    GUuid web(true);
    ASSERT_EQ(0u, web.Set("cccccccc-0000-0000-0000-000000000001"));
    // Face 1 appears twice in one call and must still give a single row. The call after it adds
    // face 2 again without a UUID, which must neither add a row nor blank the stored UUID.
    ASSERT_EQ(0u, S::AddFontsToWorkgroup(m_spDb, {SFontAddedInfo(1), SFontAddedInfo(2, web),
                                                  SFontAddedInfo(1)}, 1));
    ASSERT_EQ(0u, S::AddFontsToWorkgroup(m_spDb, {SFontAddedInfo(2)}, 1));
    EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 1"));
    EXPECT_EQ("", Text("SELECT webFontUUID FROM FontFaceWorkgroup WHERE FontFace_id = 1"));
    EXPECT_EQ(web.GetString(), Text("SELECT webFontUUID FROM FontFaceWorkgroup WHERE FontFace_id = 2"))
        << "a face already there keeps its row and UUID";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddFontsToWorkgroup(m_spDb, {}, 1));
    // A missing face fails the whole call.
    EXPECT_NE(0u, S::AddFontsToWorkgroup(m_spDb, {SFontAddedInfo(3), SFontAddedInfo(99)}, 1));
    // Face 3 is valid and comes before the missing face 99, so its absence shows that nothing of a
    // failed call is kept.
    EXPECT_EQ(0, Count("FontFaceWorkgroup WHERE FontFace_id = 3"));

    bool in = true;
    // The flag starts as true, so the false result proves that an empty library list still writes
    // the output.
    ASSERT_EQ(0u, S::IsFontInWorkgroups(m_spDb, 1, {}, in));
    EXPECT_FALSE(in);
    // One match is enough: there is no library 7, but face 1 is in library 1.
    ASSERT_EQ(0u, S::IsFontInWorkgroups(m_spDb, 1, {7, 1}, in));
    EXPECT_TRUE(in);
}

TEST_F(GOrchidraSqlLibrariesTest, CopyingMembershipsFromLibrariesIsAllOrNothing)
{
    AddFaces(1, 3);
    AddLibrary(1, 3);
    AddLibrary(2, 3);
    AddLibrary(3, 3);
    // Face 1 lies in both source libraries with different UUIDs, so the copy has to settle on one
    // row for it. The sources are marked as uploaded to show whether that mark is carried along.
    Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id, webFontUUID, uploaded) VALUES "
         "(1, 1, 'BBBB', 1), (1, 2, 'AAAA', 1), (2, 2, '', 0);");
    // No source libraries is success here, unlike AddFontsToWorkgroup, which rejects an empty font
    // list.
    ASSERT_EQ(0u, S::AddFontsToWorkgroupFromWorkgroups(m_spDb, 3, {}));
    ASSERT_EQ(0u, S::AddFontsToWorkgroupFromWorkgroups(m_spDb, 3, {1, 2}));
    // Face 1 arrives once, with AAAA from library 2 and not BBBB from library 1, which was listed
    // first. Its uploaded mark is 0 although both sources had 1.
    EXPECT_EQ((TestRows{{"1", "AAAA", "0"}, {"2", "", "0"}}),
              QueryRows(Db(), "SELECT FontFace_id, webFontUUID, uploaded FROM FontFaceWorkgroup "
                              "WHERE FontWorkgroup_id = 3 ORDER BY FontFace_id"));
    Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (3, 1);");
    // Library 3 is both source and target, so its own faces collide with the rows already there.
    // Face 3 from library 1 is new and could be added on its own, but the failure must undo it as
    // well.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::AddFontsToWorkgroupFromWorkgroups(m_spDb, 3, {1, 3}));
    EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 3")) << "face 3 was not added";
}

TEST_F(GOrchidraSqlLibrariesTest, LibrariesOfAFaceForDisplay)
{
    AddFaces(1, 3);
    const struct
    {
        int id, type;
        const char* name;
    } kLibraries[] = {{1, 3, "Local"}, {2, 0, "All"}, {3, 7, "Mine"}, {4, 2, "Personal"},
                      {5, 10, "Server"}, {6, 1, "beta"}, {7, 1, "ALPHA"}};
    for (const auto& library : kLibraries)
    {
        AddLibrary(library.id, library.type, library.name);
        // Libraries 1 to 3 get face 1 and libraries 4 to 7 get face 2.
        AddToLibrary(library.id <= 3 ? 1 : 2, library.id);
    }
    // Face 1 is also in libraries of type 0 and type 7, and neither is listed for display.
    EXPECT_EQ((std::vector<std::string>{"Local"}), MembershipNames(1));
    EXPECT_EQ((std::vector<std::string>{"ALPHA", "beta", "Server", "Personal"}), MembershipNames(2))
        << "type text order 1, 10, 2; names case-insensitively";
    // Face 3 is in no library at all.
    std::set<TUInt32> withMembership{99};
    // The unknown face 404 causes no error; it is just missing from the result, like face 3.
    ASSERT_EQ(0u, S::GetFacesWithWorkgroupMembership(m_spDb, {1, 2, 3, 404}, withMembership));
    EXPECT_EQ((std::set<TUInt32>{1, 2}), withMembership);
    GSqliteResultset rs;
    ASSERT_EQ(0u, S::GetFontWorkgroupMembershipInfo(m_spDb, 2, rs));
    // Callers read the values by these aliases, as MembershipNames does, so renaming one breaks
    // them at run time and not at compile time.
    EXPECT_EQ((std::vector<std::string>{"FontWorkgroup__name", "FontWorkgroup__type",
                                        "FontFace__addedBy", "FontFace__date_added",
                                        "FontWorkgroup__serverAssignedUuid", "FontWorkgroup__id"}),
              rs.GetColumnNames());

    // Client modes list only the user's libraries (nobody: user 0's, none).
    AddServer(1);
    AddUser(5, 1);
    AddMember(6, 5);
    SetMode(GOrchidraConfig::eThinClient);
    // The mode has changed but nobody is logged in yet, so the list is empty even though face 2 is
    // still in four libraries.
    EXPECT_TRUE(MembershipNames(2).empty());
    ASSERT_EQ(0u, S::GetFacesWithWorkgroupMembership(m_spDb, {1, 2}, withMembership));
    EXPECT_TRUE(withMembership.empty());
    Login(5, 1);
    // User 5 belongs to library 6 alone, which narrows the four names of face 2 down to "beta" and
    // leaves face 1 with no membership.
    EXPECT_EQ((std::vector<std::string>{"beta"}), MembershipNames(2));
    ASSERT_EQ(0u, S::GetFacesWithWorkgroupMembership(m_spDb, {1, 2}, withMembership));
    EXPECT_EQ((std::set<TUInt32>{2}), withMembership);
}

TEST_F(GOrchidraSqlLibrariesTest, WorkgroupAdminLibrariesNeedALogin)
{
    AddFaces(1, 4);
    AddServer(1);
    AddUser(5, 1);
    AddUser(6, 1);
    AddLibrary(1, 7, "A");
    AddLibrary(2, 2, "B");
    AddLibrary(3, 1, "C, not of user 5");
    AddMember(1, 5);
    AddMember(2, 5);
    AddMember(3, 6);
    AddToLibrary(1, 1);  // in A and B: stays
    AddToLibrary(1, 2);
    AddToLibrary(2, 1);  // in A alone
    AddToLibrary(3, 1);  // in A and in a library user 5 is not in
    AddToLibrary(3, 3);
    AddToLibrary(4, 2);  // in B alone

    // Without a login both calls fail, but they still empty the list, so no stale ids are left for
    // a caller who ignores the code.
    TUInt32Vector ids = {9};
    EXPECT_EQ(CoreErrorCodes::kError, S::GetAllWorkgroupAdminWorkgroupIDs(m_spDb, ids));
    EXPECT_TRUE(ids.empty());
    ids = {9};
    EXPECT_EQ(CoreErrorCodes::kError, S::GetFontsToRemoveFromWorkgroupAdminWorkgroup(m_spDb, 5, ids));
    EXPECT_TRUE(ids.empty());

    Login(6, 1);  // the examined user is the argument, not the logged-in one
    ASSERT_EQ(0u, S::GetAllWorkgroupAdminWorkgroupIDs(m_spDb, ids));
    EXPECT_EQ(TUInt32Vector{1}, ids);
    ASSERT_EQ(0u, S::GetFontsToRemoveFromWorkgroupAdminWorkgroup(m_spDb, 5, ids));
    // A face goes when the examined user has no other library holding it. Face 1 stays because of
    // B. Face 3 goes because C does not belong to user 5. Face 4 was never in A.
    EXPECT_EQ((TUInt32Set{2, 3}), TUInt32Set(ids.begin(), ids.end()));
}

// ---- Users and permissions ----

TEST_F(GOrchidraSqlLibrariesTest, MembersGetOnePermissionsRowEach)
{
    AddServer(1);
    AddUser(5, 1);
    AddUser(6, 1);
    AddUser(7, 1);
    AddLibrary(1, 1);
    ASSERT_EQ(0u, S::AddUsersToWorkgroup(m_spDb, {5}, 1));
    // No WHERE clause is needed while a single permissions row exists. The changed flag differs
    // from the default, so a later reset of this row would show.
    Exec("UPDATE FontWorkgroupUserPermissions SET canExportFonts = 1;");
    const std::string firstRow = Text("SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser");

    // User 5 is already a member and user 6 is named twice. Three links and three permissions rows
    // mean that neither case made an extra row.
    ASSERT_EQ(0u, S::AddUsersToWorkgroup(m_spDb, {5, 6, 7, 6}, 1));
    EXPECT_EQ(3, Count("FontWorkgroupUser WHERE FontWorkgroup_id = 1"));
    EXPECT_EQ(3, Count("FontWorkgroupUserPermissions"));
    EXPECT_EQ(firstRow, Text("SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE User_id = 5"));
    EXPECT_EQ("1", Permission(1, 5, "canExportFonts")) << "an existing member keeps its flags";
    // New members start with canActivateFonts as their one granted flag.
    for (int user : {6, 7})
        for (const char* column : kPermissionColumns)
            EXPECT_EQ(std::string(column) == "canActivateFonts" ? "1" : "0", Permission(1, user, column))
                << column;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddUsersToWorkgroup(m_spDb, {}, 1));

    // A missing user fails the call: nobody of it becomes a member.
    AddLibrary(2, 1);
    // User 5 exists and is named first, but fails together with user 99. The permissions count
    // below shows that no flags row is left behind without a link.
    EXPECT_NE(0u, S::AddUsersToWorkgroup(m_spDb, {5, 99}, 2));
    EXPECT_EQ(0, Count("FontWorkgroupUser WHERE FontWorkgroup_id = 2"));
    EXPECT_EQ(3, Count("FontWorkgroupUserPermissions"));
}

TEST_F(GOrchidraSqlLibrariesTest, EachPermissionArgumentLandsInItsColumn)
{
    AddServer(1);
    AddUser(5, 1);
    AddLibrary(1, 1);
    ASSERT_EQ(0u, S::AddUsersToWorkgroup(m_spDb, {5}, 1));
    // Nineteen bool arguments in a row can be swapped without a compile error, so each round sets
    // exactly one and expects exactly one column to be 1. Round 1, for instance, must set
    // canActivateFonts and also clear canAddFonts, which round 0 had set.
    for (size_t position = 0; position < 19; ++position)
    {
        SCOPED_TRACE(kPermissionColumns[position]);
        bool f[19] = {};
        f[position] = true;
        ASSERT_EQ(0u, S::SetWorkgroupUserPermissions(m_spDb, 5, 1, f[0], f[1], f[2], f[3], f[4], f[5],
                                                     f[6], f[7], f[8], f[9], f[10], f[11], f[12],
                                                     f[13], f[14], f[15], f[16], f[17], f[18]));
        for (size_t column = 0; column < 19; ++column)
            EXPECT_EQ(column == position ? "1" : "0", Permission(1, 5, kPermissionColumns[column]))
                << kPermissionColumns[column];
    }
    // Not a member: success, nothing written.
    EXPECT_EQ(0u, S::SetWorkgroupUserPermissions(m_spDb, 5, 2, true, true, true, true, true, true,
                                                 true, true, true, true, true, true, true, true,
                                                 true, true, true, true, true));
    EXPECT_EQ(1, Count("FontWorkgroupUserPermissions"));
}

// ---- Deleting ----

TEST_F(GOrchidraSqlLibrariesTest, DeletingLibrariesTakesTheirSetsLinksAndPermissions)
{
    AddFaces(1, 2);
    AddServer(1);
    AddUser(5, 1);
    AddLibrary(1, 1);
    AddLibrary(2, 1);
    AddMember(1, 5);
    AddMember(2, 5);
    AddToLibrary(1, 1);
    AddToLibrary(1, 2);
    // Library 1 gets sets nested three deep, and face 1 goes into the deepest one, so deletion has
    // to reach beyond the top-level sets. Set 4 in library 2 is the control that must survive.
    Exec("INSERT INTO FontSet (id, workgroup_id, name, lineage, type, parentSet_id) VALUES "
         "(1, 1, 'top', '/', 1, NULL), (2, 1, 'child', '/1/', 1, 1), (3, 1, 'grand', '/1/2/', 1, 2), "
         "(4, 2, 'other', '/', 1, NULL);");
    Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 3), (1, 4);");
    // A permission row that no link refers to any more.
    Exec("INSERT INTO FontWorkgroupUserPermissions (canAddFonts) VALUES (1);");

    // Even an empty id list cleans up: of three permissions rows, the two belonging to members
    // remain.
    ASSERT_EQ(0u, S::DeleteWorkgroups(m_spDb, {}));
    EXPECT_EQ(2, Count("FontWorkgroupUserPermissions")) << "only the orphaned row went";
    EXPECT_EQ(2, Count("FontWorkgroup"));

    // The unknown id 99 does not stop library 1 from being deleted.
    ASSERT_EQ(0u, S::DeleteWorkgroups(m_spDb, {1, 99}));
    EXPECT_EQ(0, Count("FontWorkgroup WHERE id = 1"));
    EXPECT_EQ(0, Count("FontSet WHERE workgroup_id = 1"));
    EXPECT_EQ((TestRows{{"1", "4"}}), QueryRows(Db(), "SELECT FontFace_id, FontSet_id FROM FontFaceSet"));
    EXPECT_EQ((TestRows{{"1", "2"}}),
              QueryRows(Db(), "SELECT FontFace_id, FontWorkgroup_id FROM FontFaceWorkgroup"));
    EXPECT_EQ(1, Count("FontWorkgroupUser WHERE FontWorkgroup_id = 2"));
    EXPECT_EQ(1, Count("FontWorkgroupUserPermissions"));
    EXPECT_EQ(2, Count("FontFace")) << "fonts stay";

    bool created = false;
    unsigned int systemId = 0;
    // The system library gets no special protection: this call deletes it like any other.
    ASSERT_EQ(0u, S::CreateDefaultLibrary(m_spDb, "System", kWorkgroupType_System, created, systemId));
    EXPECT_EQ(0u, S::DeleteWorkgroups(m_spDb, {systemId}));
}

TEST_F(GOrchidraSqlLibrariesTest, DeletingWebUsersAndServersOnlyStandaloneAndWithTheSession)
{
    AddServer(1);
    AddUser(5, 1);
    AddLibrary(1, 2);
    AddMember(1, 5);
    // The user gets dependent rows in several tables, and these have to go together with the user.
    Exec("INSERT INTO UserSettings (UserSettings_id, key, value) VALUES (5, 'k', 'v');");
    Exec("INSERT INTO FontSet (workgroup_id, name, lineage, type) VALUES (1, 's', '/', 0);");
    Login(5, 1);

    // In both client modes the call is refused outright and the session row stays.
    for (GOrchidraConfig::EProductMode mode : {GOrchidraConfig::eClientServer, GOrchidraConfig::eThinClient})
    {
        SetMode(mode);
        EXPECT_EQ(CoreErrorCodes::kNotSupported, S::DeleteWebUsersServers(m_spDb));
        EXPECT_EQ(1, Count("ServerSession"));
    }
    SetMode(GOrchidraConfig::eStandalone);
    ASSERT_EQ(0u, S::DeleteWebUsersServers(m_spDb));
    for (const char* table : {"FontWorkgroupUser", "FontWorkgroupUserPermissions", "UserSettings",
                              "User", "ServerSession", "Server"})
        EXPECT_EQ(0, Count(table)) << table;
    // The library and its set outlive their only member.
    EXPECT_EQ(1, Count("FontWorkgroup"));
    EXPECT_EQ(1, Count("FontSet"));
}

// ---- The all-server-fonts library ----

TEST_F(GOrchidraSqlLibrariesTest, AllServerFontsLibraryOfAdministratorsAndOthers)
{
    // Users 5 and 6 are administrators of server 1, user 7 is an ordinary user there, and user 8
    // is an administrator of server 2.
    AddServer(1);
    AddServer(2);
    AddUser(5, 1, true);
    AddUser(6, 1, true);
    AddUser(7, 1, false);
    AddUser(8, 2, true);
    GUuid serverUuid(true);
    ASSERT_EQ(0u, serverUuid.Set("dddddddd-0000-0000-0000-000000000001"));

    unsigned int id = 77;
    // Without a login the lookup and the creation fail with different codes, and neither touches
    // the id.
    EXPECT_EQ(CoreErrorCodes::kError, S::GetAllServerFontsWorkgroupID(m_spDb, true, kWorkgroupType_AllServerFonts, id));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::CreateAllServerFontsWorkgroup(m_spDb, serverUuid, id));
    EXPECT_EQ(77u, id);
    EXPECT_EQ(0, Count("FontWorkgroup"));

    Login(5, 1);
    unsigned int first = 0, second = 0;
    ASSERT_EQ(0u, S::CreateAllServerFontsWorkgroup(m_spDb, serverUuid, first));
    ASSERT_EQ(0u, S::CreateAllServerFontsWorkgroup(m_spDb, serverUuid, second));
    EXPECT_EQ(first, second);
    // The dates stay empty here, while CreateDefaultLibrary fills in the creation date.
    EXPECT_EQ(1, Count("FontWorkgroup WHERE type = '0' AND name = 'All Server Fonts (LOCALIZE ME)' "
                       "AND createdBy = '--' AND modifiedBy = '--' AND creation_date = '' AND "
                       "modification_date = '' AND serverAssignedVersion = 0 AND serverAssignedUuid = '" +
                       serverUuid.GetString() + "'"));
    EXPECT_EQ(1, Count("FontWorkgroup"));

    // A second administrator of the server finds it through the first one.
    Logout();
    Login(6, 1);
    ASSERT_EQ(0u, S::CreateAllServerFontsWorkgroup(m_spDb, serverUuid, second));
    EXPECT_EQ(first, second);
    // Finding the library also made user 6 a member of it. An administrator gets fourteen of the
    // nineteen flags; the five named below stay off.
    for (size_t column = 0; column < 19; ++column)
    {
        const std::string name = kPermissionColumns[column];
        const bool expected = !(name == "canAddFonts" || name == "canCreateSharedSets" ||
                                name == "canModifyAnySharedSet" ||
                                name == "canCreateServerPermActiveSets" || name == "isWorkgroupAdmin");
        EXPECT_EQ(expected ? "1" : "0", Permission(first, 6, name)) << name;
    }
    // Without the user flag the type is always 0, found through any user of
    // the logged-in server.
    ASSERT_EQ(0u, S::GetAllServerFontsWorkgroupID(m_spDb, false, kWorkgroupType_WorkgroupAdmin, id));
    EXPECT_EQ(first, id);

    // A user of another server finds nothing of server 1.
    Logout();
    Login(8, 2);
    // The marker is set again because the last successful call overwrote it.
    id = 77;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAllServerFontsWorkgroupID(m_spDb, false, kWorkgroupType_AllServerFonts, id));
    EXPECT_EQ(77u, id);

    // A non-administrator gets a library of type 7 of its own.
    Logout();
    Login(7, 1);
    unsigned int mine = 0;
    ASSERT_EQ(0u, S::CreateAllServerFontsWorkgroup(m_spDb, serverUuid, mine));
    EXPECT_NE(first, mine);
    EXPECT_EQ(1, Count("FontWorkgroup WHERE id = " + std::to_string(mine) +
                       " AND type = '7' AND name = 'My Fonts (LOCALIZE ME)'"));
    // The personal variant grants the plain member default, not the wider administrator set.
    for (const char* column : kPermissionColumns)
        EXPECT_EQ(std::string(column) == "canActivateFonts" ? "1" : "0", Permission(mine, 7, column))
            << column;

    // Two type-0 libraries linked to users of the server are an error.
    AddLibrary(50, 0);
    AddMember(50, 6);
    EXPECT_EQ(CoreErrorCodes::kError, S::GetAllServerFontsWorkgroupID(m_spDb, false, kWorkgroupType_AllServerFonts, id));
}

TEST_F(GOrchidraSqlLibrariesTest, SystemLibraryPermissionsRowAndUserNameLookups)
{
    // The marker 9 must become 0, as this lookup clears its output when there is no system
    // library.
    unsigned int id = 9;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSystemFontsWorkgroupId(m_spDb, id));
    EXPECT_EQ(0u, id);
    AddLibrary(4, 4);
    ASSERT_EQ(0u, S::GetSystemFontsWorkgroupId(m_spDb, id));
    EXPECT_EQ(4u, id);

    AddServer(1);
    AddUser(5, 1);
    AddMember(4, 5);
    unsigned int permissions = 0;
    ASSERT_EQ(0u, S::GetWorkgroupUserPermissionsID(m_spDb, 5, 4, permissions));
    EXPECT_EQ(Text("SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser"),
              std::to_string(permissions));
    permissions = 77;
    // The ids are swapped on purpose. With library 4 and user 5 linked, a call that took the
    // library first would succeed here.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupUserPermissionsID(m_spDb, 4, 5, permissions))
        << "user first, then library";
    EXPECT_EQ(77u, permissions);

    std::string name = "old";
    ASSERT_EQ(0u, S::GetUserName(m_spDb, 5, name));
    EXPECT_EQ("user5", name);
    // A failed name lookup clears the string, whereas the failed permissions lookup above left its
    // output alone.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetUserName(m_spDb, 6, name));
    EXPECT_EQ("", name);
}
