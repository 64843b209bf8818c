// The library manager: the rule table of creating and renaming libraries,
// adding fonts to a library, and deleting fonts from libraries.

#include "FcSetsTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraWorkgroupManager.h"
#include "GOrchidraPreferences.h"
#include "GLibraryFontsPreflight.h"
#include "GPermissionGate.h"

// Checks the library manager against a test database: a test seeds libraries, faces and
// memberships through the fixture's helpers, calls the manager, then compares the returned code
// with the rows left behind. Side effects are read from the fakes: mServices holds the deactivated
// fonts and recycles, and the installed font server lists the calls it received. Calls that should
// report progress or errors run inside RunInTask, and Reports reads them back under the task's
// name. Where a test switches the mode to provoke kNotStandalone, it does so last, because the
// mode is tested before the arguments' library is looked up.
typedef GOrchidraWorkgroupManager W;

namespace
{
// GoogleTest builds a new fixture object for each test, so mManager carries no state from one test
// to the next.
class GOrchidraWorkgroupManagerTest : public FcManagerTest
{
protected:
    W mManager;
};
}  // namespace

TEST_F(GOrchidraWorkgroupManagerTest, CreateAndRenameFollowTheRuleTableOfLibraryTypes)
{
    // One row per library type, with the code expected from creating and from renaming; 0 is
    // success. The rename value of types -1, 5 and 12 is not read, since the second loop skips
    // them. Type 11 is the one that may be created but not renamed.
    struct SCase
    {
        int type;
        TUInt32 create;
        TUInt32 rename;
    };
    const SCase cases[] = {
        {-1, CoreErrorCodes::kInvalidParam, 0},
        {0, CoreErrorCodes::kNotSupported, CoreErrorCodes::kNotSupported},
        {1, 0, 0},
        {2, 0, 0},
        {3, 0, 0},
        {4, CoreErrorCodes::kNotSupported, CoreErrorCodes::kNotSupported},
        {5, CoreErrorCodes::kInvalidParam, 0},
        {6, 0, 0},
        {7, CoreErrorCodes::kNotSupported, CoreErrorCodes::kNotSupported},
        {8, CoreErrorCodes::kNotSupported, CoreErrorCodes::kNotSupported},
        {9, CoreErrorCodes::kNotSupported, CoreErrorCodes::kNotSupported},
        {10, 0, 0},
        {11, 0, CoreErrorCodes::kNotSupported},
        {12, CoreErrorCodes::kInvalidParam, 0},
    };
    for (const SCase& c : cases)
    {
        // The int is cast to the enum unchecked, so values outside the valid types (-1 and 12)
        // reach the manager and must come back as kInvalidParam.
        SCOPED_TRACE("type " + std::to_string(c.type));
        TUInt32 id = 0;
        EXPECT_EQ(c.create, mManager.CreateWorkgroup("New", static_cast<EWorkgroupType>(c.type), id));
        // Only a successful creation has a row to look at. For type 1 the query demands the
        // returned id with type 1, the '--' user marks, no server identity and a filled creation
        // date.
        if (c.create == 0)
        {
            EXPECT_EQ(1, Count("FontWorkgroup WHERE id = " + std::to_string(id) + " AND type = " +
                               std::to_string(c.type) + " AND createdBy = '--' AND modifiedBy = '--' AND "
                               "serverAssignedUuid = '' AND serverAssignedVersion = 0 AND creation_date != ''"));
        }
    }
    // The hand-made libraries are numbered from 1001, well above the rows the first loop left.
    // Skipped types use no number: type 4 gets 1005 and type 6 gets 1006.
    int nextLibrary = 1000;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("rename type " + std::to_string(c.type));
        if (c.type < 0 || c.type > 11 || c.type == 5)
            continue;
        // The rename, on a library of the type made by hand.
        const int library = ++nextLibrary;
        AddLibrary(library, c.type);
        // Types that cannot be created, such as 4, still need a rename rule, because such a
        // library can exist without having come from CreateWorkgroup.
        EXPECT_EQ(c.rename, mManager.RenameWorkgroup(library, "Renamed"));
        // A refused rename must leave the seeded name: type 4 keeps "Library 1005", while type 6
        // reads "Renamed".
        EXPECT_EQ(c.rename == 0 ? "Renamed" : "Library " + std::to_string(library),
                  Text("SELECT name FROM FontWorkgroup WHERE id = " + std::to_string(library)));
    }
    TUInt32 id = 0;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.CreateWorkgroup("", kWorkgroupType_System, id));
    // Library 999 does not exist, so these two lines fix the order of the checks: an empty name is
    // refused before the library is looked up, and only a usable name gets as far as kNotFound.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.RenameWorkgroup(999, ""));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.RenameWorkgroup(999, "x"));
    SetMode(GOrchidraConfig::eClientServer);
    // The same calls that passed or gave kNotFound above now stop at the mode check.
    EXPECT_EQ(W::kNotStandalone, mManager.CreateWorkgroup("New", kWorkgroupType_System, id));
    EXPECT_EQ(W::kNotStandalone, mManager.RenameWorkgroup(999, "x"));
}

