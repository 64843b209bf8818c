// The replication actions through the agent's message path, with the two
// replication managers scripted: request keys, reply data on every path and
// the codes.

#include "FcAgentHandlersTest.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationManager.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraServerFacade.h"
#include "GWebFontReplicationManager.h"

namespace
{
// Does no replication: it hands back the scripted result and notes how it was called, so a case
// can play a failed connection without a server.
class FcScriptedReplication : public GFontServerReplicationManager
{
public:
    // The flag is noted before the result is returned, so a pass that ends in an error code still
    // counts as a call.
    TUInt32 ReplicateData(bool isUserInitiated) override
    {
        calls.push_back(isUserInitiated);
        return result;
    }
    bool IsReplicationRunning() override { return running; }

    // One entry for each call, holding the flag it was given. Comparing it with {true} checks at
    // once that there was exactly one call and that the flag arrived unchanged.
    std::vector<bool> calls;
    TUInt32 result = 0;
    bool running = false;
};

class FcScriptedWebFonts : public GWebFontReplicationManager
{
public:
    TUInt32 ReplicateWebFontData() override
    {
        ++runs;
        return result;
    }
    bool IsReplicationRunning() override { return running; }
    // Gives a nonzero mode only while running. The mode cases rely on this: they expect 5 when
    // this manager runs and 0 when only the font server's does, which shows that the mode is read
    // from here.
    TUInt32 GetCurrentReplicationMode() override { return running ? 5 : 0; }

    int runs = 0;
    TUInt32 result = 0;
    bool running = false;
};

class GReplicationHandlersTest : public FcAgentHandlersTest
{
protected:
    // The scripted managers go in after the base set-up and before any request is sent, and
    // TearDown undoes the steps in reverse order.
    void SetUp() override
    {
        FcAgentHandlersTest::SetUp();
        GFontServerReplicationManager::SetSharedInstance(mReplication);
        GWebFontReplicationManager::SetSharedInstance(mWebFonts);
    }
    void TearDown() override
    {
        // The shared instance is set through a static call and would outlast the fixture, so it is
        // cleared here to keep a scripted manager from reaching a later test.
        GWebFontReplicationManager::SetSharedInstance(nullptr);
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        FcAgentHandlersTest::TearDown();
    }

    // GoogleTest builds a new fixture object for each test, so every test gets its own pair.
    // Within one test the pair is shared, which is why the table loop resets it for each case.
    std::shared_ptr<FcScriptedReplication> mReplication = std::make_shared<FcScriptedReplication>();
    std::shared_ptr<FcScriptedWebFonts> mWebFonts = std::make_shared<FcScriptedWebFonts>();
};
}  // namespace

