// The agent's notifications through the GUI's handler to the controller's
// posts: data-change batches as the fake agent posts them, and the
// handler's other calls made as the SDK makes them, on another thread.
#include <gtest/gtest.h>

#include <thread>

#include "BridgeTestSupport.h"
#include "GMacOrchidraNotificationHandler.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraFacadeConstants.h"
#include "NullProxyCache.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
// Sends data changes and other agent calls into the notification handler and checks which posts
// the controller makes, how many, and in what order. Calls come in two ways: through the fake
// agent with PostBatch and PostAndSettle, or straight into the handler from a second thread.
// Either way the work is queued for the main thread, so nothing can be expected until the test has
// turned that thread. The fixture's observers gather the posts in mPosted, and RecordingCache
// gathers what the item cache was told. Tests about lifetime first drop the copies in mPosted,
// since these keep dictionaries and controllers alive.
typedef GOrchidraFacadeConstants F;

// An item cache that records the changes it is told of and answers that a
// cached item changed.
class RecordingCache : public NullProxyCache
{
public:
    // Keeps one size per call, so the list shows both how often the cache was called and with how
    // much: {2} is one call with two changes, {1, 1} would be two calls with one each.
    bool fontStylesUpdated(const std::vector<GDictValue>& changes) override
    {
        styleBatches.push_back(changes.size());
        return true;
    }
    // Each call's ids stay together in a vector of their own, so {{1, 2, 3}} means three fonts
    // deleted in one call, in that order.
    void fontsDeletedWithIDs(const std::vector<TUInt32>& ids) override { deleted.push_back(ids); }
    void fontsActivationStateChanged(const std::vector<GDictValue>& changes) override { activations += changes.size(); }
    bool fontUpdated(const GDictionaryPtr&) override { return true; }

    std::vector<size_t> styleBatches;
    std::vector<std::vector<TUInt32>> deleted;
    // A sum over the calls: it tells how many changes came, not how they were grouped.
    size_t activations = 0;
};

// One change record as the agent writes it.
boost::shared_ptr<GKVTree> Record(const std::string& table, const std::string& type, TUInt32 primary,
                                  TUInt32 secondary = 0)
{
    boost::shared_ptr<GKVTree> record(new GKVTree());
    record->SetValueForKey(GValue(table), F::GetDataChangeNameKey());
    record->SetValueForKey(GValue(type), F::GetDataChangeTypeKey());
    // The agent writes ids as signed numbers.
    record->SetValueForKey(GValue(static_cast<int>(primary)), F::GetDataChangePrimaryKey());
    // Written even when the caller gives no secondary id, so a record made here always has the
    // key, with 0 as its value.
    record->SetValueForKey(GValue(static_cast<int>(secondary)), F::GetDataChangeSecondaryKey());
    return record;
}

std::vector<GOrchidraDataChangeInfo> Changes(const std::vector<boost::shared_ptr<GKVTree>>& records)
{
    // For tests that call the handler directly. It takes change infos, while PostBatch sends the
    // bare records through the agent. One info is made per record, in the same order.
    std::vector<GOrchidraDataChangeInfo> changes;
    for (const auto& record : records)
        changes.push_back(GOrchidraDataChangeInfo(record));
    return changes;
}

// The names the controller posts, in order.
const char* const kNames[] = {"Notification_FontSetRelationshipChanged",
                              "Notification_RefreshUserInterface",
                              "Notification_ReloadFontsInFontPane",
                              "Notification_KeywordAttributeListChanged",
                              "Notification_FontInformationChanged",
                              "Notification_FontsDeleted",
                              "Notification_FontActivationChangedCompleted",
                              "Notification_ReplicationProgress",
                              "Notification_ReplicationFinished",
                              "Notification_WorkgroupChanged"};