TEST_F(GOrchidraWorkgroupManagerTest, AFontServerLibraryIsRenamedOnTheServerFirstWhenItIsThere)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_FontServer);
    AddLibrary(2, kWorkgroupType_FontServer);
    // A server UUID is what marks a library as known to the server. Library 1 has none, so its
    // rename stays local and the fake server sees no call.
    Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(7).GetString() + "' WHERE id = 2;");
    EXPECT_EQ(0u, mManager.RenameWorkgroup(1, "Local only"));
    EXPECT_TRUE(server->calls.empty());
    // The server is asked before the local row is written. Its refusal is handed back unchanged
    // and the name stays "Library 2", so the two sides cannot drift apart.
    server->refuse = GFontServerProxy::kFailedToConnect;
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mManager.RenameWorkgroup(2, "Refused"));
    EXPECT_EQ("Library 2", Text("SELECT name FROM FontWorkgroup WHERE id = 2"));
    server->refuse = 0;
    EXPECT_EQ(0u, mManager.RenameWorkgroup(2, "Both"));
    // The fake records a call even when it refuses it, hence both names in the list and none for
    // library 1.
    EXPECT_EQ((std::vector<std::string>{"RenameLibrary Refused", "RenameLibrary Both"}), server->calls);
    EXPECT_EQ("Both", Text("SELECT name FROM FontWorkgroup WHERE id = 2"));
}

TEST_F(GOrchidraWorkgroupManagerTest, AddingFontsKeepsWhatTheLibraryMayTakeAndReportsTheEnd)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Typekit);
    AddLibrary(3, kWorkgroupType_Global);
    // Three locations with different fates: the vault font and the corrupt font left in place may
    // join library 3, the system font may not.
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_System);
    AddFaceAt(3, kLocationType_LeftInPlaceCorrupt);
    AddToLibrary(1, 1);
    RunInTask("add", [&] {
        TUInt32Vector added;
        bool problems = false;
        // Font 1 is named twice but added once, and font 2 is dropped. The call still returns 0,
        // so a caller learns of a partial result only from the problems flag and the added list.
        EXPECT_EQ(0u, mManager.AddFontsToWorkgroup({1, 2, 3, 1}, 3, added, problems));
        EXPECT_EQ((TUInt32Vector{1, 3}), added) << "the system font stays out";
        EXPECT_TRUE(problems);
        EXPECT_EQ(W::kCannotAddFontsToUnsupportedWorkgroup, mManager.AddFontsToWorkgroup({1}, 2, problems));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.AddFontsToWorkgroup({}, 3, problems));
        // With nothing but a system font in the request there is nothing left to add, and the
        // dropped font turns from a flagged problem into the call's error code.
        EXPECT_EQ(GLibraryFontsPreflight::kCannotAddSystemFontsToWorkgroup, mManager.AddFontsToWorkgroup({2}, 3, problems));
    });
    EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 3"));
    // Each of the four calls closes with "2/2", whether it succeeds or fails, so a listener is
    // never left waiting. The sequence splits into 1/2 2/2 for the first call, a lone 2/2 for the
    // bad library and for the empty list, and 1/2 2/2 for the system font, which is found out only
    // after the first step.
    EXPECT_EQ((std::vector<std::string>{"1/2", "2/2", "2/2", "2/2", "1/2", "2/2"}), Reports("add", "progress"));
    // One error report for each of the three refused calls; the partial success adds none.
    EXPECT_EQ(3u, Reports("add", "error").size());
}

