/*
 * Checks how agent notifications become calls of a host callback, each with a kind number and a
 * payload. The fixture puts a delegate over a handler that was given Record as its callback. Tests
 * call the delegate, Record notes each call in globals under a lock, and the tests compare the
 * kinds, ids and order. Some rules depend on state: a running replication holds back library
 * updates until it is stopped. Since the globals outlive a test, SetUp clears them, and table
 * tests call it again for each row.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "GPluginCF.h"
#include "GPluginOrchidraNotificationHandler.h"

namespace
{
// What the host's callback saw: the kind and, for id payloads, the id.
struct SCall
{
    int32_t kind;
    uint32_t id;
    bool operator==(const SCall& other) const { return kind == other.kind && id == other.id; }
};

std::mutex gLock;
std::vector<SCall> gCalls;
std::vector<std::string> gPreviewFiles;
// -1 means that no preview call has come yet, which 0 could not show: a call with an empty
// dictionary sets 0.
long gPreviewEntries = -1;

// The payload's type depends on the kind, so it is read only for the kinds listed here: a 32-bit
// id, a single byte, or a dictionary for 17. Other kinds, and null payloads of the id and byte
// kinds, are recorded with id 0.
uint32_t Record(int32_t kind, void* payload)
{
    std::lock_guard<std::mutex> guard(gLock);
    uint32_t id = 0;
    if ((kind == 8 || kind == 9 || kind == 10 || kind == 24) && payload != nullptr)
        id = *static_cast<uint32_t*>(payload);
    if ((kind == 1 || kind == 14) && payload != nullptr)
        id = *static_cast<unsigned char*>(payload);
    if (kind == 17)
    {
        CFDictionaryRef previews = static_cast<CFDictionaryRef>(payload);
        gPreviewEntries = CFDictionaryGetCount(previews);
        // Only the preview stored under number 7 is looked up, so a test must use that map key to
        // get a file name recorded. The dictionary finds it by the number's value, not by the
        // CFNumber object.
        const SInt32 key = 7;
        CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &key);
        CFStringRef fileKey = CFStringCreateWithCString(nullptr, "pngFilename", kCFStringEncodingUTF8);
        CFDictionaryRef preview = static_cast<CFDictionaryRef>(CFDictionaryGetValue(previews, number));
        if (preview != nullptr)
        {
            char text[256] = {0};
            CFStringGetCString(static_cast<CFStringRef>(CFDictionaryGetValue(preview, fileKey)), text, sizeof(text),
                               kCFStringEncodingUTF8);
            gPreviewFiles.push_back(text);
        }
        // Only the two objects created here are released. The preview and its file name come from
        // CFDictionaryGetValue, which passes no ownership.
        CFRelease(number);
        CFRelease(fileKey);
    }
    gCalls.push_back({kind, id});
    return 0;
}

class PluginNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lock is held to the end of SetUp, and std::mutex is not recursive. Record must
        // therefore not be called on this thread while the handler and delegate are being built.
        std::lock_guard<std::mutex> guard(gLock);
        gCalls.clear();
        gPreviewFiles.clear();
        gPreviewEntries = -1;
        handler.reset(new GPluginOrchidraNotificationHandler(Record));
        delegate.reset(new GNotificationHandlerDelegate(handler));
    }

    // Returns a copy made under the lock, so a test can compare it without holding the lock Record
    // needs.
    static std::vector<SCall> Calls()
    {
        std::lock_guard<std::mutex> guard(gLock);
        return gCalls;
    }

    // Builds a change record with just the table name and the kind of change, which is all the
    // data change cases vary.
    static GOrchidraDataChangeInfo Change(const std::string& table, const std::string& type)
    {
        boost::shared_ptr<GKVTree> record(new GKVTree());
        record->SetValueForKey(GValue(table), "name");
        record->SetValueForKey(GValue(type), "type");
        return GOrchidraDataChangeInfo(record);
    }

    boost::shared_ptr<GPluginOrchidraNotificationHandler> handler;
    boost::shared_ptr<GNotificationHandlerDelegate> delegate;
};

TEST_F(PluginNotificationTest, ActivationModesGiveTheirKindsInOrder)
{
    // Mode 8 (inactive for good, broadcast by the agent's scans) is a
    // deactivation, not an activation; -1 gives no call at all.
    const struct
    {
        TSInt32 mode;
        int32_t kind;
    } cases[] = {{0, 9}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 10}, {8, 9}, {9, 8}, {11, 8}};
    std::vector<GOrchidraFontActivationInfo> changes;
    std::vector<SCall> expected;
    uint32_t fontID = 100;
    for (const auto& c : cases)
    {
        // Each row gets its own id, counting up from 100, so a swapped or lost call shows up. Mode
        // 7, for example, is the eighth row and must arrive as kind 10 with id 107.
        changes.push_back({fontID, c.mode});
        expected.push_back({c.kind, fontID});
        ++fontID;
    }
    changes.push_back({999, -1});
    delegate->HandleFontActivationChanged(changes);
    EXPECT_EQ(Calls(), expected);
}

TEST_F(PluginNotificationTest, DataChangeRuleGivesOnePanelCallAfterTheOthers)
{
    // The expected lists show three patterns. Smart lists give one 18 per record and no 23.
    // Libraries, users and permissions give their own kind, then 23. Face and set changes add only
    // the closing 23, however many records there are, and a face update alone gives nothing.
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> records;
        bool replicating;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"five faces added and a set updated",
         {{"FontFace", "add"}, {"FontFace", "add"}, {"FontFace", "add"}, {"FontFace", "add"}, {"FontFace", "add"},
          {"FontSet", "update"}},
         false,
         {23}},
        {"a face update alone", {{"FontFace", "update"}}, false, {}},
        {"library update while replicating", {{"FontWorkgroup", "update"}}, true, {}},
        {"library deletion while replicating", {{"FontWorkgroup", "delete"}}, true, {3, 23}},
        {"library update otherwise", {{"FontWorkgroup", "update"}}, false, {3, 23}},
        {"two smart lists", {{"FontSmartList", "add"}, {"FontSmartList", "update"}}, false, {18, 18}},
        {"user, then a face deleted", {{"User", "update"}, {"FontFace", "delete"}}, false, {4, 23}},
        {"permissions and link tables",
         {{"FontWorkgroupUserPermissions", "add"}, {"FontFaceSet", "delete"}, {"FontFaceWorkgroup", "update"}},
         false,
         {4, 23}},
        {"a table outside the rule", {{"Favorite", "add"}}, false, {}},
        {"an unreadable type is skipped", {{"FontSmartList", "renamed"}, {"FontSmartList", "add"}}, false, {18}},
    };
    for (const auto& c : cases)
    {
        SetUp();
        // A progress report marks replication as running. Mode 3 is used because it makes no host
        // call of its own.
        if (c.replicating)
            delegate->HandleReplicationProgress(GOrchidraServerFacade::EReplicationMode(3), 1, "x", 0, 1, 0, false);
        std::vector<GOrchidraDataChangeInfo> changes;
        for (const auto& record : c.records)
            changes.push_back(Change(record.first, record.second));
        {
            // Drops whatever the setup recorded, so that the kinds below come from
            // HandleDataChanged alone.
            std::lock_guard<std::mutex> guard(gLock);
            gCalls.clear();
        }
        delegate->HandleDataChanged(changes);
        std::vector<int32_t> kinds;
        for (const SCall& call : Calls())
            kinds.push_back(call.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

TEST_F(PluginNotificationTest, ReplicationModesGiveTheirKinds)
{
    // Modes 0, 3 and above 6 give no call; the stop clears the replication
    // flag whatever the mode.
    const struct
    {
        TUInt32 mode;
        int32_t progress;
        int32_t stopped;
    } cases[] = {{0, -1, -1}, {1, 19, 20}, {2, 21, 22}, {3, -1, -1}, {4, 11, 12}, {5, 15, 16}, {6, 27, 28}, {7, -1, -1}};
    for (const auto& c : cases)
    {
        SetUp();
        const auto mode = static_cast<GOrchidraServerFacade::EReplicationMode>(c.mode);
        delegate->HandleReplicationProgress(mode, 1, "step", 2, 5, 0, false);
        delegate->HandleReplicationStopped(mode, 1, 0);
        std::vector<int32_t> kinds;
        for (const SCall& call : Calls())
            kinds.push_back(call.kind);
        std::vector<int32_t> expected;
        // Rows with -1 leave the expected list empty: neither the progress nor the stop may reach
        // the host.
        if (c.progress >= 0)
            expected = {c.progress, c.stopped};
        EXPECT_EQ(kinds, expected) << "mode " << c.mode;
        // After the stop a library update reaches the host again.
        delegate->HandleDataChanged({Change("FontWorkgroup", "update")});
        // A library update gives 3 and then 23, so 23 is the last call. With the replication flag
        // still set the update would add nothing, and the last call would be the stop's kind.
        EXPECT_EQ(Calls().back().kind, 23) << "mode " << c.mode;
    }
}

TEST_F(PluginNotificationTest, PreviewMapGivesEscapedPathsAndSkipsEntriesWithoutBytes)
{
    GFontManagerFacade::TPNGMap map;
    delegate->HandlePreviewPNGsRendered(map);
    EXPECT_TRUE(Calls().empty()) << "an empty map gives no call";

    // Indexing creates entry 3, so the map is no longer empty although the entry holds no image
    // bytes.
    map[3].first.first.clear();
    delegate->HandlePreviewPNGsRendered(map);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(gPreviewEntries, 0) << "an entry without bytes is skipped, the call still made";

    // Entry 3 is still in the map. Two entries go in and a count of 1 comes out, which shows that
    // skipping is done per entry.
    map[7].first.first = {0x89, 'P', 'N', 'G'};
    map[7].second.first = "/tmp/panel previews/A/Arial_12.png";
    map[7].second.second = "/tmp/panel previews/A/Arial_12@2x.png";
    delegate->HandlePreviewPNGsRendered(map);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(gPreviewEntries, 1);
    ASSERT_EQ(gPreviewFiles.size(), 1u);
    // Only letters, digits, "-", "." and the separators stay as they are.
    EXPECT_EQ(gPreviewFiles[0], "/tmp/panel%20previews/A/Arial%5F12.png");
}

TEST_F(PluginNotificationTest, StatePayloadsCarryTheirByte)
{
    delegate->HandleOnlineStateChanged(true);
    delegate->HandleOnlineStateChanged(false);
    delegate->HandleGoogleWebFontsEnabled(true);
    delegate->HandleAgentShutdown(true);
    delegate->HandleDesignActivationFailedComplianceCheck(42);
    delegate->HandleOfflineDownloadFinished(5, {1, 2});
    // Kinds 0 and 25 show id 0 because Record does not read their payloads; the arguments true and
    // 5 leave no trace here.
    const std::vector<SCall> expected = {{1, 1}, {1, 0}, {14, 1}, {0, 0}, {24, 42}, {25, 0}};
    EXPECT_EQ(Calls(), expected);
}
}  // namespace
