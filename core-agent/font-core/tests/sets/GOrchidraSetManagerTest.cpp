// The set manager: the rules of new sets, renaming, fonts in sets and the
// deletion of set trees with its progress.

#include "FcSetsTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraWorkgroupManager.h"

typedef GOrchidraSetManager S;

namespace
{
// Tests call the manager directly where only results and rows matter, and through RunInTask where
// progress or error reports are checked, since those are recorded under a task id.
class GOrchidraSetManagerTest : public FcManagerTest
{
protected:
    S mManager;
};
}  // namespace

TEST_F(GOrchidraSetManagerTest, ServerKindOfEachLibraryType)
{
    // Runs from -1 to 12, one step outside the types 0 to 11 used for libraries in the next test,
    // so values beyond either end must give 0 as well.
    const std::pair<int, TUInt32> cases[] = {{-1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 0},
                                             {6, 0},  {7, 1}, {8, 0}, {9, 0}, {10, 2}, {11, 2}, {12, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, S::GetServerTypeForWorkgroup(static_cast<EWorkgroupType>(c.first))) << c.first;
}

TEST_F(GOrchidraSetManagerTest, TopLevelSetsFollowTheRulesOfTheirLibrary)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    // The key is a library id. Libraries are numbered type + 1 below, so 12 is the library of type
    // 11.
    server->libraryPermissions[12] = SWorkgroupPermissions{false, true};  // the team library
    for (int type = 0; type <= 11; ++type)
    {
        // Type 5 gets no library, and no case below asks for one.
        if (type != 5)
            AddLibrary(type + 1, type);
    }
    // `storedType` is compared only when `expected` is 0; in the refused cases it is a filler.
    struct SCase
    {
        int type;
        ESetType setType;
        TUInt32 expected;
        int storedType;
    };
    const SCase cases[] = {
        {4, kSetType_Private, S::kCannotAddSetsToWorkgroup, 0},
        {4, kSetType_Shared, S::kCannotAddSetsToWorkgroup, 0},
        {8, kSetType_Private, S::kCannotAddSetsToWorkgroup, 0},
        {9, kSetType_Shared, S::kCannotAddSetsToWorkgroup, 0},
        {0, kSetType_Private, 0, 0},
        {0, kSetType_Shared, S::kCannotCreateSharedSetsInAllFontsWorkgroup, 0},
        {7, kSetType_Shared, S::kCannotCreateSharedSetsInAllFontsWorkgroup, 0},
        {3, kSetType_Shared, S::kIncompatibleSetType, 0},
        {2, kSetType_Shared, S::kIncompatibleSetType, 0},
        {2, kSetType_Private, 0, 0},
        {1, kSetType_Shared, 0, 1},
        {10, kSetType_Private, 0, 0},
        {11, kSetType_Private, 0, 1},  // team libraries share every set
        {1, static_cast<ESetType>(2), S::kInvalidSetType, 0},
        {1, static_cast<ESetType>(-1), S::kInvalidSetType, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("library type " + std::to_string(c.type) + " set type " + std::to_string(c.setType));
        TUInt32 id = 0;
        // The library id is the type plus one: the case for type 1 creates its set in library 2.
        EXPECT_EQ(c.expected, mManager.CreateTopLevelSet(c.type + 1, "New", c.setType, false, "", {}, id));
        // A success is checked in the row itself: a top-level set has the lineage '/', and the
        // type may differ from the one asked for, as with type 11, where a private request is
        // stored as 1. A refusal must leave the id at 0.
        if (c.expected == 0)
            EXPECT_EQ(1, Count("FontSet WHERE id = " + std::to_string(id) + " AND type = " +
                               std::to_string(c.storedType) + " AND lineage = '/' AND createdBy = '--'"));
        else
            EXPECT_EQ(0u, id);
    }
    // Only the server libraries' sets went to the server.
    EXPECT_EQ((std::vector<std::string>{"CreateSet New", "GetLibraryPermissions", "CreateSet New"}), server->calls);
    TUInt32 id = 0;
    // Library 99 is missing in both calls. The empty name gives kInvalidParam, so the name is
    // checked before the library is looked up.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.CreateTopLevelSet(99, "", kSetType_Private, false, "", {}, id));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.CreateTopLevelSet(99, "x", kSetType_Private, false, "", {}, id));
}

TEST_F(GOrchidraSetManagerTest, ServerSetsGoToTheServerFirstAndARefusalWritesNothing)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    // Library 2 may be read but not changed, which the second half of the test relies on.
    server->libraryPermissions[2] = SWorkgroupPermissions{true, false};
    AddLibrary(1, kWorkgroupType_FontServer);
    AddLibrary(2, kWorkgroupType_Cohortia);
    Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(50).GetString() + "' WHERE id = 1;");
    TUInt32 top = 0, child = 0;
    // The fake server numbers its UUIDs from 1, while the library has number 50, so finding
    // TestUuid(1) in the row shows that the set's own UUID came from the server's answer.
    ASSERT_EQ(0u, mManager.CreateTopLevelSet(1, "Top", kSetType_Private, false, "", {}, top));
    EXPECT_EQ(TestUuid(1).GetString(), Text("SELECT serverAssignedUuid FROM FontSet WHERE id = " + std::to_string(top)));
    // The parent's stored server UUID has to go along: the recorded call must read "CreateSet
    // Child under" that UUID.
    ASSERT_EQ(0u, mManager.CreateChildSet("Child", top, child));
    EXPECT_EQ(1, Count("FontSet WHERE id = " + std::to_string(child) + " AND parentSet_id = " + std::to_string(top)));
    ASSERT_EQ(0u, mManager.RenameSet(child, "Renamed"));
    // A child of a set the server does not know stays local.
    TUInt32 localChild = 0;
    AddSet(90, 1);
    // Success without a server UUID, and no third CreateSet in the list below, shows that the
    // parent set decides this and not the library, which is a server library.
    ASSERT_EQ(0u, mManager.CreateChildSet("Local child", 90, localChild));
    EXPECT_EQ("", Text("SELECT serverAssignedUuid FROM FontSet WHERE id = " + std::to_string(localChild)));
    EXPECT_EQ((std::vector<std::string>{"CreateSet Top", "CreateSet Child under " + TestUuid(1).GetString(),
                                        "RenameSet Renamed"}),
              server->calls);

    // A read-only team library: refused before the server is asked.
    server->calls.clear();
    TUInt32 id = 0;
    // The permissions are asked for and the creation stops there; a CreateSet in the list would
    // mean the check came too late.
    EXPECT_EQ(GOrchidraWorkgroupManager::kRestrictedWorkgroup, mManager.CreateTopLevelSet(2, "No", kSetType_Shared, false, "", {}, id));
    EXPECT_EQ((std::vector<std::string>{"GetLibraryPermissions"}), server->calls);
    // A server refusal leaves no local row.
    server->refuse = GFontServerProxy::kFailedToConnect;
    // Counted after the creations above, so the comparison covers only the refused calls.
    const long long before = Count("FontSet");
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mManager.CreateTopLevelSet(1, "X", kSetType_Private, false, "", {}, id));
    // A rename also asks the server first; the old name read back below shows that nothing was
    // written before the answer.
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mManager.RenameSet(child, "Refused"));
    EXPECT_EQ(before, Count("FontSet"));
    EXPECT_EQ("Renamed", Text("SELECT name FROM FontSet WHERE id = " + std::to_string(child)));
    // The server still refuses everything with kFailedToConnect, so kNotFound here means the local
    // lookup comes before the server is asked.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.RenameSet(999, "x"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.CreateChildSet("x", 999, id));
}

