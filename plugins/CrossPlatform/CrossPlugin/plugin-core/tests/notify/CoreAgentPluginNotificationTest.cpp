/*
 * Takes the agent's raw callback kinds through QueueNotificationForCallback into the queue of an
 * SOwner, and checks what comes out: the notification's dictionary when it is dequeued unanswered,
 * or the effects of its answer when the queue is drained. Those effects show in three places: the
 * calls recorded by the shared RecordingHostApp, the calls recorded by the owner, and the flags in
 * TressoryGlobals. The host recorder and the flags outlive a test, so ResetState has to run before
 * a step that compares them. Core Foundation objects from the New helpers belong to the test that
 * asked for them, and retain counts show what notifications and queues keep.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "CoreAgentPluginNotification.h"
#include "PlatformStringUtils.h"
#include "PluginCoreTestSupport.h"
#include "RecordingHostApp.h"
#include "TressoryGlobals.h"

namespace
{
// The wrapper as the notifications see it: its queue and the library choice.
class SOwner : public CoreAgentNotificationOwner
{
public:
    // Held by value, so the queue goes when its owner does. The retain count test uses that moment
    // to see what a dying queue lets go.
    CoreAgentPluginNotificationQueue queue;
    // In call order. IsValidWorkgroupSelected and EnqueueNotification leave no entry, so an
    // expected list names just the calls that act on the library choice or the user.
    std::vector<std::string> calls;
    // Starts as true, so a library change (kind 3 or 4) is answered without a new choice unless
    // the test clears this first.
    bool validWorkgroup = true;
    // Run once by the next CheckSelectWorkgroup, to queue while answering.
    std::function<void()> onCheck;

    void EnqueueNotification(CoreAgentPluginNotification&& notification) override
    {
        queue.EnqueueNotification(std::move(notification));
    }
    void InitializeDefaultWorkgroup() override { calls.push_back("InitializeDefaultWorkgroup"); }
    bool CheckSelectWorkgroup() override
    {
        calls.push_back("CheckSelectWorkgroup");
        // The hook is taken out of the member before it runs. A hook that drains the queue can
        // come back into this method while it is still running; it then finds onCheck empty and
        // does not start a second time.
        if (onCheck)
            std::exchange(onCheck, nullptr)();
        return true;
    }
    bool IsValidWorkgroupSelected() override { return validWorkgroup; }
    void SetValidWorkgroupSelected(bool valid) override
    {
        // Stored as well as recorded, so a later IsValidWorkgroupSelected gives what the answer
        // set. std::to_string writes the bool as a number, hence texts such as
        // "SetValidWorkgroupSelected 0".
        validWorkgroup = valid;
        calls.push_back("SetValidWorkgroupSelected " + std::to_string(valid));
    }
    void AskUserToRelaunchAgent() override { calls.push_back("AskUserToRelaunchAgent"); }
};

CFMutableDictionaryRef NewDictionary()
{
    // With these callbacks the dictionary retains its keys and values and compares keys with
    // CFEqual. Callers can therefore release what they put in straight away, and an entry is found
    // by any string of equal text. The caller owns the result and has to release it.
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

void SetNumber(CFMutableDictionaryRef dictionary, const char* key, SInt64 value)
{
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    // The dictionary takes its own retain on both objects here, so the two releases below just
    // balance the creates. Releasing before this call could leave it with objects that are already
    // gone.
    CFDictionarySetValue(dictionary, k, number);
    CFRelease(number);
    CFRelease(k);
}

// The progress dictionary the interface library passes with kinds 15, 19,
// 21 and 27.
CFMutableDictionaryRef NewProgress(const char* text, SInt64 step, SInt64 steps)
{
    CFMutableDictionaryRef progress = NewDictionary();
    CFStringRef value = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFDictionarySetValue(progress, CFSTR("text"), value);
    CFRelease(value);
    SetNumber(progress, "stepIndex", step);
    SetNumber(progress, "numSteps", steps);
    return progress;
}

CFMutableDictionaryRef NewLogin(bool loggedIn, SInt64 serverType)
{
    CFMutableDictionaryRef login = NewDictionary();
    // The two booleans are shared constants that were not created here, so unlike the strings and
    // numbers they need no release.
    CFDictionarySetValue(login, CFSTR("isLoggedIn"), loggedIn ? kCFBooleanTrue : kCFBooleanFalse);
    SetNumber(login, "serverType", serverType);
    return login;
}

// The entries of a notification's dictionary as "key=value" texts, sorted.
std::vector<std::string> Entries(CFDictionaryRef dictionary, CFDictionaryRef images)
{
    const CFIndex count = CFDictionaryGetCount(dictionary);
    // CFDictionaryGetKeysAndValues writes as many pointers as there are entries and cannot check
    // the room, so both vectors get the full count beforehand. Keys and values at the same index
    // belong together. The pointers are borrowed and hold only as long as the dictionary does.
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    std::vector<std::string> entries;
    for (CFIndex i = 0; i < count; ++i)
    {
        std::string text = GetStdString(static_cast<CFStringRef>(keys[i])) + "=";
        CFTypeRef value = values[i];
        // Compared by address, not by content: the entry must be the very dictionary that was
        // passed in, and an equal copy would show as "(other)". Callers that expect no images pass
        // null.
        if (value == images && images != nullptr)
            text += "(the images)";
        else if (CFGetTypeID(value) == CFBooleanGetTypeID())
            text += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "true" : "false";
        else if (CFGetTypeID(value) == CFNumberGetTypeID())
        {
            // Read as 64 bits, so font ids above the 32-bit range appear in full in the text.
            SInt64 n = 0;
            (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &n);
            text += std::to_string(n);
        }
        else if (CFGetTypeID(value) == CFStringGetTypeID())
            text += "'" + GetStdString(static_cast<CFStringRef>(value)) + "'";
        else
            text += "(other)";
        entries.push_back(text);
    }
    // A CFDictionary gives its entries in no promised order. Sorting makes the lists comparable,
    // provided that the expected list is sorted too, which is why the tests sort theirs or write
    // them in order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The host's and the owner's calls, and the plug-in state, start afresh.
void ResetState()
{
    // The flags set below describe a plug-in at work: connected, logged in, with workgroups and no
    // replication running. No SOwner is touched here, so a test that goes on with the same owner
    // clears its calls itself where it needs to.
    RecordingHostApp::Get().calls.clear();
    TressoryGlobals::SetPluginServicesEnabled(true);
    TressoryGlobals::SetConnectedToCore(true);
    TressoryGlobals::SetLoggedIn(true);
    TressoryGlobals::SetUserHasWorkgroups(true);
    TressoryGlobals::SetBulkReplicationRunning(false);
    TressoryGlobals::SetIncrementalReplicationRunning(false);
}

// Queues the callback's kind and data and answers it, as an idle call does.
void Deliver(SOwner& owner, UInt32 kind, void* data)
{
    // A failed ASSERT leaves just this helper, not the test that called it. The count of 1 below
    // says two things: the kind made a single notification, and answering it queued no further
    // one.
    ASSERT_TRUE(QueueNotificationForCallback(&owner, kind, data)) << kind;
    EXPECT_EQ(owner.queue.ProcessAllNotifications(), 1) << kind;
}

// Takes each notification off the queue without answering it, so this checks the translation from
// kind and data to dictionary alone. Host calls and plug-in flags play no part, which is why there
// is no ResetState.
TEST(CoreAgentPluginNotificationTest, EachKindBecomesItsKeyAndItsData)
{
    // The void pointer carries no type, so each kind has to be given the one it expects: a UInt8
    // state for 1 and 14, a UInt32 font id for 8, 9, 10 and 24, a dictionary for 2, 15, 17, 19, 21
    // and 27, and null for the others in the table.
    UInt8 offline = 0;
    UInt8 on = 1;
    UInt32 fontID = 4242;
    CFMutableDictionaryRef login = NewLogin(true, 2);
    CFMutableDictionaryRef progress = NewProgress("Copying", 2, 5);
    CFMutableDictionaryRef images = NewDictionary();
    SetNumber(images, "7", 1);
    const std::vector<std::string> progressEntries = {"numSteps=5", "stepIndex=2", "text='Copying'"};
    auto with = [](std::vector<std::string> entries, const std::string& first)
    {
        // The list is a by-value parameter, so progressEntries stays unchanged for the next case.
        // The added text is appended and then sorted into place: "kPluginNotification_..." ends up
        // before "numSteps=5".
        entries.push_back(first);
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::string id = "kPluginNotification_FontActivation_Font_ID=4242";
    struct SCase
    {
        UInt32 kind;
        void* data;
        std::vector<std::string> entries;
    };
    // One progress dictionary serves kinds 15, 19, 21 and 27, and each expected list holds only
    // its own notification key. A notification that wrote its key into the caller's dictionary
    // instead of its own would therefore be noticed: the key of kind 15 would turn up among the
    // entries of kind 19.
    const std::vector<SCase> cases = {
        {0, nullptr, {"kPluginNotification_AgentShutdown=true"}},
        {1, &offline, {"kPluginNotification_OnlineStateChanged=false"}},
        {1, &on, {"kPluginNotification_OnlineStateChanged=true"}},
        {2, login, {"isLoggedIn=true", "kPluginNotification_LoggedInStateChanged=true", "serverType=2"}},
        {3, nullptr, {"kPluginNotification_WorkgroupsChanged=true"}},
        {4, nullptr, {"kPluginNotification_UserPermissionsChanged=true"}},
        {8, &fontID, {id, "kPluginNotification_FontActivated=true"}},
        {9, &fontID, {id, "kPluginNotification_FontDeactivated=true"}},
        {10, &fontID, {id, "kPluginNotification_FontMissing=true"}},
        {14, &on, {"kPluginNotification_Enabled=true", "kPluginNotification_GoogleWebFontsEnabled=true"}},
        {15, progress, with(progressEntries, "kPluginNotification_GoogleReplicationProgress=true")},
        {16, nullptr, {"kPluginNotification_GoogleReplicationStopped=true"}},
        {17, images, {"kPluginNotification_FontPNGs=(the images)", "kPluginNotification_PreviewPNGsRendered=true"}},
        {18, nullptr, {"kPluginNotification_SmartListsChanged=true"}},
        {19, progress, with(progressEntries, "kPluginNotification_BulkReplicationProgress=true")},
        {20, nullptr, {"kPluginNotification_BulkReplicationStopped=true"}},
        {21, progress, with(progressEntries, "kPluginNotification_IncrementalReplicationProgress=true")},
        {22, nullptr, {"kPluginNotification_IncrementalReplicationStopped=true"}},
        {23, nullptr, {"kPluginNotification_PanelDataChanged=true"}},
        {24, &fontID, {id, "kPluginNotification_DesignActivationNonCompliant=true"}},
        {25, nullptr, {"kPluginNotification_OfflineDownloadFinished=true"}},
        {27, progress, with(progressEntries, "kPluginNotification_FontServerReplicationProgress=true")},
        {28, nullptr, {"kPluginNotification_FontServerReplicationStopped=true"}},
    };
    SOwner owner;
    // The starting point for the comparisons below. Only the difference from this count matters,
    // not its absolute value.
    const CFIndex imagesHeld = CFGetRetainCount(images);
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(QueueNotificationForCallback(&owner, c.kind, c.data)) << c.kind;
        // Dequeuing hands the notification to the caller, so it has to be deleted here once its
        // dictionary has been checked.
        CoreAgentPluginNotification* notification = owner.queue.DequeueNotification();
        ASSERT_NE(notification, nullptr) << c.kind;
        EXPECT_EQ(owner.queue.DequeueNotification(), nullptr) << "one notification per event, kind " << c.kind;
        std::vector<std::string> expected = c.entries;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(notification->GetDictionary(), images), expected) << c.kind;
        // Looked at while the notification still exists: the one extra retain is its own. Without
        // it the images could vanish between the callback and a later answer.
        if (c.kind == 17)
        {
            EXPECT_EQ(CFGetRetainCount(images), imagesHeld + 1) << "the images are kept beyond the call";
        }
        delete notification;
    }
    // Deleting the notification of kind 17 must have given its retain back.
    EXPECT_EQ(CFGetRetainCount(images), imagesHeld);
    // Kinds that make no notification: gaps between the known ones (5 to 7, 11 to 13, 26) and
    // numbers beyond the last, 28. A usable font id goes along, so the refusal comes from the kind
    // and not from missing data.
    for (UInt32 ignored : {5u, 6u, 7u, 11u, 12u, 13u, 26u, 29u, 1000u})
    {
        EXPECT_FALSE(QueueNotificationForCallback(&owner, ignored, &fontID)) << ignored;
        EXPECT_EQ(owner.queue.DequeueNotification(), nullptr) << ignored;
    }
    // Kind and data are the ones accepted in the table above, so the null owner is the only reason
    // left for the false.
    EXPECT_FALSE(QueueNotificationForCallback(nullptr, 8, &fontID)) << "no wrapper, nothing queued";
    for (CFTypeRef object :
         {static_cast<CFTypeRef>(login), static_cast<CFTypeRef>(progress), static_cast<CFTypeRef>(images)})
        CFRelease(object);
}

// In the table every case gets a reset state and an owner of its own, so both lists hold exactly
// what one answer did. The sequences after it keep one owner, because they are about state that
// lasts from one notification to the next.
TEST(CoreAgentPluginNotificationTest, AnswersReachTheHostAndThePluginState)
{
    UInt8 on = 1;
    UInt32 fontID = 31;
    CFMutableDictionaryRef progress = NewProgress("Copying", 2, 5);
    CFMutableDictionaryRef images = NewDictionary();
    SetNumber(images, "31", 1);
    struct SCase
    {
        UInt32 kind;
        void* data;
        std::vector<std::string> host;
        std::vector<std::string> owner;
    };
    // The progress texts are put together by RecordingHostApp::Progress: stepIndex 2, numSteps 5
    // and the text "Copying" give "2/5 Copying". Kinds 20 and 22 have the library checked again
    // even though the current choice is valid. Kinds 0 and 2 are not in this table; 0 follows at
    // the end of this test and 2 in the next one.
    const std::vector<SCase> cases = {
        {1, &on, {"SetIsOnline 1"}, {}},
        {23, nullptr, {"HandlePanelDataChanged"}, {}},
        {8, &fontID, {"FontActivated 31"}, {}},
        {9, &fontID, {"FontDeactivated 31"}, {}},
        {10, &fontID, {"FontMissing 31"}, {}},
        {24, &fontID, {"DesignActivationFailedComplianceCheck 31"}, {}},
        {19, progress, {"BulkReplicationProgress 2/5 Copying"}, {}},
        {20, nullptr, {"BulkReplicationStopped"}, {"CheckSelectWorkgroup"}},
        {21, progress, {"IncrementalReplicationProgress 2/5 Copying"}, {}},
        {22, nullptr, {"IncrementalReplicationStopped"}, {"CheckSelectWorkgroup"}},
        {15, progress, {"GoogleReplicationProgress 2/5 Copying"}, {}},
        {16, nullptr, {"GoogleReplicationStopped"}, {}},
        {27, progress, {"FontServerReplicationProgress 2/5 Copying"}, {}},
        {28, nullptr, {"FontServerReplicationStopped"}, {}},
        {14, &on, {"GoogleWebFontsEnabled 1"}, {}},
        {17, images, {"PreviewPNGsRendered 1"}, {}},
        {18, nullptr, {"SmartListsChanged"}, {}},
        {25, nullptr, {"OfflineDownloadFinished"}, {}},
        {3, nullptr, {"RebuildWorkgroupsMenu"}, {}},
        {4, nullptr, {"RebuildWorkgroupsMenu"}, {}},
    };
    for (const SCase& c : cases)
    {
        ResetState();
        SOwner owner;
        Deliver(owner, c.kind, c.data);
        EXPECT_EQ(RecordingHostApp::Get().calls, c.host) << c.kind;
        EXPECT_EQ(owner.calls, c.owner) << c.kind;
    }

    // Replication runs from its first progress to its stop.
    ResetState();
    // Bulk and incremental replication have separate flags, and ReplicationRunning is true while
    // either is set. Kind 19 sets the first and 21 the second; after 20 the second still stands,
    // and 22 clears it.
    SOwner owner;
    Deliver(owner, 19, progress);
    EXPECT_TRUE(TressoryGlobals::ReplicationRunning());
    Deliver(owner, 21, progress);
    Deliver(owner, 20, nullptr);
    EXPECT_TRUE(TressoryGlobals::ReplicationRunning()) << "the incremental one still runs";
    Deliver(owner, 22, nullptr);
    EXPECT_FALSE(TressoryGlobals::ReplicationRunning());

    // A library change without a valid library, and no replication, chooses
    // again; with one running it waits for the replication's end.
    ResetState();
    // The stops of kinds 20 and 22 above left their CheckSelectWorkgroup entries in this list, so
    // it has to be emptied before the next comparison.
    owner.calls.clear();
    owner.validWorkgroup = false;
    Deliver(owner, 3, nullptr);
    // The order matters as well: the default library is set up first and the choice is checked
    // after it.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"InitializeDefaultWorkgroup", "CheckSelectWorkgroup"}));
    owner.calls.clear();
    // validWorkgroup is still false, because this owner records InitializeDefaultWorkgroup without
    // changing the flag. The running replication is thus the only thing that keeps the owner from
    // being called; kinds 20 and 22 make the check when the replication ends.
    TressoryGlobals::SetBulkReplicationRunning(true);
    Deliver(owner, 4, nullptr);
    EXPECT_TRUE(owner.calls.empty());

    // The agent's shutdown switches services off.
    ResetState();
    // ResetState has just set both flags to true, so the two false values below come from this
    // answer.
    Deliver(owner, 0, nullptr);
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    EXPECT_FALSE(TressoryGlobals::ConnectedToCore());
    CFRelease(progress);
    CFRelease(images);
}

// The steps build on each other: the login in the third step relies on the logged-out state that
// the second one leaves behind.
TEST(CoreAgentPluginNotificationTest, LoginChangesFollowTheirRules)
{
    // Has to exist before the deliveries whose trace texts are looked up below.
    ScopedTraceCapture trace;
    SOwner owner;

    // Server type 3: the host hears of it, the plug-in's own state stays.
    ResetState();
    CFMutableDictionaryRef hostAccountLogout = NewLogin(false, 3);
    Deliver(owner, 2, hostAccountLogout);
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"SetLoggedInState 0 3"}));
    // Still the true from ResetState, although the dictionary said false. Server type 1 with the
    // same false does change the flag, as the next step shows.
    EXPECT_TRUE(TressoryGlobals::LoggedIn());
    EXPECT_TRUE(owner.calls.empty());

    // Logging out while services run disables them until the user is back.
    ResetState();
    CFMutableDictionaryRef logout = NewLogin(false, 1);
    Deliver(owner, 2, logout);
    EXPECT_FALSE(TressoryGlobals::LoggedIn());
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    EXPECT_TRUE(trace.Contains("Disabling plugin functionality until the user logs back in"));

    // Logging back in when services were off for another reason leaves them
    // off, and chooses the library again.
    TressoryGlobals::SetPluginServicesEnabled(false);
    // There is no ResetState in this step, since that would set LoggedIn to true and the login
    // would change nothing. The logout had already switched services off; the direct
    // SetPluginServicesEnabled(false) above makes them count as off for a reason other than the
    // login, so the login does not bring them back.
    RecordingHostApp::Get().calls.clear();
    CFMutableDictionaryRef login = NewLogin(true, 1);
    Deliver(owner, 2, login);
    EXPECT_TRUE(TressoryGlobals::LoggedIn());
    EXPECT_FALSE(TressoryGlobals::ArePluginServicesEnabled());
    EXPECT_TRUE(trace.Contains("User logged in, but plugin functionality was disabled for non-login reasons."));
    // The old choice is marked invalid before a new one is checked. The owner's calls have not
    // been cleared since the test began, so the exact list also shows that neither logout called
    // the owner.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"SetValidWorkgroupSelected 0", "CheckSelectWorkgroup"}));
    EXPECT_EQ(RecordingHostApp::Get().calls,
              (std::vector<std::string>{"SetLoggedInState 1 1", "RebuildWorkgroupsMenu"}));

    // A login dictionary without its entries reads as logged out, server 1.
    ResetState();
    // With no isLoggedIn the state counts as false, and with no serverType the type counts as 1,
    // hence "SetLoggedInState 0 1". As type 1 it changes the plug-in's own login flag too, which
    // type 3 would have left alone.
    CFMutableDictionaryRef empty = NewDictionary();
    Deliver(owner, 2, empty);
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"SetLoggedInState 0 1"}));
    EXPECT_FALSE(TressoryGlobals::LoggedIn());
    for (CFMutableDictionaryRef d : {hostAccountLogout, logout, login, empty})
        CFRelease(d);
}

TEST(CoreAgentPluginNotificationTest, NotificationsAreAnsweredInArrivalOrderInOneDrain)
{
    ResetState();
    SOwner owner;
    UInt32 first = 1;
    UInt32 second = 2;
    UInt32 late = 3;
    ASSERT_TRUE(QueueNotificationForCallback(&owner, 8, &first));
    ASSERT_TRUE(QueueNotificationForCallback(&owner, 9, &second));
    ASSERT_TRUE(QueueNotificationForCallback(&owner, 20, nullptr));
    // One that arrives while the last is answered is answered in the same call.
    owner.onCheck = [&] { (void)QueueNotificationForCallback(&owner, 10, &late); };
    // The result is the number answered by this call: three queued beforehand, and kind 10, which
    // the hook adds while kind 20 is being answered. "FontMissing 3" comes after
    // "BulkReplicationStopped", so the answer in progress is finished before the newcomer has its
    // turn.
    EXPECT_EQ(owner.queue.ProcessAllNotifications(), 4);
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"FontActivated 1", "FontDeactivated 2",
                                                                       "BulkReplicationStopped", "FontMissing 3"}));
    EXPECT_EQ(owner.queue.ProcessAllNotifications(), 0);
}

// An answer that runs a nested loop (a modal box) drains from inside: the
// nested drain goes on in order, and the outer one answers none twice.
TEST(CoreAgentPluginNotificationTest, ADrainFromInsideAnAnswerGoesOnInOrder)
{
    ResetState();
    SOwner owner;
    UInt32 first = 1;
    UInt32 second = 2;
    UInt32 third = 3;
    ASSERT_TRUE(QueueNotificationForCallback(&owner, 8, &first));
    ASSERT_TRUE(QueueNotificationForCallback(&owner, 20, nullptr));
    ASSERT_TRUE(QueueNotificationForCallback(&owner, 9, &second));
    // No drain that ran gives this value, so a -1 at the end would mean that the hook was never
    // called.
    SInt32 nested = -1;
    owner.onCheck = [&]
    {
        (void)QueueNotificationForCallback(&owner, 10, &third);
        nested = owner.queue.ProcessAllNotifications();
    };
    // The outer drain answers kind 8 and starts on 20, whose CheckSelectWorkgroup runs the hook.
    // The hook queues 10 and drains 9 and then 10, so nested becomes 2. Back outside nothing is
    // left, and the outer drain counts just its own two, 8 and 20. The counts add up to the four
    // notifications, each answered once.
    EXPECT_EQ(owner.queue.ProcessAllNotifications(), 2);
    EXPECT_EQ(nested, 2);
    // The nested drain runs within the replication's answer, before its
    // host call.
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"FontActivated 1", "FontDeactivated 2",
                                                                       "FontMissing 3", "BulkReplicationStopped"}));
    EXPECT_EQ(owner.queue.DequeueNotification(), nullptr);
}

// A notification made from a key answers, and gives the dictionary, as one
// holding that dictionary would: whether the key is the constant itself or
// an equal text, and at the edges of the font id it keeps.
TEST(CoreAgentPluginNotificationTest, ANotificationMadeFromAKeyAnswersAsItsDictionaryWould)
{
    // A separate object whose text equals the constant's. Code that compared keys by address alone
    // would not recognise it.
    CFStringRef activatedText =
        CFStringCreateWithCString(nullptr, "kPluginNotification_FontActivated", kCFStringEncodingUTF8);
    CFStringRef onlineText =
        CFStringCreateWithCString(nullptr, "kPluginNotification_OnlineStateChanged", kCFStringEncodingUTF8);
    const std::string activated = "kPluginNotification_FontActivated=true";
    struct SCase
    {
        const char* what;
        CFStringRef key;
        bool value;
        // -1 leaves the font id entry out, while 0 is an id like any other. The 64 bits give room
        // for every unsigned 32-bit id beside the negative mark.
        SInt64 fontID;
        // -1 leaves the kPluginNotification_Enabled entry out, 0 writes false and 5 writes true.
        int enabled;
        std::vector<std::string> host;
        std::vector<std::string> entries;
    };
    // The host gets the low 32 bits of the id and the dictionary gets all of it. 0xFFFFFFFF fits
    // and stays 4294967295 in both, but 1 << 33 has no low bits set, so the host hears of font 0
    // while the dictionary says 8589934592. For web fonts the key's own value stays true in both
    // cases; whether they are on is told by the separate Enabled entry.
    const std::vector<SCase> cases = {
        {"the constant",
         kPluginNotification_FontActivated,
         true,
         7,
         -1,
         {"FontActivated 7"},
         {activated, "kPluginNotification_FontActivation_Font_ID=7"}},
        {"an equal text",
         activatedText,
         true,
         7,
         -1,
         {"FontActivated 7"},
         {activated, "kPluginNotification_FontActivation_Font_ID=7"}},
        {"font id 0",
         kPluginNotification_FontActivated,
         true,
         0,
         -1,
         {"FontActivated 0"},
         {activated, "kPluginNotification_FontActivation_Font_ID=0"}},
        {"the largest 32-bit id",
         kPluginNotification_FontDeactivated,
         true,
         0xFFFFFFFF,
         -1,
         {"FontDeactivated 4294967295"},
         {"kPluginNotification_FontActivation_Font_ID=4294967295", "kPluginNotification_FontDeactivated=true"}},
        {"an id beyond 32 bits is kept whole",
         kPluginNotification_FontActivated,
         true,
         SInt64{1} << 33,
         -1,
         {"FontActivated 0"},
         {activated, "kPluginNotification_FontActivation_Font_ID=8589934592"}},
        {"no id", kPluginNotification_FontActivated, true, -1, -1, {}, {activated}},
        {"a state of false, by an equal text",
         onlineText,
         false,
         -1,
         -1,
         {"SetIsOnline 0"},
         {"kPluginNotification_OnlineStateChanged=false"}},
        {"enabled 0",
         kPluginNotification_GoogleWebFontsEnabled,
         true,
         -1,
         0,
         {"GoogleWebFontsEnabled 0"},
         {"kPluginNotification_Enabled=false", "kPluginNotification_GoogleWebFontsEnabled=true"}},
        {"enabled 5 is on",
         kPluginNotification_GoogleWebFontsEnabled,
         true,
         -1,
         5,
         {"GoogleWebFontsEnabled 1"},
         {"kPluginNotification_Enabled=true", "kPluginNotification_GoogleWebFontsEnabled=true"}},
        {"a key none answers",
         CFSTR("other"),
         true,
         3,
         -1,
         {},
         {"kPluginNotification_FontActivation_Font_ID=3", "other=true"}},
    };
    SOwner owner;
    for (const SCase& c : cases)
    {
        // Each case is answered once before its dictionary was ever asked for and once after, so
        // asking for the dictionary must not change the answer.
        for (bool dictionaryFirst : {false, true})
        {
            ResetState();
            CoreAgentPluginNotification notification(&owner, c.key, c.value, c.fontID, c.enabled);
            std::vector<std::string> expected = c.entries;
            std::sort(expected.begin(), expected.end());
            if (dictionaryFirst)
            {
                EXPECT_EQ(Entries(notification.GetDictionary(), nullptr), expected) << c.what;
            }
            // 0 also for the case without an id and for the unknown key; that these two did
            // nothing is shown by the empty host list.
            EXPECT_EQ(notification.Respond(), 0) << c.what;
            EXPECT_EQ(RecordingHostApp::Get().calls, c.host) << c.what << (dictionaryFirst ? ", as a dictionary" : "");
            // Moved through a queue, the notification is the same.
            CoreAgentPluginNotification again(&owner, c.key, c.value, c.fontID, c.enabled);
            // Moving empties the local notification, so the one taken out again must carry key,
            // value, id and state by itself. It is never answered and adds nothing to the host's
            // calls.
            owner.queue.EnqueueNotification(std::move(again));
            std::unique_ptr<CoreAgentPluginNotification> taken(owner.queue.DequeueNotification());
            ASSERT_NE(taken, nullptr) << c.what;
            EXPECT_EQ(Entries(taken->GetDictionary(), nullptr), expected) << c.what;
        }
    }
    CFRelease(activatedText);
    CFRelease(onlineText);
}

// What a queue holds when it goes, taken for the main thread or still
// queued, lets its data go once; what it handed out is the caller's.
TEST(CoreAgentPluginNotificationTest, AQueueLetsGoOfWhatItNeverHandedOut)
{
    CFMutableDictionaryRef images = NewDictionary();
    const CFIndex held = CFGetRetainCount(images);
    CoreAgentPluginNotification* handedOut = nullptr;
    {
        // The inner scope ends the owner and its queue while handedOut lives on outside it.
        SOwner owner;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(QueueNotificationForCallback(&owner, 17, images));
        handedOut = owner.queue.DequeueNotification();
        ASSERT_NE(handedOut, nullptr);
        // Queued after the dequeue, so that the queue ends up holding both sorts: two taken over
        // together with the first but not handed out, and this one still waiting.
        ASSERT_TRUE(QueueNotificationForCallback(&owner, 17, images));
        // Each notification has a retain of its own: the three from the loop, one of which is
        // already handed out, and the late one.
        EXPECT_EQ(CFGetRetainCount(images), held + 4);
    }
    EXPECT_EQ(CFGetRetainCount(images), held + 1) << "two taken and one queued let go, the one handed out kept";
    // The owner no longer exists, so only the dictionary is read here; Respond needs an owner and
    // is not called.
    EXPECT_EQ(Entries(handedOut->GetDictionary(), images),
              (std::vector<std::string>{"kPluginNotification_FontPNGs=(the images)",
                                        "kPluginNotification_PreviewPNGsRendered=true"}));
    delete handedOut;
    EXPECT_EQ(CFGetRetainCount(images), held);
    CFRelease(images);
}

TEST(CoreAgentPluginNotificationTest, IncompleteNotificationsDoNothing)
{
    ResetState();
    SOwner owner;
    auto respond = [&](CoreAgentNotificationOwner* to, std::function<void(CFMutableDictionaryRef)> fill)
    {
        // Made without a key, so the dictionary starts without one and fill decides what goes in.
        // That allows combinations which the callback path would not produce, such as a font key
        // without its id.
        CoreAgentPluginNotification notification(to);
        fill(notification.GetDictionary());
        return notification.Respond();
    };
    EXPECT_EQ(respond(&owner, [](CFMutableDictionaryRef d)
                      { CFDictionarySetValue(d, kPluginNotification_GoogleWebFontsEnabled, kCFBooleanTrue); }),
              0)
        << "web fonts without their state";
    EXPECT_EQ(respond(&owner, [](CFMutableDictionaryRef d)
                      { CFDictionarySetValue(d, kPluginNotification_FontActivated, kCFBooleanTrue); }),
              0)
        << "a font notification without its id";
    EXPECT_EQ(respond(&owner,
                      [](CFMutableDictionaryRef d)
                      {
                          CFDictionarySetValue(d, kPluginNotification_FontDeactivated, kCFBooleanTrue);
                          // A negative number other than the -1 that means "no id" in the
                          // constructor; it is refused as well.
                          SetNumber(d, "kPluginNotification_FontActivation_Font_ID", -4);
                      }),
              0)
        << "a negative id";
    EXPECT_EQ(
        respond(&owner, [](CFMutableDictionaryRef d) { CFDictionarySetValue(d, CFSTR("other"), kCFBooleanTrue); }), 0)
        << "no known key";
    // Respond gave 0 four times, just as it does for a notification it has answered. This empty
    // list is what shows that nothing happened.
    EXPECT_TRUE(RecordingHostApp::Get().calls.empty());
    // The key is one that is answered when there is an owner, so the -1 is due to the missing
    // owner alone.
    EXPECT_EQ(respond(nullptr, [](CFMutableDictionaryRef d)
                      { CFDictionarySetValue(d, kPluginNotification_SmartListsChanged, kCFBooleanTrue); }),
              -1)
        << "no wrapper";
    EXPECT_TRUE(RecordingHostApp::Get().calls.empty());

    // The first key present decides; the others are not looked at.
    EXPECT_EQ(respond(&owner,
                      [](CFMutableDictionaryRef d)
                      {
                          // The order of insertion means nothing in a dictionary. PanelDataChanged
                          // wins, though it is put in second, because Respond looks for it before
                          // SmartListsChanged, and it makes the only host call.
                          CFDictionarySetValue(d, kPluginNotification_SmartListsChanged, kCFBooleanTrue);
                          CFDictionarySetValue(d, kPluginNotification_PanelDataChanged, kCFBooleanTrue);
                      }),
              0);
    EXPECT_EQ(RecordingHostApp::Get().calls, (std::vector<std::string>{"HandlePanelDataChanged"}));
}
}  // namespace
