// Smart searches against the fake server: what a new and a changed smart
// set send, the UUID and upload flag they leave, the field the server keeps
// in a rename or a new query, and deletions with their tombstones.

#include "FcReplicationRecorder.h"
#include "GFontServerLibrary.h"

namespace
{
const char* const kQuery = "<custom-find><term op=\"&lt;\">A&B</term></custom-find>";
const char* const kDate = "2026-03-04T05:06:07.089Z";

class GRestFontServerProxySmartSearchesTest : public FcFakeServerReplicationTest
{
protected:
    void AddSmartSet(int id, const std::string& name, const std::string& uuid = "", int uploaded = 0)
    {
        Exec("INSERT INTO FontSmartSet (id, name, query_terms, isLocked, is_uploaded, date_updated, "
             "serverAssignedUuid) VALUES (" +
             std::to_string(id) + ", " + Quoted(name) + ", " + Quoted(kQuery) + ", 0, " + std::to_string(uploaded) +
             ", '" + kDate + "', " + Quoted(uuid) + ");");
    }
    std::string Row(int id)
    {
        return Text("SELECT serverAssignedUuid || ':' || is_uploaded FROM FontSmartSet WHERE id = " +
                    std::to_string(id));
    }
    // The fake's copy of a smart search, as "name|query".
    std::string ServerCopy(const std::string& uuid)
    {
        const std::string json = mServer->GetResourceJSON("smartsearches/" + uuid);
        if (json.empty())
            return "{none}";
        restful_mapper::Json::Parser parser;
        parser.load(json);
        return JsonMember(parser.root(), "name").to_string() + "|" + JsonMember(parser.root(), "query").to_string();
    }
    GDateTime Date(const char* text)
    {
        GDateTime date(GDateTime::kEmptyDateTime);
        EXPECT_EQ(0u, date.SetFromISO8601String(text));
        return date;
    }
    std::string Tombstones() { return Text("SELECT COUNT(*) FROM DeletedSmartSets"); }
    SFakeServerFault Fault(const std::string& method, const std::string& path, int status)
    {
        SFakeServerFault fault;
        fault.method = method;
        fault.path = path;
        fault.status = status;
        return fault;
    }
};
}  // namespace

TEST_F(GRestFontServerProxySmartSearchesTest, ANewSmartSetIsPostedAndItsChangeIsPut)
{
    AddSmartSet(1, "Bold\tsans");
    SetETag("smartsearches");
    ASSERT_EQ(0u, mProxy->AddSmartSearch(1));
    ASSERT_EQ((std::vector<std::string>{"POST smartsearches"}), Log());
    const std::string escaped = "&lt;custom-find&gt;&lt;term op=&quot;&amp;lt;&quot;&gt;A&amp;B&lt;/term&gt;&lt;/custom-find&gt;";
    EXPECT_EQ(R"({"name":"Boldsans","query":")" + escaped + R"(","date_updated":")" + kDate + R"("})", Bodies()[0]);
    const std::string uuid = Text("SELECT serverAssignedUuid FROM FontSmartSet WHERE id = 1");
    GUuid parsed;
    ASSERT_EQ(0u, parsed.Set(uuid));
    EXPECT_EQ(parsed.GetString(), uuid);
    // The mark looked for the UUID before it was stored: still to be sent.
    EXPECT_EQ(uuid + ":0", Row(1));
    EXPECT_EQ("", ETag("smartsearches"));

    mServer->ClearRequests();
    GUuid answered;
    ASSERT_EQ(0u, mProxy->AddOrUpdateSmartSearch(1, answered));
    EXPECT_EQ(parsed, answered);
    EXPECT_EQ((std::vector<std::string>{"PUT smartsearches/" + uuid}), Log());
    EXPECT_EQ(uuid + ":1", Row(1));
    EXPECT_EQ("Boldsans|" + escaped, ServerCopy(uuid));
}