TEST_F(GOrchidraSetManagerTest, ACreationWhoseFontsAreRefusedLeavesTheSetRowsAsTheyWere)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_FontServer);
    Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(50).GetString() + "' WHERE id = 2;");
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(3, kLocationType_System);
    // An unrelated set keeps the snapshot below from being empty, so damage to rows that were
    // already there shows too.
    AddSet(10, 1);
    // `refuseFonts` is what the server answers when fonts join a library; `serverCalls` is the
    // full list of calls expected, in order.
    struct SCase
    {
        const char* what;
        TUInt32 library;
        TUInt32Vector fonts;
        TUInt32 refuseFonts;
        TUInt32 expected;
        std::vector<std::string> serverCalls;
    };
    const SCase cases[] = {
        {"system faces", 1, {1, 3}, 0, S::kCannotAddSystemFontsToSet, {}},
        {"system faces, before the server makes the set", 2, {3}, 0, S::kCannotAddSystemFontsToSet, {}},
        // The server takes the set and then refuses its fonts: the set is
        // taken back there too.
        {"fonts the server refuses", 2, {1}, GFontServerProxy::kFailedToConnect, GFontServerProxy::kFailedToConnect,
         {"CreateSet New", "AddFontsToWorkgroup 2 1", "DeleteSet"}},
    };
    // Joins id, name and lineage of the sets into one text. Comparing it catches a leftover row
    // and also a changed one, which a plain count would miss.
    const std::string rows = "SELECT group_concat(id || ':' || name || ':' || lineage, ',') FROM FontSet";
    const std::string before = Text(rows);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        server->calls.clear();
        // Only the joining of fonts is refused, while CreateSet still succeeds. In the last case
        // the calls are therefore "CreateSet New", then "AddFontsToWorkgroup 2 1" for font 1 into
        // library 2, then "DeleteSet" to undo the first.
        server->refuseFonts = c.refuseFonts;
        TUInt32 id = 0;
        RunInTask(c.what, [&] {
            EXPECT_EQ(c.expected, mManager.CreateTopLevelSet(c.library, "New", kSetType_Private, false, "", c.fonts, id));
        });
        // The id stays 0 even in the case where the server had already made the set.
        EXPECT_EQ(0u, id);
        EXPECT_EQ(before, Text(rows));
        EXPECT_EQ(0, Count("FontFaceSet"));
        EXPECT_EQ(c.serverCalls, server->calls);
    }
    // The control: accepted faces get their set.
    server->refuseFonts = 0;
    // Without this success the checks above would also pass if fonts never joined a new set at
    // all.
    TUInt32 id = 0;
    RunInTask("accepted", [&] {
        EXPECT_EQ(0u, mManager.CreateTopLevelSet(1, "New", kSetType_Private, false, "", {1}, id));
    });
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontSet_id = " + std::to_string(id)));
}

