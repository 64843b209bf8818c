// The permission gate: the matrix of product modes, library kinds, users
// and permissions; the set rules; and what a library may take.

#include "FcStoreTestSupport.h"

#include "CoreErrorCodes.h"
#include "GLibraryFontsPreflight.h"
#include "GPermissionGate.h"

typedef GOrchidraConfig C;

namespace
{
// Two codes for a refusal, told apart by direction: in the matrix a refused Collect gives
// kFromRestricted, while refused writing, adding, deleting and set creation give kRestricted.
const TUInt32 kRestricted = GPermissionGate::kRestrictedWorkgroup;
const TUInt32 kFromRestricted = GPermissionGate::kFromRestrictedWorkgroup;

// Row ids of the libraries that SetUp adds. Tests also use plain numbers: 20 is a further library
// in the preflight test, and 99 has to stay unused because it stands for a library that does not
// exist.
enum : int
{
    kLocal = 1,        // local personal, user 1 a member
    kGlobal = 2,       // global, user 1 a member with add fonts
    kAllServer = 3,    // all server fonts, the administrator a member without flags
    kFontServer = 4,   // font-server library
    kCohortiaRO = 5,   // Cohortia, read-only, no collecting
    kCohortiaRW = 6,   // Cohortia, writable, collecting
    kCohortiaNone = 7, // Cohortia the server cannot answer for
    kStranger = 8      // global, user 1 no member
};

// Every test starts from the same eight libraries, three users on one server and four membership
// rows. Rights in the local and global libraries come from those rows, rights in the Cohortia
// libraries from the fake server's map.
class GPermissionGateTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddLibrary(kLocal, kWorkgroupType_LocalPersonal);
        AddLibrary(kGlobal, kWorkgroupType_Global);
        AddLibrary(kAllServer, kWorkgroupType_AllServerFonts);
        AddLibrary(kFontServer, kWorkgroupType_FontServer);
        AddLibrary(kCohortiaRO, kWorkgroupType_Cohortia);
        AddLibrary(kCohortiaRW, kWorkgroupType_Cohortia);
        AddLibrary(kCohortiaNone, kWorkgroupType_Cohortia);
        AddLibrary(kStranger, kWorkgroupType_Global);
        AddServer(1);
        AddUser(1, 1);
        // The third argument makes user 2 the administrator. He is no member of kGlobal or
        // kStranger, so whatever the matrix lets him do there comes from that status alone.
        AddUser(2, 1, true);
        AddUser(3, 1);
        AddMember(kLocal, 1);
        AddMember(kGlobal, 1);
        AddMember(kGlobal, 3);
        AddMember(kAllServer, 2);
        // Has to follow AddMember for the same pair, because Grant finds the permissions row
        // through the membership.
        Grant(kGlobal, 1, "canAddFonts");
        // The values are isReadOnly and canCollect, in that order. kCohortiaNone gets no entry on
        // purpose: the fake then has no answer for it, and the matrix expects the gate to pass on
        // kNotSupported.
        mServer.libraryPermissions[kCohortiaRO] = SWorkgroupPermissions{true, false};
        mServer.libraryPermissions[kCohortiaRW] = SWorkgroupPermissions{false, true};
    }

    // Switches on one flag in the permissions row that the membership of this user in this library
    // points to, and leaves the other flags alone. The column name becomes part of the statement,
    // so it must be spelled as in the table. Without a membership the inner query yields nothing,
    // the UPDATE matches no row, and no error is raised.
    void Grant(int library, int user, const std::string& column)
    {
        Exec("UPDATE FontWorkgroupUserPermissions SET " + column +
             " = 1 WHERE id = (SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE "
             "FontWorkgroup_id = " + std::to_string(library) + " AND User_id = " + std::to_string(user) + ");");
    }

    // Takes the mode as an argument, so one test can try several modes without changing the
    // configured one. The gate works on the fixture's database and fake server, which outlive it.
    GPermissionGate Gate(C::EProductMode mode) { return GPermissionGate(m_db, mode, mServer); }

    FcFakeFontServer mServer;
};
}  // namespace

