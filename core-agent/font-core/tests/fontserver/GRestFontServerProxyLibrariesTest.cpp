// The local rows of server libraries: what becoming and leaving a server
// library changes, and the lookup of a library's server UUID.

#include "FcFontServerTestSupport.h"

namespace
{
// Fixture whose State string joins the library row, its sets' UUIDs and the upload flags, so one
// comparison covers everything a library change touches.
class GRestFontServerProxyLibrariesTest : public FcFontServerTest
{
protected:
    // Library 4 on the server with sets 40 and its child 41, faces 1 and 2
    // in the library and in both sets, every link uploaded.
    void MakeServerLibrary()
    {
        AddLibrary(4, kWorkgroupType_FontServer);
        AddSet(40, 4);
        AddSet(41, 4, 40);
        AddFaces(1, 2);
        for (int face : {1, 2})
        {
            // The two library links and four set links made here are the 2+4 that State reports
            // while they are marked as uploaded.
            AddToLibrary(face, 4);
            AddToSet(face, 40);
            AddToSet(face, 41);
        }
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(4).GetString() + "' WHERE id = 4;"
             "UPDATE FontSet SET serverAssignedUuid = '" + TestUuid(40).GetString() + "' WHERE id = 40;"
             "UPDATE FontSet SET serverAssignedUuid = '" + TestUuid(41).GetString() + "' WHERE id = 41;"
             "UPDATE FontFaceWorkgroup SET uploaded = 1; UPDATE FontFaceSet SET uploaded = 1;");
    }
    std::string State()
    {
        // After leaving the server this reads "3: sets=, links=0+0": type 3, no library UUID, a
        // lone comma between two emptied set UUIDs, and both sums at zero. The sums run over the
        // whole link tables, so they describe library 4 only while no other library holds fonts.
        return Text("SELECT type || ':' || serverAssignedUuid FROM FontWorkgroup WHERE id = 4") + " sets=" +
               Text("SELECT group_concat(serverAssignedUuid, ',') FROM (SELECT serverAssignedUuid FROM FontSet "
                    "WHERE workgroup_id = 4 ORDER BY id)") +
               " links=" + Text("SELECT SUM(uploaded) FROM FontFaceWorkgroup") + "+" +
               Text("SELECT SUM(uploaded) FROM FontFaceSet");
    }
};
}  // namespace

TEST_F(GRestFontServerProxyLibrariesTest, LeavingTheServerForgetsUUIDsAndUploads)
{
    MakeServerLibrary();
    const std::string uuid4 = TestUuid(4).GetString();
    EXPECT_EQ("10:" + uuid4 + " sets=" + TestUuid(40).GetString() + "," + TestUuid(41).GetString() + " links=2+4",
              State());
    ASSERT_EQ(0u, mProxy->UpdateWorkgroup(4, GUuid::kEmptyUuid, kWorkgroupType_LocalPersonal));
    EXPECT_EQ("3: sets=, links=0+0", State());
}

TEST_F(GRestFontServerProxyLibrariesTest, BecomingAServerLibraryKeepsTheSetsAndUploads)
{
    MakeServerLibrary();
    // Changed by SQL, the library turns local while its sets and links keep their marks, which
    // UpdateWorkgroup to a local type would have cleared.
    Exec("UPDATE FontWorkgroup SET type = 3, serverAssignedUuid = '' WHERE id = 4;");
    ASSERT_EQ(0u, mProxy->UpdateWorkgroup(4, TestUuid(9), kWorkgroupType_FontServer));
    EXPECT_EQ("10:" + TestUuid(9).GetString() + " sets=" + TestUuid(40).GetString() + "," +
                  TestUuid(41).GetString() + " links=2+4",
              State());
}

TEST_F(GRestFontServerProxyLibrariesTest, AFailingStepChangesNothing)
{
    MakeServerLibrary();
    const std::string before = State();
    // The last step, the sets' font links, fails.
    Exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON FontFaceSet BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // RAISE(ABORT) undoes just the refused statement, so the earlier steps are undone only if they
    // share a transaction with it.
    EXPECT_NE(0u, mProxy->UpdateWorkgroup(4, GUuid::kEmptyUuid, kWorkgroupType_LocalPersonal));
    EXPECT_EQ(before, State());
}

TEST_F(GRestFontServerProxyLibrariesTest, TheServerUUIDOfALibrary)
{
    MakeServerLibrary();
    AddLibrary(5, kWorkgroupType_LocalPersonal);
    // A start value that is not empty shows that the lookup clears its output for a library
    // without a server UUID.
    GUuid uuid = TestUuid(77);
    ASSERT_EQ(0u, mProxy->GetLibraryUUID(4, uuid));
    EXPECT_EQ(TestUuid(4), uuid);
    ASSERT_EQ(0u, mProxy->GetLibraryUUID(5, uuid));
    EXPECT_TRUE(uuid.empty());
    uuid = TestUuid(77);
    // Id 0 succeeds with an empty UUID, while id 99, which has no row, gives kNotFound.
    ASSERT_EQ(0u, mProxy->GetLibraryUUID(0, uuid));
    EXPECT_TRUE(uuid.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, mProxy->GetLibraryUUID(99, uuid));
}
