// Attribute values against the fake server: pending values in batches, each
// answer handed to replication and its rows marked; single values; and
// deletions with their tombstones.

#include "FcReplicationRecorder.h"

namespace
{
// Requests carry this text unchanged, so bodies are compared with it as a string.
const char* const kDate = "2026-05-06T07:08:09.010Z";

class GRestFontServerProxyAttributesTest : public FcFakeServerReplicationTest
{
protected:
    // Odd ids are locked and even ones are not, since isLocked is id % 2: style 1 gives 1 and
    // style 2 gives 0. No server UUID is stored, so these values are new to the server. The single
    // transaction avoids a commit for each row.
    void AddStyles(int first, int last)
    {
        Exec("BEGIN;");
        for (int id = first; id <= last; ++id)
            Exec("INSERT INTO FontStyle (id, style, isLocked, uploaded, date_updated) VALUES (" + std::to_string(id) +
                 ", 'Style " + std::to_string(id) + "', " + std::to_string(id % 2) + ", 0, '" + kDate + "')");
        Exec("COMMIT;");
    }
    std::string Pending(const std::string& table)
    {
        return Text("SELECT COUNT(*) FROM " + table + " WHERE uploaded = 0");
    }
    // The records of each logged body's "metadata_collection".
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
    // Rows go in by ascending n. The tests use different numbers for different tables, so a UUID
    // belongs to one category only.
    void AddTombstones(const std::string& table, int first, int last)
    {
        for (int n = first; n <= last; ++n)
            Exec("INSERT INTO " + table + " (uuid, date_updated) VALUES ('" + TestUuid(n).GetString() + "', '" +
                 kDate + "')");
    }
};
}  // namespace

TEST_F(GRestFontServerProxyAttributesTest, TwoHundredThirtyStylesGoInThreePutsEachAppliedAndMarked)
{
    // With 100 values to a batch, 230 make 100 + 100 + 30.
    AddStyles(1, 230);
    SetETag("metadata/styles");
    // Replication sees each answer while the rows of later batches still wait.
    std::vector<std::string> pendingAtEachAnswer;
    // Runs inside the mirror call for each answer, so the count it takes shows what was marked by
    // then. Returning 0 lets the upload go on.
    mReplication->attributesHook = [&](const FcReplicationRecorder::SAttributesCall&) {
        pendingAtEachAnswer.push_back(Pending("FontStyle"));
        return 0u;
    };
    ASSERT_EQ(0u, mProxy->UploadPendingAttributes(GFontServerAttribute::kStyleCategory, "FontStyle", "style", true));
    EXPECT_EQ((std::vector<std::string>{"PUT metadata/styles", "PUT metadata/styles", "PUT metadata/styles"}), Log());
    EXPECT_EQ((std::vector<size_t>{100, 100, 30}), BatchSizes());
    // The first answer still sees all 230 rows pending, so a batch is marked only after its own
    // answer was mirrored. The second sees 230 - 100 = 130, the third 130 - 100 = 30.
    EXPECT_EQ((std::vector<std::string>{"230", "130", "30"}), pendingAtEachAnswer);
    EXPECT_EQ("0", Pending("FontStyle"));
    EXPECT_EQ("", ETag("metadata/styles"));
    ASSERT_EQ(3u, mReplication->attributeCalls.size());
    for (const FcReplicationRecorder::SAttributesCall& call : mReplication->attributeCalls)
    {
        EXPECT_EQ("FontStyle", call.table);
        EXPECT_EQ("style", call.valueColumn);
        EXPECT_TRUE(call.lockable);
    }
    // The answer carries the UUIDs the server gave the new values.
    const GFontServerAttribute& answered = mReplication->attributeCalls[0].collection.attributes[1];
    // Index 1 is the second value sent, so the answer keeps the order of the request.
    EXPECT_EQ("Style 2", answered.name.get());
    EXPECT_FALSE(answered.uuid.empty());
    restful_mapper::Json::Parser parser;
    parser.load(Bodies()[0]);
    const std::vector<restful_mapper::Json::Node> sent = JsonMember(parser.root(), "metadata_collection").to_array();
    // The record has no "uuid" field because the row has no server UUID yet; the server assigns
    // one and returns it in the answer.
    EXPECT_EQ(R"({"name":"Style 1","date_updated":")" + std::string(kDate) + R"(","is_locked":true})", sent[0].dump());
    // Style 2 has an even id and is therefore unlocked.
    EXPECT_FALSE(JsonMember(sent[1], "is_locked").to_bool());
}

