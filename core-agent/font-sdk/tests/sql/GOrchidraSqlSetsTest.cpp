// The set tree and the fonts of sets.

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GSqliteDatabase.h"

// Runs the set functions of GOrchidraSql against a small database and checks both the returned
// status and the rows left behind. Tests seed rows with the support helpers, call the function
// through S, then read FontSet, FontFaceSet and FontFaceWorkgroup with plain SQL, so a wrong write
// shows even when the call reports 0. Output variables often start with a value the call must
// replace or must leave alone. The tree is stored twice, as parentSet_id and as a lineage path,
// and the checks on creating, moving and copying hold the two together. Fonts sit in a library
// and, separately, in its sets.
typedef GOrchidraSql S;

namespace
{
// Gives the tests two libraries of different kinds, and readers that go straight to the tables
// instead of through the functions under test.
class GOrchidraSqlSetsTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        // Tests rely on these numbers and kinds: copying into library 1 turns sets private, while
        // library 2 can hold shared sets with server permissions.
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_FontServer);
    }

    // The path names the ancestors from the root down and leaves out the set itself: "/" for a
    // top-level set, "/1/2/" for a child of 2 that lies under 1.
    std::string Lineage(unsigned int setId)
    {
        return Text("SELECT lineage FROM FontSet WHERE id = " + std::to_string(setId));
    }

    // Collects into a set, so row order does not matter and a doubled row would not show here. Use
    // Count where the number of rows matters.
    TUInt32Set Members(int setId)
    {
        TUInt32Set faces;
        for (const auto& row : Rows("SELECT FontFace_id FROM FontFaceSet WHERE FontSet_id = " +
                                    std::to_string(setId)))
            faces.insert(std::stoul(row[0]));
        return faces;
    }

    unsigned int TopLevel(const std::string& name, int library = 1, ESetType type = kSetType_Shared,
                          bool flag = false, const std::string& app = "")
    {
        unsigned int id = 0;
        // EXPECT and not ASSERT, because the fatal macros of GoogleTest return without a value and
        // cannot stand in a function that returns an id.
        EXPECT_EQ(0u, S::InsertTopLevelSetRow(m_db, library, name, type, flag, "--", GDateTime(), id,
                                              app, GUuid::kEmptyUuid, 0));
        return id;
    }

    // Takes no library, type or flag: a child gets these from its parent's row.
    unsigned int Child(unsigned int parent, const std::string& name)
    {
        unsigned int id = 0;
        EXPECT_EQ(0u, S::InsertChildSetRow(m_db, parent, name, "--", GDateTime(), id,
                                           GUuid::kEmptyUuid, 0));
        return id;
    }
};

// Lets results without a promised order be compared. It also hides duplicates, so tests that
// forbid them check the vector's size as well.
TUInt32Set AsSet(const TUInt32Vector& ids)
{
    return TUInt32Set(ids.begin(), ids.end());
}
}  // namespace

// ---- The tree ----