TEST_F(GOrchidraWorkgroupManagerTest, FontsOnlyInLibrariesThatForbidCollectingStayThere)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_Cohortia);
    AddLibrary(2, kWorkgroupType_LocalPersonal);
    AddLibrary(3, kWorkgroupType_Global);
    // Library 1's permissions come from the server, not from the local database, so the fake has
    // to carry them.
    server->libraryPermissions[1] = SWorkgroupPermissions{false, false};
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_Vault);
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddToLibrary(2, 2);
    // Font 1 lies only in the restricted library 1, and one such font refuses the whole selection,
    // even though font 2 would pass alone.
    EXPECT_EQ(W::kFromRestrictedWorkgroup, mManager.CheckFontsForCollectPermission({1, 2}, 3));
    EXPECT_EQ(0u, mManager.CheckFontsForCollectPermission({2}, 3)) << "also in a local library";
    EXPECT_EQ(0u, mManager.CheckFontsForCollectPermission({1}, 1)) << "the target itself";
    bool problems = false;
    // Adding runs the same check itself and returns its code before a membership is written, so
    // callers need not check first.
    EXPECT_EQ(W::kFromRestrictedWorkgroup, mManager.AddFontsToWorkgroup({1}, 3, problems));
    EXPECT_EQ(0, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 3"));
}

TEST_F(GOrchidraWorkgroupManagerTest, TheDeletionPlanDeactivatesFontsThatLoseTheirLastLibrary)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Global);
    AddLibrary(3, kWorkgroupType_Personal);
    AddLibrary(4, kWorkgroupType_AllServerFonts);
    for (int face = 1; face <= 5; ++face)
        AddFaceAt(face, kLocationType_Vault);
    AddToLibrary(1, 1);  // only in 1
    AddToLibrary(2, 1);  // in 1 and 2
    AddToLibrary(2, 2);
    AddToLibrary(3, 1);  // in 1, 2 and 3
    AddToLibrary(3, 2);
    AddToLibrary(3, 3);
    // face 4 in no library; face 5 only in 4, which the membership of a
    // font leaves out: it counts as in no library.
    AddToLibrary(5, 4);
    struct SCase
    {
        TUInt32Vector libraries;
        TUInt32Vector deactivated;
    };
    // Font 1 is in library 1, font 2 in 1 and 2, font 3 in 1, 2 and 3. Deleting from {1} strips
    // font 1 of its last library, and fonts 4 and 5 count as having none to begin with. Deleting
    // from {2, 3} leaves 1, 2 and 3 in library 1. Naming library 4, the one of all server fonts,
    // puts every chosen font in the plan, even font 1, which stays in library 1.
    const SCase cases[] = {
        {{1}, {1, 4, 5}},
        {{1, 2}, {1, 2, 4, 5}},
        // The fonts of 1 and 2 lie in a part of the deletion's libraries:
        // they lose every library and must go inactive too.
        {{1, 2, 3}, {1, 2, 3, 4, 5}},
        {{2, 3}, {4, 5}},
        {{3, 4}, {1, 2, 3, 4, 5}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("libraries " + std::to_string(c.libraries.size()) + " first " + std::to_string(c.libraries[0]));
        W::SDeletionPlan plan;
        // Planning is a separate step from deleting: the memberships seeded above serve all five
        // cases, so the plan must not change them.
        ASSERT_EQ(0u, mManager.PlanFontDeletion({1, 2, 3, 4, 5}, c.libraries, plan));
        EXPECT_EQ(c.deactivated, plan.fontsToDeactivate);
        EXPECT_TRUE(plan.fontsToDemote.empty());
    }
    W::SDeletionPlan plan;
    // An empty font list and an empty library list are both invalid; neither is read as "all".
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.PlanFontDeletion({}, {1}, plan));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.PlanFontDeletion({1}, {}, plan));
}

