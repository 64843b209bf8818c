// Members of libraries, fonts of libraries and export permission.

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GSqliteDatabase.h"

// Checks the GOrchidraSql queries that relate users, libraries, font faces and sets, and the rules
// on who may export a face. Each test builds a small graph of memberships on top of the users and
// servers from SetUp, then asks several questions about that same graph, so one changed link can
// alter many expected values. Results in a vector are mostly compared as sets, because their order
// is not part of what is checked. Product mode and login are switched inside the tests, and later
// steps rely on the state they leave.
typedef GOrchidraSql S;

namespace
{
// SetUuid and SetExport write straight to the tables, so a test can prepare a state without
// relying on the calls it is checking.
class GOrchidraSqlLibraryMembersTest : public OrchidraSqlTest
{
protected:
    // Two users share server 1 and one is on server 2, which lets tests tell "same user" from
    // "same server". No user is logged in and no library exists until a test asks for it.
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddServer(1);
        AddServer(2);
        AddUser(5, 1);
        AddUser(6, 1);
        AddUser(7, 2);
    }

    void SetUuid(int library, int n)
    {
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(n).GetString() +
             "' WHERE id = " + std::to_string(library) + ";");
    }

    void SetExport(int library, int user, bool canExport)
    {
        // The subselect goes through the link row, so the member must be added first. Without a
        // link it is NULL and the update silently changes nothing.
        Exec(std::string("UPDATE FontWorkgroupUserPermissions SET canExportFonts = ") +
             (canExport ? "1" : "0") + " WHERE id = (SELECT workgroup_user_permissions_fk FROM "
             "FontWorkgroupUser WHERE FontWorkgroup_id = " + std::to_string(library) +
             " AND User_id = " + std::to_string(user) + ");");
    }
};

// Drops order and duplicates alike, so a test that cares about duplicates has to check the size
// separately.
TUInt32Set AsSet(const TUInt32Vector& ids)
{
    return TUInt32Set(ids.begin(), ids.end());
}
}  // namespace

TEST_F(GOrchidraSqlLibraryMembersTest, LibrariesOfUsersAndServers)
{
    AddLibrary(1, kWorkgroupType_Global);
    AddLibrary(2, kWorkgroupType_Personal);
    AddLibrary(3, kWorkgroupType_LocalPersonal);
    AddLibrary(4, kWorkgroupType_System);
    AddLibrary(5, kWorkgroupType_WorkgroupAdmin);
    AddLibrary(6, kWorkgroupType_Global);
    // User 5 is in libraries 1 to 4, user 7 alone is in library 6, and library 5 has no member at
    // all.
    for (int library : {1, 2, 3, 4})
        AddMember(library, 5);
    AddMember(6, 7);
    SetUuid(1, 1);
    SetUuid(6, 6);

    TUInt32Vector ids = {99};
    ASSERT_EQ(0u, S::GetAllWorkgroupsForCurrentUser(m_db, true, ids));
    EXPECT_TRUE(ids.empty()) << "nobody logged in";
    ASSERT_EQ(0u, S::GetServerWorkgroupsForCurrentUser(m_db, ids));
    EXPECT_TRUE(ids.empty());
    Login(5, 1);
    // The flag decides whether the system library, number 4, is included. The server variant
    // further down leaves out the local personal library 3 as well.
    ASSERT_EQ(0u, S::GetAllWorkgroupsForCurrentUser(m_db, true, ids));
    EXPECT_EQ((TUInt32Set{1, 2, 3, 4}), AsSet(ids));
    ASSERT_EQ(0u, S::GetAllWorkgroupsForCurrentUser(m_db, false, ids));
    EXPECT_EQ((TUInt32Set{1, 2, 3}), AsSet(ids));
    ASSERT_EQ(0u, S::GetServerWorkgroupsForCurrentUser(m_db, ids));
    EXPECT_EQ((TUInt32Set{1, 2}), AsSet(ids));
    // Not limited to the user's own libraries: 5 has no member and 6 belongs to user 7, yet both
    // are returned. The local personal and system libraries are not.
    ASSERT_EQ(0u, S::GetAllServerWorkgroupIDs(m_db, ids));
    EXPECT_EQ((TUInt32Set{1, 2, 5, 6}), AsSet(ids));
    ASSERT_EQ(0u, S::GetWorkgroupIDsForUser(m_db, 7, ids));
    EXPECT_EQ(TUInt32Vector{6}, ids);

    std::vector<GUuid> uuids;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetWorkgroupUuids(m_db, {}, uuids));
    ASSERT_EQ(0u, S::GetWorkgroupUuids(m_db, {1, 3}, uuids));
    EXPECT_EQ((std::set<GUuid>{TestUuid(1), GUuid::kEmptyUuid}), std::set<GUuid>(uuids.begin(), uuids.end()))
        << "a local library reads as the empty UUID";
    ASSERT_EQ(0u, S::GetWorkgroupUuidsForUser(m_db, 7, uuids));
    EXPECT_EQ(std::vector<GUuid>{TestUuid(6)}, uuids);
    std::set<GUuid> byServer;
    // Library 6 is tied to server 2 only through its member, user 7.
    ASSERT_EQ(0u, S::GetWorkgroupUuidsForServer(m_db, 2, byServer));
    EXPECT_EQ(std::set<GUuid>{TestUuid(6)}, byServer);
    // Text that does not parse as a UUID is reported as an error and is not read as the empty
    // UUID.
    Exec("UPDATE FontWorkgroup SET serverAssignedUuid = 'not a uuid' WHERE id = 3;");
    EXPECT_EQ(GUuid::kInvalidUUIDFormat, S::GetWorkgroupUuids(m_db, {3}, uuids));
}