TEST_F(GOrchidraSetManagerTest, FontsJoinTheSetsLibraryAndLeaveWithADeepDelete)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Global);
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_Vault);
    AddFaceAt(3, kLocationType_System);
    AddSet(10, 1);
    AddSet(11, 1, 10);
    AddSet(20, 2);
    // Only face 1 is active, so the deactivation check at the end can tell it from face 2.
    Activate(1);
    RunInTask("fonts", [&] {
        bool problems = false;
        // One system face refuses the whole call: face 1 is not added either, or the count of rows
        // below would not start from zero.
        EXPECT_EQ(S::kCannotAddSystemFontsToSet, mManager.AddFontsToSets({1, 3}, {10}, problems));
        EXPECT_EQ(S::kSetsMustBelongToSameWorkgroup, mManager.AddFontsToSets({1}, {10, 20}, problems));
        EXPECT_EQ(0u, mManager.AddFontsToSets({1, 2}, {10, 11}, problems));
        // Two fonts in two sets make four rows. Neither font was in the library before, so its two
        // rows come from joining the sets.
        EXPECT_EQ(4, Count("FontFaceSet"));
        EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 1"));
        // Without deep delete the library keeps the fonts.
        EXPECT_EQ(0u, mManager.RemoveFontsFromSets({2}, {10, 11}, false));
        EXPECT_EQ(1, Count("FontFace WHERE id = 2"));
        // Only set 10 is named, but font 1 is also in its child 11. Both memberships must go, and
        // with deep delete the font row as well.
        EXPECT_EQ(0u, mManager.RemoveFontsFromSetAncestries({1}, {10}, true));
        EXPECT_EQ(0u, mManager.RemoveFontsFromSetAncestries({1}, {10}, true)) << "no set holds it any more";
    });
    EXPECT_EQ(0, Count("FontFaceSet"));
    EXPECT_EQ(0, Count("FontFace WHERE id = 1"));
    // Font 1 was active and is deleted, so it has to be deactivated; font 2 only left its sets and
    // must not appear.
    EXPECT_EQ((TUInt32Vector{1}), mServices->deactivated);
    // One report for each of the two refused calls at the start of the task.
    EXPECT_EQ(2u, Reports("fonts", "error").size());
}

