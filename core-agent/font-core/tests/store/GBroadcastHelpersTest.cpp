// The broadcasts reach registered clients through the agent's real
// notification path; task reports go through the shared task manager to a
// recorder standing in for the client of the task.

#include <gtest/gtest.h>

#include <atomic>

#include "CoreErrorCodes.h"
#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "GAgentConstants.h"
#include "GAgentIFTaskProxy.h"
#include "GAgentNotificationManager.h"
#include "GBroadcastHelpers.h"
#include "GFontManagerConstants.h"
#include "GTaskManager.h"
#include "GTaskThread.h"
#include "OrchidraSqlTestSupport.h"

// Checks which posts GBroadcastHelpers makes, which records they carry and when it stays silent.
// One fixture registers a test client with the shared notification manager, calls a broadcast,
// waits for its action and turns the message's list into (id, value) pairs to compare. The other
// swaps the shared task manager's poster for a recorder and runs a task whose reports are then
// read back by task id and type. Both fixtures change process-wide singletons, so what SetUp
// installs matters to the tests that run after it, and the tests wait on real threads and messages
// with time limits.
typedef GBroadcastHelpers B;

namespace
{
// The id is unsigned but the value is signed, because an invalid activation mode is expected to
// arrive as -1. Vectors compare in order, so an expectation on this type also pins the order of
// the records.
typedef std::vector<std::pair<unsigned int, int>> TRecords;

// The (id, value) records of a notification's list.
TRecords Records(const GKVMessage& msg, const std::string& listKey, const std::string& valueKey)
{
    TRecords records;
    const GKVTree* data = msg.GetMessageData();
    const GValue* list = data != nullptr ? data->GetValuePtrForKey(listKey) : nullptr;
    // A message without data or without the list gives an empty result, so the caller's comparison
    // fails with a readable difference instead of the helper crashing.
    if (list == nullptr)
        return records;
    for (unsigned int i = 0; i < list->GetCount(); ++i)
    {
        GValue::TreePtr tree;
        unsigned int id = 0;
        int value = 0;
        EXPECT_EQ(0u, list->GetKVTreeValuePtr(tree, i));
        if (!tree)
            continue;
        EXPECT_EQ(0u, tree->GetValuePtrForKey("id")->GetULongValue(id, 0));
        EXPECT_EQ(0u, tree->GetValuePtrForKey(valueKey)->GetLongValue(value, 0));
        records.emplace_back(id, value);
    }
    return records;
}

class GBroadcastHelpersTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        // The poster belongs to the shared task manager, and GBroadcastTaskReportsTest leaves an
        // empty one behind when it ends. Installing it before each test keeps these tests
        // independent of the order in which the suites run.
        GAgentNotificationManager::GetSharedInstance().InstallAsTaskNotificationPoster(GTaskManager::GetSharedInstance());
    }
    void TearDown() override
    {
        // The notification manager outlives the test, so a registration left here would still name
        // a client that is gone. The results are ignored because nothing more depends on them at
        // this point.
        for (const std::string& name : mRegistered)
            (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(mClient.GetName(), name);
        OrchidraSqlFaceTest::TearDown();
    }
    void Listen(const std::string& name)
    {
        // A failed registration returns before the name is recorded, so TearDown unregisters just
        // the names that were really registered.
        ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(mClient.GetName(), name));
        mRegistered.push_back(name);
    }
    // Nothing further arrives under the (lower-cased) name.
    void ExpectNothingMore(const std::string& action)
    {
        // A pass costs the full 200 ms wait, so tests make their silent calls first and check once
        // at the end.
        GKVMessage extra;
        EXPECT_FALSE(mClient.WaitForAction(action, extra, 200)) << action;
    }

    // Declared before the client, so it is constructed before it and destroyed after it.
    FcFastIPCSettings mFastIPC;
    FcTestClient mClient;
    std::vector<std::string> mRegistered;
};
}  // namespace