TEST_F(GPermissionGateTest, MatrixOfModesLibrariesUsersAndPermissions)
{
    // One row of the matrix. Each row states its whole situation, so rows can be added or
    // reordered freely.
    struct SCase
    {
        C::EProductMode mode;
        int loggedIn;  // 0: nobody
        int library;
        EWorkgroupPermission permission;
        TUInt32 expected;
    };
    // Two groups show where rights come from. User 1 may write in kGlobal by membership alone, but
    // adds fonts there only through the canAddFonts flag and has no flag for deleting. User 2 may
    // write in kAllServer as a member, yet is refused DeleteFonts there, since his administrator
    // status does not count in that library.
    const SCase cases[] = {
        // Standalone: local libraries pass, with or without a session.
        {C::eStandalone, 0, kGlobal, kWorkgroupPermission_DeleteFonts, 0},
        {C::eStandalone, 0, kStranger, kWorkgroupPermission_CreateSharedSets, 0},
        {C::eStandalone, 1, kLocal, kWorkgroupPermission_Collect, 0},
        // Server libraries keep their rules in every mode.
        {C::eStandalone, 0, kFontServer, kWorkgroupPermission_Write, 0},
        {C::eStandalone, 0, kCohortiaRO, kWorkgroupPermission_Write, kRestricted},
        {C::eStandalone, 0, kCohortiaRO, kWorkgroupPermission_Collect, kFromRestricted},
        {C::eStandalone, 0, kCohortiaRW, kWorkgroupPermission_DeleteFonts, 0},
        {C::eStandalone, 0, kCohortiaNone, kWorkgroupPermission_Write, CoreErrorCodes::kNotSupported},
        {C::eClientServer, 1, kCohortiaRW, kWorkgroupPermission_Collect, 0},
        {C::eClientServer, 1, kCohortiaRO, kWorkgroupPermission_AddFonts, kRestricted},
        {C::eThinClient, 0, kFontServer, kWorkgroupPermission_DeleteFonts, 0},
        // Client modes: nobody logged in is refused.
        {C::eClientServer, 0, kGlobal, kWorkgroupPermission_Write, kRestricted},
        {C::eThinClient, 0, kLocal, kWorkgroupPermission_Collect, kFromRestricted},
        // A member: write access, and the flags of the row.
        {C::eClientServer, 1, kGlobal, kWorkgroupPermission_Write, 0},
        {C::eClientServer, 1, kGlobal, kWorkgroupPermission_AddFonts, 0},
        {C::eClientServer, 1, kGlobal, kWorkgroupPermission_DeleteFonts, kRestricted},
        {C::eClientServer, 1, kGlobal, kWorkgroupPermission_Collect, kFromRestricted},
        {C::eThinClient, 1, kGlobal, kWorkgroupPermission_AddFonts, 0},
        {C::eThinClient, 1, kGlobal, kWorkgroupPermission_CreateSharedSets, kRestricted},
        // No membership.
        {C::eClientServer, 1, kStranger, kWorkgroupPermission_Write, kRestricted},
        {C::eThinClient, 1, kStranger, kWorkgroupPermission_AddFonts, kRestricted},
        // A server administrator passes, except in the all-server-fonts library.
        {C::eClientServer, 2, kStranger, kWorkgroupPermission_DeleteFonts, 0},
        {C::eThinClient, 2, kGlobal, kWorkgroupPermission_Collect, 0},
        {C::eClientServer, 2, kAllServer, kWorkgroupPermission_Write, 0},
        {C::eClientServer, 2, kAllServer, kWorkgroupPermission_DeleteFonts, kRestricted},
        // A library that does not exist.
        {C::eStandalone, 0, 99, kWorkgroupPermission_Write, CoreErrorCodes::kNotFound},
        {C::eClientServer, 1, 99, kWorkgroupPermission_Write, CoreErrorCodes::kNotFound},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " user " + std::to_string(c.loggedIn) + " library " +
                     std::to_string(c.library) + " permission " + std::to_string(c.permission));
        // Ends the session of the row before. The third row logs in user 1 and the fourth expects
        // nobody, so without this the rows would depend on their order.
        Logout();
        if (c.loggedIn != 0)
            Login(c.loggedIn, 1);
        EXPECT_EQ(c.expected, Gate(c.mode).CheckWorkgroup(c.permission, c.library));
    }
    // Modes that are neither standalone nor a client are an error.
    EXPECT_EQ(CoreErrorCodes::kError, Gate(C::eTest).CheckWorkgroup(kWorkgroupPermission_Write, kGlobal));
    // The configured mode by default (the fixture's standalone).
    Logout();
    // Built without mode or server. Nobody is logged in, so a client mode would refuse this with
    // kRestricted; the 0 shows that standalone was taken from the configuration.
    GPermissionGate configured(m_db);
    EXPECT_EQ(0u, configured.CheckWorkgroup(kWorkgroupPermission_DeleteFonts, kGlobal));
}