TEST_F(GOrchidraWorkgroupManagerTest, DeletingFontsSparesLockedLibrariesAndRemovesWhatIsLeftNowhere)
{
    // Font 1 will lose its only library, font 2 also sits in the locked system library, and font 3
    // is not part of the deletion.
    AddLibrary(1, kWorkgroupType_System);
    AddLibrary(2, kWorkgroupType_LocalPersonal);
    AddLibrary(3, kWorkgroupType_Global);
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_Vault);
    AddFaceAt(3, kLocationType_Vault);
    AddAssetFile(1, "/vault/one.otf");
    LinkFile(1, 1);
    AddToLibrary(1, 2);
    AddToLibrary(2, 1);
    AddToLibrary(2, 2);
    AddToLibrary(3, 3);
    AddSet(10, 2);
    // Font 1 is also in a set of library 2. That entry must go with the membership, or the set
    // would still hold the font.
    AddToSet(1, 10);
    Activate(1);
    // Font 3 is active but not deleted, so it would show up in mServices->deactivated if the
    // manager deactivated too much.
    Activate(3);
    RunInTask("delete", [&] {
        // Naming the system library directly is an error, whereas library id 0, meaning every
        // library, passes over it silently.
        EXPECT_EQ(W::kCannotDeleteFromWorkgroup, mManager.DeleteFontsFromWorkgroup({2}, 1));
        EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.DeleteFontsFromWorkgroup({2}, 99));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.DeleteFontsFromWorkgroup({}, 0));
        // Every library: the system library keeps font 2.
        EXPECT_EQ(0u, mManager.DeleteFontsFromWorkgroup({1, 2}, 0));
    });
    EXPECT_EQ(0, Count("FontFace WHERE id = 1")) << "in no library and no set any more";
    // The font's row is removed, but its file's row stays and is only marked as deleted.
    EXPECT_EQ(1, Count("AssetFile WHERE id = 1 AND deleted = 1"));
    EXPECT_EQ(1, Count("FontFaceWorkgroup WHERE FontFace_id = 2 AND FontWorkgroup_id = 1"));
    EXPECT_EQ(0, Count("FontFaceSet"));
    // Font 2 survives in library 1 and font 3 was not chosen, so only font 1 is deactivated.
    EXPECT_EQ((TUInt32Vector{1}), mServices->deactivated);
    EXPECT_EQ(1, mServices->recycles);
    // The three refused calls report one error each; the last one succeeds.
    EXPECT_EQ(3u, Reports("delete", "error").size());
    EXPECT_EQ("2/2", Reports("delete", "progress").back());
}

TEST_F(GOrchidraWorkgroupManagerTest, OfflineFontsHeldOnlyByServerLibrariesAreNotDeleted)
{
    AddLibrary(1, kWorkgroupType_FontServer);
    AddLibrary(2, kWorkgroupType_LocalPersonal);
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_Vault);
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddToLibrary(2, 2);
    // Font 2 lies in a local library too: it needs no server to leave that.
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mManager.DeleteFontsFromWorkgroup({1, 2}, 0));
    EXPECT_EQ(3, Count("FontFaceWorkgroup"));
    // Installed in mid-test on purpose, so that the same deletion is tried first without and then
    // with a server.
    FcInstalledFontServer<FcAcceptingFontServer> server;
    server->SetIsOnline(true);
    EXPECT_EQ(0u, mManager.DeleteFontsFromWorkgroup({1, 2}, 0));
    // Library 2 is local, so leaving it costs no server call.
    EXPECT_EQ((std::vector<std::string>{"DeleteFontsFromWorkgroup 1"}), server->calls);
    EXPECT_EQ(0, Count("FontFaceWorkgroup"));
}