TEST_F(GBroadcastHelpersTest, FontActivationChangesNeedOneModePerFont)
{
    const std::string name = GFontManagerConstants::GetNotificationName_FontActivationChange();
    Listen(name);
    // Two fonts with one mode are refused, while two empty lists succeed. Neither may post: a
    // stray message would turn up as the first note below or in the final check for silence.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, B::BroadcastActivationChange({1, 2}, {kActivationMode_userPermanent}));
    EXPECT_EQ(0u, B::BroadcastActivationChange({}, {}));
    ASSERT_EQ(0u, B::BroadcastActivationChange({7, 9}, {kActivationMode_userTemporary, kActivationMode_invalid}));
    GKVMessage note;
    ASSERT_TRUE(mClient.WaitForAction(name, note));
    // Font 7 carries user-temporary as 3. Font 9 shows that an invalid mode is passed on as -1 and
    // not dropped.
    EXPECT_EQ((TRecords{{7, 3}, {9, -1}}), Records(note, "changed-fonts", "activationMode"));
    ExpectNothingMore(name);
}

TEST_F(GBroadcastHelpersTest, SetAndAncestorPostedOnceEachWithTheirStates)
{
    const std::string name = GFontManagerConstants::GetNotificationName_StaticSetActivationChange();
    Listen(name);
    AddLibraryFaces(2);
    // The third argument is the parent: set 2 lies in set 1 and set 3 in set 2, while set 4 stands
    // alone and stays empty.
    AddSet(1, 1);
    AddSet(2, 1, 1);
    AddSet(3, 1, 2);
    AddSet(4, 1);
    // Face 1 sits in set 3 and in its grandparent 1: set 1 is both a
    // holder and an ancestor.
    AddToSet(1, 3);
    AddToSet(1, 1);
    Exec("UPDATE FontSet SET fontCount = 1, permActiveFontCount = 1 WHERE id IN (1, 3);");

    ASSERT_EQ(0u, B::BroadcastStaticSetsActivationChange({1}));
    GKVMessage note;
    ASSERT_TRUE(mClient.WaitForAction(name, note));
    // Sets that hold the face come first (1, 3), then the ancestor not yet listed (2); set 1 is
    // not repeated as the ancestor of 3. Set 2 has no face of its own and the UPDATE skips it, yet
    // it is expected in state 2 like the set below it.
    EXPECT_EQ((TRecords{{1, 2}, {3, 2}, {2, 2}}), Records(note, "static-sets", "activationState"));

    // Repeated and vanished ids: one record per existing set, in first-given order.
    ASSERT_EQ(0u, B::BroadcastStaticSetsActivationChangeFromSetIds({4, 404, 3, 4}));
    ASSERT_TRUE(mClient.WaitForAction(name, note));
    // Given set ids, the broadcast adds no ancestors: sets 2 and 1 are absent although they lie
    // above 3. The unknown 404 and the second 4 leave no record, and the empty set 4 reports state
    // 0.
    EXPECT_EQ((TRecords{{4, 0}, {3, 2}}), Records(note, "static-sets", "activationState"));

    // Nothing to tell: no post at all.
    EXPECT_EQ(0u, B::BroadcastStaticSetsActivationChangeFromSetIds({}));
    EXPECT_EQ(0u, B::BroadcastStaticSetsActivationChangeFromSetIds({404, 405}));
    // Face 2 exists but was put in no set, so there is no holder and no ancestor to report.
    EXPECT_EQ(0u, B::BroadcastStaticSetsActivationChange({2}));
    ExpectNothingMore(name);
}