TEST_F(GOrchidraSqlLibraryMembersTest, LibraryOfAServerUuid)
{
    AddLibrary(1, kWorkgroupType_Global);             // nobody a member
    AddLibrary(2, kWorkgroupType_WorkgroupAdmin);
    AddLibrary(3, kWorkgroupType_AllServerFonts);
    AddMember(2, 6);
    AddMember(3, 5);
    SetUuid(1, 1);
    SetUuid(2, 2);
    SetUuid(3, 3);
    unsigned int id = 77;
    ASSERT_EQ(0u, S::GetWorkgroupFromUuid(m_db, TestUuid(1), id));
    EXPECT_EQ(1u, id) << "found by UUID alone, nobody logged in";
    Login(5, 1);
    // Library 2 has this UUID, but its one member is user 6, so for user 5 it counts as not found.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupFromUuid(m_db, TestUuid(2), id))
        << "another user's type-7 library";
    ASSERT_EQ(0u, S::GetWorkgroupFromUuid(m_db, TestUuid(3), id));
    EXPECT_EQ(3u, id);
    AddLibrary(4, kWorkgroupType_Personal);
    // Two libraries now share one UUID. The lookup reports a fatal error and leaves the id alone
    // instead of choosing between them.
    SetUuid(4, 1);
    id = 77;
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::GetWorkgroupFromUuid(m_db, TestUuid(1), id));
    EXPECT_EQ(77u, id);
}