TEST_F(GReplicationHandlersTest, EachActionReadsItsKeysCallsItsManagerAndRepliesWithItsData)
{
    // Fills the value column of the cases that expect no data. It is never compared, because their
    // key is empty.
    const GValue none;
    struct SCase
    {
        const char* name;
        const char* action;
        TRequestData data;
        // The managers' state before the request.
        TUInt32 serverResult;
        bool serverRunning;
        TUInt32 webResult;
        bool webRunning;
        // The reply: its action, and its one data value (key empty: none).
        std::string reply;
        // Must not be null: the loop reads its first character to tell whether there is a value to
        // look up.
        const char* key;
        GValue value;
        // What the managers were asked.
        std::vector<bool> serverCalls;
        int webRuns;
    };
    const std::string ok = "success.ok";
    // The columns follow the order of the members above. In "unreachable", the flag false goes in,
    // the server manager returns kFailedToConnect, the reply carries that code's action, and the
    // last two columns expect one server call with false and no catalogue run.
    const SCase cases[] = {
        {"no flag", "replicateFontsFromTressoryServer", {}, 0, false, 0, false,
         ReplyAction(CoreErrorCodes::kMissingParam), "", none, {}, 0},
        {"a user's pass", "replicateFontsFromTressoryServer", {{"IsUserInitiated", GValue(true)}}, 0, false, 0, false,
         ok, "", none, {true}, 0},
        {"unreachable", "replicateFontsFromTressoryServer", {{"IsUserInitiated", GValue(false)}},
         GFontServerProxy::kFailedToConnect, false, 0, false, ReplyAction(GFontServerProxy::kFailedToConnect), "",
         none, {false}, 0},
        {"logged out", "replicateFontsFromTressoryServer", {{"IsUserInitiated", GValue(true)}},
         GOrchidraServerFacade::kNotLoggedIn, false, 0, false, ReplyAction(GOrchidraServerFacade::kNotLoggedIn), "",
         none, {true}, 0},
        {"nothing runs", "getIsReplicationRunning", {}, 0, false, 0, false, ok, "IsReplicationRunning", GValue(false),
         {}, 0},
        {"the server's runs", "getIsReplicationRunning", {}, 0, true, 0, false, ok, "IsReplicationRunning",
         GValue(true), {}, 0},
        {"the catalogue's runs", "getIsReplicationRunning", {}, 0, false, 0, true, ok, "IsReplicationRunning",
         GValue(true), {}, 0},
        {"mode while the server's runs", "getCurrentReplicationMode", {}, 0, true, 0, false, ok, "replicationMode",
         GValue(0u), {}, 0},
        {"mode while the catalogue's runs", "getCurrentReplicationMode", {}, 0, false, 0, true, ok, "replicationMode",
         GValue(5u), {}, 0},
        {"catalogue pass", "replicateWebFontData", {}, 0, false, 0, false, ok, "", none, {}, 1},
        {"catalogue busy", "replicateWebFontData", {}, 0, false, GWebFontReplicationManager::kBusy, false,
         ReplyAction(GWebFontReplicationManager::kBusy), "", none, {}, 1},
        {"catalogue stopped", "replicateWebFontData", {}, 0, false, CoreErrorCodes::kStopped, false, "fault.taskStopped",
         "TModuleErrorCode", GValue(static_cast<TUInt32>(CoreErrorCodes::kStopped)), {}, 1},
        {"switch without its key", "enableGoogleWebFonts", {}, 0, false, 0, false,
         ReplyAction(CoreErrorCodes::kNullPointer), "", none, {}, 0},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Calls and runs add up over requests, so without this reset a case would also be charged
        // with those of the cases before it.
        mReplication->calls.clear();
        mReplication->result = test.serverResult;
        mReplication->running = test.serverRunning;
        mWebFonts->runs = 0;
        mWebFonts->result = test.webResult;
        mWebFonts->running = test.webRunning;
        GKVMessage msg, reply;
        msg.SetMessageAction(test.action);
        for (const auto& entry : test.data)
            msg.SetMessageDataValue(entry.first, entry.second);
        // A failed ASSERT leaves the whole test, so the later cases do not run, while a failed
        // EXPECT lets the loop go on.
        ASSERT_TRUE(Ask(msg, reply));
        EXPECT_EQ(test.reply, reply.GetMessageAction());
        if (*test.key != 0)
        {
            const GKVTree* data = reply.GetMessageData();
            // Both pointers are checked with ASSERT because the lines after them dereference them.
            ASSERT_NE(nullptr, data);
            const GValue* value = data->GetValuePtrForKey(test.key);
            ASSERT_NE(nullptr, value);
            EXPECT_TRUE(*value == test.value);
        }
        // An empty list matters as much as a filled one: in "no flag" it shows that the request
        // was refused before the manager was reached.
        EXPECT_EQ(test.serverCalls, mReplication->calls);
        EXPECT_EQ(test.webRuns, mWebFonts->runs);
    }
}

// The switch is turned on first so that there is a library to delete. Without that step, a count
// of 0 at the end would prove nothing.
TEST_F(GReplicationHandlersTest, SwitchingWebFontsOffDeletesTheGoogleLibraryAndStoresTheChoice)
{
    GKVMessage reply;
    ExpectReply("enableGoogleWebFonts", {{"enabled", GValue(true)}}, 0, reply);
    // Starts as the opposite of what is expected, so the check passes only if the getter wrote to
    // it. The same holds for the second read, where it still contains true from the first.
    bool enabled = false;
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetIsGoogleWebFontsEnabled(enabled));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontWorkgroup WHERE type = 8"));
    ExpectReply("enableGoogleWebFonts", {{"enabled", GValue(false)}}, 0, reply);
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetIsGoogleWebFontsEnabled(enabled));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontWorkgroup WHERE type = 8"));
}

// Uses no fixture and no shared instance: a real manager is built on the stack and called
// directly.
TEST(GReplicationHandlersWithoutEngineTest, WithoutAServiceAPassIsRefusedAsLoggedOutAndNothingRuns)
{
    GFontServerReplicationManager manager;
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, manager.ReplicateData(true));
    EXPECT_FALSE(manager.IsReplicationRunning());
    // Expected to return 0 even though the direct call above was refused with kNotLoggedIn.
    EXPECT_EQ(0u, manager.RunReplicationInNewThread());
}