TEST_F(GBroadcastHelpersTest, FamilyGroupsOfFontsPostedOnce)
{
    const std::string name = GFontManagerConstants::GetNotificationName_FamilyGroupActivationChange();
    Listen(name);
    AddLibraryFaces(3);
    ASSERT_EQ(0u, B::BroadcastFamilyGroupsActivationChange({1, 2, 3}));
    GKVMessage note;
    ASSERT_TRUE(mClient.WaitForAction(name, note));
    // The state itself is not pinned here; the record is kept so that the call by group id can be
    // held to the same answer. The three faces share family group 1, hence a single record.
    const TRecords once = Records(note, "family-groups", "activationState");
    ASSERT_EQ(1u, once.size());
    EXPECT_EQ(1u, once[0].first);

    // The repeated 1 collapses into one record and the unknown group 77 is left out, which makes
    // the result equal to the one obtained from the fonts.
    ASSERT_EQ(0u, B::BroadcastFamilyGroupsActivationChangeFromFamilyGroupIDs({1, 1, 77}));
    ASSERT_TRUE(mClient.WaitForAction(name, note));
    EXPECT_EQ(once, Records(note, "family-groups", "activationState"));
    EXPECT_EQ(0u, B::BroadcastFamilyGroupsActivationChangeFromFamilyGroupIDs({}));
    ExpectNothingMore(name);
}

TEST_F(GBroadcastHelpersTest, FixedNotificationsReplicationEventsAndLogout)
{
    const std::string replication = "notification.replication_event";
    for (const char* name : {"ignoreDataChangeNotifications", "resumeDataChangeNotifications",
                             "disableGoogleFontsStarted", "disableGoogleFontsFinished", "tressoryserver-logout",
                             "enableGoogleWebFonts", "notification.replication_event"})
        Listen(name);

    GKVMessage note;
    ASSERT_EQ(0u, B::PostIgnoreDataChangeNotifications());
    ASSERT_TRUE(mClient.WaitForAction("ignoredatachangenotifications", note)) << "names reach clients lower-cased";
    ASSERT_EQ(0u, B::PostResumeDataChangeNotifications());
    ASSERT_TRUE(mClient.WaitForAction("resumedatachangenotifications", note));
    ASSERT_EQ(0u, B::PostDisableGoogleFontsStartedNotifications());
    ASSERT_TRUE(mClient.WaitForAction("disablegooglefontsstarted", note));
    ASSERT_EQ(0u, B::PostDisableGoogleFontsFinishedNotifications());
    ASSERT_TRUE(mClient.WaitForAction("disablegooglefontsfinished", note));

    ASSERT_EQ(0u, B::BroadcastTressoryLogout(0x0D00200F));
    ASSERT_TRUE(mClient.WaitForAction("tressoryserver-logout", note));
    unsigned int reason = 0;
    EXPECT_EQ(0u, note.GetMessageData()->GetValuePtrForKey("reason")->GetULongValue(reason, 0));
    EXPECT_EQ(0x0D00200Fu, reason);

    ASSERT_EQ(0u, B::BroadcastGoogleWebFontsEnabled(true));
    ASSERT_TRUE(mClient.WaitForAction("enablegooglewebfonts", note));
    bool enabled = false;
    EXPECT_EQ(0u, note.GetMessageData()->GetValuePtrForKey("enabled")->GetBooleanValue(enabled, 0));
    EXPECT_TRUE(enabled);

    // Every event carries all of its keys; a library-progress event has an
    // empty message and zero steps, a stopped one its result and no progress.
    B::PostLibraryReplicationProgressNotification(B::kReplicationMode_FontServer, 12, true, 4);
    ASSERT_TRUE(mClient.WaitForAction(replication, note));
    // This pointer comes from note, which the next wait fills again, so it serves the first
    // replication event and later checks ask note for its data anew.
    const GKVTree* data = note.GetMessageData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("", DataText(note, "message"));
    EXPECT_EQ("0", DataText(note, "step"));
    EXPECT_EQ("0", DataText(note, "num_steps"));
    EXPECT_EQ("12", DataText(note, "replicationID"));
    EXPECT_EQ("6", DataText(note, "replicationMode"));
    EXPECT_EQ("4", DataText(note, "replicationLibraryID"));
    EXPECT_EQ("true", DataText(note, "replicationLibraryStarted"));
    EXPECT_EQ("false", DataText(note, "stopped"));
    EXPECT_EQ(nullptr, data->GetValuePtrForKey("TModuleErrorCode"));

    B::PostReplicationProgressNotification(B::kReplicationMode_WebFonts, 3, "Fonts", 2, 9);
    ASSERT_TRUE(mClient.WaitForAction(replication, note));
    EXPECT_EQ("Fonts", DataText(note, "message"));
    EXPECT_EQ("9", DataText(note, "num_steps"));
    // A progress event that concerns no library still has the library keys, with false and 0 as
    // their values. The stopped event below differs: there the library id and the message are
    // missing altogether.
    EXPECT_EQ("false", DataText(note, "replicationLibraryStarted"));
    EXPECT_EQ("0", DataText(note, "replicationLibraryID"));

    B::PostReplicationStoppedNotification(B::kReplicationMode_WebFonts, 3, CoreErrorCodes::kStopped);
    ASSERT_TRUE(mClient.WaitForAction(replication, note));
    EXPECT_EQ("true", DataText(note, "stopped"));
    EXPECT_EQ(std::to_string(CoreErrorCodes::kStopped), DataText(note, "TModuleErrorCode"));
    EXPECT_EQ(nullptr, note.GetMessageData()->GetValuePtrForKey("message"));
    EXPECT_EQ(nullptr, note.GetMessageData()->GetValuePtrForKey("replicationLibraryID"));
}

