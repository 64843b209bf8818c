// Links of fonts to attribute values against the fake server: pending links
// in batches of PUTs, marked once the whole category went; removed links in
// batches of PATCHes with their tombstones; nothing without a shared library.

#include "FcReplicationRecorder.h"

namespace
{
// Written in the form in which it is sent, milliseconds included, so the tests can compare the
// stored text with the request body directly.
const char* const kDate = "2026-07-08T09:10:11.012Z";

class GRestFontServerProxyAttributeRelationsTest : public FcFakeServerReplicationTest
{
protected:
    void SetUp() override
    {
        FcFakeServerReplicationTest::SetUp();
        AddFaceParents();
        AddLibrary(1, kWorkgroupType_FontServer);
        // The keyword and both styles already have server UUIDs, because a link record names its
        // value by that UUID. Style 2 serves as the one read from a font file.
        Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid) VALUES (1, 'k1', '" +
             TestUuid(1).GetString() + "');"
             "INSERT INTO FontStyle (id, style, serverAssignedUuid) VALUES (1, 'Bold', '" +
             TestUuid(2).GetString() + "'), (2, 'Scanned', '" + TestUuid(3).GetString() + "');");
    }
    // Vault faces first..last of library 1, each tagged "k1" (not yet sent).
    void AddTaggedFaces(int first, int last)
    {
        // One transaction: a commit per row would cost a sync each.
        Exec("BEGIN;");
        for (int id = first; id <= last; ++id)
        {
            AddFaceRow(id, "Face-" + std::to_string(id), kLocationType_Vault);
            AddToLibrary(id, 1);
            Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id, uploaded, date_updated) VALUES (" +
                 std::to_string(id) + ", 1, 0, '" + kDate + "')");
        }
        Exec("COMMIT;");
    }
    // Counts every row with uploaded = 0, including links that an upload skips on purpose, such as
    // scanned styles.
    std::string Pending(const std::string& table)
    {
        return Text("SELECT COUNT(*) FROM " + table + " WHERE uploaded = 0");
    }
    // Gives one entry per logged request body, in the order sent, so it shows both how many
    // batches went and how the records were divided among them.
    std::vector<size_t> BatchSizes()
    {
        std::vector<size_t> sizes;
        for (const std::string& body : Bodies())
        {
            restful_mapper::Json::Parser parser;
            parser.load(body);
            sizes.push_back(JsonMember(parser.root(), "metadata_collection").to_array().size());
        }
        return sizes;
    }
};
}  // namespace

TEST_F(GRestFontServerProxyAttributeRelationsTest, TwoHundredFiftyLinksGoInThreePutsAndAreMarkedAfterTheLast)
{
    // A batch holds at most 100 links, so 250 make 100 + 100 + 50.
    AddTaggedFaces(1, 250);
    SetETag("metadata/tags/fonts");
    ASSERT_EQ(0u, mProxy->UploadAllPendingAttributeRelations());
    EXPECT_EQ((std::vector<std::string>{"PUT metadata/tags/fonts", "PUT metadata/tags/fonts",
                                        "PUT metadata/tags/fonts"}),
              Log());
    EXPECT_EQ((std::vector<size_t>{100, 100, 50}), BatchSizes());
    EXPECT_EQ("0", Pending("FontFaceKeyword"));
    // The links sent change the server's list, so the stored ETag no longer describes it and is
    // emptied.
    EXPECT_EQ("", ETag("metadata/tags/fonts"));
    // What was sent is mirrored back whole, without removing any local link.
    ASSERT_EQ(1u, mReplication->relationCalls.size());
    const FcReplicationRecorder::SRelationsCall& call = mReplication->relationCalls[0];
    EXPECT_EQ(250u, call.collection.relations.size());
    EXPECT_EQ("FontFaceKeyword", call.linkTable);
    EXPECT_EQ("FontKeyword", call.attributeTable);
    EXPECT_FALSE(call.trim);
    // Keyword links are mirrored without the scanned flag; the style links in the next test carry
    // it.
    EXPECT_FALSE(call.hasIsScanned);
    restful_mapper::Json::Parser parser;
    parser.load(Bodies()[0]);
    const restful_mapper::Json::Node first = JsonMember(parser.root(), "metadata_collection").to_array()[0];
    // The record refers to the keyword by its server UUID, not by its local id 1.
    EXPECT_EQ(TestUuid(1).GetString(), JsonMember(first, "metadata_uuid").to_string());
    EXPECT_EQ(kDate, JsonMember(first, "date_updated").to_string());
    EXPECT_FALSE(JsonMember(first, "font_identifier").to_string().empty());

    // Nothing pending: nothing sent, the ETag left alone.
    mServer->ClearRequests();
    SetETag("metadata/tags/fonts");
    ASSERT_EQ(0u, mProxy->UploadAllPendingAttributeRelations());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("\"old\"", ETag("metadata/tags/fonts"));
}