TEST_F(GOrchidraWorkgroupManagerTest, DeletingALibraryEndsItsOwnFontsAndKeepsSharedOnes)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Global);
    AddLibrary(3, kWorkgroupType_System);
    AddLibrary(4, kWorkgroupType_Cohortia);
    AddLibrary(5, kWorkgroupType_FontServer);
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_Vault);
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddToLibrary(2, 2);
    // The set belongs to library 1 and holds font 2, which outlives that library; the set must
    // still go.
    AddSet(10, 1);
    AddToSet(2, 10);
    Activate(1);
    Activate(2);
    RunInTask("library", [&] {
        EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.DeleteWorkgroup(3));
        EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.DeleteWorkgroup(4));
        EXPECT_EQ(0u, mManager.DeleteWorkgroup(1));
        EXPECT_EQ(0u, mManager.DeleteWorkgroup(5)) << "no server UUID: local only";
    });
    // Both fonts are active, but font 2 is still in library 2 and therefore stays active and keeps
    // its row.
    EXPECT_EQ((TUInt32Vector{1}), mServices->deactivated);
    EXPECT_EQ(0, Count("FontWorkgroup WHERE id IN (1, 5)"));
    EXPECT_EQ(0, Count("FontSet"));
    EXPECT_EQ(0, Count("FontFace WHERE id = 1"));
    EXPECT_EQ(1, Count("FontFace WHERE id = 2"));
    EXPECT_TRUE(server->calls.empty());
    EXPECT_EQ(2u, Reports("library", "error").size());
    // The local-only deletion keeps the same lock on the system library as DeleteWorkgroup.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.DeleteWorkgroupFromLocalDB(3));
    SetMode(GOrchidraConfig::eThinClient);
    EXPECT_EQ(W::kNotStandalone, mManager.DeleteWorkgroup(2));
}

TEST_F(GOrchidraWorkgroupManagerTest, TheGoogleLibraryComesWithTheSwitchAndGoesWithItsFonts)
{
    ASSERT_EQ(0u, mManager.SetGoogleWebFontsEnabled(true));
    // Switching on twice must not make a second library, so the count below stays at 1.
    ASSERT_EQ(0u, mManager.SetGoogleWebFontsEnabled(true)) << "made once";
    EXPECT_EQ(1, Count("FontWorkgroup WHERE type = 8 AND name = 'Google Library (LOCALIZE ME)'"));
    bool enabled = false;
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetIsGoogleWebFontsEnabled(enabled));
    EXPECT_TRUE(enabled);
    // The manager made this library, so its id has to be read back before fonts can be put in it.
    const int google = static_cast<int>(Number("SELECT id FROM FontWorkgroup WHERE type = 8"));
    AddLibrary(50, kWorkgroupType_LocalPersonal);
    AddFaceAt(1, kLocationType_Google);
    AddFaceAt(2, kLocationType_Google);
    AddToLibrary(1, google);
    AddToLibrary(2, google);
    AddToLibrary(2, 50);
    Activate(1);
    TUInt32 id = 0;
    TUInt32Vector fonts;
    // Reports the library's id along with its members, whether or not they are shared with other
    // libraries.
    ASSERT_EQ(0u, mManager.GetMasterGoogleFontIDs(id, fonts));
    EXPECT_EQ(static_cast<TUInt32>(google), id);
    EXPECT_EQ((TUInt32Vector{1, 2}), fonts);
    // Font 1 is only in the Google library and is deactivated and removed; font 2 is kept by
    // library 50.
    EXPECT_EQ(0u, mManager.DeleteGoogleMasterFontLibrary());
    EXPECT_EQ(0, Count("FontWorkgroup WHERE type = 8"));
    EXPECT_EQ(0, Count("FontFace WHERE id = 1"));
    EXPECT_EQ(1, Count("FontFace WHERE id = 2")) << "also in another library";
    EXPECT_EQ((TUInt32Vector{1}), mServices->deactivated);
    EXPECT_EQ(0u, mManager.DeleteGoogleMasterFontLibrary()) << "nothing left to delete";
}