TEST_F(GOrchidraSqlLibraryMembersTest, MembersAndSetsOfLibraries)
{
    AddLibrary(1, kWorkgroupType_Global);
    AddLibrary(2, kWorkgroupType_Global);
    AddMember(1, 5);
    AddMember(1, 6);
    TUInt32Vector users;
    ASSERT_EQ(0u, S::GetUsersInWorkgroup(m_db, 1, users));
    EXPECT_EQ((TUInt32Set{5, 6}), AsSet(users));
    // A library without members gives success and an empty list; the missing library 9 below gives
    // "not found".
    ASSERT_EQ(0u, S::GetUsersInWorkgroup(m_db, 2, users));
    EXPECT_TRUE(users.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetUsersInWorkgroup(m_db, 9, users));
    bool flag = false;
    ASSERT_EQ(0u, S::IsUserInWorkgroup(m_db, 5, 1, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::DoesWorkgroupExist(m_db, 2, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::DoesWorkgroupExist(m_db, 9, flag));
    EXPECT_FALSE(flag);

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveUsersFromWorkgroup(m_db, {}, 1));
    // User 7 is not a member, and naming it does not stop user 5 from being removed.
    ASSERT_EQ(0u, S::RemoveUsersFromWorkgroup(m_db, {5, 7}, 1));
    ASSERT_EQ(0u, S::IsUserInWorkgroup(m_db, 5, 1, flag));
    EXPECT_FALSE(flag);
    unsigned int permissions = 0;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupUserPermissionsID(m_db, 5, 1, permissions));
    // Removal drops the link but not the flags it pointed to. DeleteWorkgroups is a call that
    // clears such unreferenced rows, even when given no ids.
    EXPECT_EQ(2, Count("FontWorkgroupUserPermissions")) << "the permission rows stay";

    AddSet(1, 1);
    AddSet(2, 1);
    AddSet(3, 2);
    const struct
    {
        TUInt32Vector sets;
        bool same;
    } kCases[] = {{{}, false}, {{1}, true}, {{1, 2, 99}, true}, {{1, 3}, false}, {{98, 99}, false}};
    for (const auto& c : kCases)
    {
        ASSERT_EQ(0u, S::SetsInSameWorkgroup(m_db, c.sets, flag));
        EXPECT_EQ(c.same, flag) << c.sets.size();
    }
    ASSERT_EQ(0u, S::SetInWorkgroup(m_db, 3, 1, flag));
    EXPECT_FALSE(flag);
    ASSERT_EQ(0u, S::SetInWorkgroup(m_db, 3, 2, flag));
    EXPECT_TRUE(flag);
}