TEST_F(GRestFontServerProxyAttributeRelationsTest, StylesReadFromTheFileAreNeverSent)
{
    AddFaceRow(1, "Face-1", kLocationType_Vault);
    AddToLibrary(1, 1);
    // Both links are pending and differ in IsScanned: style 1 was set by hand, style 2 came from
    // the file.
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned, uploaded, date_updated) VALUES "
         "(1, 1, 0, 0, '" + std::string(kDate) + "'), (1, 2, 1, 0, '" + kDate + "')");
    ASSERT_EQ(0u, mProxy->UploadAllPendingAttributeRelations());
    EXPECT_EQ((std::vector<std::string>{"PUT metadata/styles/fonts"}), Log());
    EXPECT_EQ((std::vector<size_t>{1}), BatchSizes());
    // The one record sent is style 1, whose server UUID is TestUuid(2).
    EXPECT_NE(std::string::npos, Bodies()[0].find(TestUuid(2).GetString()));
    // The scanned link is skipped but not marked, so uploaded = 0 alone does not mean that a link
    // will be sent.
    EXPECT_EQ("1", Text("SELECT COUNT(*) FROM FontFaceStyle WHERE uploaded = 0 AND IsScanned = 1"));
    ASSERT_EQ(1u, mReplication->relationCalls.size());
    EXPECT_TRUE(mReplication->relationCalls[0].hasIsScanned);
}

TEST_F(GRestFontServerProxyAttributeRelationsTest, AFailureMarksNothingAndStopsTheLaterCategories)
{
    // The tags would need two batches, 100 + 50, so the log would show them if the upload went on
    // after the styles failed.
    AddTaggedFaces(1, 150);
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned, uploaded, date_updated) VALUES "
         "(1, 1, 0, 0, '" + std::string(kDate) + "')");
    SetETag("metadata/styles/fonts");
    SFakeServerFault fault;
    fault.method = "PUT";
    fault.path = "metadata/styles/fonts";
    fault.status = 500;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kServerError, mProxy->UploadAllPendingAttributeRelations());
    // Styles come before tags: the tags were not sent.
    EXPECT_EQ((std::vector<std::string>{"PUT metadata/styles/fonts"}), Log());
    EXPECT_EQ("1", Pending("FontFaceStyle"));
    EXPECT_EQ("150", Pending("FontFaceKeyword"));
    // The ETag is emptied only after a successful upload. Here the server's list did not change,
    // so the stored value still fits it.
    EXPECT_EQ("\"old\"", ETag("metadata/styles/fonts"));

    // A mirror that fails after the PUTs leaves the links pending too.
    mServer->ClearFaults();
    mServer->ClearRequests();
    // The fault is gone and the PUT succeeds, but replication now reports an error. That error is
    // returned as it is.
    mReplication->relationsResult = CoreErrorCodes::kError;
    EXPECT_EQ(CoreErrorCodes::kError, mProxy->UploadAllPendingAttributeRelations());
    // Links are marked after both the PUTs and the mirror have succeeded. Marking them earlier
    // would keep the next run from picking up links that were not mirrored.
    EXPECT_EQ("1", Pending("FontFaceStyle"));
}