// Holds a live controller whose item cache is the recording one. Observers and the cache factory
// are set on process-wide objects, so whatever SetUp installs there TearDown has to take away
// again.
class AgentNotificationsTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mCache = std::make_shared<RecordingCache>();
        // Set before create(), so that the controller made next can get its cache from it. The
        // lambda holds its own pointer to mCache and returns that same object at each call, which
        // lets the test read what the controller told it.
        CoreAgentController::setProxyCacheFactory([cache = mCache](const std::shared_ptr<CoreAgentController>&)
                                                  { return cache; });
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
        // The observers are registered under this, so the one RemoveObserver(this) in TearDown
        // ends them together. They ask for no particular sender, so posts of a second controller
        // that a test makes land in mPosted too.
        for (const char* name : kNames)
            GNotificationCenter::Default().AddObserver(this, name, nullptr,
                                                       [this](const GNotification& n) { mPosted.push_back(n); });
        // Counted apart from mPosted: the notice that PostAndSettle uses as its end mark must not
        // show up in Names() or among the posts that a test counts.
        GNotificationCenter::Default().AddObserver(this, "Notification_MissingCorruptFonts", nullptr,
                                                   [this](const GNotification&) { ++mNotices; });
    }
    void TearDown() override
    {
        // Comes first, because the observers write into this fixture and the notification center
        // outlives it.
        GNotificationCenter::Default().RemoveObserver(this);
        mController.reset();
        // The factory is static and holds mCache. Left in place, it would hand this test's cache
        // to controllers of later tests.
        CoreAgentController::setProxyCacheFactory(nullptr);
        BridgeTest::TearDown();
    }

    // Gives a reference, not ownership, and reaches it through mController, so it may be called
    // only while the controller is set. A test that needs the handler after the controller has
    // gone must hold the shared pointer itself.
    GMacOrchidraNotificationHandler& Handler()
    {
        return static_cast<GMacOrchidraNotificationHandler&>(*mController->facadeWrapper()->notificationHander);
    }

    // Runs the calls on another thread, as the SDK's link thread does, then
    // lets the main thread deliver everything queued.
    void FromLinkThread(const std::function<void()>& calls)
    {
        // The join comes before the first turn, so the calls have all been made before any of
        // their work is delivered. It also means that a handler call which waited for the main
        // thread would hang here.
        std::thread link(calls);
        link.join();
        TurnIdle();
    }
    // Everything queued, the idle-time posts included.
    void TurnIdle()
    {
        // Work that runs may queue more work, so one pass is not enough: it turns until a pass
        // finds nothing to run.
        while (mMainThread->RunPending() > 0)
        {
        }
    }

    // The agent posts the notification, then a corrupt-font notice: the
    // agent's posts reach the handler in order and its calls keep that
    // order, so once the notice's post is in, so is everything before it.
    void PostAndSettle(const std::string& name, const GKVTree* data)
    {
        // A failed ASSERT leaves only this helper. The calling test goes on, and its own
        // expectations then run on whatever had arrived.
        ASSERT_EQ(1u, mAgent.PostNotification(name, data));
        // Compared with the count so far and not with zero, so that a test can settle several
        // times: three calls in a row wait for the counts 1, 2 and 3.
        const size_t notices = mNotices;
        ASSERT_EQ(1u, mAgent.PostNotification("notification.CorruptedFontNeedToRestartComputer", nullptr));
        ASSERT_TRUE(TurnUntil([&] { return mNotices > notices; }));
        // The notice proves that the calls before it are in, but not that posts put off until idle
        // time have been made, so these are run as well.
        TurnIdle();
    }
    void PostBatch(const std::vector<boost::shared_ptr<GKVTree>>& records)
    {
        GKVTree data;
        data.SetValueForKey(GValue(records), F::GetDataChangeArrayKey());
        PostAndSettle(F::GetDataChangeNotificationName(), &data);
    }

    size_t Count(const std::string& name) const
    {
        return static_cast<size_t>(
            std::count_if(mPosted.begin(), mPosted.end(), [&](const GNotification& n) { return n.name == name; }));
    }
    // Comparing this whole list checks order, number and absence at once, though just for the
    // names in kNames, since posts under other names are not observed.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const GNotification& n : mPosted)
            names.push_back(n.name);
        return names;
    }

    std::shared_ptr<RecordingCache> mCache;
    std::shared_ptr<CoreAgentController> mController;
    // These copies own what they carry: the dictionary in userInfo and, through the object, the
    // controller. While one is kept, neither is freed. The list is filled during main-thread
    // turns, so it needs no lock.
    std::vector<GNotification> mPosted;
    size_t mNotices = 0;
};

// Updates of the fonts first, first + 1 ... in one batch.
std::vector<GOrchidraDataChangeInfo> FontUpdates(size_t first, size_t count)
{
    // The ids can be made to run on from batch to batch: for batch b of 99 the racing test asks
    // for b * 99 + 1 onwards, so batch 0 holds 1 to 99 and batch 1 holds 100 to 198.
    std::vector<boost::shared_ptr<GKVTree>> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(Record("FontFace", "update", static_cast<TUInt32>(first + i), 7));
    return Changes(records);
}