TEST_F(GOrchidraSetManagerTest, RemovingFromServerSetsRollsBackWhenTheServerRefuses)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_FontServer);
    AddFaceAt(1, kLocationType_Vault);
    AddToLibrary(1, 1);
    for (int set = 10; set <= 12; ++set)
    {
        AddSet(set, 1);
        AddToSet(1, set);
    }
    // The middle set fails on purpose: 10 is accepted, 11 is refused, and 12 must not be asked any
    // more.
    server->refuseSet = 11;
    EXPECT_EQ(CoreErrorCodes::kError, mManager.RemoveFontsFromSets({1}, {10, 11, 12}, false));
    // All three local rows remain, the one in set 10 too, although the server had already accepted
    // that removal.
    EXPECT_EQ(3, Count("FontFaceSet"));
    EXPECT_EQ((std::vector<std::string>{"DeleteFontsFromSet 10", "DeleteFontsFromSet 11"}), server->calls);
}

TEST_F(GOrchidraSetManagerTest, DeletingSetsReportsEachSetAndSkipsTreesAlreadyGone)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddSet(10, 1);
    AddSet(11, 1);
    AddSet(12, 1);
    RunInTask("three", [&] { EXPECT_EQ(0u, mManager.DeleteSets({10, 11, 12}, false)); });
    // The maximum is the number of ids plus 2, here 3 + 2 = 5. Each set moves the value on, and
    // the last report always reaches the maximum.
    EXPECT_EQ((std::vector<std::string>{"1/5", "1/5", "2/5", "3/5", "5/5"}), Reports("three", "progress"));
    EXPECT_EQ(0, Count("FontSet"));

    AddSet(20, 1);
    AddSet(21, 1, 20);
    AddSet(22, 1, 21);
    // Set 22 is a grandchild of 20 and goes with its tree, and 77 never existed. Both are skipped
    // without an error, so the progress jumps from 1/5 to 5/5.
    RunInTask("tree", [&] { EXPECT_EQ(0u, mManager.DeleteSets({20, 22, 77}, false)); });
    EXPECT_EQ((std::vector<std::string>{"1/5", "1/5", "5/5"}), Reports("tree", "progress"));
    EXPECT_TRUE(Reports("tree", "error").empty());
    EXPECT_EQ(0, Count("FontSet"));

    RunInTask("empty", [&] { EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.DeleteSets({}, false)); });
    // With no ids only the fixed 2 remain as maximum; the failed call still finishes its progress
    // and sends one error.
    EXPECT_EQ((std::vector<std::string>{"2/2"}), Reports("empty", "progress"));
    EXPECT_EQ(1u, Reports("empty", "error").size());
}