TEST_F(GRestFontServerProxyAttributesTest, AFailingMirrorKeepsItsBatchPendingAndStopsTheUpload)
{
    AddStyles(1, 230);
    // The recorder adds a call to its list before it runs the hook, so the size is already 2
    // during the second call. The first batch passes and the second fails.
    mReplication->attributesHook = [&](const FcReplicationRecorder::SAttributesCall&) {
        return mReplication->attributeCalls.size() == 2 ? CoreErrorCodes::kError : 0u;
    };
    EXPECT_EQ(CoreErrorCodes::kError,
              mProxy->UploadPendingAttributes(GFontServerAttribute::kStyleCategory, "FontStyle", "style", true));
    // The second batch did reach the server; only the third was not sent.
    EXPECT_EQ(2u, Log().size());
    // Only the first batch is marked: 230 - 100 = 130. The 100 values of the second stay pending
    // although the server accepted them, so they are still there for another upload.
    EXPECT_EQ("130", Pending("FontStyle"));
    // Batches follow the ids, so the first one covers 1 to 100 and no row above that may be
    // marked.
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM FontStyle WHERE uploaded = 1 AND id > 100"));
}

TEST_F(GRestFontServerProxyAttributesTest, KeywordsAreSentUnlockedAndMirroredAsNotLockable)
{
    // Only k1 is pending. k2 is already uploaded and must not appear in the request, even though
    // it has no server UUID.
    Exec("INSERT INTO FontKeyword (id, keyword, uploaded, date_updated, serverAssignedUuid) VALUES "
         "(1, 'k1', 0, '" + std::string(kDate) + "', '" + TestUuid(1).GetString() + "'), "
         "(2, 'k2', 1, '" + std::string(kDate) + "', '')");
    ASSERT_EQ(0u, mProxy->UploadPendingAttributes(GFontServerAttribute::kTagCategory, "FontKeyword", "keyword", false));
    EXPECT_EQ((std::vector<std::string>{"PUT metadata/tags"}), Log());
    // Since k1 has a server UUID, the record starts with "uuid", unlike that of a new value. The
    // lock flag is sent as false even for a category that is mirrored as not lockable.
    EXPECT_EQ(R"({"metadata_collection":[{"uuid":")" + TestUuid(1).GetString() + R"(","name":"k1","date_updated":")" +
                  kDate + R"(","is_locked":false}]})",
              Bodies()[0]);
    ASSERT_EQ(1u, mReplication->attributeCalls.size());
    EXPECT_FALSE(mReplication->attributeCalls[0].lockable);
    EXPECT_EQ("0", Pending("FontKeyword"));

    // Nothing pending: nothing sent, the ETag left alone.
    mServer->ClearRequests();
    SetETag("metadata/tags");
    ASSERT_EQ(0u, mProxy->UploadPendingAttributes(GFontServerAttribute::kTagCategory, "FontKeyword", "keyword", false));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("\"old\"", ETag("metadata/tags"));
}

TEST_F(GRestFontServerProxyAttributesTest, ASingleValueComesBackWithTheServersUUID)
{
    GDateTime date(GDateTime::kEmptyDateTime);
    ASSERT_EQ(0u, date.SetFromISO8601String(kDate));
    GFontServerAttribute attribute;
    // An empty UUID marks a new value: the field is left out of the request, and the UUID the
    // server assigns comes back in the last argument.
    ASSERT_EQ(0u, mProxy->UploadAttribute("Grotesque", kAttributeType_Classification, date, GUuid::kEmptyUuid, false,
                                          attribute));
    EXPECT_EQ((std::vector<std::string>{"PUT metadata/classifications"}), Log());
    EXPECT_EQ(R"({"metadata_collection":[{"name":"Grotesque","date_updated":")" + std::string(kDate) +
                  R"(","is_locked":false}]})",
              Bodies()[0]);
    GUuid uuid;
    // Parsing the text shows that the server's answer holds a well-formed UUID and not just some
    // non-empty string.
    EXPECT_EQ(0u, uuid.Set(attribute.uuid.get()));
    EXPECT_FALSE(uuid.empty());
    EXPECT_EQ("Grotesque", attribute.name.get());

    // An answer of two records is refused after the ETag was cleared; the
    // record sent stays.
    SetETag("metadata/foundries");
    // The fault answers with success but with a body of its own, so the request itself passes and
    // only the number of records is wrong. A single value needs exactly one record in return.
    SFakeServerFault fault;
    fault.method = "PUT";
    fault.path = "metadata/foundries";
    fault.status = 200;
    fault.body = R"({"metadata_collection":[{"uuid":"A","name":"a"},{"uuid":"B","name":"b"}]})";
    mServer->InjectFault(fault);
    EXPECT_EQ(CoreErrorCodes::kFatalError,
              mProxy->UploadAttribute("Foundry", kAttributeType_Foundry, date, TestUuid(4), true, attribute));
    // The output still holds the UUID that was sent, so neither "A" nor "B" from the rejected
    // answer leaks to the caller.
    EXPECT_EQ(TestUuid(4).GetString(), attribute.uuid.get());
    EXPECT_EQ("", ETag("metadata/foundries"));
    // Classifications and foundries are accepted by this call; a licence is refused as an invalid
    // parameter.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mProxy->UploadAttribute("Licence", kAttributeType_License, date, GUuid::kEmptyUuid, false, attribute));
}