TEST_F(GOrchidraSqlSetsTest, ATreeCarriesItsLineagesAndInheritsFromItsParents)
{
    // Library 2 and the permission flag differ from the defaults of TopLevel, so the values found
    // on the children must have come down from this row.
    const unsigned int top = TopLevel("Top", 2, kSetType_Shared, true, "com.Example.App");
    const unsigned int child = Child(top, "Child");
    const unsigned int grand = Child(child, "Grand");
    EXPECT_EQ("/", Lineage(top));
    EXPECT_EQ("/" + std::to_string(top) + "/", Lineage(child));
    EXPECT_EQ("/" + std::to_string(top) + "/" + std::to_string(child) + "/", Lineage(grand));
    // Library, type and permission flag pass down both levels, but the application identifier
    // stays on the top set, stored in upper case. The owner is 0 as nobody is logged in.
    EXPECT_EQ((TestRows{{"{null}", "2", "1", "1", "COM.EXAMPLE.APP", "0", ""},
                        {std::to_string(top), "2", "1", "1", "", "0", ""},
                        {std::to_string(child), "2", "1", "1", "", "0", ""}}),
              Rows("SELECT parentSet_id, workgroup_id, type, isServerPermActive, appIdentifier, "
                   "user_id, serverAssignedUuid FROM FontSet ORDER BY id"));

    bool flag = false;
    ASSERT_EQ(0u, S::IsTopLevelSet(m_db, top, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::IsTopLevelSet(m_db, grand, flag));
    EXPECT_FALSE(flag);
    // The stale 99 shows that the result list is replaced, not appended to.
    TUInt32Vector ids = {99};
    ASSERT_EQ(0u, S::GetChildSetIDs(m_db, top, false, ids));
    EXPECT_EQ(TUInt32Vector{child}, ids);
    // With true the whole subtree is returned, with false just the direct children. The starting
    // set is in neither answer.
    ASSERT_EQ(0u, S::GetChildSetIDs(m_db, top, true, ids));
    EXPECT_EQ((TUInt32Set{child, grand}), AsSet(ids));
    ASSERT_EQ(0u, S::GetChildSetIDs(m_db, grand, true, ids));
    EXPECT_TRUE(ids.empty());
    ASSERT_EQ(0u, S::IsDescendantSet(m_db, top, grand, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::IsDescendantSet(m_db, grand, top, flag));
    EXPECT_FALSE(flag);
    // An unknown id is simply not a descendant, whereas asking about a set and itself is refused
    // as a bad parameter. Callers must handle that case before the call.
    ASSERT_EQ(0u, S::IsDescendantSet(m_db, top, 999, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::IsDescendantSet(m_db, top, top, flag));

    TUInt32Set ancestors = {77};
    // The recursive form climbs to the root: from the grandchild it yields child and top, without
    // the start itself, and drops the old 77.
    ASSERT_EQ(0u, S::GetUniqueParentSetIDsRecursively(m_db, {grand}, ancestors));
    EXPECT_EQ((TUInt32Set{top, child}), ancestors);
    // A top-level set has no parent and 999 has no row. Both add nothing, and the call still
    // succeeds.
    ASSERT_EQ(0u, S::GetUniqueParentSetIDs(m_db, {top, 999}, ids));
    EXPECT_TRUE(ids.empty());
    // One level up only: grand gives child and child gives top. Grand is listed twice, yet child
    // must come back once, which the size check below proves.
    ASSERT_EQ(0u, S::GetUniqueParentSetIDs(m_db, {grand, child, grand}, ids));
    EXPECT_EQ((TUInt32Set{top, child}), AsSet(ids));
    EXPECT_EQ(2u, ids.size());

    // The starting values here and below differ from the expected ones, so a call that reported 0
    // without writing its output would be caught.
    ESetType type = kSetType_Private;
    ASSERT_EQ(0u, S::GetSetType(m_db, grand, type));
    EXPECT_EQ(kSetType_Shared, type);
    EWorkgroupType library = kWorkgroupType_Unknown;
    ASSERT_EQ(0u, S::GetSetWorkgroupType(m_db, grand, library));
    EXPECT_EQ(kWorkgroupType_FontServer, library);
    unsigned int workgroup = 0;
    ASSERT_EQ(0u, S::GetWorkgroupIDFromSetID(m_db, grand, workgroup));
    EXPECT_EQ(2u, workgroup);
}

TEST_F(GOrchidraSqlSetsTest, SegmentsMatchWholeIdsOnly)
{
    // The tree is 15 > 16 > 51, with 5 on its own. Set 51 has the lineage "/15/16/", where "5/"
    // occurs but "/5/" does not, so a match needs the slash on both sides of the id.
    AddSet(5, 1);
    AddSet(15, 1);
    AddSet(16, 1, 15);
    AddSet(51, 1, 16);
    TUInt32Vector ids;
    ASSERT_EQ(0u, S::GetChildSetIDs(m_db, 5, true, ids));
    EXPECT_TRUE(ids.empty()) << "16 and 51 lie below 15, not below 5";
    ASSERT_EQ(0u, S::GetChildSetIDs(m_db, 15, true, ids));
    EXPECT_EQ((TUInt32Set{16, 51}), AsSet(ids));
    bool below = true;
    ASSERT_EQ(0u, S::IsDescendantSet(m_db, 5, 51, below));
    EXPECT_FALSE(below);
}

TEST_F(GOrchidraSqlSetsTest, NamesAndIdentifiersAreStoredExactly)
{
    // The quote, the LIKE wildcards and the SQL text must come back unchanged, which holds only if
    // the name is never read as part of the statement.
    const std::string name = "Bob's 100%_sets'); DROP TABLE FontSet; --";
    const unsigned int id = TopLevel(name, 1, kSetType_Private, false, "org.app's");
    EXPECT_EQ(name, Text("SELECT name FROM FontSet WHERE id = " + std::to_string(id)));
    EXPECT_EQ("ORG.APP'S", Text("SELECT appIdentifier FROM FontSet WHERE id = " + std::to_string(id)));
    ASSERT_EQ(0u, S::RenameSet(m_db, id, "50% 'off'"));
    EXPECT_EQ("50% 'off'", Text("SELECT name FROM FontSet WHERE id = " + std::to_string(id)));
    // Renaming a set that does not exist changes no row and still counts as success, so 0 does not
    // prove that the set was there.
    EXPECT_EQ(0u, S::RenameSet(m_db, 999, "nothing"));
    EXPECT_EQ(1, Count("FontSet"));
}

TEST_F(GOrchidraSqlSetsTest, RefusedCreationsWriteNothing)
{
    // 42 is checked at the end: none of the refused calls may touch the output id.
    unsigned int id = 42;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertTopLevelSetRow(m_db, 0, "x", kSetType_Shared, false, "", GDateTime(), id, "",
                                      GUuid::kEmptyUuid, 0));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertTopLevelSetRow(m_db, 1, "", kSetType_Shared, false, "", GDateTime(), id, "",
                                      GUuid::kEmptyUuid, 0));
    // A missing parent is reported as not found, for 0 as for an unused id, while library 0 above
    // is a bad parameter.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::InsertChildSetRow(m_db, 0, "x", "", GDateTime(), id, GUuid::kEmptyUuid, 0));
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::InsertChildSetRow(m_db, 77, "x", "", GDateTime(), id, GUuid::kEmptyUuid, 0));
    // No set 1 exists here either, but a missing set alone would give 0, so this code comes from
    // the empty name.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RenameSet(m_db, 1, ""));
    // A library that does not exist is refused by the schema.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::InsertTopLevelSetRow(m_db, 9, "x", kSetType_Shared, false, "", GDateTime(), id, "",
                                      GUuid::kEmptyUuid, 0));
    // More than one session row: the owner cannot be told, nothing is written.
    Exec("DROP TRIGGER single_session_constraint;");
    // The table normally admits one session row, hence the trigger is dropped before the second
    // login.
    LogIn(1, 1);
    LogIn(1, 2);
    EXPECT_EQ(CoreErrorCodes::kNotSupported,
              S::InsertTopLevelSetRow(m_db, 1, "x", kSetType_Shared, false, "", GDateTime(), id, "",
                                      GUuid::kEmptyUuid, 0));
    EXPECT_EQ(42u, id);
    EXPECT_EQ(0, Count("FontSet"));
}

