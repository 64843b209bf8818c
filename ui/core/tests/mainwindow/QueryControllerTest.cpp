// The list-query thread against a counting backend: coalesced refreshes
// and their spacing, count requests in order, stale results queried again,
// errors under kErrorKey, unknown kinds, and shutdown during a hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CoreErrorCodes.h"
#include "FmHoldClock.h"
#include "FontListConstants.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "QueryController.h"
#include "UIStateCompare.h"
#include "UiTestSupport.h"

namespace
{
typedef std::chrono::steady_clock TClock;

// Called on the query thread and read by the tests, so the recorded calls are guarded by the lock,
// while the two settings a test may change are atomic.
class GCountingBackend : public IListQueryBackend
{
public:
    CoreAgentController::TItemList listQuery(const CoreAgentController::SListQuery& query,
                                             CoreAgentController::TError* error) override
    {
        {
            // The lock ends with this block, before the sleep, so a test can call Queries() while
            // a slow query is still running.
            std::lock_guard<std::mutex> guard(lock);
            starts.push_back(TClock::now());
            // A query with no library is recorded as 0.
            libraries.push_back(query.workgroups.empty() ? 0 : query.workgroups.front()->workgroupID());
            shapes.push_back({query.familyView, query.orderTwins});
        }
        if (queryMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(queryMs));
        // A failing query still returns its one item, so a test can check that error and items
        // arrive together.
        if (fail)
            *error = OrchidraErrors::createCoreAgentErrorWithCode(CoreErrorCodes::kError);
        return {std::make_shared<FontProxy>()};
    }
    TUInt32 countOfFontsInWorkgroup(TUInt32 workgroupID, CoreAgentController::TError*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        counts.push_back(workgroupID);
        // Ten times the id, so a result shows which library it was counted for: 5 gives 50.
        return workgroupID * 10;
    }
    std::optional<TSInt32> activationStateOfSet(TUInt32, CoreAgentController::TError*) override { return 2; }
    size_t Queries()
    {
        std::lock_guard<std::mutex> guard(lock);
        return starts.size();
    }

    std::mutex lock;
    std::vector<TClock::time_point> starts;
    std::vector<TUInt32> libraries;
    // Each list query's family view and twin order.
    std::vector<std::pair<bool, bool>> shapes;
    std::vector<TUInt32> counts;
    std::atomic<unsigned> queryMs{0};
    std::atomic<bool> fail{false};
};

class GWindow : public IQueryResultsReceiver
{
public:
    std::shared_ptr<const GDictionary> uiStateDictionary() override
    {
        // The state can be asked for on the query thread while a test selects another library. The
        // result vectors have no lock; they are filled when the main thread turns.
        std::lock_guard<std::mutex> guard(lock);
        return state;
    }
    void fontOrFamilyQueryResult(const GDictionaryPtr& result) override { lists.push_back(result); }
    void workgroupCountQueryResult(const GDictionaryPtr& result) override { counts.push_back(result); }
    void staticSetActivationStateResultQuery(const GDictionaryPtr& result) override { sets.push_back(result); }
    void getFontListAndDisplay() override
    {
        ++requeries;
        // The new request is what turns an outdated result into a second query; without a
        // controller the call is only counted.
        if (controller != nullptr)
            controller->addRequestToQueue({});
    }
    void Select(TUInt32 library)
    {
        auto workgroup = std::make_shared<WorkgroupProxy>();
        workgroup->setWorkgroupID(library);
        auto next = std::make_shared<GDictionary>();
        next->Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(workgroup));
        std::lock_guard<std::mutex> guard(lock);
        // A new dictionary takes the place of the old one, which is not changed, so a query that
        // holds the earlier state can still compare against it.
        state = next;
    }

    std::mutex lock;
    std::shared_ptr<const GDictionary> state;
    std::vector<GDictionaryPtr> lists;
    std::vector<GDictionaryPtr> counts;
    std::vector<GDictionaryPtr> sets;
    int requeries = 0;
    QueryController* controller = nullptr;
};

class QueryControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mWindow = std::make_shared<GWindow>();
        // A library is selected before the controller exists, so its first query already finds a
        // state.
        mWindow->Select(1);
        mBackend = std::make_shared<GCountingBackend>();
        mController = std::make_unique<QueryController>(mWindow, nullptr, mBackend);
        mWindow->controller = mController.get();
    }
    void TearDown() override
    {
        mController->prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }
    // The sender is used only by its address, which tells one requester from another; nothing is
    // read through it.
    static QueryController::SRequest Count(TUInt32 library, const void* sender)
    {
        QueryController::SRequest request;
        request.kind = QueryController::kRequest_WorkgroupCount;
        request.workgroupID = library;
        request.objectForResults = sender;
        return request;
    }

    std::shared_ptr<GWindow> mWindow;
    std::shared_ptr<GCountingBackend> mBackend;
    std::unique_ptr<QueryController> mController;
};
}  // namespace

TEST_F(QueryControllerTest, ABurstOfRefreshesRunsAtMostTwoSpacedQueries)
{
    mBackend->queryMs = 20;
    // Lets a full spacing go by, so the burst meets a thread that is not still waiting one out.
    std::this_thread::sleep_for(std::chrono::milliseconds(QueryController::kQuerySpacingMs + 20));
    const FmHoldClock held;
    for (int i = 0; i < 3; ++i)
        mController->addRequestToQueue({});
    // Makes sure the three requests really came close together; on a stalled machine the limit of
    // two queries would prove nothing.
    ASSERT_LT(held.ElapsedMs(), 10);
    ASSERT_TRUE(TurnUntil([&] { return !mWindow->lists.empty(); }));
    // The condition is never true, so this just turns the main thread for 500 ms, in which an
    // extra query would show.
    TurnUntil([] { return false; }, 500);
    std::lock_guard<std::mutex> guard(mBackend->lock);
    ASSERT_GE(mBackend->starts.size(), 1u);
    // One query for the first request and at most one more for those that came in after it had
    // begun.
    EXPECT_LE(mBackend->starts.size(), 2u);
    for (size_t i = 1; i < mBackend->starts.size(); ++i)
        EXPECT_GE(mBackend->starts[i] - mBackend->starts[i - 1],
                  std::chrono::milliseconds(QueryController::kQuerySpacingMs));
}

TEST_F(QueryControllerTest, CountsRunInOrderAndOnceForOneSender)
{
    mBackend->queryMs = 200;
    mController->addRequestToQueue({});  // keeps the thread busy while the counts queue
    // By now the spacing is over and the list query is in its 200 ms sleep, so the three counts
    // wait in the queue together.
    std::this_thread::sleep_for(std::chrono::milliseconds(QueryController::kQuerySpacingMs + 50));
    int sender = 0;
    mController->addRequestToQueue(Count(5, &sender));
    mController->addRequestToQueue(Count(7, &sender));
    // Same library and same sender as the first count, which is still waiting, so it adds no
    // query; the one for library 7 differs and stays.
    mController->addRequestToQueue(Count(5, &sender));
    ASSERT_TRUE(TurnUntil([&] { return mWindow->counts.size() == 2; }));
    TurnUntil([] { return false; }, 300);
    EXPECT_EQ(2u, mWindow->counts.size());
    std::lock_guard<std::mutex> guard(mBackend->lock);
    EXPECT_EQ((std::vector<TUInt32>{5, 7}), mBackend->counts);
    EXPECT_EQ(50u, mWindow->counts[0]->GetUInt32(QueryController::kWorkgroupCountResultKey));
}

TEST_F(QueryControllerTest, AResultForAnOldSelectionIsQueriedAgain)
{
    mBackend->queryMs = 100;
    mController->addRequestToQueue({});
    // Without turning the main thread, which would take the result.
    const auto by = TClock::now() + std::chrono::seconds(2);
    while (mBackend->Queries() == 0 && TClock::now() < by)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    mWindow->Select(2);  // while the query for library 1 runs
    // The first list to arrive is already the one for library 2; the answer for library 1 led to
    // the requery and was not handed to the window.
    ASSERT_TRUE(TurnUntil([&] { return !mWindow->lists.empty(); }));
    EXPECT_EQ(1, mWindow->requeries);
    // The result names the state it answers, for the stages after it.
    const GDictValue* queried = mWindow->lists.front()->Get(QueryController::kQueriedUIStateKey);
    ASSERT_NE(nullptr, queried);
    const auto* state = queried->GetObjectAs<std::shared_ptr<const GDictionary>>();
    ASSERT_TRUE(state && *state);
    EXPECT_EQ(2u, UIStateWorkgroupID(**state, FontList::kCurrentWorkgroupKey).value_or(0));
    std::lock_guard<std::mutex> guard(mBackend->lock);
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), mBackend->libraries);
}