TEST_F(GRestFontServerProxySmartSearchesTest, ARenameKeepsTheServersQueryAndANewQueryItsName)
{
    std::string answer;
    ASSERT_EQ(201, mServer->Apply("POST", "smartsearches", R"({"name":"Server name","query":"server query","date_updated":null})",
                                  &answer));
    restful_mapper::Json::Parser parser;
    parser.load(answer);
    GUuid uuid;
    ASSERT_EQ(0u, uuid.Set(JsonMember(parser.root(), "uuid").to_string()));
    AddSmartSet(1, "Local", uuid.GetString());

    ASSERT_EQ(0u, mProxy->RenameSmartSearch("Renamed", uuid, Date(kDate)));
    EXPECT_EQ((std::vector<std::string>{"GET smartsearches/" + uuid.GetString(), "PUT smartsearches/" + uuid.GetString()}),
              Log());
    EXPECT_EQ(R"({"name":"Renamed","query":"server query","date_updated":")" + std::string(kDate) + R"("})",
              Bodies()[1]);
    EXPECT_EQ(uuid.GetString() + ":1", Row(1));

    Exec("UPDATE FontSmartSet SET is_uploaded = 0");
    mServer->ClearRequests();
    ASSERT_EQ(0u, mProxy->SetSmartSearchQuery("<q/>", uuid, Date(kDate)));
    EXPECT_EQ(R"({"name":"Renamed","query":"&lt;q/&gt;","date_updated":")" + std::string(kDate) + R"("})",
              Bodies()[1]);
    EXPECT_EQ("Renamed|&lt;q/&gt;", ServerCopy(uuid.GetString()));
    EXPECT_EQ(uuid.GetString() + ":1", Row(1));

    // Empty arguments never reach the server.
    mServer->ClearRequests();
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->RenameSmartSearch("", uuid, Date(kDate)));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->SetSmartSearchQuery("<q/>", GUuid::kEmptyUuid, Date(kDate)));
    GUuid none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->AddOrUpdateSmartSearch("", "<q/>", Date(kDate), none));
    EXPECT_TRUE(Log().empty());
}

TEST_F(GRestFontServerProxySmartSearchesTest, AnUnreachableServerLeavesTheRowsPendingWithoutFailing)
{
    AddSmartSet(1, "New");
    AddSmartSet(2, "Changed", TestUuid(2).GetString());
    Exec("INSERT INTO DeletedSmartSets (uuid) VALUES ('" + TestUuid(3).GetString() + "')");
    mServer->InjectFault(Fault("", "smartsearches*", 502));
    EXPECT_EQ(0u, mProxy->AddSmartSearch(1));
    EXPECT_EQ(0u, mProxy->RenameSmartSearch("Other", TestUuid(2), Date(kDate)));
    EXPECT_EQ(0u, mProxy->DeleteSmartSearch(TestUuid(3)));
    EXPECT_EQ(":0", Row(1));
    EXPECT_EQ(TestUuid(2).GetString() + ":0", Row(2));
    EXPECT_EQ("1", Tombstones());
    // Replication's own call learns of it.
    GUuid uuid;
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy->AddOrUpdateSmartSearch(2, uuid));
    EXPECT_EQ(TestUuid(2).GetString() + ":0", Row(2));
    EXPECT_EQ(4u, Log().size());
}

TEST_F(GRestFontServerProxySmartSearchesTest, ADeletionTheServerDoesNotKnowKeepsItsTombstone)
{
    std::string answer;
    ASSERT_EQ(201, mServer->Apply("POST", "smartsearches", R"({"name":"S","query":"q","date_updated":null})", &answer));
    restful_mapper::Json::Parser parser;
    parser.load(answer);
    GUuid uuid;
    ASSERT_EQ(0u, uuid.Set(JsonMember(parser.root(), "uuid").to_string()));
    Exec("INSERT INTO DeletedSmartSets (uuid) VALUES ('" + uuid.GetString() + "'), ('" + TestUuid(9).GetString() +
         "')");
    SetETag("smartsearches");

    ASSERT_EQ(0u, mProxy->DeleteSmartSearch(uuid));
    EXPECT_EQ("{none}", ServerCopy(uuid.GetString()));
    EXPECT_EQ("1", Tombstones());
    EXPECT_EQ("", ETag("smartsearches"));

    SetETag("smartsearches");
    EXPECT_EQ(0u, mProxy->DeleteSmartSearch(TestUuid(9)));
    EXPECT_EQ((std::vector<std::string>{"DELETE smartsearches/" + uuid.GetString(),
                                        "DELETE smartsearches/" + TestUuid(9).GetString()}),
              Log());
    EXPECT_EQ("1", Tombstones());
    EXPECT_EQ("\"old\"", ETag("smartsearches"));

    // Other refusals are the caller's to handle.
    mServer->InjectFault(Fault("DELETE", "smartsearches/*", 403));
    EXPECT_EQ(GFontServerProxy::kForbidden, mProxy->DeleteSmartSearch(TestUuid(9)));
    EXPECT_EQ("1", Tombstones());
}

TEST_F(GRestFontServerProxySmartSearchesTest, TheUploadMarkFindsTheFirstRowOfItsUUIDOrNone)
{
    AddSmartSet(1, "One", TestUuid(5).GetString());
    AddSmartSet(2, "Two", TestUuid(5).GetString());
    EXPECT_EQ(0u, mProxy->SetSmartSearchUploaded(TestUuid(6)));
    EXPECT_EQ(0u, mProxy->SetSmartSearchUploaded(TestUuid(5)));
    EXPECT_EQ(TestUuid(5).GetString() + ":1", Row(1));
    EXPECT_EQ(TestUuid(5).GetString() + ":0", Row(2));
    EXPECT_TRUE(Log().empty());
}