TEST_F(GOrchidraSqlSetsTest, OwnerIsTheLoggedInUser)
{
    // The owner is read from the session at the moment of creation and is not inherited: top
    // belongs to user 7, but its child, made after the logout, gets 0.
    LogIn(1, 7);
    const unsigned int top = TopLevel("Top");
    EXPECT_EQ("7", Text("SELECT user_id FROM FontSet WHERE id = " + std::to_string(top)));
    Logout();
    EXPECT_EQ("0", Text("SELECT user_id FROM FontSet WHERE id = " + std::to_string(Child(top, "c"))));
}

TEST_F(GOrchidraSqlSetsTest, LibrariesAndUuidsOfSets)
{
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 2);
    Exec("UPDATE FontSet SET serverAssignedUuid = 'AAAA' WHERE id = 3;");
    TUInt32Vector ids = {77};
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupIDsForSets(m_db, {}, ids));
    // Not found means that no given id has a row. The list is emptied all the same, so 77 is gone.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupIDsForSets(m_db, {8, 9}, ids));
    EXPECT_TRUE(ids.empty());
    // One known id is enough for success and the unknown 9 is skipped. Sets 1 and 2 share library
    // 1, which is listed once.
    ASSERT_EQ(0u, S::GetWorkgroupIDsForSets(m_db, {1, 2, 9}, ids));
    EXPECT_EQ(TUInt32Vector{1}, ids);
    unsigned int workgroup = 5;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetWorkgroupIDFromSetID(m_db, 9, workgroup));
    ASSERT_EQ(0u, S::GetSetIdsByWorkgroupIds(m_db, {1}, ids));
    EXPECT_EQ((TUInt32Set{1, 2}), AsSet(ids));

    GUuid uuid(true);
    ASSERT_EQ(0u, S::GetSetIDsFromUuids(m_db, std::vector<GUuid>{GUuid::kEmptyUuid}, ids));
    EXPECT_EQ((TUInt32Set{1, 2}), AsSet(ids)) << "the empty UUID finds the sets the server lacks";
    // Uses the std::set overload. No match is a success with an empty list, and the ids of the
    // call before are cleared.
    ASSERT_EQ(0u, S::GetSetIDsFromUuids(m_db, std::set<GUuid>{GUuid()}, ids));
    EXPECT_TRUE(ids.empty());

    bool exists = true;
    // For this question a missing set is an answer, false with status 0. Asking for its type or
    // library instead gives not found.
    ASSERT_EQ(0u, S::DoesSetExist(m_db, 9, exists));
    EXPECT_FALSE(exists);
    ASSERT_EQ(0u, S::DoesSetExist(m_db, 3, exists));
    EXPECT_TRUE(exists);
    ESetType type = kSetType_Private;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSetType(m_db, 9, type));
    EWorkgroupType library = kWorkgroupType_Unknown;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSetWorkgroupType(m_db, 9, library));
    EXPECT_EQ(kWorkgroupType_Unknown, library);
}