TEST_F(GOrchidraSetManagerTest, DeepDeletingASetTakesItsFontsOutOfTheWholeLibrary)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddFaceAt(1, kLocationType_Vault);
    AddFaceAt(2, kLocationType_Vault);
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddSet(10, 1);
    AddSet(11, 1, 10);
    AddSet(30, 1);
    AddToSet(1, 11);
    AddToSet(1, 30);
    AddToSet(2, 30);
    // Set 10 holds no font itself. Font 1 is reached through child 11 and must then vanish from
    // set 30 as well, outside the deleted tree.
    ASSERT_EQ(0u, mManager.DeleteSets({10}, true));
    EXPECT_EQ(0, Count("FontFace WHERE id = 1"));
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontSet_id = 30")) << "font 2 stays in set 30";
    // Deleting deeply asks once for the clean-up of assets.
    EXPECT_EQ(1, mServices->recycles);
    AddSet(40, 1);
    ASSERT_EQ(0u, mManager.DeleteSets({40}, true));
    EXPECT_EQ(2, mServices->recycles) << "asked for even without fonts";
}

TEST_F(GOrchidraSetManagerTest, ClientUsersChangeOnlyTheSetsTheyMay)
{
    AddLibrary(1, kWorkgroupType_Global);
    AddServer(1);
    AddUser(1, 1);
    AddMember(1, 1);
    AddSet(10, 1, 0, kSetType_Shared, false, "", 1);
    AddSet(11, 1, 0, kSetType_Private, false, "", 1);
    Login(1, 1);
    SetMode(GOrchidraConfig::eClientServer);
    TUInt32 id = 0;
    // Sets 10 and 11 differ only in their type, so the two renames show that the shared type is
    // what needs the extra permission.
    EXPECT_EQ(GOrchidraWorkgroupManager::kRestrictedWorkgroup, mManager.RenameSet(10, "x")) << "a shared set without canCreateSharedSets";
    EXPECT_EQ(0u, mManager.RenameSet(11, "Mine"));
    EXPECT_EQ(GOrchidraWorkgroupManager::kRestrictedWorkgroup, mManager.CreateTopLevelSet(1, "Shared", kSetType_Shared, false, "", {}, id));
    EXPECT_EQ(0u, mManager.CreateTopLevelSet(1, "Private", kSetType_Private, false, "", {}, id));
    EXPECT_EQ(GOrchidraWorkgroupManager::kRestrictedWorkgroup, mManager.DeleteSets({10}, false));
    // The refusal must come before any row is deleted.
    EXPECT_EQ(1, Count("FontSet WHERE id = 10"));
    Logout();
    // The same private set could be renamed a moment ago; only the login is gone.
    EXPECT_EQ(GOrchidraWorkgroupManager::kRestrictedWorkgroup, mManager.RenameSet(11, "Nobody"));
}

TEST_F(GOrchidraSetManagerTest, MovesKeepTreesWholeAndReportTheSetsTheyLeave)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Global);
    AddSet(10, 1);
    AddSet(11, 1);
    AddSet(12, 1, 11);  // under 11
    AddSet(13, 1, 0, kSetType_Private, false, "APP");
    AddSet(20, 2);
    RunInTask("move", [&] {
        // 11 cannot go under its own child 12; 13 is an app set; 77 is gone.
        EXPECT_EQ(0u, mManager.MoveSetsToSet({10, 11, 13}, 12));
        EXPECT_EQ(S::kInvalidSetMove, mManager.MoveSetsToSet({10}, 20)) << "another library";
        // Moving a set into itself refuses the whole call, while moving 11 under its own child
        // above is skipped with a result of 0.
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.MoveSetsToSet({12}, 12));
        EXPECT_EQ(0u, mManager.MoveSetsToWorkgroup({10}, 1));
        EXPECT_EQ(S::kInvalidSetMove, mManager.MoveSetsToWorkgroup({10}, 2));
    });
    EXPECT_EQ("/", Text("SELECT lineage FROM FontSet WHERE id = 10")) << "back at the top";
    // Sets 11 and 13 were left where they were although the first call returned 0, so callers
    // learn of skipped sets from the reports alone.
    EXPECT_EQ(1, Count("FontSet WHERE id = 11 AND parentSet_id IS NULL"));
    EXPECT_EQ(1, Count("FontSet WHERE id = 13 AND parentSet_id IS NULL"));
    // The five calls share one task, so their progress forms one list. The first has three sources
    // and a maximum of 3 + 2 = 5; the others have one source and a maximum of 3. Refused calls
    // also finish at their maximum, some without any steps before it.
    EXPECT_EQ((std::vector<std::string>{"1/5", "2/5", "3/5", "4/5", "5/5", "3/3", "1/3", "3/3", "1/3", "2/3", "3/3", "1/3",
                                        "3/3"}),
              Reports("move", "progress"));
    // Neither library belongs to a server, so the installed one must hear nothing, even of the
    // moves that succeed.
    EXPECT_TRUE(server->calls.empty());
}