// ---- Reports to the task's own client ----

namespace
{
class GBroadcastTaskReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures this fixture, so it must not stay installed once the fixture is
        // destroyed. It is set before the manager starts, so no task can run without it.
        GTaskManager::GetSharedInstance().SetNotificationPoster(
            [this](const std::string& name, const GKVTree& data) { return mRecorder.Post(name, data); });
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    }
    void TearDown() override
    {
        // Stopping comes first, so that tasks are no longer posting when the poster, and then the
        // recorder behind it, goes away.
        GTaskManager::GetSharedInstance().Stop();
        GTaskManager::GetSharedInstance().SetNotificationPoster(GTaskManager::TNotificationPoster());
    }

    std::vector<GKVTree> Reports(const std::string& taskID, const std::string& type)
    {
        return mRecorder.TaskReports(taskID, type);
    }

    FcNotificationRecorder mRecorder;
};

// Gives a marker for a missing key, so that a test can tell it from a key whose text is empty.
// Numbers and booleans are compared in their text form.
std::string Text(const GKVTree& tree, const std::string& key)
{
    const GValue* value = tree.GetValuePtrForKey(key);
    std::string text;
    if (value != nullptr)
        (void)value->GetValueAsUTF8String(text);
    return value == nullptr ? "{absent}" : text;
}
}  // namespace

// The test's own thread is not a task thread. The reports then do nothing and the stop check
// answers 0, so code that runs both inside and outside tasks can call them without asking first.
// FontActivationChangeProgress is given its thread explicitly and rejects a null one.
TEST_F(GBroadcastTaskReportsTest, OffATaskThreadNothingIsSentAndNothingStops)
{
    B::ReportTaskThreadProgress("T", "M", 1, 2);
    B::NotifyTaskThreadError(CoreErrorCodes::kNotFound, "x");
    B::ReportTaskThreadSetCreated(5);
    EXPECT_EQ(0u, B::CheckTaskThreadStopping());
    EXPECT_TRUE(mRecorder.Get().empty());
    EXPECT_EQ(CoreErrorCodes::kNullPointer, B::FontActivationChangeProgress(1, kActivationMode_userPermanent, nullptr, 3, 0));
}