TEST_F(GOrchidraSqlSetsTest, AncestorWalkEndsOnADamagedTree)
{
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 1, 2);
    // Parent links that loop: 1 under 3.
    Exec("UPDATE FontSet SET parentSet_id = 3 WHERE id = 1;");
    // The links run 3 > 2 > 1 > 3, so the climb can end only by stopping at ids it has already
    // collected. The start then appears among its own ancestors, which does not happen in a sound
    // tree.
    TUInt32Set ancestors;
    ASSERT_EQ(0u, S::GetUniqueParentSetIDsRecursively(m_db, {3}, ancestors));
    EXPECT_EQ((TUInt32Set{1, 2, 3}), ancestors);
}

// ---- Fonts in sets ----

TEST_F(GOrchidraSqlSetsTest, AddingFontsToSetsJoinsTheirLibraryFirst)
{
    AddFaces(1, 4);
    AddSet(10, 1);
    AddSet(11, 1);
    AddSet(20, 2);
    AddToLibrary(1, 1);

    // The single-font call requires the face to be in the set's library already. AddFontsToSets
    // below puts it there itself.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddFontToSet(m_db, 2, 10))
        << "the set's library does not hold face 2";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddFontToSet(m_db, 1, 99));
    ASSERT_EQ(0u, S::AddFontToSet(m_db, 1, 10));
    // Adding a face that is already a member succeeds, so callers need not check first.
    ASSERT_EQ(0u, S::AddFontToSet(m_db, 1, 10));
    EXPECT_EQ(TUInt32Set{1}, Members(10));

    // Face 1 is already in set 10 and that does not stop the call. Face 2 enters library 1 with
    // one row, although two sets of that library are named.
    ASSERT_EQ(0u, S::AddFontsToSets(m_db, {SFontAddedInfo(1), SFontAddedInfo(2)}, {10, 11}));
    EXPECT_EQ((TUInt32Set{1, 2}), Members(10));
    EXPECT_EQ((TUInt32Set{1, 2}), Members(11));
    EXPECT_EQ(1, Count("FontFaceWorkgroup WHERE FontFace_id = 2 AND FontWorkgroup_id = 1"));
    EXPECT_EQ("2", Text("SELECT fontCount FROM FontSet WHERE id = 11")) << "kept by the triggers";

    // The target sets must share one library: 10 lies in library 1 and 20 in library 2. Neither
    // this refusal nor the unknown sets may leave face 3 in a library.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, S::AddFontsToSets(m_db, {SFontAddedInfo(3)}, {10, 20}));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddFontsToSets(m_db, {SFontAddedInfo(3)}, {98, 99}));
    EXPECT_EQ(0, Count("FontFaceWorkgroup WHERE FontFace_id = 3"));
    // An empty list on either side means nothing to add and succeeds. The removing call below
    // treats the same input as a bad parameter.
    EXPECT_EQ(0u, S::AddFontsToSets(m_db, {}, {10}));
    EXPECT_EQ(0u, S::AddFontsToSets(m_db, {SFontAddedInfo(3)}, {}));
    EXPECT_EQ(0, Count("FontFaceSet WHERE FontFace_id = 3"));
    // A missing face rolls back the library rows of the call too.
    EXPECT_NE(0u, S::AddFontsToSets(m_db, {SFontAddedInfo(4), SFontAddedInfo(77)}, {20}));
    EXPECT_EQ(0, Count("FontFaceWorkgroup WHERE FontFace_id = 4"));

    // Removing takes the set rows only.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveFontsFromSets(m_db, {}, {10}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveFontsFromSets(m_db, {1}, {}));
    // Face 3 is not in the set and is passed over without an error.
    ASSERT_EQ(0u, S::RemoveFontsFromSets(m_db, {1, 3}, {10}));
    EXPECT_EQ(TUInt32Set{2}, Members(10));
    // Works on all sets of the named library at once: face 2 leaves both 10 and 11, while both
    // faces keep their library rows.
    ASSERT_EQ(0u, S::RemoveFontsFromSetsInWorkgroups(m_db, {2}, {1}));
    EXPECT_TRUE(Members(10).empty());
    EXPECT_EQ(TUInt32Set{1}, Members(11));
    EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 1"));
    AddLibrary(3, kWorkgroupType_Global);
    EXPECT_EQ(0u, S::RemoveFontsFromSetsInWorkgroups(m_db, {1}, {3})) << "a library without sets";
}

