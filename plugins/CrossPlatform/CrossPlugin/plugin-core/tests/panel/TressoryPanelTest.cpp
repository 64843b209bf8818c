// The panel protocol: the dispatch by message id and the notification queue,
// over a transport that records what it is given.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "PluginCoreTestSupport.h"
#include "TressoryGlobals.h"
#include "TressoryPanel.h"
#include "agent/FakePluginInterface.h"

namespace
{
// Drives TressoryPanel's message dispatch and notification queue through a subclass whose
// transport does nothing but append each outgoing message to a vector, so tests can compare exact
// text and order. The fixture installs a fake plugin interface and switches the global service
// flags on before each test. A test then feeds JSON to CallMethodForMessage, or pushes
// notifications and flushes them with PopNotifications. The flags are process-wide rather than
// part of the panel, so changing them also affects panels that already exist.
class RecordingPanel : public TressoryPanel
{
public:
    uint32_t OpenSocket() override { return 0; }
    uint32_t SelectSocket(bool) override { return 0; }
    int32_t GetSocketPort() override { return 0; }
    uint32_t SendMessage(const std::string& message) override
    {
        sent.push_back(message);
        return 0;
    }
    uint32_t SendFontImages(CFDictionaryRef) override { return 0; }
    std::vector<std::string> sent;
};

// The connection has its own flag, while enabled sets three others together: plugin services,
// login and workgroups. A test that passes enabled as false therefore cannot tell which of the
// three held a message back.
void SetServices(bool connected, bool enabled)
{
    TressoryGlobals::SetConnectedToCore(connected);
    TressoryGlobals::SetPluginServicesEnabled(enabled);
    TressoryGlobals::SetLoggedIn(enabled);
    TressoryGlobals::SetUserHasWorkgroups(enabled);
}

class TressoryPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFakePluginInterface();
        SetServices(true, true);
    }
    // The flags are global and outlive the fixture object, so they are put back to off for
    // whatever test runs next in this program.
    void TearDown() override { SetServices(false, false); }
};

// Builds a progress dictionary that the caller must release. A null text or a negative number
// leaves its key out, which is how tests reach the panel's defaults: NewProgress(nullptr, -1, 4)
// holds numSteps alone.
CFDictionaryRef NewProgress(const char* text, int stepIndex, int numSteps)
{
    CFMutableDictionaryRef progress =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (text != nullptr)
    {
        CFStringRef value = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        CFDictionarySetValue(progress, CFSTR("text"), value);
        // The dictionary was made with the CFType callbacks and retains what it is given, so this
        // release only balances the create above it. The value stays alive as long as the
        // dictionary does.
        CFRelease(value);
    }
    for (auto [key, number] : {std::pair{CFSTR("stepIndex"), stepIndex}, std::pair{CFSTR("numSteps"), numSteps}})
    {
        if (number < 0)
            continue;
        // CFNumberCreate reads 32 bits through the pointer, so number has to stay a 32-bit integer
        // as long as this type constant is used.
        CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
        CFDictionarySetValue(progress, key, value);
        CFRelease(value);
    }
    return progress;
}
}  // namespace

