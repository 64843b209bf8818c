// Fonts removed from a server library or set against the fake server: the
// batches of "remove" operations, the fonts never named, and the fonts
// lists' ETags cleared afterwards.

#include "FcReplicationRecorder.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"

namespace
{
class GRestFontServerProxyFontRemovalTest : public FcFakeServerReplicationTest
{
protected:
    void SetUp() override
    {
        FcFakeServerReplicationTest::SetUp();
        ASSERT_EQ(0u, mLibrary.Set(mServer->AddLibrary("Shared")));
        mLib = "libraries/" + mLibrary.GetString();
        AddLibrary(1, kWorkgroupType_FontServer);
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + mLibrary.GetString() + "' WHERE id = 1");
        std::string tree;
        ASSERT_EQ(200, mServer->Apply("PUT", mLib + "/sets", R"({"children":[{"name":"A"},{"name":"B"}]})", &tree));
        for (int i = 0; i < 2; ++i)
        {
            restful_mapper::Json::Parser parser;
            parser.load(tree);
            ASSERT_EQ(0u, mSets[i].Set(JsonMember(JsonMember(parser.root(), "children").to_array()[i], "uuid").to_string()));
            AddSet(10 + i, 1);
            Exec("UPDATE FontSet SET serverAssignedUuid = '" + mSets[i].GetString() + "' WHERE id = " +
                 std::to_string(10 + i));
        }
        AddFaceParents();
        mServer->ClearRequests();
    }
    // Faces first..last of library 1 at one location.
    void AddFacesAt(int first, int last, int location)
    {
        // One transaction: a commit per row would cost a sync each.
        Exec("BEGIN;");
        for (int id = first; id <= last; ++id)
        {
            AddFaceRow(id, "Face-" + std::to_string(id), location);
            AddToLibrary(id, 1);
        }
        Exec("COMMIT;");
    }
    std::string FontIdentifier(TUInt32 faceID)
    {
        GSqliteQuery query(false);
        EXPECT_EQ(0u, GOrchidraSql::GetQueryForMetadata({faceID}, query));
        GSqliteResultset rs;
        EXPECT_EQ(0u, m_db->ExecQuery(query, rs));
        std::string identifier;
        EXPECT_EQ(0u, GOrchidraSql::GetFontIdentifierFromResultset(rs, 0, identifier));
        return identifier;
    }
    // The "remove" paths of one logged PATCH body, in order.
    static std::vector<std::string> RemovedPaths(const std::string& body)
    {
        restful_mapper::Json::Parser parser;
        parser.load(body);
        std::vector<std::string> paths;
        for (const restful_mapper::Json::Node& operation : JsonMember(parser.root(), "operations").to_array())
        {
            EXPECT_EQ("remove", JsonMember(operation, "op").to_string());
            restful_mapper::Json::Node from;
            EXPECT_FALSE(operation.find("from", from));
            paths.push_back(JsonMember(operation, "path").to_string());
        }
        return paths;
    }
    void SetFontsETags()
    {
        SetETag(mLib + "/fonts");
        for (const GUuid& set : mSets)
            SetETag(mLib + "/sets/" + set.GetString() + "/fonts");
    }
    std::vector<std::string> FontsETags()
    {
        std::vector<std::string> etags{ETag(mLib + "/fonts")};
        for (const GUuid& set : mSets)
            etags.push_back(ETag(mLib + "/sets/" + set.GetString() + "/fonts"));
        return etags;
    }

    GUuid mLibrary;
    std::string mLib;
    GUuid mSets[2];
};

GFontServerProxy::TIdVector Ids(TUInt32 first, TUInt32 last)
{
    GFontServerProxy::TIdVector ids;
    for (TUInt32 id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}
}  // namespace

TEST_F(GRestFontServerProxyFontRemovalTest, TwoHundredFiftyOneFontsLeaveALibraryInTwoPatches)
{
    AddFacesAt(1, 251, kLocationType_Vault);
    SetFontsETags();
    ASSERT_EQ(0u, mProxy->DeleteFontsFromWorkgroup(Ids(1, 251), 1));
    EXPECT_EQ((std::vector<std::string>{"PATCH " + mLib + "/fonts", "PATCH " + mLib + "/fonts"}), Log());
    const std::vector<std::string> bodies = Bodies();
    const std::vector<std::string> first = RemovedPaths(bodies[0]);
    const std::vector<std::string> second = RemovedPaths(bodies[1]);
    EXPECT_EQ(250u, first.size());
    EXPECT_EQ((std::vector<std::string>{"/" + FontIdentifier(251)}), second);
    EXPECT_EQ("/" + FontIdentifier(1), first[0]);
    // The library's list and every set's list are read in full next time.
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), FontsETags());
    for (const SFakeServerRequest& request : mServer->GetRequests())
        EXPECT_EQ(mSession->session, request.GetHeader("com-corvanta-sessionid"));
}