TEST_F(GOrchidraSqlSetsTest, MembershipQuestions)
{
    AddFaces(4, 9);
    AddSet(1, 1);
    AddSet(2, 1);
    AddSet(3, 2);
    AddToSet(4, 1);
    AddToSet(9, 1);
    AddToSet(4, 3);
    bool flag = false;
    ASSERT_EQ(0u, S::AreAllFontsInSet(m_db, {4, 9}, 1, flag));
    EXPECT_TRUE(flag);
    // The list must be free of duplicates: {4, 4} has two entries but one member row, and the
    // answer is false.
    ASSERT_EQ(0u, S::AreAllFontsInSet(m_db, {4, 4}, 1, flag));
    EXPECT_FALSE(flag);
    // An empty list is answered with false, not with the "all of nothing" true a caller might
    // expect.
    ASSERT_EQ(0u, S::AreAllFontsInSet(m_db, {}, 1, flag));
    EXPECT_FALSE(flag);
    ASSERT_EQ(0u, S::AreAllFontsInSet(m_db, {4, 5}, 1, flag));
    EXPECT_FALSE(flag);

    ASSERT_EQ(0u, S::IsFontInAnySets(m_db, 9, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::IsFontInAnySets(m_db, 5, flag));
    EXPECT_FALSE(flag);
    // One matching set is enough: face 4 is in set 3 but not in set 2.
    ASSERT_EQ(0u, S::IsFontInSets(m_db, 4, {2, 3}, flag));
    EXPECT_TRUE(flag);
    ASSERT_EQ(0u, S::IsFontInSets(m_db, 9, {2, 3}, flag));
    EXPECT_FALSE(flag);

    TUInt32Vector ids;
    // Face 4 is also in set 3, but that set lies in library 2 and is left out.
    ASSERT_EQ(0u, S::GetFontSetMembership(m_db, 4, 1, ids));
    EXPECT_EQ(TUInt32Vector{1}, ids);
    // A set qualifies by holding at least one of the faces, as set 3 does with face 4 alone. Set 1
    // holds both and is still listed once.
    ASSERT_EQ(0u, S::GetStaticSetIdsContainingFonts(m_db, {4, 9}, ids));
    EXPECT_EQ((TUInt32Set{1, 3}), AsSet(ids));
    EXPECT_EQ(2u, ids.size());
    ASSERT_EQ(0u, S::GetStaticSetIdsContainingFonts(m_db, {5}, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(GOrchidraSqlSetsTest, SetsInTheAncestryOfRootsHoldingFaces)
{
    // Two trees: 5 > 12 > 30 and 50 > 51. Face 1 lies in both, so the roots passed in decide which
    // of its sets are found.
    AddFaces(1, 3);
    AddSet(5, 1);
    AddSet(12, 1, 5);
    AddSet(30, 1, 12);
    AddSet(50, 1);
    AddSet(51, 1, 50);  // lineage /50/: holds 5 only as a digit
    AddToSet(1, 30);
    AddToSet(2, 30);
    AddToSet(1, 51);
    AddToSet(3, 5);
    // Set 30 is found from its grandparent, from its parent and from itself, so a root counts as
    // part of its own ancestry. It holds both faces but appears once.
    for (unsigned int root : {5u, 12u, 30u})
    {
        SCOPED_TRACE(root);
        TUInt32Vector ids = {77};
        ASSERT_EQ(0u, S::GetSetsForFontsInSetAncestry(m_db, {1, 2}, {root}, ids));
        EXPECT_EQ(TUInt32Vector{30}, ids);
    }
    TUInt32Vector ids;
    // Roots 5 and 12 overlap, so 30 is reachable through both. Set 5 is a root that holds face 3
    // directly.
    ASSERT_EQ(0u, S::GetSetsForFontsInSetAncestry(m_db, {1, 3}, {50, 5, 12}, ids));
    EXPECT_EQ((TUInt32Vector{5, 30, 51}), ids) << "each once, ascending";
    ASSERT_EQ(0u, S::GetSetsForFontsInSetAncestry(m_db, {2}, {50}, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetSetsForFontsInSetAncestry(m_db, {}, {5}, ids));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetSetsForFontsInSetAncestry(m_db, {1}, {}, ids));

    // Thousands of roots are one statement, not a chain SQLite refuses.
    TUInt32Vector roots(3000);
    // Fills in ids 1000 to 3999, which have no sets. The one useful root, 12, goes in last, so a
    // list cut short would lose the result.
    for (size_t i = 0; i < roots.size(); ++i)
        roots[i] = static_cast<TUInt32>(1000 + i);
    roots.push_back(12);
    ASSERT_EQ(0u, S::GetSetsForFontsInSetAncestry(m_db, {1}, roots, ids));
    EXPECT_EQ(TUInt32Vector{30}, ids);
}

TEST_F(GOrchidraSqlSetsTest, CopyingMembersBetweenSets)
{
    AddFaces(1, 3);
    AddSet(1, 1);
    AddSet(2, 1);
    AddSet(3, 1);
    AddToSet(1, 1);
    AddToSet(2, 1);
    ASSERT_EQ(0u, S::CopyFontsFromSetToSet(m_db, 1, 2));
    EXPECT_EQ((TUInt32Set{1, 2}), Members(2));
    AddToSet(2, 3);
    // Set 3 already holds face 2, so copying {1, 2} collides. The copy is all or nothing: face 1
    // must not stay behind, and the destination has to share no face with the source.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::CopyFontsFromSetToSet(m_db, 1, 3));
    EXPECT_EQ(TUInt32Set{2}, Members(3)) << "nothing copied";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::CopyFontsFromSetToSet(m_db, 1, 1));
}

TEST_F(GOrchidraSqlSetsTest, MissingConnectionIsRefused)
{
    GOrchidraSql::TDatabasePtr none;
    TUInt32Vector ids = {5};
    bool flag = true;
    unsigned int id = 0;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetSetIdsByWorkgroupIds(none, {1}, ids));
    EXPECT_TRUE(ids.empty()) << "cleared even without a connection";
    ids = {5};
    // Unlike the call above, this one leaves the caller's list alone when it refuses.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetChildSetIDs(none, 1, true, ids));
    EXPECT_EQ(TUInt32Vector{5}, ids);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DoesSetExist(none, 1, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertChildSetRow(none, 1, "x", "", GDateTime(), id,
                                                                  GUuid::kEmptyUuid, 0));
    // The connection is checked before the lists are. With a database the same empty lists, here
    // and for DeleteSets, would return 0.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddFontsToSets(none, {}, {}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteSets(none, {}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::MoveSetToSet(none, 1, 2));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::CopySetToWorkgroup(none, 1, 2, id));
}

// ---- Deleting, moving and copying trees ----

TEST_F(GOrchidraSqlSetsTest, DeletingSetsTakesTheirSubtreesAndLinks)
{
    // Two trees, 1 > 2 > 3 and 4 > 5, with face 1 in the lowest set of each.
    AddFaces(1, 2);
    AddToLibrary(1, 1);
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 1, 2);
    AddSet(4, 1);
    AddSet(5, 1, 4);
    AddToSet(1, 3);
    AddToSet(1, 5);
    ASSERT_EQ(0u, S::DeleteSets(m_db, {}));
    // Deleting works downwards only, so the parent 4 survives its child.
    ASSERT_EQ(0u, S::DeleteSets(m_db, {5}));
    EXPECT_EQ((TestRows{{"1"}, {"2"}, {"3"}, {"4"}}), Rows("SELECT id FROM FontSet ORDER BY id"));
    // Set 3 is already covered by the subtree of 1, and 77 does not exist. Neither overlap nor an
    // unknown id makes the call fail.
    ASSERT_EQ(0u, S::DeleteSets(m_db, {1, 3, 77}));
    EXPECT_EQ((TestRows{{"4"}}), Rows("SELECT id FROM FontSet"));
    EXPECT_EQ(0, Count("FontFaceSet"));
    EXPECT_EQ(1, Count("FontFaceWorkgroup")) << "fonts stay in the library";
}

TEST_F(GOrchidraSqlSetsTest, MovingASubtreeRewritesItsLineagesAndTakesTheDestinationsKind)
{
    // The destination is 3 > 5, shared and in library 2. The source chain 12 > 40 > 77 > 78 is
    // private and in library 1, so each rewritten column has a visibly different value.
    AddSet(3, 2, 0, kSetType_Shared);
    AddSet(5, 2, 3, kSetType_Shared, true);
    AddSet(12, 1, 0, kSetType_Private);
    AddSet(40, 1, 12, kSetType_Private);
    AddSet(77, 1, 40, kSetType_Private);
    AddSet(78, 1, 77, kSetType_Private);
    LogIn(1, 9);
    // The part of the path above the moved set is exchanged and the rest kept: for 78,
    // "/12/40/77/" loses "/12/" and gains "/3/5/", giving "/3/5/40/77/". Library, type, flag and
    // owner change on the whole subtree, not just on 40.
    ASSERT_EQ(0u, S::MoveSetToSet(m_db, 40, 5));
    EXPECT_EQ((TestRows{{"40", "5", "/3/5/", "2", "1", "1", "9"},
                        {"77", "40", "/3/5/40/", "2", "1", "1", "9"},
                        {"78", "77", "/3/5/40/77/", "2", "1", "1", "9"}}),
              Rows("SELECT id, parentSet_id, lineage, workgroup_id, type, isServerPermActive, user_id "
                   "FROM FontSet WHERE id >= 40 ORDER BY id"));
    EXPECT_EQ("/", Lineage(12));

    // Under its present parent: lineages stay, kind and owner are re-taken.
    Logout();
    // Makes 77 differ from its parent, so the move to the same place has something to restore. The
    // owner drops from 9 to 0 because nobody is logged in now.
    Exec("UPDATE FontSet SET type = 0 WHERE id = 77;");
    ASSERT_EQ(0u, S::MoveSetToSet(m_db, 77, 40));
    EXPECT_EQ("/3/5/40/77/", Lineage(78));
    EXPECT_EQ((TestRows{{"1", "0"}, {"1", "0"}}),
              Rows("SELECT type, user_id FROM FontSet WHERE id IN (77, 78)"));
}

TEST_F(GOrchidraSqlSetsTest, MovesThatWouldBreakTheTreeAreRefused)
{
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 1, 2);
    // Keeps every column of every set, so a partly done move would show even where the call
    // reports an error.
    const TestRows before = Rows("SELECT * FROM FontSet ORDER BY id");
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::MoveSetToSet(m_db, 1, 1));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::MoveSetToSet(m_db, 2, 99))
        << "a missing destination would leave the subtree without lineage or library";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::MoveSetToSet(m_db, 1, 3))
        << "a destination inside the subtree would make a cycle";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::MoveSetToSet(m_db, 1, 2));
    EXPECT_NE(0u, S::MoveSetToWorkgroup(m_db, 2, 99)) << "no library 99";
    EXPECT_EQ(before, Rows("SELECT * FROM FontSet ORDER BY id"));
    TUInt32Set ancestors;
    ASSERT_EQ(0u, S::GetUniqueParentSetIDsRecursively(m_db, {3}, ancestors));
    EXPECT_EQ((TUInt32Set{1, 2}), ancestors);
}

