// Moving fonts within a library: the whole decision table, the server
// stage first for server libraries, and the final reports.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GErrorCodeRegistry.h"
#include "GOrchidraFontManager.h"

// Runs GOrchidraFontManager::MoveFonts as a task against a small database of four libraries and
// checks the return code, the task reports and the set memberships left behind. A fake server logs
// the remote calls in order, and a manager subclass logs the sets and faces handed over for
// settling, so neither needs a real service. The fixture seeds the same libraries, sets and faces
// for each test. The tests then read the rows back with SQL, and several steps build on the
// memberships left by the move before them.
typedef GOrchidraFontManager F;

namespace
{
class MoveServer : public FcFakeFontServer
{
public:
    TUInt32 DeleteFontsFromSet(const TIdVector& fontIDs, TUInt32 setID, TUInt32) override
    {
        // Logs the set and the number of fonts, so a test can compare the whole list and thereby
        // the order of the calls. Returning 0 lets the move go on to its next stage.
        calls.push_back("DeleteFontsFromSet " + std::to_string(setID) + " x" + std::to_string(fontIDs.size()));
        return 0;
    }
    TUInt32 AddFontsToSets(const TIdVector& setIDs, const TIdVector& fontIDs, TUInt32) override
    {
        // Logs just the first destination set; at(0) throws if the list is empty, so a call
        // without a set would show up as a failed test.
        calls.push_back("AddFontsToSets " + std::to_string(setIDs.at(0)) + " x" + std::to_string(fontIDs.size()));
        return 0;
    }
};

class SettlingFontManager : public GOrchidraFontManager
{
public:
    TUInt32 ProcessFontsFromServerPermActiveSetChanges(const std::set<TUInt32>& sets,
                                                       const std::set<TUInt32>& removed) override
    {
        // Keeps both arguments of each call in order. The first holds ids of sets, the second ids
        // of faces, as the expectations of the last test show.
        settled.emplace_back(sets, removed);
        return 0;
    }
    std::vector<std::pair<std::set<TUInt32>, std::set<TUInt32>>> settled;
};

class GOrchidraFontManagerMoveTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        // Libraries 1 and 2 are local, while 10 and 11 are of server kinds. A move inside 10 or 11
        // also has to go through the server.
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_LocalPersonal);
        AddLibrary(10, kWorkgroupType_FontServer);
        AddLibrary(11, kWorkgroupType_Cohortia);
        // Sets 1 to 3 belong to library 1 and set 4 to library 2, so 1 to 3 is a move within a
        // library and 1 to 4 one across libraries.
        for (int set : {1, 2, 3})
            AddSet(set, 1);
        AddSet(4, 2);
        AddSet(11, 10);
        AddSet(12, 10);
        AddSet(21, 11);
        AddSet(22, 11);
        for (int face = 1; face <= 6; ++face)
            AddFaceAt(face, kLocationType_Vault);
        for (int face : {1, 2, 3})
            AddToLibrary(face, 1);
        AddToLibrary(4, 2);
        AddToLibrary(5, 10);
        AddToLibrary(6, 11);
        // Face 1 is in set 1, faces 2 and 3 are in set 2, and set 3 starts empty. Face 4 is in
        // library 2 but in no set.
        AddToSet(1, 1);
        AddToSet(2, 2);
        AddToSet(3, 2);
        AddToSet(5, 11);
        AddToSet(6, 21);
    }
    // "face:set" of every set membership.
    std::vector<std::string> Members()
    {
        std::vector<std::string> out;
        // Sorting by face and then set gives a fixed order, so the tests can compare whole
        // vectors.
        for (const auto& row : Rows("SELECT FontFace_id, FontSet_id FROM FontFaceSet ORDER BY 1, 2"))
            out.push_back(row[0] + ":" + row[1]);
        return out;
    }

    FcInstalledFontServer<MoveServer> mServer;
    FcTaskRunner mRunner;
    std::vector<FcTaskReport> mReports;
    SettlingFontManager mManager;
};
}  // namespace

