// Adding local fonts to server libraries and sets by local ids, against the
// fake server: which server list each entry point reaches, which fonts it
// collects, what it refuses, and which stored ETags it empties.

#include <algorithm>
#include <functional>

#include "FcFontUploadFixture.h"

namespace
{
class GRestFontServerProxyAddFontsTest : public FcFontUploadTest
{
protected:
    // A key with no row reads as "-", so an emptied ETag, which reads as "", can be told from one
    // that was not stored at all.
    std::string ETag(const std::string& key)
    {
        return Text("SELECT ifnull((SELECT value FROM ReplicationETags WHERE key = " + Quoted(key) + "), '-')");
    }
    // The result is sorted, so the faces may be passed in any order and still compare equal to the
    // list the fake server returns.
    std::vector<std::string> Identifiers(const std::vector<int>& faces)
    {
        std::vector<std::string> identifiers;
        for (int face : faces)
            identifiers.push_back(FontIdentifier(face));
        std::sort(identifiers.begin(), identifiers.end());
        return identifiers;
    }
};
}  // namespace

TEST_F(GRestFontServerProxyAddFontsTest, ALibraryWithoutServerUUIDIsRefusedEvenWithNoFonts)
{
    // Library 1 has no server UUID yet, so an empty UUID argument leaves the call no server
    // library to address. The check comes before the look at the font list, which is why even an
    // empty list is refused.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->AddFontsToWorkgroup({}, 1, GUuid::kEmptyUuid));
    AddUploadableFaces(1, 2);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->AddFontsToWorkgroup({1, 2}, 1, GUuid::kEmptyUuid));
    const GUuid library = ShareLibrary();
    // Once the library is shared, the same empty UUID is accepted, because the local id 1 now
    // leads to the server's UUID. With no fonts the call succeeds without sending a request or
    // pausing replication.
    EXPECT_EQ(0u, mProxy->AddFontsToWorkgroup({}, 1, GUuid::kEmptyUuid));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(0, mReplication->pauses);
}

TEST_F(GRestFontServerProxyAddFontsTest, AUserAddClearsTheTouchedETagsAndReplicationsLeavesThem)
{
    AddUploadableFaces(1, 4);
    const GUuid library = ShareLibrary();
    const GUuid set = ShareSet(library, 20);
    for (int face = 1; face <= 4; ++face)
        AddToSet(face, 20);
    const std::string libraryFonts = "libraries/" + library.GetString() + "/fonts";
    const std::string setFonts = "libraries/" + library.GetString() + "/sets/" + set.GetString() + "/fonts";
    const std::string relations = "metadata/tags/fonts";
    // Runs before each case, since the case before it may have emptied some of the three ETags.
    const auto seed = [&] {
        for (const std::string& key : {libraryFonts, setFonts, relations})
            ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, key, "\"seen\""));
    };

    struct SCase
    {
        const char* name;
        // The call is wrapped so that it runs only after the ETags were seeded for its case, not
        // while the table is built.
        std::function<TUInt32()> add;
        // Whether each ETag is emptied: library fonts, set fonts, relations.
        bool library;
        bool set;
        bool relations;
    };
    // Each case adds a different face, 1 to 4, so an upload by one case cannot hide that a later
    // one sent nothing. The first argument of AddFonts is the only difference in kind between the
    // first two cases: with true all three ETags survive, with false both font lists are emptied.
    const SCase kCases[] = {
        {"from replication", [&] { return mProxy->AddFonts(true, {1}, 1, library, 20, set); }, false, false, false},
        {"by the user", [&] { return mProxy->AddFonts(false, {2}, 1, library, 20, set); }, true, true, false},
        {"to the library", [&] { return mProxy->AddFontsToWorkgroup({3}, 1, GUuid::kEmptyUuid); }, true, false,
         true},
        {"to the set", [&] { return mProxy->AddFontsToSet(20, {4}); }, true, true, false},
    };
    for (const SCase& c : kCases)
    {
        seed();
        ASSERT_EQ(0u, c.add()) << c.name;
        EXPECT_EQ(c.library ? "" : "\"seen\"", ETag(libraryFonts)) << c.name;
        EXPECT_EQ(c.set ? "" : "\"seen\"", ETag(setFonts)) << c.name;
        EXPECT_EQ(c.relations ? "" : "\"seen\"", ETag(relations)) << c.name;
    }
    // Face 3 went through the library entry point. It is therefore marked for the library but not
    // for set 20, although it is a local member of that set.
    EXPECT_EQ(Range(1, 4), UploadedInLibrary());
    EXPECT_EQ((std::vector<int>{1, 2, 4}), UploadedInSet(20));
    EXPECT_EQ(Identifiers({1, 2, 4}), mServer->GetSetFontIdentifiers(library.GetString(), set.GetString()));
    // Four adds give three pauses, so one of them ran without pausing. Each pause has its restart.
    EXPECT_EQ(3, mReplication->pauses);
    EXPECT_EQ(3, mReplication->restarts);
}