// Adds the items 1 to count, each with the same secondary id 10. The ids differ, so posts made
// record by record cannot be merged as repeats.
std::vector<boost::shared_ptr<GKVTree>> SetMemberships(size_t count)
{
    std::vector<boost::shared_ptr<GKVTree>> records;
    for (size_t i = 0; i < count; ++i)
        records.push_back(Record("FontFaceSet", "add", static_cast<TUInt32>(i + 1), 10));
    return records;
}
}  // namespace

// The limit lies between 99 and 100 records. At 99 each membership has its own post and there is
// no refresh; at 100 there is no membership post, but one refresh and one reload for the whole
// batch.
TEST_F(AgentNotificationsTest, BatchesAsTheAgentPostsThem)
{
    struct SCase
    {
        const char* name;
        std::vector<boost::shared_ptr<GKVTree>> records;
        // The expected number of posts for each name. A 0 demands that the post is absent, while a
        // name left out is not checked.
        std::vector<std::pair<const char*, size_t>> posts;
    };
    std::vector<boost::shared_ptr<GKVTree>> keywords;
    // Twenty different ids, 100 to 119, so the single post comes from joining the records of a
    // batch and not from dropping equal ones.
    for (TUInt32 i = 0; i < 20; ++i)
        keywords.push_back(Record("FontKeyword", "add", 100 + i));
    const std::vector<SCase> cases = {
        {"99 records are split record by record",
         SetMemberships(99),
         {{"Notification_FontSetRelationshipChanged", 99}, {"Notification_RefreshUserInterface", 0}}},
        {"100 records only reload",
         SetMemberships(100),
         {{"Notification_FontSetRelationshipChanged", 0},
          {"Notification_RefreshUserInterface", 1},
          {"Notification_ReloadFontsInFontPane", 1}}},
        {"twenty keyword records give one list change", keywords, {{"Notification_KeywordAttributeListChanged", 1}}},
        {"a foundry link deleted sends nothing",
         {Record("FontFaceFoundry", "delete", 5, 6)},
         {{"Notification_FontInformationChanged", 0}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without this, the 99 membership posts of the first case
        // would still be counted in the second, which expects none.
        mPosted.clear();
        PostBatch(c.records);
        for (const auto& [name, count] : c.posts)
            EXPECT_EQ(count, Count(name)) << name;
    }
}

// The records are mixed on purpose. The membership is fourth but is posted first, because the
// styles (7 added, 8 deleted) and the deletions (1, 2, 3) are held back to the end of the batch.
// There each kind is handed on in one call, the styles before the deletions.
TEST_F(AgentNotificationsTest, StylesThenDeletionsComeLastInOneCallEach)
{
    PostBatch({Record("FontFace", "delete", 1), Record("FontFaceStyle", "add", 7, 70), Record("FontFace", "delete", 2),
               Record("FontFaceSet", "add", 9, 10), Record("FontFaceStyle", "delete", 8, 71),
               Record("FontFace", "delete", 3)});
    EXPECT_EQ((std::vector<std::string>{"Notification_FontSetRelationshipChanged",
                                        "Notification_FontInformationChanged", "Notification_FontsDeleted"}),
              Names());
    EXPECT_EQ(std::vector<size_t>{2}, mCache->styleBatches);
    EXPECT_EQ((std::vector<std::vector<TUInt32>>{{1, 2, 3}}), mCache->deleted);
}

// A batch's calls of both kinds, a function of its own (the reload, the
// styles) and a method with its dictionary, keep the handler's order.
TEST_F(AgentNotificationsTest, CallsOfBothKindsInOneBatchKeepTheirOrder)
{
    const std::vector<boost::shared_ptr<GKVTree>> records = {
        Record("FontWorkgroupUserPermissions", "update", 4, 5), Record("FontFaceSet", "add", 9, 10),
        Record("FontFaceStyle", "add", 7, 70), Record("FontFace", "delete", 3)};
    GMacOrchidraNotificationHandler& handler = Handler();
    FromLinkThread([&] { handler.HandleDataChanged(Changes(records)); });
    // Four records give five posts: the permissions record gives both the refresh and the reload,
    // the other three give one each.
    EXPECT_EQ((std::vector<std::string>{"Notification_RefreshUserInterface", "Notification_ReloadFontsInFontPane",
                                        "Notification_FontSetRelationshipChanged",
                                        "Notification_FontInformationChanged", "Notification_FontsDeleted"}),
              Names());
    EXPECT_EQ(std::vector<size_t>{1}, mCache->styleBatches);
}

// The three memberships are dropped, not kept for later: had they been held back, their posts
// would stand beside the refresh and the reload. The notices that PostAndSettle waits for still
// arrive while data changes are ignored.
TEST_F(AgentNotificationsTest, IgnoredBatchesAreLostAndTheResumeReloadsOnce)
{
    PostAndSettle("ignoreDataChangeNotifications", nullptr);
    PostBatch(SetMemberships(3));
    PostAndSettle("resumeDataChangeNotifications", nullptr);
    EXPECT_EQ((std::vector<std::string>{"Notification_RefreshUserInterface", "Notification_ReloadFontsInFontPane"}),
              Names());
}

TEST_F(AgentNotificationsTest, ActivationBroadcastUpdatesTheCacheThenPosts)
{
    // Each pair is a font id and its activation state, so {12, 0} must come out as font 12 with
    // state 0.
    FromLinkThread([this] { Handler().HandleFontActivationChanged({{11, 4}, {12, 0}}); });
    ASSERT_EQ(1u, Count("Notification_FontActivationChangedCompleted"));
    EXPECT_EQ(2u, mCache->activations);
    // Points into the dictionary that mPosted holds, so mPosted must stay as it is while the array
    // is read.
    const GDictValue* array = mPosted.front().userInfo->Get("kFontNotificationFontInfoArrayKey");
    ASSERT_TRUE(array && array->GetArray());
    ASSERT_EQ(2u, array->GetArray()->size());
    // The second entry is the one to look at, since its state is 0: a zero state has to be passed
    // on like any other and not left out.
    const GDictionaryPtr second = (*array->GetArray())[1].GetDictionary();
    EXPECT_EQ(12u, second->GetUInt32("kFontActivation_FontIDKey"));
    EXPECT_EQ(0u, second->GetUInt32("kFontActivation_ActivationKey"));
}

TEST_F(AgentNotificationsTest, ReplicationEndsAfterItsProgressAndLateProgressIsDropped)
{
    typedef GOrchidraNotificationHandler::EReplicationMode EMode;
    FromLinkThread(
        [this]
        {
            Handler().HandleReplicationProgress(EMode::kReplicationMode_Bulk, 5, "step", 1, 3, 101, true);
            Handler().HandleReplicationProgress(EMode::kReplicationMode_Bulk, 5, "step", 2, 3, 101, false);
            // The base records the end before the handler hears of it.
            Handler().SetReplicationFinished(5);
            Handler().HandleReplicationStopped(EMode::kReplicationMode_Bulk, 5, 0);
            Handler().HandleReplicationProgress(EMode::kReplicationMode_Bulk, 5, "late", 3, 3, 101, false);
        });
    // Steps 1 and 2 are posted and step 3 is not. The link thread had made all its calls, the end
    // included, before the main thread delivered the first one. So a progress counts as late by
    // its place among the calls, not by the state found when it is delivered.
    EXPECT_EQ((std::vector<std::string>{"Notification_ReplicationProgress", "Notification_ReplicationProgress",
                                        "Notification_ReplicationFinished"}),
              Names());
    EXPECT_FALSE(mController->bulkReplicationInProgress());
    GDictionaryPtr late = GDictionary::Make();
    late->Set("kReplicationID", GDictValue::UInt32(5));
    EXPECT_TRUE(mController->isReplicationFinished(late));
    // No dictionary means no replication to look up, and the answer is false.
    EXPECT_FALSE(mController->isReplicationFinished(nullptr));
}

TEST_F(AgentNotificationsTest, LibraryChangesAreReportedOncePerLibraryWhenIdle)
{
    FromLinkThread(
        [this]
        {
            Handler().HandleDataChanged(Changes({Record("FontWorkgroup", "update", 101)}));
            Handler().HandleDataChanged(Changes({Record("FontWorkgroup", "update", 102)}));
            Handler().HandleDataChanged(Changes({Record("FontWorkgroup", "update", 101)}));
        });
    // Three batches name 101, 102 and 101 again. The repeat is joined with the first although it
    // came in a batch of its own, because the report waits until the thread is idle.
    ASSERT_EQ(2u, Count("Notification_WorkgroupChanged"));
    // A set, because the order of the libraries is not part of what is checked. Two posts and two
    // different ids together mean one post for each library.
    std::set<TUInt32> libraries;
    for (const GNotification& n : mPosted)
        libraries.insert(n.userInfo->GetUInt32("kWorkgroupChangeNotification_WorkgroupID"));
    EXPECT_EQ((std::set<TUInt32>{101, 102}), libraries);
}

// The shell only counts the requests to end, so the test itself goes on. The flag true leaves the
// count at 0, and false brings it to 1.
TEST_F(AgentNotificationsTest, OnlyAShutdownWithoutAVaultChangeEndsTheApplication)
{
    FromLinkThread([this] { Handler().HandleAgentShutdown(true); });
    EXPECT_EQ(0, mShell->terminations.load());
    FromLinkThread([this] { Handler().HandleAgentShutdown(false); });
    EXPECT_EQ(1, mShell->terminations.load());
}

TEST_F(AgentNotificationsTest, ACallQueuedForAControllerThatWentDoesNothing)
{
    std::shared_ptr<OrchidraFacadeWrapper> wrapper = mController->facadeWrapper();
    const boost::shared_ptr<GOrchidraNotificationHandler> handler = wrapper->notificationHander;
    // From here the test holds the handler alone, so that its hold on the wrapper does not outlast
    // the controller.
    wrapper.reset();
    std::thread link([&] { handler->HandleAgentShutdown(false); });
    link.join();
    // Has to fall between the join and the turn: the shutdown call is queued by then but not yet
    // run. FromLinkThread would turn at once and deliver it to a living controller, which ends the
    // application.
    mController.reset();
    TurnIdle();
    EXPECT_EQ(0, mShell->terminations.load());
}

// The controller's last owners let go of it during a batch's first call
// (the test and the posts it kept): the batch's later calls find it gone
// and do nothing, and it is freed.
TEST_F(AgentNotificationsTest, ACallAfterTheControllerWentInsideItsBatchDoesNothing)
{
    const std::weak_ptr<CoreAgentController> weak = mController;
    size_t delivered = 0;
    // Just its address is used, as a key of its own, so that this observer can be removed without
    // removing the fixture's.
    const int observer = 0;
    GNotificationCenter::Default().AddObserver(&observer, "Notification_FontInformationChanged", nullptr,
                                               [&](const GNotification&)
                                               {
                                                   ++delivered;
                                                   // The fixture's observer was registered earlier and
                                                   // has already stored its copy of this post. That
                                                   // copy owns the controller, so the reset on the next
                                                   // line would not free it while the copy stays.
                                                   mPosted.clear();
                                                   mController.reset();
                                               });
    GMacOrchidraNotificationHandler& handler = Handler();
    FromLinkThread([&] { handler.HandleDataChanged(FontUpdates(1, 3)); });
    GNotificationCenter::Default().RemoveObserver(&observer);
    // Three updates were queued. The first delivery lets the controller go, and the second and
    // third reach nobody.
    EXPECT_EQ(1u, delivered);
    EXPECT_TRUE(weak.expired());
}

// The font-update dictionary: which record values become which keys, and
// the changed columns' names.
TEST(FontUpdateDictionaryTest, MapsTheRecordsValuesAndChangedColumns)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::string, TUInt32>> values;  // record key, value
        std::vector<std::string> changed;                     // keys_changed
        std::vector<std::pair<std::string, GDictValue>> expected;
        std::vector<std::string> expectedColumns;  // nothing when no keys changed
    };
    typedef GOrchidraColumnID C;
    // A record's secondary id becomes the new family. The local flag is true for exactly 1, so 2
    // gives false. In the last case five changed keys give four names: the version column has no
    // counterpart, and the secondary key stands for the family.
    const std::vector<SCase> cases = {
        {"only the id and the secondary",
         {},
         {},
         {{"kFontFaceChangeNotification_NewFamilyID", GDictValue::Int32(44)}},
         {}},
        {"old family, classification and a local flag of 1",
         {{C::GetFamilyGroupIDColumnName(), 3},
          {C::GetClassificationIdColumnName(), 9},
          {C::GetIsFontLocalColumnName(), 1}},
         {},
         {{"kFontFaceChangeNotification_OldFamilyID", GDictValue::Int32(3)},
          {"kFontFaceChangeNotification_NewClassificationID", GDictValue::Int32(9)},
          {"kFontFaceChangeNotification_NewFontIsLocalBool", GDictValue::Bool(true)}},
         {}},
        {"a local flag of 2 is not local",
         {{C::GetIsFontLocalColumnName(), 2}},
         {},
         {{"kFontFaceChangeNotification_NewFontIsLocalBool", GDictValue::Bool(false)}},
         {}},
        {"changed columns map in their order; others add nothing",
         {},
         {C::GetDisplayNameColumnName(), "FontFace__version", F::GetDataChangeSecondaryKey(),
          C::GetIsFontLocalColumnName(), C::GetClassificationIdColumnName()},
         {},
         {"kFontFaceChangeNotification_NewDisplayName", "kFontFaceChangeNotification_NewFamilyID",
          "kFontFaceChangeNotification_NewFontIsLocalBool", "kFontFaceChangeNotification_NewClassificationID"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<GKVTree> record = Record("FontFace", "update", 21, 44);
        for (const auto& [key, value] : c.values)
            record->SetValueForKey(GValue(static_cast<int>(value)), key);
        // The key is left out when nothing changed, instead of being set to an empty list. The
        // dictionary must then have no column array at all, which the nullptr check below asks
        // for.
        if (!c.changed.empty())
            record->SetValueForKey(GValue(c.changed), F::GetDataChangeKeysChangedKey());
        const GDictionaryPtr update =
            GMacOrchidraNotificationHandler::FontUpdateDictionary(GOrchidraDataChangeInfo(record), 21);
        EXPECT_EQ(21u, update->GetUInt32("kFontFaceChangeNotification_FontID"));
        for (const auto& [key, value] : c.expected)
        {
            ASSERT_TRUE(update->Get(key)) << key;
            EXPECT_EQ(value, *update->Get(key)) << key;
        }
        const GDictValue* columns = update->Get("kFontFaceChangeNotification_ChangedColArray");
        if (c.expectedColumns.empty())
        {
            EXPECT_EQ(nullptr, columns);
            continue;
        }
        ASSERT_TRUE(columns && columns->GetArray());
        std::vector<std::string> names;
        for (const GDictValue& name : *columns->GetArray())
            names.push_back(*name.GetString());
        EXPECT_EQ(c.expectedColumns, names);
    }
}

// The link thread sends while the main thread delivers: every record's post
// arrives once, in the agent's order, and single calls keep their place
// between the batches.
TEST_F(AgentNotificationsTest, BatchesRacingTheMainThreadArriveWholeAndInOrder)
{
    const size_t kBatchCount = 200;
    // The largest batch that the earlier test shows being split record by record, so that each of
    // the 200 * 99 = 19800 updates can be followed on its own.
    const size_t kRecords = 99;
    const size_t kNoticeEvery = 50;
    std::vector<size_t> postsBeforeNotice;
    // Notes how many posts had come in when a notice arrives. It runs beside the fixture's own
    // observer, which still counts mNotices, and goes with it at TearDown.
    GNotificationCenter::Default().AddObserver(this, "Notification_MissingCorruptFonts", nullptr,
                                               [&](const GNotification&)
                                               { postsBeforeNotice.push_back(mPosted.size()); });
    std::thread link(
        [&]
        {
            for (size_t b = 0; b < kBatchCount; ++b)
            {
                Handler().HandleDataChanged(FontUpdates(b * kRecords + 1, kRecords));
                if ((b + 1) % kNoticeEvery == 0)
                    Handler().HandleCorruptedFontDetected();
            }
        });
    // The main thread turns while the link thread is still sending. FromLinkThread would join
    // first and there would be no race.
    const bool settled = TurnUntil([&] { return mNotices == kBatchCount / kNoticeEvery; }, 60000);
    // Joined before the ASSERT may return: destroying a std::thread that is still joinable ends
    // the whole process.
    link.join();
    ASSERT_TRUE(settled);
    TurnIdle();
    ASSERT_EQ(kBatchCount * kRecords, mPosted.size());
    for (size_t i = 0; i < mPosted.size(); ++i)
    {
        ASSERT_EQ("Notification_FontInformationChanged", mPosted[i].name);
        ASSERT_EQ(i + 1, mPosted[i].userInfo->GetUInt32("kFontFaceChangeNotification_FontID")) << "post " << i;
    }
    // A notice follows batches 50, 100, 150 and 200, and 50 * 99 = 4950. An exact count shows that
    // the notice neither overtook a post of the batches before it nor fell behind one of the
    // batches after it.
    EXPECT_EQ((std::vector<size_t>{4950, 9900, 14850, 19800}), postsBeforeNotice);
}

// The main thread runs a batch but never frees it: the dictionaries go with
// the link thread's next call.
TEST_F(AgentNotificationsTest, ABatchIsFreedByTheLinkThreadsNextCall)
{
    FromLinkThread([this] { Handler().HandleDataChanged(FontUpdates(1, 3)); });
    ASSERT_EQ(3u, mPosted.size());
    const std::weak_ptr<GDictionary> update = mPosted.back().userInfo;
    // Drops the test's own hold on the dictionaries. If the last one is still alive after this, it
    // is the batch that keeps it.
    mPosted.clear();
    EXPECT_FALSE(update.expired());
    bool freedByTheCall = false;
    FromLinkThread(
        [&]
        {
            Handler().HandleKinseekerIndexingProgress(0, 0);
            // Read on the link thread right after the call, so that the freeing is tied to the
            // call itself and not to the main-thread turn that follows.
            freedByTheCall = update.expired();
        });
    EXPECT_TRUE(freedByTheCall);
}

// A handler, its controller or the main thread ending while a batch is
// queued or waits to be freed: what reaches a controller reaches it once,
// nothing reaches one that went, and the batch is freed.
TEST_F(AgentNotificationsTest, TeardownWithABatchInFlight)
{
    enum EEnd
    {
        kHandlerBeforeTheTurn,
        kHandlerAfterTheTurn,
        kControllerBeforeTheTurn,
        kMainThreadBeforeTheTurn
    };
    struct SCase
    {
        const char* name;
        EEnd end;
        // How many of the batch's three updates reach the observer. It depends on the controller
        // and the main thread: a handler that has gone does not take its queued batch with it.
        size_t delivered;
    };
    // The main-thread case has to stay last, because the cases share mMainThread and this one
    // tears it down.
    const SCase cases[] = {
        {"the handler ends with the batch queued", kHandlerBeforeTheTurn, 3},
        {"the handler ends holding the run batch", kHandlerAfterTheTurn, 3},
        {"the controller ends with the batch queued", kControllerBeforeTheTurn, 0},
        {"the main thread ends with the batch queued", kMainThreadBeforeTheTurn, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
        ASSERT_TRUE(controller);
        // A handler of the test's own, apart from the one the controller's wrapper holds, so that
        // either of the two can be ended while the other lives.
        auto handler = std::make_unique<GMacOrchidraNotificationHandler>(controller);
        // Weak, so that the observer sees each dictionary without keeping it alive.
        std::vector<std::weak_ptr<GDictionary>> updates;
        const int observer = 0;
        GNotificationCenter::Default().AddObserver(&observer, "Notification_FontInformationChanged", controller.get(),
                                                   [&](const GNotification& n) { updates.push_back(n.userInfo); });
        std::thread link([&] { handler->HandleDataChanged(FontUpdates(1, 3)); });
        link.join();
        // The case that ends the handler after the turn matches no branch: its batch runs in
        // TurnIdle first, and the reset after that ends the handler while it still holds the run
        // batch.
        if (c.end == kHandlerBeforeTheTurn)
            handler.reset();
        else if (c.end == kControllerBeforeTheTurn)
            controller.reset();
        else if (c.end == kMainThreadBeforeTheTurn)
            mMainThread->Teardown();
        TurnIdle();
        // Needed before the expiry checks in the cases where the handler still lives, since it
        // keeps a run batch until its next call or its end. Where the handler went earlier, this
        // does nothing.
        handler.reset();
        GNotificationCenter::Default().RemoveObserver(&observer);
        mPosted.clear();
        EXPECT_EQ(c.delivered, updates.size());
        for (const std::weak_ptr<GDictionary>& update : updates)
            EXPECT_TRUE(update.expired());
    }
}

// The controller's posts share one notification between them: a post made
// from inside another's delivery leaves the outer one whole, and once the
// posts are over nothing keeps the controller alive.
TEST_F(AgentNotificationsTest, APostFromInsideADeliveryLeavesTheOuterOneWhole)
{
    const int observer = 0;
    std::vector<TUInt32> seenAfterInner;
    // The inner post comes back to this same observer. Without the flag each delivery would start
    // another post, without end.
    bool inner = false;
    GNotificationCenter::Default().AddObserver(
        &observer, "Notification_FontInformationChanged", nullptr,
        [&](const GNotification& n)
        {
            if (inner)
                return;
            inner = true;
            GDictionaryPtr second = GDictionary::Make();
            second->Set("kFontFaceChangeNotification_FontID", GDictValue::Int32(2));
            mController->handleFontUpdatedChangeNotification(second);
            // Read after the inner post has returned. Had that post overwritten the outer
            // notification, this would be 2, or 0 with the dictionary gone; the expected value is
            // 1.
            seenAfterInner.push_back(n.userInfo ? n.userInfo->GetUInt32("kFontFaceChangeNotification_FontID") : 0);
            const auto* object = std::any_cast<std::shared_ptr<CoreAgentController>>(&n.object);
            EXPECT_TRUE(object != nullptr && *object == mController);
            EXPECT_EQ("Notification_FontInformationChanged", n.name);
        });
    GDictionaryPtr first = GDictionary::Make();
    first->Set("kFontFaceChangeNotification_FontID", GDictValue::Int32(1));
    mController->handleFontUpdatedChangeNotification(first);
    GNotificationCenter::Default().RemoveObserver(&observer);
    EXPECT_EQ(std::vector<TUInt32>{1}, seenAfterInner);
    // The fixture's observer, registered first, saw the outer post, then
    // the inner one.
    ASSERT_EQ(2u, Count("Notification_FontInformationChanged"));
    EXPECT_EQ(1u, mPosted[0].userInfo->GetUInt32("kFontFaceChangeNotification_FontID"));
    EXPECT_EQ(2u, mPosted[1].userInfo->GetUInt32("kFontFaceChangeNotification_FontID"));

    const std::weak_ptr<CoreAgentController> weak = mController;
    const std::weak_ptr<GDictionary> weakInfo = first;
    // The test's own holds go first: the copies own both the dictionaries and the controller, and
    // first and mController own one each. Whatever is still alive after that would be held by the
    // controller's shared notification.
    mPosted.clear();
    first.reset();
    mController.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(weakInfo.expired());
}

// A font update handed on in a batch carries the same dictionary the
// record gives alone, whether the record holds only the common keys or
// others too.
TEST_F(AgentNotificationsTest, ABatchsFontUpdatesCarryTheRecordsWholeDictionary)
{
    typedef GOrchidraColumnID C;
    std::vector<boost::shared_ptr<GKVTree>> records;
    records.push_back(Record("FontFace", "update", 21, 44));
    records.push_back(Record("FontFace", "update", 22, 45));
    records.back()->SetValueForKey(GValue(9), C::GetClassificationIdColumnName());
    records.push_back(Record("FontFace", "update", 23, 46));
    records.back()->SetValueForKey(GValue(3), C::GetFamilyGroupIDColumnName());
    records.back()->SetValueForKey(GValue(1), C::GetIsFontLocalColumnName());
    records.back()->SetValueForKey(
        GValue(std::vector<std::string>{C::GetDisplayNameColumnName(), F::GetDataChangeSecondaryKey()}),
        F::GetDataChangeKeysChangedKey());
    records.push_back(Record("FontFace", "update", 24, 47));
    records.back()->SetValueForKey(GValue(std::vector<std::string>{C::GetIsFontLocalColumnName()}),
                                   F::GetDataChangeKeysChangedKey());
    // Kept in a variable so that the very same infos go through the batch and, further down,
    // through FontUpdateDictionary one at a time.
    const std::vector<GOrchidraDataChangeInfo> changes = Changes(records);
    FromLinkThread([&] { Handler().HandleDataChanged(changes); });
    std::vector<GDictionaryPtr> posted;
    for (const GNotification& n : mPosted)
        if (n.name == "Notification_FontInformationChanged")
            posted.push_back(n.userInfo);
    ASSERT_EQ(records.size(), posted.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The records were made with the ids 21 to 24 in order, so the record at index 2 is font
        // 23.
        const GDictionaryPtr alone =
            GMacOrchidraNotificationHandler::FontUpdateDictionary(changes[i], static_cast<TUInt32>(21 + i));
        ASSERT_TRUE(posted[i]);
        EXPECT_TRUE(*alone == *posted[i]);
        EXPECT_EQ(alone->GetKeys(), posted[i]->GetKeys());
    }
    // The comparison above would also pass if a value were missing on both sides, so one value
    // from each of the richer records is checked by itself.
    EXPECT_EQ(9u, posted[1]->GetUInt32("kFontFaceChangeNotification_NewClassificationID"));
    EXPECT_TRUE(posted[2]->GetBool("kFontFaceChangeNotification_NewFontIsLocalBool"));
    EXPECT_TRUE(posted[3]->Contains("kFontFaceChangeNotification_ChangedColArray"));
}