TEST_F(QueryControllerTest, ErrorsComeUnderTheErrorKeyAndUnknownKindsAreDropped)
{
    mBackend->fail = true;
    QueryController::SRequest unknown;
    unknown.kind = 9;
    mController->addRequestToQueue(unknown);
    // An ordinary request behind the unknown one shows that the thread carries on after dropping
    // it.
    mController->addRequestToQueue({});
    ASSERT_TRUE(TurnUntil([&] { return !mWindow->lists.empty(); }));
    const GDictionaryPtr& result = mWindow->lists.front();
    const GDictValue* error = result->Get(QueryController::kErrorKey);
    ASSERT_NE(nullptr, error);
    EXPECT_NE(nullptr, error->GetObjectAs<GCoreAgentError>());
    const auto* items = result->Get(QueryController::kFontOrFamilyResultArrayKey)
                            ->GetObjectAs<std::shared_ptr<const CoreAgentController::TItemList>>();
    ASSERT_NE(nullptr, items);
    // The items come along with the error and are not thrown away because of it.
    EXPECT_EQ(1u, (*items)->size());
}

TEST_F(QueryControllerTest, TeardownDuringAHandOverReturnsWithinOneQuery)
{
    mController->addRequestToQueue({});
    // The main thread does not turn: the thread waits in its hand-over.
    const auto by = TClock::now() + std::chrono::seconds(2);
    while (mBackend->Queries() == 0 && TClock::now() < by)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(1u, mBackend->Queries());
    // The query itself takes no time here, so after 50 ms the thread has gone on to hand over its
    // result.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const FmHoldClock held;
    mController->prepareToBeDeallocated();
    // The main thread is the one shutting down, so a hand-over that went on waiting for it would
    // never end.
    EXPECT_LT(held.ElapsedMs(), 1000);
    EXPECT_TRUE(mController->consumerThreadIsDone());
    // Runs whatever is still queued for the main thread: a result from before the shutdown must
    // not reach the window any more.
    mMainThread->RunPending();
    EXPECT_TRUE(mWindow->lists.empty());
    mController->addRequestToQueue({});
    EXPECT_EQ(1u, mBackend->Queries());
}

// The web modes' list: faces, with a face's twins in a fixed order; the
// text modes' list as the font list shows it, families or faces.
TEST_F(QueryControllerTest, TheWebModesQueryFacesWithTheirTwinsInOrder)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    defaults.SetBool(QueryController::kFontsTableShowingFamiliesPreferenceKey, true);
    // Pairs of family view and twin order, first for the text modes, then for the web modes. The
    // families preference stays on for both, so the second pair shows that the web setting
    // overrides it.
    const std::vector<std::pair<bool, bool>> shapes = {{true, false}, {false, true}};
    for (const bool web : {false, true})
    {
        if (web)
            defaults.SetBool(QueryController::kForceNonFamilyQueryKey, true);
        // Waiting for the list to grow past this size keeps the second round from being satisfied
        // by the first round's result.
        const size_t before = mWindow->lists.size();
        mController->addRequestToQueue({});
        ASSERT_TRUE(TurnUntil([&] { return mWindow->lists.size() > before; })) << web;
    }
    // The defaults are shared by the whole process, so both keys are taken out again for later
    // tests.
    defaults.Remove(QueryController::kForceNonFamilyQueryKey);
    defaults.Remove(QueryController::kFontsTableShowingFamiliesPreferenceKey);
    std::lock_guard<std::mutex> guard(mBackend->lock);
    EXPECT_EQ(shapes, mBackend->shapes);
}