TEST_F(GOrchidraSetManagerTest, CopiesTakeTheirTreesAndFontsAndSkipWhatCannotBeCopied)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Global);
    AddLibrary(3, kWorkgroupType_System);
    AddLibrary(4, kWorkgroupType_FontServer);
    AddFaceAt(1, kLocationType_Vault);
    AddToLibrary(1, 1);
    AddSet(10, 1);
    AddSet(11, 1, 10);
    AddToSet(1, 11);
    AddSet(12, 1, 0, kSetType_Private, false, "APP");
    AddSet(20, 2);
    // Holds no face, yet copying it is refused as system fonts: being in the system library is
    // enough.
    AddSet(30, 3);
    struct SCase
    {
        // Chooses the method under test: `dest` is a set id when true and a library id when false.
        bool toSet;
        TUInt32Vector sources;
        TUInt32 dest;
        TUInt32 expected;
    };
    const SCase cases[] = {
        {false, {}, 2, CoreErrorCodes::kInvalidParam},
        {false, {10, 20}, 2, S::kSetsMustBelongToSameWorkgroup},
        {false, {10}, 99, S::kWorkgroupNotFound},
        {true, {10}, 99, S::kSetNotFound},
        {false, {10}, 3, S::kCannotAddSetsToSystemWorkgroup},
        {false, {30}, 2, S::kCannotAddSystemFontsToSet},
        {false, {10}, 4, GFontServerProxy::kFailedToConnect},  // the local-only server is never reachable
        {false, {10, 77, 12}, 2, 0},                           // 77 reported; the app set is copied too
        {true, {20}, 20, 0},                                   // into itself: reported and skipped
        {true, {10}, 20, 0},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        // Task names count from 1 in table order. The checks after the loop use copy8 and copy9,
        // so a case inserted before them shifts those names.
        const std::string task = "copy" + std::to_string(++n);
        SCOPED_TRACE(task);
        RunInTask(task, [&] {
            EXPECT_EQ(c.expected, c.toSet ? mManager.CopySetsToSet(c.sources, c.dest)
                                          : mManager.CopySetsToWorkgroup(c.sources, c.dest));
        });
        // Every case, refused or not, must end at its maximum: 2/2 for the empty list, 5/5 for
        // three sources.
        EXPECT_EQ(std::to_string(c.sources.size() + 2) + "/" + std::to_string(c.sources.size() + 2),
                  Reports(task, "progress").back());
    }
    EXPECT_EQ(1u, Reports("copy8", "error").size()) << "the missing set";
    EXPECT_EQ(1u, Reports("copy9", "error").size()) << "the copy into itself";
    // Library 2 now holds copies of 10 (with 11 and its font) and 12, and a
    // copy of 10 under 20.
    EXPECT_EQ(2, Count("FontSet WHERE workgroup_id = 2 AND name = 'Set 10'"));
    // Child 11 was not named in any case; it follows each of the two copies of its parent.
    EXPECT_EQ(2, Count("FontSet WHERE workgroup_id = 2 AND name = 'Set 11'"));
    EXPECT_EQ(1, Count("FontSet WHERE workgroup_id = 2 AND parentSet_id = 20 AND name = 'Set 10'"));
    EXPECT_EQ(1, Count("FontSet WHERE workgroup_id = 2 AND appIdentifier = 'APP'"));
    // The font came along with two copies but must be in the library only once.
    EXPECT_EQ(1, Count("FontFaceWorkgroup WHERE FontFace_id = 1 AND FontWorkgroup_id = 2"));
    // The original membership in set 11 plus one for each of its two copies.
    EXPECT_EQ(3, Count("FontFaceSet WHERE FontFace_id = 1"));
}