TEST_F(GOrchidraFontManagerMoveTest, OnlyMovesIntoAnotherSetOfTheSameLibraryGoThrough)
{
    // Taken before the refused moves, to show afterwards that none of them changed a membership.
    const std::vector<std::string> before = Members();
    const TUInt32 set = kContainerType_set;
    const TUInt32 library = kContainerType_workgroup;
    const struct
    {
        const char* what;
        std::vector<TUInt32> fonts, sources;
        TUInt32 srcType, dest, destType, code;
    } kRefused[] = {
        {"set to itself", {1}, {1}, set, 1, set, F::kInvalidMove},
        {"set to a set of another library", {1}, {1}, set, 4, set, F::kInvalidMove},
        {"sets to their library", {1}, {1}, set, 1, library, F::kInvalidMove},
        {"sets to another library", {1}, {1}, set, 2, library, F::kInvalidMove},
        {"library to a set of another library", {1}, {1}, library, 4, set, F::kInvalidMove},
        {"library to itself", {1}, {1}, library, 1, library, F::kInvalidMove},
        {"library to another library", {1}, {1}, library, 2, library, F::kInvalidMove},
        {"two libraries", {1}, {1, 2}, library, 3, set, F::kInvalidMove},
        {"sets of two libraries", {1}, {1, 4}, set, 3, set, F::kInvalidMove},
        {"a font in no source", {1, 2}, {1}, set, 3, set, F::kFontNotInSourceContainer},
        {"a missing source set", {1}, {99}, set, 3, set, F::kSrcContainerDoesNotExist},
        {"a missing source library", {1}, {99}, library, 3, set, F::kSrcContainerDoesNotExist},
        {"a missing destination set", {1}, {1}, set, 99, set, F::kDestContainerDoesNotExist},
        {"no sources", {1}, {}, set, 3, set, F::kInvalidMove},
        {"a container type that is neither", {1}, {1}, set, 3, 7, CoreErrorCodes::kInvalidParam},
        {"a server library while offline", {5}, {11}, set, 12, set, GFontServerProxy::kFailedToConnect},
    };
    for (const auto& c : kRefused)
    {
        SCOPED_TRACE(c.what);
        // Each row runs as a task of its own on the same database. A refusal that wrote something
        // would also disturb the rows after it.
        EXPECT_EQ(c.code, mRunner.Run(m_db, [&] { return mManager.MoveFonts(c.fonts, c.sources, c.srcType, c.dest,
                                                                            c.destType); }, mReports));
        // A refused move reports its start, one error with the name of the code, and a closing
        // 0/0, where a successful one closes with 3/3.
        EXPECT_EQ((std::vector<std::string>{"1/0", "error " + GetNameForErrorCode(c.code), "0/0"}),
                  FcTaskRunner::Summary(mReports));
        EXPECT_EQ("An error occurred while moving fonts", mReports[1].Text("errorString"));
    }
    EXPECT_EQ(before, Members());
    // Covers the offline row too: faces in library 10 are refused with kFailedToConnect before a
    // delete or an add is sent.
    EXPECT_TRUE(mServer->calls.empty());

    // From two sets into a third: out of both, into the destination.
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.MoveFonts({1, 2}, {1, 2}, set, 3, set); }, mReports));
    EXPECT_EQ((std::vector<std::string>{"1/0", "3/3"}), FcTaskRunner::Summary(mReports));
    // 1:1 and 2:2 have become 1:3 and 2:3. Face 3 was not in the list, so 3:2 stays although set 2
    // was a source.
    EXPECT_EQ((std::vector<std::string>{"1:3", "2:3", "3:2", "5:11", "6:21"}), Members());
    // From the library into a set: the fonts keep their other sets.
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.MoveFonts({3}, {1}, library, 1, set); }, mReports));
    // With a library as the source there is no set to leave: 3:1 is new and 3:2 remains.
    EXPECT_EQ((std::vector<std::string>{"1:3", "2:3", "3:1", "3:2", "5:11", "6:21"}), Members());
    // Moving between sets leaves library membership alone, so faces 1 to 3 all still belong to
    // library 1.
    EXPECT_EQ(3, Count("FontFaceWorkgroup WHERE FontWorkgroup_id = 1"));
    EXPECT_TRUE(mManager.settled.empty()) << "no server-permanent set involved";
}

TEST_F(GOrchidraFontManagerMoveTest, ServerLibrariesHearOfTheMoveFirst)
{
    mServer->SetIsOnline(true);
    // Type 0 is treated as a set on both sides here: face 5 goes from set 11 to set 12.
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.MoveFonts({5}, {11}, 0, 12, 0); }, mReports));
    EXPECT_EQ((std::vector<std::string>{"DeleteFontsFromSet 11 x1", "AddFontsToSets 12 x1"}), mServer->calls)
        << "a font-server library makes no permission check";

    // A read-only team library refuses before anything changes.
    SWorkgroupPermissions readOnly;
    readOnly.isReadOnly = true;
    mServer->libraryPermissions[11] = readOnly;
    mServer->calls.clear();
    EXPECT_EQ(GPermissionGate::kRestrictedWorkgroup,
              mRunner.Run(m_db, [&] { return mManager.MoveFonts({6}, {21}, 0, 22, 0); }, mReports));
    // The permission query is the whole log, so the refusal came before the delete and the add.
    EXPECT_EQ((std::vector<std::string>{"GetLibraryPermissions"}), mServer->calls);
    // This refusal closes with 3/3, unlike the 0/0 of the refusals in the table above.
    EXPECT_EQ("3/3", mReports.back().Progress());
    // The local row is still there as well: face 6 did not leave set 21.
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontFace_id = 6 AND FontSet_id = 21"));
}

TEST_F(GOrchidraFontManagerMoveTest, ServerPermanentSetsAreSettledAfterTheCommit)
{
    // Makes set 3 the one server-permanent set, so the first move enters such a set and the second
    // leaves it.
    Exec("UPDATE FontSet SET isServerPermActive = 1 WHERE id = 3;");
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.MoveFonts({1}, {1}, 0, 3, 0); }, mReports));
    ASSERT_EQ(1u, mManager.settled.size());
    // Entering passes the id of the destination set and no faces.
    EXPECT_EQ((std::set<TUInt32>{3}), mManager.settled[0].first);
    EXPECT_TRUE(mManager.settled[0].second.empty());
    ASSERT_EQ(0u, mRunner.Run(m_db, [&] { return mManager.MoveFonts({1}, {3}, 0, 2, 0); }, mReports));
    ASSERT_EQ(2u, mManager.settled.size());
    // Leaving is the reverse: no set is passed, as set 2 is an ordinary one, and face 1 is named
    // as removed.
    EXPECT_TRUE(mManager.settled[1].first.empty());
    EXPECT_EQ((std::set<TUInt32>{1}), mManager.settled[1].second) << "the moved fonts left a server-permanent set";
}
