#pragma once

// A replication manager for the client's tests: it counts pauses and
// restarts (keeping the real pause count), counts run requests, and records
// what the client hands over to be mirrored locally, answering each with a
// result the test sets.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FcFontServerTestSupport.h"
#include "GFontServerAttributesCollection.h"
#include "GFontServerReplicationManager.h"
#include "GFontServerSet.h"
#include "RestfulMapperJson.h"

// A member of a parsed object (an invalid node, and a failure, when absent);
// valid while its parser lives.
inline restful_mapper::Json::Node JsonMember(const restful_mapper::Json::Node& node, const std::string& key)
{
    restful_mapper::Json::Node member;
    EXPECT_TRUE(node.find(key, member)) << key;
    return member;
}

class FcReplicationRecorder : public GFontServerReplicationManager
{
public:
    struct SAttributesCall
    {
        GFontServerAttributesCollection collection;
        std::string table;
        std::string valueColumn;
        bool lockable = false;
    };
    struct SRelationsCall
    {
        GFontServerAttributeRelationsCollection collection;
        std::string linkTable;
        std::string attributeTable;
        bool trim = true;
        bool hasIsScanned = false;
    };

    TUInt32 Pause() override
    {
        ++pauses;
        return GFontServerReplicationManager::Pause();
    }
    TUInt32 Restart() override
    {
        ++restarts;
        return GFontServerReplicationManager::Restart();
    }
    TUInt32 RunReplicationInNewThread() override
    {
        ++runs;
        return 0;
    }
    TUInt32 SetAttributesFromCollection(const GFontServerAttributesCollection& collection,
                                        const std::string& tableName, const std::string& valueColumn,
                                        bool lockable) override
    {
        attributeCalls.push_back({collection, tableName, valueColumn, lockable});
        return attributesHook ? attributesHook(attributeCalls.back()) : attributesResult;
    }
    TUInt32 SetAttributeRelationsFromCollection(const GFontServerAttributeRelationsCollection& collection,
                                                const std::string& linkTable, const std::string& attributeTable,
                                                const std::string&, const std::string&, bool trim,
                                                bool hasIsScanned) override
    {
        relationCalls.push_back({collection, linkTable, attributeTable, trim, hasIsScanned});
        return relationsResult;
    }
    TUInt32 ReplicateSetHierarchy(const std::pair<GUuid, TUInt32>& library, const GFontServerSetHierarchy& hierarchy,
                                  TUInt32, TUInt32) override
    {
        replicatedLibraries.push_back(library);
        replicatedSetCounts.push_back(hierarchy.children.size());
        return 0;
    }

    int pauses = 0;
    int restarts = 0;
    int runs = 0;
    std::vector<SAttributesCall> attributeCalls;
    TUInt32 attributesResult = 0;
    // When set, answers each call in place of attributesResult.
    std::function<TUInt32(const SAttributesCall&)> attributesHook;
    std::vector<SRelationsCall> relationCalls;
    TUInt32 relationsResult = 0;
    std::vector<std::pair<GUuid, TUInt32>> replicatedLibraries;
    std::vector<size_t> replicatedSetCounts;
};

// The fake server's fixture with the recorder installed as the replication
// manager while a test runs.
class FcFakeServerReplicationTest : public FcFakeFontServerTest
{
protected:
    void SetUp() override
    {
        FcFakeFontServerTest::SetUp();
        GFontServerReplicationManager::SetSharedInstance(mReplication);
    }
    void TearDown() override
    {
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        FcFakeFontServerTest::TearDown();
    }
    // Every pause taken was given back.
    void ExpectPausesMatched()
    {
        EXPECT_EQ(mReplication->pauses, mReplication->restarts);
        EXPECT_EQ(0u, mReplication->GetPauseCount());
    }
    // The stored ETag of a URL; "{none}" without an entry.
    std::string ETag(const std::string& url)
    {
        return Text("SELECT value FROM ReplicationETags WHERE key = '" + url + "'");
    }
    void SetETag(const std::string& url) { ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, url, "\"old\"")); }
    // The bodies of the logged requests, in order.
    std::vector<std::string> Bodies()
    {
        std::vector<std::string> bodies;
        for (const SFakeServerRequest& request : mServer->GetRequests())
            bodies.push_back(request.body);
        return bodies;
    }

    std::shared_ptr<FcReplicationRecorder> mReplication = std::make_shared<FcReplicationRecorder>();
};