TEST_F(GOrchidraSetManagerTest, SetTypesAndServerPermanentSetsChangeOnlyInTheClientModes)
{
    AddLibrary(1, kWorkgroupType_Global);
    AddLibrary(2, kWorkgroupType_Personal);
    AddServer(1);
    AddUser(1, 1, true);  // an administrator: every library's permissions
    AddSet(10, 1, 0, kSetType_Shared, false, "", 1);
    AddSet(11, 1, 10, kSetType_Shared, false, "", 1);
    AddSet(12, 1, 0, kSetType_Private, false, "", 1);
    AddSet(20, 2, 0, kSetType_Private, false, "", 1);
    // Neither change is supported before the login and the switch to client-server mode below.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.SetTopLevelSetType({12}, kSetType_Shared));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.SetIsServerPermActiveSet({10}, true));
    Login(1, 1);
    SetMode(GOrchidraConfig::eClientServer);
    EXPECT_EQ(S::kIncompatibleSetType, mManager.SetIsServerPermActiveSet({12}, true)) << "a private set";
    ASSERT_EQ(0u, mManager.SetIsServerPermActiveSet({10}, true));
    // Set 10 was named and its child 11 follows, which makes two rows.
    EXPECT_EQ(2, Count("FontSet WHERE isServerPermActive = 1")) << "the whole tree";
    // Sets of a personal library, and child sets, keep their type.
    RunInTask("types", [&] { EXPECT_EQ(0u, mManager.SetTopLevelSetType({20, 11, 12}, kSetType_Shared)); });
    // Sets 20 and 11 give one error each while the call itself returns 0, and set 12 is still
    // changed: a bad id doesn't stop the rest.
    EXPECT_EQ(2u, Reports("types", "error").size());
    EXPECT_EQ(1, Count("FontSet WHERE id = 12 AND type = 1"));
    // Making the parent private has to clear the flag on its child too, since the count below
    // covers the whole table.
    EXPECT_EQ(0u, mManager.SetTopLevelSetType({10}, kSetType_Private));
    EXPECT_EQ(0, Count("FontSet WHERE isServerPermActive = 1")) << "private sets are never server-permanent";
    EXPECT_EQ(S::kInvalidSetType, mManager.SetTopLevelSetType({10}, static_cast<ESetType>(3)));
}

TEST_F(GOrchidraSetManagerTest, EachChangeReachesTheListenersAsOneDataChange)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    FcDataChangeListener listener;
    TUInt32 id = 0;
    ASSERT_EQ(0u, mManager.CreateTopLevelSet(1, "Seen", kSetType_Private, false, "", {}, id));
    std::vector<GKVTree> changes;
    ASSERT_TRUE(listener.WaitForChanges(changes));
    // Creating a set must arrive as a single record, not as one for each column or step.
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ("add", RecordText(changes[0], "type"));
    EXPECT_EQ("FontSet", RecordText(changes[0], "name"));
    EXPECT_EQ(id, RecordNumber(changes[0], "primary"));
    ASSERT_EQ(0u, mManager.DeleteSets({id}, false));
    ASSERT_TRUE(listener.WaitForChanges(changes));
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ("delete", RecordText(changes[0], "type"));
    EXPECT_EQ(id, RecordNumber(changes[0], "primary"));
    // A refused change posts nothing.
    EXPECT_NE(0u, mManager.RenameSet(id, "Gone"));
    // The set was deleted above, so the rename failed before it changed a row.
    EXPECT_TRUE(listener.NothingArrives());
}