TEST_F(GOrchidraSqlSetsTest, MovingASetIntoALibraryMakesItTopLevelWithItsTree)
{
    AddSet(1, 1, 0, kSetType_Private);
    AddSet(2, 1, 1, kSetType_Private);
    AddSet(3, 1, 2, kSetType_Private);
    AddSet(4, 1, 3, kSetType_Private);
    AddSet(5, 1, 0, kSetType_Private);
    // Set 5 is top-level already, so only its library changes.
    ASSERT_EQ(0u, S::MoveSetToWorkgroup(m_db, 5, 2));
    EXPECT_EQ((TestRows{{"{null}", "/", "2", "0"}}),
              Rows("SELECT parentSet_id, lineage, workgroup_id, user_id FROM FontSet WHERE id = 5"));
    // Cutting 2 out from under 1 shortens the paths below it: set 3 goes from "/1/2/" to "/2/",
    // and set 4 from "/1/2/3/" to "/2/3/".
    ASSERT_EQ(0u, S::MoveSetToWorkgroup(m_db, 2, 2));
    EXPECT_EQ((TestRows{{"2", "{null}", "/", "2"}, {"3", "2", "/2/", "2"}, {"4", "3", "/2/3/", "2"}}),
              Rows("SELECT id, parentSet_id, lineage, workgroup_id FROM FontSet WHERE id IN (2, 3, 4) "
                   "ORDER BY id"));
    EXPECT_EQ("/", Lineage(1));
}