TEST_F(GRestFontServerProxyAttributesTest, DeletionsGoInBatchesNamedAttributeThenTheRelationsETag)
{
    // The two lists run in parallel: the date at an index belongs to the UUID at the same index.
    std::vector<GUuid> uuids;
    std::vector<std::string> dates;
    for (int n = 1; n <= 150; ++n)
    {
        uuids.push_back(TestUuid(n));
        // These are not valid dates on purpose. They have to arrive as given, which shows that the
        // text is passed on without being parsed.
        dates.push_back("deleted " + std::to_string(n));
    }
    SetETag("metadata/foundries");
    SetETag("metadata/foundries/fonts");
    ASSERT_EQ(0u, mProxy->DeleteAttributes(kAttributeType_Foundry, uuids, dates));
    EXPECT_EQ((std::vector<std::string>{"PATCH metadata/foundries", "PATCH metadata/foundries"}), Log());
    EXPECT_EQ((std::vector<size_t>{100, 50}), BatchSizes());
    restful_mapper::Json::Parser parser;
    parser.load(Bodies()[1]);
    // The second batch starts with number 101 and its own date, so the lists stay aligned across
    // the batch limit. The caller gives no names, hence the fixed "attribute".
    EXPECT_EQ(R"({"uuid":")" + TestUuid(101).GetString() + R"(","name":"attribute","date_updated":"deleted 101",)"
              R"("is_locked":false})",
              JsonMember(parser.root(), "metadata_collection").to_array()[0].dump());
    EXPECT_EQ("", ETag("metadata/foundries"));
    // Deleting a value also affects its links to fonts, so the list of relations is emptied along
    // with the list of values.
    EXPECT_EQ("", ETag("metadata/foundries/fonts"));

    mServer->ClearRequests();
    SetETag("metadata/foundries/fonts");
    ASSERT_EQ(0u, mProxy->DeleteAttributes(kAttributeType_Foundry, {}, {}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("\"old\"", ETag("metadata/foundries/fonts"));
}

TEST_F(GRestFontServerProxyAttributesTest, TombstonesAreSentPerCategoryAndRemovedOnceAccepted)
{
    // The fixed order of categories is classifications, foundries, tags, styles; the order of
    // these inserts plays no part.
    AddTombstones("DeletedFontClassification", 1, 2);
    AddTombstones("DeletedFontKeyword", 3, 3);
    AddTombstones("DeletedFontStyle", 4, 4);
    ASSERT_EQ(0u, mProxy->DeleteAllAttributesPendingDeletion());
    // No foundry tombstone: no request for foundries.
    EXPECT_EQ((std::vector<std::string>{"PATCH metadata/classifications", "PATCH metadata/tags",
                                        "PATCH metadata/styles"}),
              Log());
    EXPECT_EQ((std::vector<size_t>{2, 1, 1}), BatchSizes());
    for (const char* table : {"DeletedFontClassification", "DeletedFontKeyword", "DeletedFontStyle"})
        EXPECT_EQ("0", Text(std::string("SELECT COUNT(*) FROM ") + table)) << table;

    // A refused foundry batch keeps its tombstones and leaves the later
    // categories for the next run.
    mServer->ClearRequests();
    AddTombstones("DeletedFontClassification", 5, 5);
    AddTombstones("DeletedFontFoundry", 6, 7);
    AddTombstones("DeletedFontKeyword", 8, 8);
    // Foundries come second, so one category is finished before the fault and the tags are still
    // to come after it.
    SFakeServerFault fault;
    fault.method = "PATCH";
    fault.path = "metadata/foundries";
    fault.status = 400;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kBadRequest, mProxy->DeleteAllAttributesPendingDeletion());
    EXPECT_EQ((std::vector<std::string>{"PATCH metadata/classifications", "PATCH metadata/foundries"}), Log());
    // The classification was accepted before the foundries failed, so its tombstone is gone and
    // will not be sent twice.
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM DeletedFontClassification"));
    EXPECT_EQ("2", Text("SELECT COUNT(*) FROM DeletedFontFoundry"));
    EXPECT_EQ("1", Text("SELECT COUNT(*) FROM DeletedFontKeyword"));
}