TEST_F(GOrchidraWorkgroupManagerTest, TheLocalPersonalLibraryFollowsTheUsersSetting)
{
    AddServer(1);
    AddUser(1, 1);
    Login(1, 1);
    SetMode(GOrchidraConfig::eClientServer);
    // The shuffle acts on the logged-in user's personalWorkgroupSetting, so server, user and login
    // must exist before the first call.
    ASSERT_EQ(0u, mManager.LocalPersonalWorkgroupShuffle()) << "not wanted, none made";
    EXPECT_EQ(0, Count("FontWorkgroup"));
    Exec("UPDATE User SET personalWorkgroupSetting = 1 WHERE id = 1;");
    ASSERT_EQ(0u, mManager.LocalPersonalWorkgroupShuffle());
    EXPECT_EQ(1, Count("FontWorkgroup WHERE type = 3"));
    const std::string library = std::to_string(Number("SELECT id FROM FontWorkgroup WHERE type = 3"));
    // The rights are reached from the user's link row through its foreign key: the user may add
    // and delete fonts but is no administrator of the library.
    EXPECT_EQ(1, Count("FontWorkgroupUserPermissions WHERE canAddFonts = 1 AND canDeleteFonts = 1 AND "
                       "isWorkgroupAdmin = 0 AND id = (SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser "
                       "WHERE User_id = 1 AND FontWorkgroup_id = " + library + ")"));
    ASSERT_EQ(0u, mManager.LocalPersonalWorkgroupShuffle()) << "kept";
    EXPECT_EQ(1, Count("FontWorkgroup WHERE type = 3"));
    // Going from 1 to 2 withdraws the wish, and the next shuffle removes the library it had made.
    Exec("UPDATE User SET personalWorkgroupSetting = 2 WHERE id = 1;");
    ASSERT_EQ(0u, mManager.LocalPersonalWorkgroupShuffle());
    EXPECT_EQ(0, Count("FontWorkgroup WHERE type = 3"));
}

TEST_F(GOrchidraWorkgroupManagerTest, AServerLibraryTakesTheVaultCopyOfAFontLeftInPlace)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_FontServer);
    AddLibrary(3, kWorkgroupType_FontServer);
    // Library 2 is known to the server through this UUID; library 3 is left without one for the
    // refusal below.
    Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(9).GetString() + "' WHERE id = 2;");
    // Face 1 is left in place; face 2 is its copy in the vault (same name
    // and checksum); face 3 only looks alike to a LIKE ("_" and case).
    AddFaceAt(1, kLocationType_LeftInPlace, "Sample_Bold");
    AddFaceAt(2, kLocationType_Vault, "Sample_Bold");
    // The checksum is set to match face 1, since name and checksum together identify the copy.
    Exec("UPDATE FontFace SET glyphseal_chk = 1 WHERE id = 2;");
    AddFaceAt(3, kLocationType_Vault, "samplexbold");
    Exec("UPDATE FontFace SET glyphseal_chk = 1 WHERE id = 3;");
    AddFaceAt(4, kLocationType_Vault);
    for (int face = 1; face <= 4; ++face)
        AddToLibrary(face, 1);
    TUInt32Vector added;
    bool problems = false;
    // Font 1 is replaced by its vault copy 2, while font 4 is in the vault already, so the added
    // list is {2, 4} and not the ids that were asked for.
    ASSERT_EQ(0u, mManager.AddFontsToWorkgroup({1, 4}, 2, added, problems));
    EXPECT_EQ((TUInt32Vector{2, 4}), added);
    // Font 1's attributes are carried over to font 2, the copy that takes its place.
    EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32> >{{1, 2}}), mServices->copiedAttributes);
    EXPECT_EQ((std::vector<std::string>{"AddFontsToWorkgroup 2 2 4"}), server->calls);
    EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 2"));
    // A server library the server does not know yet takes nothing.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.AddFontsToWorkgroup({4}, 3, added, problems));
    // The server's refusal writes no member.
    server->refuse = GFontServerProxy::kFailedToConnect;
    // Font 4 became a member in the first call; without clearing it, the count of 0 below could
    // not show that the refused call wrote nothing.
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontWorkgroup_id = 2;");
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mManager.AddFontsToWorkgroup({4}, 2, added, problems));
    EXPECT_EQ(0, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 2"));
}