TEST_F(GOrchidraSqlSetsTest, CopyingATreeUnderASet)
{
    AddFaces(1, 4);
    for (int face = 1; face <= 3; ++face)
        AddToLibrary(face, 1);
    // The source tree is 10 with children 11 and 12, and 13 under 11: four sets, of which 12 is
    // empty. Set 20 is a destination in the same library, 30 one in the other.
    AddSet(10, 1, 0, kSetType_Private);
    AddSet(11, 1, 10, kSetType_Private);
    AddSet(12, 1, 10, kSetType_Private);
    AddSet(13, 1, 11, kSetType_Private);
    AddSet(20, 1, 0, kSetType_Private);
    AddSet(30, 2, 0, kSetType_Shared, true);
    AddToSet(1, 10);
    AddToSet(2, 11);
    AddToSet(3, 13);

    // Within the library: the copies get their sources' members, the
    // library gains nothing.
    unsigned int copy = 0;
    ASSERT_EQ(0u, S::CopySetToSet(m_db, 10, 20, copy));
    EXPECT_EQ("/20/", Lineage(copy));
    EXPECT_EQ(TUInt32Set{1}, Members(copy));
    TUInt32Vector children;
    ASSERT_EQ(0u, S::GetChildSetIDs(m_db, copy, false, children));
    ASSERT_EQ(2u, children.size());
    EXPECT_LT(children[0], children[1]) << "children copied in ascending order of their sources";
    EXPECT_EQ("Set 11", Text("SELECT name FROM FontSet WHERE id = " + std::to_string(children[0])));
    EXPECT_EQ(TUInt32Set{2}, Members(children[0]));
    // The % also matches nothing, so the copy's root with lineage "/20/" is counted with the three
    // sets below it.
    EXPECT_EQ(4, Count("FontSet WHERE lineage LIKE '/20/%'"));
    EXPECT_EQ(3, Count("FontFaceWorkgroup"));
    // Without a session the copies get "--" as creator and 0 as owner. The next copy, made while
    // user 6 is logged in, takes both from the session.
    EXPECT_EQ(0, Count("FontSet WHERE lineage LIKE '/20/%' AND (createdBy != '--' OR user_id != 0)"));

    // Into another library's set: every font of the tree joins that library
    // and the copies take the destination's kind.
    LogIn(1, 6);
    ASSERT_EQ(0u, S::CopySetToSet(m_db, 10, 30, copy));
    EXPECT_EQ(3, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 2"));
    EXPECT_EQ(4, Count("FontSet WHERE lineage LIKE '/30/%' AND workgroup_id = 2 AND type = 1 AND "
                       "isServerPermActive = 1 AND user_id = 6 AND createdBy = 'user6'"));

    // Without fonts: rows only.
    ASSERT_EQ(0u, S::CopySetToSet(m_db, 10, 20, copy, false));
    EXPECT_TRUE(Members(copy).empty());
    EXPECT_EQ(3, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 2"));

    // Under one of its own descendants: the copy is a separate tree.
    ASSERT_EQ(0u, S::CopySetToSet(m_db, 10, 13, copy));
    EXPECT_EQ("/10/11/13/", Lineage(copy));
    EXPECT_EQ(4, Count("FontSet WHERE lineage LIKE '/10/11/13/%'"));

    // Copying a set directly under itself is refused, although one of its descendants was accepted
    // just before.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::CopySetToSet(m_db, 10, 10, copy));
    const long long sets = Count("FontSet");
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::CopySetToSet(m_db, 99, 20, copy));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::CopySetToSet(m_db, 10, 99, copy))
        << "a missing destination rolls the copy back";
    EXPECT_EQ(sets, Count("FontSet"));
}