TEST_F(GRestFontServerProxyFontRemovalTest, FontsNeverOnTheServerAreNotNamed)
{
    AddFacesAt(1, 2, kLocationType_LeftInPlaceTemporary);
    AddFacesAt(3, 4, kLocationType_LeftInPlaceCorrupt);
    AddFacesAt(5, 5, kLocationType_LeftInPlace);
    struct SRow
    {
        const char* name;
        GFontServerProxy::TIdVector fontIDs;
        std::vector<std::string> requests;
        std::vector<std::string> etags;
    };
    const std::string old = "\"old\"";
    const SRow kRows[] = {
        {"temporary and corrupt fonts only", {1, 2, 3, 4}, {}, {"", "", ""}},
        {"left in place, twice, and an unknown id", {5, 5, 999}, {"PATCH " + mLib + "/fonts"}, {"", "", ""}},
        {"no fonts", {}, {}, {old, old, old}},
    };
    for (const SRow& row : kRows)
    {
        mServer->ClearRequests();
        SetFontsETags();
        EXPECT_EQ(0u, mProxy->DeleteFontsFromWorkgroup(row.fontIDs, 1)) << row.name;
        EXPECT_EQ(row.requests, Log()) << row.name;
        EXPECT_EQ(row.etags, FontsETags()) << row.name;
    }
    mServer->ClearRequests();
    ASSERT_EQ(0u, mProxy->DeleteFontsFromWorkgroup({5, 5}, 1));
    ASSERT_EQ(1u, Bodies().size());
    EXPECT_EQ((std::vector<std::string>{"/" + FontIdentifier(5)}), RemovedPaths(Bodies()[0]));
}

TEST_F(GRestFontServerProxyFontRemovalTest, ASetLosesItsFontsAndOnlyItsListETag)
{
    AddFacesAt(1, 3, kLocationType_Vault);
    const std::string setPath = mLib + "/sets/" + mSets[1].GetString() + "/fonts";
    SetFontsETags();
    ASSERT_EQ(0u, mProxy->DeleteFontsFromSet({3, 1}, 11, 1));
    EXPECT_EQ((std::vector<std::string>{"PATCH " + setPath}), Log());
    EXPECT_EQ((std::vector<std::string>{"/" + FontIdentifier(1), "/" + FontIdentifier(3)}), RemovedPaths(Bodies()[0]));
    EXPECT_EQ((std::vector<std::string>{"\"old\"", "\"old\"", ""}), FontsETags());

    // No fonts: nothing sent, the set's list is still read anew.
    mServer->ClearRequests();
    SetFontsETags();
    ASSERT_EQ(0u, mProxy->DeleteFontsFromSet({}, 10, 1));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ((std::vector<std::string>{"\"old\"", "", "\"old\""}), FontsETags());
}

TEST_F(GRestFontServerProxyFontRemovalTest, AFailedBatchEndsTheRemovalWithTheETagsKept)
{
    AddFacesAt(1, 251, kLocationType_Vault);
    SetFontsETags();
    SFakeServerFault fault;
    fault.method = "PATCH";
    fault.path = mLib + "/fonts";
    fault.status = 500;
    fault.times = 1;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kServerError, mProxy->DeleteFontsFromWorkgroup(Ids(1, 251), 1));
    EXPECT_EQ((std::vector<std::string>{"PATCH " + mLib + "/fonts"}), Log());
    EXPECT_EQ((std::vector<std::string>{"\"old\"", "\"old\"", "\"old\""}), FontsETags());

    // Nobody logged in: nothing is sent.
    mServer->ClearRequests();
    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->DeleteFontsFromWorkgroup(Ids(1, 2), 1));
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->DeleteFontsFromSet(Ids(1, 2), 10, 1));
    EXPECT_TRUE(Log().empty());
}