TEST_F(GOrchidraSqlLibraryMembersTest, TheLocalPersonalLibraryIsFoundOrMadeWithItsMember)
{
    unsigned int first = 0, second = 0;
    // In standalone mode no login is needed and the library gets no member. The second call must
    // find it again and not add another.
    ASSERT_EQ(0u, S::CreateLocalPersonalWorkgroup(m_db, first));
    ASSERT_EQ(0u, S::CreateLocalPersonalWorkgroup(m_db, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ((TestRows{{"Local Workgroup (LOCALIZE ME)", "3", "--", "", "", "0"}}),
              Rows("SELECT name, type, createdBy, creation_date, serverAssignedUuid, "
                   "serverAssignedVersion FROM FontWorkgroup"));
    EXPECT_EQ(0, Count("FontWorkgroupUser"));

    SetMode(GOrchidraConfig::eClientServer);
    // With nobody logged in there is no user to link, so the call fails, and the unchanged count
    // shows that it leaves no library without a member behind.
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, S::CreateLocalPersonalWorkgroup(m_db, second))
        << "a client library needs its member";
    EXPECT_EQ(1, Count("FontWorkgroup"));
    Login(5, 1);
    ASSERT_EQ(0u, S::CreateLocalPersonalWorkgroup(m_db, second));
    EXPECT_NE(first, second) << "the standalone one has no member";
    EXPECT_EQ((TestRows{{std::to_string(second), "5"}}),
              Rows("SELECT FontWorkgroup_id, User_id FROM FontWorkgroupUser"));
    unsigned int again = 0;
    // This time the library is found through the link made by the previous call.
    ASSERT_EQ(0u, S::CreateLocalPersonalWorkgroup(m_db, again));
    EXPECT_EQ(second, again);

    // The mode cannot be resolved here, so the call fails before making anything and the count
    // stays at two.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eTest, true));
    EXPECT_NE(0u, S::CreateLocalPersonalWorkgroup(m_db, again));
    EXPECT_EQ(2, Count("FontWorkgroup"));
}

TEST_F(GOrchidraSqlLibraryMembersTest, FontsOfLibraries)
{
    AddFaces(1, 5);
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_FontServer);
    AddLibrary(3, kWorkgroupType_Typekit);
    // Library 1 holds faces 1 and 2, library 2 holds 2 and 3, and library 3 holds 4. Face 2 is the
    // one in two libraries, which is what separates "in" from "only in" below.
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddToLibrary(2, 2);
    AddToLibrary(3, 2);
    AddToLibrary(4, 3);
    Exec("UPDATE FontFace SET serverAssignedUuid = '" + TestUuid(3).GetString() + "' WHERE id = 3;");
    // Face 5 lies in no library.

    bool flag = false;
    ASSERT_EQ(0u, S::IsFontInAnyWorkgroups(m_db, 4, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::IsFontInAnyWorkgroups(m_db, 5, flag));
    EXPECT_FALSE(flag);

    // allIn asks whether the fonts are in the given libraries, anyOnly whether at least one font
    // has no library outside them. For {1, 3} in {1}, face 3 is not in library 1, but face 1 is
    // nowhere else, giving false and true. Face 5 is in no library and so counts as "only in" any
    // list. A repeated id makes allIn false, as {2, 2} shows.
    const struct
    {
        TUInt32Vector fonts, libraries;
        bool allIn, anyOnly;
    } kCases[] = {
        {{1, 2}, {1}, true, true},   {{1, 3}, {1}, false, true},  {{2, 2}, {1, 2}, false, true},
        {{1}, {}, false, false},      {{5}, {1}, false, true},     {{2, 3}, {2}, true, true}, {{1, 2}, {2}, false, false},
        // A font given twice is one font.
        {{4, 4}, {1}, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.fonts.size()) + " fonts, " + std::to_string(c.libraries.size()) +
                     " libraries, first font " + std::to_string(c.fonts[0]));
        ASSERT_EQ(0u, S::AreFontsInWorkgroups(m_db, c.fonts, c.libraries, flag));
        EXPECT_EQ(c.allIn, flag);
        ASSERT_EQ(0u, S::AreAnyFontsOnlyInWorkgroups(m_db, c.fonts, c.libraries, flag));
        EXPECT_EQ(c.anyOnly, flag);
    }
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AreFontsInWorkgroups(m_db, TUInt32Vector{}, {1}, flag));
    ASSERT_EQ(0u, S::AreFontsInWorkgroups(m_db, TUInt32Set{1, 2}, TUInt32Set{1}, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::AreFontsInWorkgroup(m_db, {4}, 3, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::AreAnyFontsOnlyInWorkgroups(m_db, {}, {1}, flag));
    EXPECT_FALSE(flag);

    TUInt32Vector ids;
    // Keeps the faces that have a library outside the list: 2 and 3 are in library 2. Face 1 is in
    // library 1 alone and face 5 is in none, so both are dropped.
    ASSERT_EQ(0u, S::FilterOutFontsOnlyInWorkgroups(m_db, {1, 2, 3, 5}, {1}, ids));
    EXPECT_EQ((TUInt32Set{2, 3}), AsSet(ids));
    ASSERT_EQ(0u, S::FilterOutFontsOnlyInWorkgroups(m_db, {1, 5}, {}, ids));
    EXPECT_EQ(TUInt32Vector{1}, ids);
    ASSERT_EQ(0u, S::GetWorkgroupIDsContainingFonts(m_db, {2, 4}, ids));
    EXPECT_EQ((TUInt32Set{1, 2, 3}), AsSet(ids));
    ASSERT_EQ(0u, S::GetWorkgroupIDsContainingFonts(m_db, {}, ids));
    EXPECT_TRUE(ids.empty());

    std::vector<GUuid> uuids;
    ASSERT_EQ(0u, S::GetFontsNotInWorkgroups(m_db, {2, 3, 4, 5}, {1}, uuids));
    EXPECT_EQ((std::set<GUuid>{TestUuid(3), GUuid::kEmptyUuid}), std::set<GUuid>(uuids.begin(), uuids.end()))
        << "3 and 4, not 2 (also in library 1) nor 5 (in none)";
    // Face 4 has no UUID and is still reported, as an empty one. The size check makes sure that
    // the set comparison hid no duplicate.
    EXPECT_EQ(2u, uuids.size());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontsNotInWorkgroup(m_db, {}, 1, uuids));

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveFontsFromWorkgroups(m_db, {}, {1}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveFontsFromWorkgroups(m_db, {1}, {}));
    AddSet(10, 1);
    AddToSet(2, 10);
    // Face 4 is not in library 1 and is passed over without an error. The stored fontCount has to
    // follow the removal down to 0.
    ASSERT_EQ(0u, S::RemoveFontsFromWorkgroups(m_db, {1, 2, 4}, {1}));
    EXPECT_EQ("0", Text("SELECT fontCount FROM FontWorkgroup WHERE id = 1"));
    EXPECT_EQ(1, Count("FontFaceSet")) << "set memberships stay";
    ASSERT_EQ(0u, S::RemoveAllFontsFromWorkgroups(m_db, {2}));
    EXPECT_EQ((TestRows{{"4", "3"}}), Rows("SELECT FontFace_id, FontWorkgroup_id FROM FontFaceWorkgroup"));
}