TEST_F(GOrchidraSqlSetsTest, CopyingATreeIntoALibrary)
{
    AddFaces(1, 2);
    AddToLibrary(1, 2);
    AddToLibrary(2, 2);
    // The source is shared with the permission flag on, two values that library 1 does not take
    // over.
    AddSet(30, 2, 0, kSetType_Shared, true, "COM.APP");
    AddSet(31, 2, 30, kSetType_Shared, true);
    AddToSet(1, 30);
    AddToSet(2, 31);

    unsigned int copy = 0;
    ASSERT_EQ(0u, S::CopySetToWorkgroup(m_db, 30, 1, copy));
    // The copied root becomes top-level and keeps its application identifier, while type and
    // permission flag are reset for the local personal library.
    EXPECT_EQ((TestRows{{"{null}", "/", "1", "0", "0", "COM.APP"}}),
              Rows("SELECT parentSet_id, lineage, workgroup_id, type, isServerPermActive, "
                   "appIdentifier FROM FontSet WHERE id = " + std::to_string(copy)));
    EXPECT_EQ(1, Count("FontSet WHERE parentSet_id = " + std::to_string(copy) +
                       " AND type = 0 AND isServerPermActive = 0 AND workgroup_id = 1"))
        << "a local personal library holds private sets only";
    EXPECT_EQ(2, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 1"));
    EXPECT_EQ(TUInt32Set{1}, Members(copy));

    // Another kind of library keeps the source's kind; the fonts are added
    // even when the source lies there already.
    AddLibrary(3, kWorkgroupType_Global);
    ASSERT_EQ(0u, S::CopySetToWorkgroup(m_db, 30, 3, copy));
    EXPECT_EQ(2, Count("FontSet WHERE workgroup_id = 3 AND type = 1 AND isServerPermActive = 1"));
    // Copying into the source's own library is allowed: sets 30 and 31 plus their two copies make
    // four.
    ASSERT_EQ(0u, S::CopySetToWorkgroup(m_db, 30, 2, copy));
    EXPECT_EQ(4, Count("FontSet WHERE workgroup_id = 2"));

    // A missing source is refused instead of copying whatever came last.
    const TestRows before = Rows("SELECT * FROM FontSet ORDER BY id");
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::CopySetToWorkgroup(m_db, 99, 1, copy));
    // The source exists here, so the failure comes from the destination. The comparison below
    // shows that no copied set remains after it.
    EXPECT_NE(0u, S::CopySetToWorkgroup(m_db, 30, 99, copy)) << "no library 99";
    EXPECT_EQ(before, Rows("SELECT * FROM FontSet ORDER BY id"));
}