TEST_F(GPermissionGateTest, FontsAndSetsAreCheckedInTheLibrariesTheyLieIn)
{
    AddFaces(1, 3);
    // Font 1 lies in kGlobal only, font 2 in kGlobal and kStranger, font 3 in no library.
    AddToLibrary(1, kGlobal);
    AddToLibrary(2, kGlobal);
    AddToLibrary(2, kStranger);
    AddSet(10, kGlobal);
    AddSet(11, kStranger);
    Login(1, 1);
    GPermissionGate gate = Gate(C::eClientServer);
    EXPECT_EQ(0u, gate.CheckFonts(kWorkgroupPermission_AddFonts, {1}));
    // User 1 may add fonts in kGlobal, but font 2 also lies in a library where he is no member.
    // Every library that holds a font has to allow the action.
    EXPECT_EQ(kRestricted, gate.CheckFonts(kWorkgroupPermission_AddFonts, {1, 2})) << "font 2 lies in 8 too";
    // User 1 lacks the delete flag in kGlobal too, but a font in no library leaves nothing to
    // check. An empty list passes for the same reason.
    EXPECT_EQ(0u, gate.CheckFonts(kWorkgroupPermission_DeleteFonts, {3})) << "in no library";
    EXPECT_EQ(0u, gate.CheckFonts(kWorkgroupPermission_DeleteFonts, {}));
    EXPECT_EQ(0u, gate.CheckSets(kWorkgroupPermission_AddFonts, {10}));
    // Set 10 lies in kGlobal, where writing is allowed. Set 11 lies in kStranger, and that one
    // refusal decides for the whole list.
    EXPECT_EQ(kRestricted, gate.CheckSets(kWorkgroupPermission_Write, {10, 11}));
    // A set that does not exist is an error, unlike a font that merely lies in no library.
    EXPECT_EQ(CoreErrorCodes::kNotFound, gate.CheckSets(kWorkgroupPermission_Write, {77}));
    EXPECT_EQ(kRestricted, gate.CheckWorkgroups(kWorkgroupPermission_Write, {kGlobal, kStranger}));
}

TEST_F(GPermissionGateTest, SetChangesFollowTheSharedSetRules)
{
    AddSet(20, kGlobal, 0, kSetType_Shared, false, "", 1);   // shared, user 1's
    AddSet(21, kGlobal, 0, kSetType_Shared, false, "", 3);   // shared, user 3's
    AddSet(22, kGlobal, 0, kSetType_Private, false, "", 1);  // private, user 1's
    AddSet(23, kGlobal, 0, kSetType_Private, false, "", 3);  // private, user 3's
    AddSet(24, kFontServer, 0, kSetType_Shared, false, "", 3);
    Login(1, 1);
    // The SQL layer reads which sets a user sees from the configured mode.
    SetMode(C::eClientServer);
    {
        // Each stage builds its gate after the grants made for it, so the checks do not depend on
        // whether a gate keeps what it has read.
        GPermissionGate gate = Gate(C::eClientServer);
        EXPECT_EQ(0u, gate.CheckSetChange({22}));
        EXPECT_EQ(kRestricted, gate.CheckSetChange({20})) << "own shared set without canCreateSharedSets";
        EXPECT_EQ(kRestricted, gate.CheckSetChange({23})) << "another user's private set";
        EXPECT_EQ(0u, gate.CheckSetChange({24})) << "the font server decides";
        EXPECT_EQ(0u, gate.CheckSetCreation(kGlobal, kSetType_Private, false));
        EXPECT_EQ(kRestricted, gate.CheckSetCreation(kGlobal, kSetType_Shared, false));
        // The last argument asks for a permanently active set. It is refused even for a private
        // set until canCreateServerPermActiveSets is granted further down.
        EXPECT_EQ(kRestricted, gate.CheckSetCreation(kGlobal, kSetType_Private, true));
        EXPECT_EQ(kRestricted, gate.CheckSetCreation(kStranger, kSetType_Private, false));
    }
    Grant(kGlobal, 1, "canCreateSharedSets");
    {
        GPermissionGate gate = Gate(C::eClientServer);
        EXPECT_EQ(0u, gate.CheckSetChange({20, 22}));
        EXPECT_EQ(kRestricted, gate.CheckSetChange({21})) << "another user's shared set";
        EXPECT_EQ(0u, gate.CheckSetCreation(kGlobal, kSetType_Shared, false));
    }
    // With this flag set 21, which belongs to user 3, joins the sets user 1 may change. Set 23
    // stays out of the list below, because it is private and the flag speaks of shared sets.
    Grant(kGlobal, 1, "canModifyAnySharedSet");
    Grant(kGlobal, 1, "canCreateServerPermActiveSets");
    {
        GPermissionGate gate = Gate(C::eThinClient);
        EXPECT_EQ(0u, gate.CheckSetChange({20, 21, 22}));
        EXPECT_EQ(0u, gate.CheckSetCreation(kGlobal, kSetType_Shared, true));
    }
    Logout();
    // The configured mode has to change along with the gate's, since the SQL layer reads it to
    // decide which sets are visible. In standalone mode, ownership no longer matters and even set
    // 23 passes.
    SetMode(C::eStandalone);
    EXPECT_EQ(0u, Gate(C::eStandalone).CheckSetChange({20, 21, 22, 23}));
}