TEST_F(GRestFontServerProxyAttributeRelationsTest, RemovedLinksGoInBatchesAndTheirTombstonesAfterTheLast)
{
    AddFaceRow(1, "Face-1", kLocationType_Vault);
    AddToLibrary(1, 1);
    // One more than a batch holds, so the tags need a second PATCH with a single record.
    for (int n = 1; n <= 101; ++n)
        Exec("INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('F" + std::to_string(n) +
             "', '" + TestUuid(n).GetString() + "', '" + kDate + "')");
    Exec("INSERT INTO DeletedFontFaceFoundry (font_identifier, uuid, date_updated) VALUES ('G', '" +
         TestUuid(500).GetString() + "', '" + kDate + "')");
    SetETag("metadata/tags/fonts");
    ASSERT_EQ(0u, mProxy->DeleteAllAttributeRelationsPendingDeletion());
    // The foundry goes first although its tombstone was inserted last: the order is that of the
    // categories, not of the rows.
    EXPECT_EQ((std::vector<std::string>{"PATCH metadata/foundries/fonts", "PATCH metadata/tags/fonts",
                                        "PATCH metadata/tags/fonts"}),
              Log());
    EXPECT_EQ((std::vector<size_t>{1, 100, 1}), BatchSizes());
    // Compares the whole text, so the names of the fields and their order are fixed here as well
    // as their values.
    EXPECT_EQ(R"({"metadata_collection":[{"metadata_uuid":")" + TestUuid(500).GetString() +
                  R"(","font_identifier":"G","date_updated":")" + kDate + R"("}]})",
              Bodies()[0]);
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM DeletedFontFaceTag"));
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM DeletedFontFaceFoundry"));
    // Removals make no list stale of their own.
    EXPECT_EQ("\"old\"", ETag("metadata/tags/fonts"));

    // A refused batch keeps every tombstone of its category.
    mServer->ClearRequests();
    for (int n = 1; n <= 101; ++n)
        Exec("INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('F" + std::to_string(n) +
             "', '" + TestUuid(n).GetString() + "', '" + kDate + "')");
    SFakeServerFault fault;
    fault.method = "PATCH";
    fault.path = "metadata/tags/fonts";
    fault.status = 403;
    // The fault answers one request only, the first batch of 100. The second batch would be
    // accepted if it were sent, so it is the first refusal that has to keep all 101 tombstones,
    // including the one that belongs to the second batch.
    fault.times = 1;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kForbidden, mProxy->DeleteAllAttributeRelationsPendingDeletion());
    EXPECT_EQ("101", Text("SELECT COUNT(*) FROM DeletedFontFaceTag"));
}

TEST_F(GRestFontServerProxyAttributeRelationsTest, WithoutASharedLibraryNothingIsReadOrSent)
{
    AddTaggedFaces(1, 3);
    // The statement has no WHERE clause, so every library changes its type and no font server
    // library is left.
    Exec("UPDATE FontWorkgroup SET type = '3'");
    Exec("INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES ('F', '" +
         TestUuid(1).GetString() + "', '" + kDate + "')");
    // Having no shared library is not an error: both calls return 0, and the links and the
    // tombstone stay for a later run.
    ASSERT_EQ(0u, mProxy->UploadAllPendingAttributeRelations());
    ASSERT_EQ(0u, mProxy->DeleteAllAttributeRelationsPendingDeletion());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("3", Pending("FontFaceKeyword"));
    EXPECT_EQ("1", Text("SELECT COUNT(*) FROM DeletedFontFaceTag"));
    EXPECT_TRUE(mReplication->relationCalls.empty());
}