TEST_F(GOrchidraSetManagerTest, ALocalTreeCopiedToAServerLibraryGoesSetBySetWithEachSetsOwnFonts)
{
    FcInstalledFontServer<FcAcceptingFontServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_FontServer);
    Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(60).GetString() + "' WHERE id = 2;");
    for (int face = 1; face <= 3; ++face)
    {
        // One font for each set: 1 goes to the top set, 2 to B and 3 to A. A copy that pairs fonts
        // with the wrong set then fails the checks by name.
        AddFaceAt(face, kLocationType_Vault);
        AddToLibrary(face, 1);
    }
    // Children are listed by id; the names would sort the other way.
    AddSet(10, 1);
    Exec("UPDATE FontSet SET name = 'Top' WHERE id = 10;");
    // The children are added in the order 12, 11, and by name A (12) comes before B (11). Only
    // sorting by id gives B first, so a mismatch between two listings would swap their fonts.
    AddSet(12, 1, 10);
    Exec("UPDATE FontSet SET name = 'A' WHERE id = 12;");
    AddSet(11, 1, 10);
    Exec("UPDATE FontSet SET name = 'B' WHERE id = 11;");
    AddToSet(1, 10);
    AddToSet(2, 11);
    AddToSet(3, 12);
    RunInTask("server-copy", [&] { EXPECT_EQ(0u, mManager.CopySetsToWorkgroup({10}, 2)); });
    // Copies get new ids, so the top copy is found by its name within library 2.
    const std::string top = std::to_string(Number("SELECT id FROM FontSet WHERE workgroup_id = 2 AND name = 'Top'"));
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontFace_id = 1 AND FontSet_id = " + top));
    EXPECT_EQ(1, Count("FontFaceSet s JOIN FontSet f ON f.id = s.FontSet_id WHERE f.name = 'B' AND "
                       "f.workgroup_id = 2 AND s.FontFace_id = 2"));
    EXPECT_EQ(1, Count("FontFaceSet s JOIN FontSet f ON f.id = s.FontSet_id WHERE f.name = 'A' AND "
                       "f.workgroup_id = 2 AND s.FontFace_id = 3"));
    EXPECT_EQ(3, Count("FontSet WHERE workgroup_id = 2 AND serverAssignedUuid != ''")) << "each set on the server";
    // Each font joins the server library once, through the set that holds it.
    EXPECT_EQ(3, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 2"));

    // The server takes the sets and refuses the fonts: the copy is taken
    // back, there and here.
    const long long setsBefore = Count("FontSet WHERE workgroup_id = 2");
    // Taken after the successful copy, so these counts include its rows and must not move.
    const long long membersBefore = Count("FontFaceSet");
    server->calls.clear();
    server->refuseFonts = GFontServerProxy::kFailedToConnect;
    // A refused copy does not fail the call; the result stays 0 and only the error report tells of
    // it.
    RunInTask("refused-copy", [&] { EXPECT_EQ(0u, mManager.CopySetsToWorkgroup({10}, 2)); });
    EXPECT_FALSE(Reports("refused-copy", "error").empty()) << "the refused copy";
    EXPECT_EQ(setsBefore, Count("FontSet WHERE workgroup_id = 2"));
    EXPECT_EQ(membersBefore, Count("FontFaceSet"));
    ASSERT_FALSE(server->calls.empty());
    // Undoing the set on the server comes last, after the fonts were refused.
    EXPECT_EQ("DeleteSet", server->calls.back());
    // Font refusal is switched off first, so that the connection alone causes the next failure.
    server->refuseFonts = 0;
    server->reachable = false;
    // An unreachable server ends the whole call with an error, unlike the refusal of a single copy
    // above.
    RunInTask("offline", [&] { EXPECT_EQ(GFontServerProxy::kFailedToConnect, mManager.CopySetsToWorkgroup({10}, 2)); });
}