TEST_F(GPermissionGateTest, PreflightKeepsWhatTheLibraryMayTake)
{
    AddFaceParents();
    AddFaceRow(1, "Vault", kLocationType_Vault);
    AddFaceRow(2, "SystemA", kLocationType_System);
    AddFaceRow(3, "SystemB", kLocationType_SystemUser);
    AddFaceRow(4, "Typekit", kLocationType_Typekit);
    AddFaceRow(5, "GoogleA", kLocationType_Google);
    AddFaceRow(6, "GoogleB", kLocationType_Google);
    // A Google library, where the rules differ: it takes Google fonts only.
    AddLibrary(20, kWorkgroupType_MasterGoogle);
    // The list goes in as fonts and must come out as kept. On success it is filtered and in
    // ascending order; on a refusal it comes back just as it was given.
    struct SCase
    {
        int library;
        TUInt32Vector fonts;
        TUInt32 expected;
        TUInt32Vector kept;
    };
    // A local library drops what it cannot take as long as something remains: {4, 2, 1, 3} loses
    // Typekit font 4 and system fonts 2 and 3 and leaves {1}, and unknown font 99 goes the same
    // way. Only when nothing remains is there an error, and for {2, 4} the system font names it,
    // not the Typekit one. The Google library is stricter: in {5, 1} the one foreign font refuses
    // the whole list, though 5 alone would do.
    const SCase cases[] = {
        {kLocal, {}, 0, {}},
        {kLocal, {4, 2, 1, 3}, 0, {1}},
        {kLocal, {1, 99}, 0, {1}},
        {kLocal, {2, 3}, GLibraryFontsPreflight::kCannotAddSystemFontsToWorkgroup, {2, 3}},
        {kLocal, {2, 4}, GLibraryFontsPreflight::kCannotAddSystemFontsToWorkgroup, {2, 4}},
        {kLocal, {4}, GLibraryFontsPreflight::kCannotAddTypekitFontsToWorkgroup, {4}},
        {20, {6, 5}, 0, {5, 6}},
        {20, {5, 1}, GLibraryFontsPreflight::kCannotAddNonGoogleFontsToWorkgroup, {5, 1}},
        {20, {5, 2}, GLibraryFontsPreflight::kCannotAddNonGoogleFontsToWorkgroup, {5, 2}},
        {99, {1}, CoreErrorCodes::kNotFound, {1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("library " + std::to_string(c.library) + " first font " +
                     (c.fonts.empty() ? std::string("none") : std::to_string(c.fonts[0])));
        // The preflight changes the list it is given, so it works on a copy and the row stays as
        // written.
        TUInt32Vector fonts = c.fonts;
        EXPECT_EQ(c.expected, Gate(C::eStandalone).PreflightFontsForWorkgroup(fonts, c.library));
        EXPECT_EQ(c.kept, fonts);
    }
}