TEST_F(TressoryPanelTest, DispatchAnswersByMessageIDAndRefusesWhatItCannotRead)
{
    // Replies are JSON inside a pair of parentheses and are compared as text, so key order and
    // spacing count too.
    const std::string isWindows = "({\"messageID\":16,\"isWindows\":false})";
    struct SCase
    {
        const char* message;
        uint32_t result;
        std::vector<std::string> sent;
        const char* unknownTrace;  // the unknown-id line written, or null
    };
    // Text that does not parse gives kInvalidParam. Text that parses but is no object, or whose id
    // is not an integer, gives kError, and an object without an id gives kNotFound. An unknown id
    // still answers 0, so only the trace line tells it from a handled one. 4294967312 is 2^32 +
    // 16, so its low 32 bits are 16 and it gets the same reply as id 16.
    const SCase cases[] = {
        {"not json", CoreErrorCodes::kInvalidParam, {}, nullptr},
        {"[16]", CoreErrorCodes::kError, {}, nullptr},
        {"16", CoreErrorCodes::kError, {}, nullptr},
        {"{}", CoreErrorCodes::kNotFound, {}, nullptr},
        {"{\"messageID\":\"16\"}", CoreErrorCodes::kError, {}, nullptr},
        {"{\"messageID\":16.5}", CoreErrorCodes::kError, {}, nullptr},
        {"{\"messageID\":16}", 0, {isWindows}, nullptr},
        // Ids above 32 bits are read by their low 32 bits.
        {"{\"messageID\":4294967312}", 0, {isWindows}, nullptr},
        {"{\"messageID\":48}", 0, {}, nullptr},
        {"{\"messageID\":49}", 0, {}, nullptr},
        {"{\"messageID\":51}", 0, {}, nullptr},
        {"{\"messageID\":59}", 0, {}, nullptr},
        {"{\"messageID\":7}", 0, {}, "Unknown operator ID from panel '7'."},
        {"{\"messageID\":14}", 0, {}, "Unknown operator ID from panel '14'."},
        {"{\"messageID\":41}", 0, {}, "Unknown operator ID from panel '41'."},
        {"{\"messageID\":67}", 0, {}, "Unknown operator ID from panel '67'."},
        {"{\"messageID\":-1}", 0, {}, "Unknown operator ID from panel '-1'."},
        // A handler that fails still lets the dispatch answer 0: no agent
        // wrapper here, so the design activation answers its code 0 at once.
        {"{\"messageID\":8}", 0, {"({\"messageID\":8,\"returnCode\":0})"}, nullptr},
        {"{\"messageID\":13}", 0, {}, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Both the capture and the panel are made anew for each row. The row for id 8 follows the
        // one for -1 and expects no unknown-id line, so a trace carried over from the row before
        // would fail it.
        ScopedTraceCapture trace;
        RecordingPanel panel;
        EXPECT_EQ(panel.CallMethodForMessage(c.message), c.result);
        EXPECT_EQ(panel.sent, c.sent);
        if (c.unknownTrace != nullptr)
            EXPECT_TRUE(trace.Contains(c.unknownTrace)) << trace.Text();
        else
            EXPECT_FALSE(trace.Contains("Unknown operator ID")) << trace.Text();
    }
}

TEST_F(TressoryPanelTest, NothingIsParsedWhileServicesAreOff)
{
    // The first pair keeps the connection and turns the services off, which shows that being
    // connected is not enough for a message to be handled.
    for (auto [connected, enabled] : {std::pair{true, false}, std::pair{false, false}})
    {
        SetServices(connected, enabled);
        // With services on, these three would give an error code, a reply and an unknown-id trace
        // line. Here all of them answer 0 with no other effect, and the 0 for "not json" shows
        // that the flags are checked before the text is parsed.
        for (const char* message : {"not json", "{\"messageID\":16}", "{\"messageID\":7}"})
        {
            ScopedTraceCapture trace;
            RecordingPanel panel;
            EXPECT_EQ(panel.CallMethodForMessage(message), 0u) << message;
            EXPECT_TRUE(panel.sent.empty()) << message;
            EXPECT_FALSE(trace.Contains("Unknown operator ID")) << message;
        }
    }
}

TEST_F(TressoryPanelTest, NotificationsCoalesceAndFlushInAscendingOrder)
{
    struct SCase
    {
        const char* name;
        std::function<void(RecordingPanel&)> push;
        std::vector<std::string> sent;
        // Whether handling the row leaves the trace line of a host font list refresh. Deactivated,
        // missing and non-compliant fonts cause one; activation alone does not.
        bool refreshesHostFontList;
    };
    const SCase cases[] = {
        {"repeated activations give one message with every id",
         [](RecordingPanel& p)
         {
             // Four pushes end as one message: the repeated 7 is kept once and 9 joins it, giving
             // [7,9].
             for (int i = 0; i < 3; ++i)
                 p.PushFontActivatedNotification(7);
             p.PushFontActivatedNotification(9);
         },
         {"({\"messageID\":24,\"fontIDs\":[7,9]})"},
         false},
        {"the kind pushed last wins",
         [](RecordingPanel& p)
         {
             // Activating 7 takes it out of the deactivated list but does not withdraw that
             // notification. Message 25 still goes out with an empty list, and the host's font
             // list is still refreshed.
             p.PushFontDeactivatedNotification(7);
             p.PushFontActivatedNotification(7);
         },
         {"({\"messageID\":24,\"fontIDs\":[7]})", "({\"messageID\":25,\"fontIDs\":[]})"},
         true},
        {"missing and refused fonts refresh the host's list",
         [](RecordingPanel& p)
         {
             p.PushFontMissingNotification(3);
             p.PushFontNonCompliantNotification(4);
         },
         {"({\"messageID\":45,\"fontIDs\":[3]})", "({\"messageID\":60,\"fontIDs\":[4]})"},
         true},
        {"ids go out in ascending order, not in arrival order",
         [](RecordingPanel& p)
         {
             // Seven pushes give seven messages. The false and true forms have separate ids, so
             // opposite states wait side by side and neither replaces the other.
             p.PushGoogleWebFontsEnabledNotificaton(false);
             p.PushGoogleWebFontsEnabledNotificaton(true);
             p.PushTypekitEnabledNotification(false);
             p.PushTypekitEnabledNotification(true);
             p.PushLoggedInStateChangedNotification(0);
             p.PushDataChangedNotification();
             p.PushSmartListsChangedNotification();
         },
         {"({\"messageID\":22})", "({\"messageID\":23})", "({\"messageID\":43})", "({\"messageID\":50})",
          "({\"messageID\":56})", "({\"messageID\":64})", "({\"messageID\":65})"},
         false},
        {"offline while standalone still says online",
         [](RecordingPanel& p) { p.PushOnlineStateChangedNotification(false); },
         {"({\"messageID\":62})"},
         false},
        {"offline in client-server mode",
         [](RecordingPanel& p)
         {
             // Only this setting differs from the row before: with standalone at 0, offline is
             // sent as 61 instead of 62.
             Fake().standalone = 0;
             p.PushOnlineStateChangedNotification(false);
             p.PushOnlineStateChangedNotification(true);
         },
         {"({\"messageID\":61})", "({\"messageID\":62})"},
         false},
        {"progress goes out at once with its defaults",
         [](RecordingPanel& p)
         {
             // Pushed first yet sent last, because it waits for the flush while progress bypasses
             // the queue. That is also why 52 comes before 28: progress messages follow push
             // order, not id order.
             p.PushDataChangedNotification();
             // The -1 leaves numSteps out and the message says 1. The next dictionary lacks text
             // and stepIndex, which become an empty string and 0.
             CFDictionaryRef noSteps = NewProgress("Copying", 2, -1);
             CFDictionaryRef noText = NewProgress(nullptr, -1, 4);
             p.PushBulkReplicationProgressNotification(noSteps);
             p.PushGoogleReplicationProgressNotification(noText);
             CFRelease(noSteps);
             CFRelease(noText);
         },
         {"({\"messageID\":52,\"text\":\"Copying\",\"stepIndex\":2,\"numSteps\":1})",
          "({\"messageID\":28,\"text\":\"\",\"stepIndex\":0,\"numSteps\":4})", "({\"messageID\":56})"},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Installed again for each row because the rows share one fake and the client-server row
        // writes to it.
        InstallFakePluginInterface();
        ScopedTraceCapture trace;
        RecordingPanel panel;
        c.push(panel);
        EXPECT_EQ(panel.PopNotifications(), 0u);
        EXPECT_EQ(panel.sent, c.sent);
        EXPECT_EQ(trace.Contains("Entering RefreshActiveFontList"), c.refreshesHostFontList);
        // Sent once: the next flush has nothing.
        panel.sent.clear();
        EXPECT_EQ(panel.PopNotifications(), 0u);
        EXPECT_TRUE(panel.sent.empty());
    }
}

TEST_F(TressoryPanelTest, WhileDisconnectedOnlyOnlineAndTypekitStatesWait)
{
    SetServices(false, false);
    RecordingPanel panel;
    CFDictionaryRef progress = NewProgress("Copying", 1, 2);
    // This notification, the activation and the progress never appear, not even after services
    // return, so they are dropped at the push rather than held back.
    panel.PushDataChangedNotification();
    panel.PushFontActivatedNotification(5);
    panel.PushBulkReplicationProgressNotification(progress);
    panel.PushOnlineStateChangedNotification(true);
    panel.PushTypekitEnabledNotification(true);
    CFRelease(progress);
    // A flush while services are off answers 0 and sends nothing, but it must not empty the queue:
    // the same two notifications, 62 and 64, go out at the flush after reconnecting.
    EXPECT_EQ(panel.PopNotifications(), 0u);
    EXPECT_TRUE(panel.sent.empty());
    SetServices(true, true);
    EXPECT_EQ(panel.PopNotifications(), 0u);
    EXPECT_EQ(panel.sent, (std::vector<std::string>{"({\"messageID\":62})", "({\"messageID\":64})"}));
}

TEST_F(TressoryPanelTest, ALongProgressTextIsCutBetweenCharacters)
{
    // 511 two-byte characters and one more: 1024 bytes, one over the limit.
    std::string text;
    // The limit is 1023 bytes. A cut exactly there would keep half of the last character, so the
    // text ends at 1022 bytes, which is 511 whole characters.
    for (int i = 0; i < 512; ++i)
        text += "\xC3\xA9";
    CFDictionaryRef progress = NewProgress(text.c_str(), 0, 1);
    RecordingPanel panel;
    panel.PushIncrementalReplicationProgressNotification(progress);
    CFRelease(progress);
    // Progress is sent without a flush. The assertion stops the test here if nothing arrived,
    // because sent[0] is read below.
    ASSERT_EQ(panel.sent.size(), 1u);
    const std::string expected =
        "({\"messageID\":54,\"text\":\"" + text.substr(0, 1022) + "\",\"stepIndex\":0,\"numSteps\":1})";
    EXPECT_EQ(panel.sent[0], expected);
}

TEST_F(TressoryPanelTest, SizeAndDropDownAnswersNeedTheConnectionButEnablingDoesNot)
{
    // One panel serves the whole test, so sent keeps growing: index 0 is the answer to id 11, and
    // the three direct sends follow from index 1.
    RecordingPanel panel;
    // No dialog library in these tests: the binding exists but reads 0.
    EXPECT_EQ(panel.CallMethodForMessage("{\"messageID\":11}"), 0u);
    SetServices(false, false);
    EXPECT_EQ(panel.SetEnabled(false), 0u);
    EXPECT_EQ(panel.SendFontActivationError(5, 0, true), 0u);
    // The conflict id 9 is passed but left out of the message because the flag is false. In the
    // call before, the flag is true and even a conflict id of 0 is written.
    EXPECT_EQ(panel.SendFontActivationError(6, 9, false), 0u);
    ASSERT_EQ(panel.sent.size(), 4u);
    EXPECT_EQ(panel.sent[1], "({\"messageID\":30,\"isEnabled\":false})");
    EXPECT_EQ(panel.sent[2], "({\"messageID\":46,\"fontID\":5,\"conflictID\":0,\"isConflictError\":true})");
    EXPECT_EQ(panel.sent[3], "({\"messageID\":46,\"fontID\":6,\"isConflictError\":false})");
}