TEST_F(GBroadcastTaskReportsTest, ProgressErrorsAndStopReachTheTasksClient)
{
    // Written on the task's thread and read on the test's, hence atomic.
    std::atomic<TUInt32> stopResult{0};
    FcGate reported;
    auto task = std::make_shared<FcTestTask>("broadcast-task", [&](FcTestTask&) {
        B::ReportTaskThreadProgress("Title", "Msg", 0, 0);
        B::ReportTaskThreadProgress("Title", "Msg", 2, 4, 31, "setID");
        B::ReportTaskThreadSetCreated(31);
        B::NotifyTaskThreadError(CoreErrorCodes::kNotFound, "");
        B::NotifyTaskThreadError(CoreErrorCodes::kInvalidParam, "Bad", 8, "setID", 9, "KeywordID");
        // The last two arguments are the total and a zero-based index: index 1 of 3 is reported
        // below as value 2 with maxval 3.
        EXPECT_EQ(0u, B::FontActivationChangeProgress(6, kActivationMode_userTemporary,
                                                      GTaskManager::GetSharedInstance().GetCurrentTaskThread(), 3, 1));
        EXPECT_EQ(0u, B::CheckTaskThreadStopping());
        // Opened after the check that expects no stop. The test waits for it before calling
        // StopTask, so the stop cannot arrive early and make that check fail.
        reported.Open();
        TUInt32 err = 0;
        // StopTask does not break into the body; the task has to notice the request by polling.
        // This loop ends through that request and nothing else.
        while ((err = B::CheckTaskThreadStopping()) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopResult = err;
    });
    ASSERT_EQ(0u, GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    reported.Wait();
    ASSERT_EQ(0u, GTaskManager::GetSharedInstance().StopTask("broadcast-task"));
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    EXPECT_EQ(CoreErrorCodes::kStopped, stopResult.load());

    const std::vector<GKVTree> progress = Reports("broadcast-task", "progress");
    // Four, because the set-created report also travels as progress: two plain reports, the new
    // set, then the font activation, in the order the task sent them.
    ASSERT_EQ(4u, progress.size());
    EXPECT_EQ("true", Text(progress[0], "indeterminate")) << "a maximum of 0";
    EXPECT_EQ("{absent}", Text(progress[0], "data"));
    EXPECT_EQ("false", Text(progress[1], "indeterminate"));
    EXPECT_EQ("4", Text(progress[1], "maxval"));
    EXPECT_EQ("0", Text(progress[1], "minval"));
    GProgressInfo withData(progress[1]);
    unsigned int setID = 0;
    EXPECT_EQ(0u, withData.GetDataValue("setID", setID));
    EXPECT_EQ(31u, setID);
    // The new set's id, before any reply.
    EXPECT_EQ("setID", Text(progress[2], "title"));
    EXPECT_EQ("31", Text(progress[2], "value"));
    EXPECT_EQ("{absent}", Text(progress[2], "maxval"));
    EXPECT_EQ("{absent}", Text(progress[2], "message"));
    EXPECT_EQ("ProgressTitle_ActivatingFonts", Text(progress[3], "title"));
    EXPECT_EQ("ProgressMsg_ActivatingFont", Text(progress[3], "message"));
    EXPECT_EQ("2", Text(progress[3], "value"));
    EXPECT_EQ("3", Text(progress[3], "maxval"));

    const std::vector<GKVTree> errors = Reports("broadcast-task", "error");
    ASSERT_EQ(2u, errors.size());
    GErrorInfo bare(errors[0]);
    GKVTree bareData;
    ASSERT_EQ(0u, bare.GetErrorData(bareData));
    std::vector<std::string> keys;
    bareData.GetKeys(keys);
    // An error reported without extra pairs still carries its code as a name and as a number. The
    // pairs given with the second error, setID 8 and KeywordID 9, are added beside the number.
    EXPECT_EQ((std::vector<std::string>{"ErrorCodeName", "TModuleErrorCode"}), keys);
    EXPECT_EQ("CoreErrorCodes::kNotFound", Text(errors[0], "errorCode"));
    GErrorInfo full(errors[1]);
    unsigned int value = 0;
    EXPECT_EQ(0u, full.GetErrorDataValue("KeywordID", value));
    EXPECT_EQ(9u, value);
    EXPECT_EQ(0u, full.GetErrorDataValue("setID", value));
    EXPECT_EQ(8u, value);
    EXPECT_EQ(0u, full.GetErrorDataValue("TModuleErrorCode", value));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, value);
    EXPECT_EQ("Bad", Text(errors[1], "errorString"));
}