TEST_F(GOrchidraSqlLibraryMembersTest, ExportPermissions)
{
    AddFaces(1, 3);
    AddLibrary(1, kWorkgroupType_Global);
    AddLibrary(2, kWorkgroupType_Global);
    AddLibrary(3, kWorkgroupType_Typekit);
    AddLibrary(4, kWorkgroupType_System);
    AddMember(1, 5);
    AddMember(2, 5);
    // User 5 may now export from library 2 but not from library 1. Face 1 is in both, while face 2
    // is in library 1 and the system library, so the two faces give different answers below.
    SetExport(2, 5, true);
    AddToLibrary(1, 1);
    AddToLibrary(1, 2);
    AddToLibrary(2, 1);
    AddToLibrary(3, 3);
    AddToLibrary(2, 4);

    bool flag = true;
    // A user who is not a member gets "not found", and the flag is forced to false, so ignoring
    // the code does not grant export.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetExportFontsPermission(m_db, 6, 1, flag));
    EXPECT_FALSE(flag);
    ASSERT_EQ(0u, S::GetExportFontsPermission(m_db, 5, 2, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::GetExportFontsPermission(m_db, 5, 1, flag));
    EXPECT_FALSE(flag);

    ASSERT_EQ(0u, S::AreAllFontsInWorkgroupsWithExportPermissions(m_db, 5, {1}, flag));
    EXPECT_TRUE(flag) << "one library of the face grants export";
    // Face 2 has no library that grants user 5 export, and one such face makes the whole answer
    // false.
    ASSERT_EQ(0u, S::AreAllFontsInWorkgroupsWithExportPermissions(m_db, 5, {1, 2}, flag));
    EXPECT_FALSE(flag);
    // Face 1 passes on its own, but naming it twice gives false, so callers should pass distinct
    // ids.
    ASSERT_EQ(0u, S::AreAllFontsInWorkgroupsWithExportPermissions(m_db, 5, {1, 1}, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AreAllFontsInWorkgroupsWithExportPermissions(m_db, 5, {}, flag));

    TUInt32Set exportable = {9};
    // No user is passed, and the flag granted on library 2 does not help: face 1, found only in
    // global libraries, is left out. Face 2 qualifies through library 4.
    ASSERT_EQ(0u, S::GetAllFontsInExportableWorkgroups(m_db, {1, 2, 3}, exportable));
    EXPECT_EQ(TUInt32Set{2}, exportable) << "a face of the system library, not of Typekit or global ones";
    ASSERT_EQ(0u, S::GetAllFontsInExportableWorkgroups(m_db, {}, exportable));
    EXPECT_TRUE(exportable.empty());
    SetMode(GOrchidraConfig::eThinClient);
    exportable = {9};
    // Refused in this client mode, yet the set is still emptied, so no face looks exportable after
    // the failure.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, S::GetAllFontsInExportableWorkgroups(m_db, {2}, exportable));
    EXPECT_TRUE(exportable.empty());
}