TEST_F(GRestFontServerProxyAddFontsTest, ContainersSendTheFontsTheyCollectToTheOneServerList)
{
    // Library 1 holds faces 1-6: 4 left in place, 5 temporary, 6 corrupt.
    // Set 20 (on the server) has child 21 (not on the server).
    AddUploadableFaces(1, 6);
    Exec("UPDATE FontFace SET fontLocation = '2' WHERE id = 4;"
         "UPDATE FontFace SET fontLocation = '3' WHERE id = 5;"
         "UPDATE FontFace SET fontLocation = '12' WHERE id = 6;");
    const GUuid library = ShareLibrary();
    const GUuid set = ShareSet(library, 20);
    // The child gets a local row only, while set 20 was shared and has a server UUID.
    AddSet(21, 1, 20);
    AddToSet(1, 20);
    for (int face : {2, 4, 5})
        AddToSet(face, 21);

    // The subtree's fonts go to set 20 alone; left-in-place fonts are
    // collected but not described, temporary ones not even collected.
    ASSERT_EQ(0u, mProxy->AddFontsFromSet(20, 1));
    // Face 2 is a member of child 21 only, yet it arrives in the server's set 20, because the
    // subtree is flattened into the set that was named.
    EXPECT_EQ(Identifiers({1, 2}), mServer->GetSetFontIdentifiers(library.GetString(), set.GetString()));
    // Only face 1 has a local membership in set 20 to mark. Face 2 is marked for the library
    // alone.
    EXPECT_EQ((std::vector<int>{1}), UploadedInSet(20));
    EXPECT_EQ((std::vector<int>{1, 2}), UploadedInLibrary());

    // A set the server does not know yet: its fonts reach the library only.
    mServer->ClearRequests();
    AddUploadableFaces(7, 7);
    AddToSet(7, 21);
    ASSERT_EQ(0u, mProxy->AddFontsToSet(21, {7}, 1, library));
    // rfind with position 0 is a prefix test. Uploads and the library's font list are the only
    // requests let through, so a PUT to any set's list fails here.
    for (const std::string& line : Log())
        EXPECT_TRUE(line.rfind("PUT upload/", 0) == 0 || line == "PUT libraries/" + library.GetString() + "/fonts")
            << line;
    EXPECT_TRUE(UploadedInSet(21).empty());
    EXPECT_EQ((std::vector<int>{1, 2, 7}), UploadedInLibrary());

    // The whole library also picks up face 3, which is in no set. Faces 4, 5 and 6 stay out of the
    // server's list and unmarked.
    ASSERT_EQ(0u, mProxy->AddFontsFromWorkgroup(1, library));
    EXPECT_EQ(Identifiers({1, 2, 3, 7}), mServer->GetLibraryFontIdentifiers(library.GetString()));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 7}), UploadedInLibrary());
}

TEST_F(GRestFontServerProxyAddFontsTest, AddingToSeveralSetsStopsAtTheFirstThatFails)
{
    AddUploadableFaces(1, 2);
    const GUuid library = ShareLibrary();
    const GUuid first = ShareSet(library, 20);
    const GUuid second = ShareSet(library, 21);
    const GUuid third = ShareSet(library, 22);
    for (int set : {20, 21, 22})
        for (int face : {1, 2})
            AddToSet(face, set);
    // Only the second set's font list fails. The uploads and the other lists still work, so what
    // the third set lacks is due to the stop and not to the fault.
    SFakeServerFault fault;
    fault.method = "PUT";
    fault.path = "libraries/" + library.GetString() + "/sets/" + second.GetString() + "/fonts";
    fault.status = 500;
    mServer->InjectFault(fault);

    // The face ids are unsorted and 2 appears twice, yet set 20 ends up with each font once.
    EXPECT_EQ(GFontServerProxy::kServerError, mProxy->AddFontsToSets({20, 21, 22}, {2, 1, 2}, 1));
    // The set finished before the failure keeps its fonts and its marks; nothing is rolled back.
    EXPECT_EQ(Identifiers({1, 2}), mServer->GetSetFontIdentifiers(library.GetString(), first.GetString()));
    EXPECT_TRUE(mServer->GetSetFontIdentifiers(library.GetString(), second.GetString()).empty());
    EXPECT_TRUE(mServer->GetSetFontIdentifiers(library.GetString(), third.GetString()).empty());
    EXPECT_EQ((std::vector<int>{1, 2}), UploadedInSet(20));
    EXPECT_TRUE(UploadedInSet(21).empty());
    EXPECT_TRUE(UploadedInSet(22).empty());
    // Holds on the failing path too: an early return must not leave replication paused.
    EXPECT_EQ(mReplication->pauses, mReplication->restarts);
}
