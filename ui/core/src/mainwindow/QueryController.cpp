/*
 * Runs font list, workgroup count and set state queries one at a time on a detached background
 * thread and hands their results to a receiver on the main thread. addRequestToQueue drops
 * duplicates and wakes the thread, Run takes the oldest request after a pause, and Perform asks
 * the backend and packs a result dictionary. Count and state results are posted and forgotten,
 * while a list result blocks the thread until the main thread has dealt with it. Controller,
 * thread and posted tasks meet in one SState, whose quit flag, set by prepareToBeDeallocated, ends
 * the loop and turns late deliveries into no-ops.
 */
#include "QueryController.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GMainThread.h"
#include "GOrchidraFacade.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "UIStateCompare.h"

const char* const QueryController::kFontOrFamilyResultArrayKey = "kFontOrFamilyResultArrayKey";
const char* const QueryController::kErrorKey = "kErrorKey";
const char* const QueryController::kQueriedUIStateKey = "kQueriedUIStateKey";
const char* const QueryController::kWorkgroupIDResultKey = "kWorkgroupIDResultKey";
const char* const QueryController::kWorkgroupCountResultKey = "kWorkgroupCountResultKey";
const char* const QueryController::kStaticSetIDResultKey = "kStaticSetIDResultKey";
const char* const QueryController::kStaticSetActivationStateResultKey = "kStaticSetActivationStateResultKey";
// This key and the next are read from GUserDefaults; the ones above name entries of the result
// dictionaries.
const char* const QueryController::kForceNonFamilyQueryKey = "kForceNonFamilyQueryKey";
const char* const QueryController::kFontsTableShowingFamiliesPreferenceKey = "kFontsTableShowingFamiliesPreferenceKey";

namespace
{
const char* const kLogId = "QueryController";
// A monotonic clock, so a change of the system time neither stretches nor cuts the pause between
// queries.
typedef std::chrono::steady_clock TClock;

// Holds the bridge weakly and takes a strong reference for the length of one call. Once the bridge
// is gone, a call gives an empty list, 0 or nullopt and leaves the error untouched.
class GBridgeQueryBackend : public IListQueryBackend
{
public:
    explicit GBridgeQueryBackend(const std::shared_ptr<CoreAgentController>& bridge) : mBridge(bridge) {}
    CoreAgentController::TItemList listQuery(const CoreAgentController::SListQuery& query,
                                             CoreAgentController::TError* error) override
    {
        const auto bridge = mBridge.lock();
        return bridge ? bridge->getListOfFontsOrFamilies(query, error) : CoreAgentController::TItemList();
    }
    TUInt32 countOfFontsInWorkgroup(TUInt32 workgroupID, CoreAgentController::TError* error) override
    {
        const auto bridge = mBridge.lock();
        return bridge ? bridge->getCountOfFontsInWorkgroupWithID(workgroupID, error) : 0;
    }
    // Searches the workgroups in turn and stops at the first one holding the set. An unknown set
    // ends in nullopt without this method setting an error, so callers must treat the missing
    // value as a result of its own.
    std::optional<TSInt32> activationStateOfSet(TUInt32 setID, CoreAgentController::TError* error) override
    {
        // The state of a set is its tree's roll-up of its counts.
        const auto bridge = mBridge.lock();
        if (!bridge)
            return std::nullopt;
        CoreAgentController::TSetDictionary sets;
        CoreAgentController::TSetDictionary appSets;
        CoreAgentController::TSetList top;
        CoreAgentController::TSetList topApps;
        const auto workgroups = bridge->getListOfWorkgroupsWithError(error);
        if (!workgroups)
            return std::nullopt;
        for (const auto& workgroup : *workgroups)
        {
            sets.clear();
            appSets.clear();
            (void)bridge->getSetsInWorkgroup(workgroup->workgroupID(), error, &top, &topApps, &sets, &appSets);
            // A failure in one workgroup ends the whole search, as the set might have been in the
            // part that could not be read.
            if (error != nullptr && *error)
                return std::nullopt;
            for (const auto* dictionary : {&sets, &appSets})
                if (const auto found = dictionary->find(setID); found != dictionary->end())
                    return found->second->activationState();
        }
        return std::nullopt;
    }

private:
    std::weak_ptr<CoreAgentController> mBridge;
};

// One list result handed to the main thread; shutdown releases it unrun.
struct SHandOver
{
    std::mutex lock;
    std::condition_variable changed;
    // Set by the posted task or by shutdown, whichever comes first, and not cleared again; a
    // second setting does no harm.
    bool finished = false;
};
}  // namespace

// Owned jointly by the controller and its thread, so it stays valid if the controller goes away
// while a query is still running. Posted tasks hold it weakly and do nothing once it is gone.
struct QueryController::SState : std::enable_shared_from_this<QueryController::SState>
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<SRequest> requests;  // newest first
    std::weak_ptr<IQueryResultsReceiver> receiver;
    std::shared_ptr<IListQueryBackend> backend;
    unsigned spacingMs = kQuerySpacingMs;
    bool quit = false;
    // Set as the thread's last act, after its facade instance has been destroyed; shutdown waits
    // for it.
    bool done = false;
    // Set while a list result is on its way to the main thread, so that shutdown can find the
    // waiting thread and release it.
    std::shared_ptr<SHandOver> handOver;

    bool Quitting()
    {
        std::lock_guard<std::mutex> guard(lock);
        return quit;
    }
    void Run();
    void Perform(const SRequest& request);
    void RefreshCurrentQuery();
    void Deliver(const std::function<void(IQueryResultsReceiver&)>& call);
};

void QueryController::SState::Run()
{
    (void)GOrchidraFacade::InitThreadInstance();
    // Counting from the thread's start makes the first query wait out the spacing too.
    TClock::time_point lastQuery = TClock::now();
    for (;;)
    {
        SRequest request;
        {
            std::unique_lock<std::mutex> guard(lock);
            // The spacing from the end of the last query.
            changed.wait_until(guard, lastQuery + std::chrono::milliseconds(spacingMs), [this] { return quit; });
            changed.wait(guard, [this] { return quit || !requests.empty(); });
            if (quit)
                break;
            // Requests are pushed at the front, so the back is the oldest: A, B, C added in that
            // order are stored as C, B, A and A runs first.
            request = requests.back();
            requests.pop_back();
        }
        // Called with the lock released, so callers can go on queueing during a slow query, and
        // Quitting can take the lock itself.
        Perform(request);
        lastQuery = TClock::now();
    }
    (void)GOrchidraFacade::DestroyThreadInstance();
    std::lock_guard<std::mutex> guard(lock);
    done = true;
    changed.notify_all();
}

void QueryController::SState::Perform(const SRequest& request)
{
    if (Quitting())
        return;
    switch (request.kind)
    {
        case kRequest_Refresh:
            RefreshCurrentQuery();
            break;
        case kRequest_WorkgroupCount:
        {
            CoreAgentController::TError error;
            const TUInt32 count = backend->countOfFontsInWorkgroup(request.workgroupID, &error);
            GDictionaryPtr result = GDictionary::Make();
            result->Set(kWorkgroupIDResultKey, GDictValue::UInt32(request.workgroupID));
            result->Set(kWorkgroupCountResultKey, GDictValue::UInt32(count));
            if (error)
                result->Set(kErrorKey, GDictValue::Object(*error));
            Deliver([result](IQueryResultsReceiver& receiver) { receiver.workgroupCountQueryResult(result); });
            break;
        }
        case kRequest_SetActivationState:
        {
            CoreAgentController::TError error;
            const std::optional<TSInt32> state = backend->activationStateOfSet(request.setID, &error);
            GDictionaryPtr result = GDictionary::Make();
            result->Set(kStaticSetIDResultKey, GDictValue::UInt32(request.setID));
            // Without a state the key is left out, so the receiver can tell "not known" from a
            // real value of 0.
            if (state)
                result->Set(kStaticSetActivationStateResultKey, GDictValue::Int32(*state));
            if (error)
                result->Set(kErrorKey, GDictValue::Object(*error));
            Deliver([result](IQueryResultsReceiver& receiver)
                    { receiver.staticSetActivationStateResultQuery(result); });
            break;
        }
        default:
            CoreAgentController::logString("performCurrentQuery - we have a type of query that we don't know about. ");
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Warning, kLogId, CoreErrorCodes::kInvalidParam);
            break;
    }
}

// Posts the call and returns without waiting. Quit is tested again on the main thread, because
// shutdown may come between posting and running. The lock is free during the call, so the receiver
// may queue new requests from it.
void QueryController::SState::Deliver(const std::function<void(IQueryResultsReceiver&)>& call)
{
    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    if (!main)
        return;
    const std::weak_ptr<SState> weak = weak_from_this();
    main->Post(
        [weak, call]
        {
            const auto state = weak.lock();
            if (!state || state->Quitting())
                return;
            if (const auto receiver = state->receiver.lock())
                call(*receiver);
        });
}

void QueryController::SState::RefreshCurrentQuery()
{
    const std::shared_ptr<IQueryResultsReceiver> owner = receiver.lock();
    if (!owner || Quitting())
        return;
    // This one snapshot drives the query and is compared later with the receiver's state at
    // delivery, to tell whether the result is still current.
    const std::shared_ptr<const GDictionary> uiState = owner->uiStateDictionary();
    const GDictionary empty;
    CoreAgentController::SListQuery query = CoreAgentController::listQueryForUIState(uiState ? *uiState : empty);
    GUserDefaults& defaults = GUserDefaults::Standard();
    // The force key outranks the preference: with both true the list shows fonts, not families.
    query.familyView =
        !defaults.GetBool(kForceNonFamilyQueryKey) && defaults.GetBool(kFontsTableShowingFamiliesPreferenceKey);
    // The web modes' tiles offer a face's twins in one order on every start.
    query.orderTwins = defaults.GetBool(kForceNonFamilyQueryKey);
    // Clears whatever the UI state conversion may have put here, so the list is not narrowed by
    // family IDs.
    query.familyIDs.reset();
    query.buildFamilies = false;

    CoreAgentController::TError error;
    auto items = std::make_shared<const CoreAgentController::TItemList>(backend->listQuery(query, &error));
    GDictionaryPtr result = GDictionary::Make();
    result->Set(kFontOrFamilyResultArrayKey, GDictValue::Object(items));
    result->Set(kQueriedUIStateKey, GDictValue::Object(uiState));
    if (error)
        result->Set(kErrorKey, GDictValue::Object(*error));

    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    if (!main || Quitting())
        return;
    auto handing = std::make_shared<SHandOver>();
    {
        // Under the lock that shutdown takes: either it sees this hand-over
        // and releases it, or this sees the quit and hands nothing over.
        std::lock_guard<std::mutex> guard(lock);
        if (quit)
            return;
        handOver = handing;
    }
    const std::weak_ptr<SState> weak = weak_from_this();
    const bool posted = main->Post(
        [weak, handing, result, uiState]
        {
            const auto state = weak.lock();
            if (state && !state->Quitting())
                if (const auto receiver = state->receiver.lock())
                {
                    const std::shared_ptr<const GDictionary> current = receiver->uiStateDictionary();
                    // Two missing states count as equal, while one missing state differs from a
                    // present one. On a difference the stale result is dropped and the receiver is
                    // asked to fetch the list anew.
                    const bool same = current && uiState ? UIStatesEqual(*current, *uiState) : current == uiState;
                    if (same)
                        receiver->fontOrFamilyQueryResult(result);
                    else
                        receiver->getFontListAndDisplay();
                }
            // Taken after the receiver has returned, since a receiver that shuts the controller
            // down from its callback makes prepareToBeDeallocated lock this same mutex.
            std::lock_guard<std::mutex> guard(handing->lock);
            handing->finished = true;
            handing->changed.notify_all();
        });
    // If the post was refused, no task will set finished, and waiting here could block the thread
    // until shutdown.
    if (posted)
    {
        std::unique_lock<std::mutex> guard(handing->lock);
        handing->changed.wait(guard, [&] { return handing->finished; });
    }
    std::lock_guard<std::mutex> guard(lock);
    handOver.reset();
}

QueryController::QueryController(const std::shared_ptr<IQueryResultsReceiver>& receiver,
                                 const std::shared_ptr<CoreAgentController>& bridge,
                                 std::shared_ptr<IListQueryBackend> backend)
    : mState(std::make_shared<SState>())
{
    mState->receiver = receiver;
    // A backend passed in replaces the bridge entirely; the bridge is then not used.
    mState->backend = backend ? std::move(backend) : std::make_shared<GBridgeQueryBackend>(bridge);
    std::thread([state = mState] { state->Run(); }).detach();
}

QueryController::~QueryController()
{
    prepareToBeDeallocated();
}

// A pause already under way keeps its old deadline; the new spacing counts from the next one.
void QueryController::setQuerySpacingMs(unsigned ms)
{
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->spacingMs = ms;
}

bool QueryController::consumerThreadIsDone() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->done;
}

// Compares with waiting requests, not with the one being run, which has already left the queue.
// Repeating a request during its own query therefore queues it again, so changes made meanwhile
// are picked up.
void QueryController::addRequestToQueue(const SRequest& request)
{
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->quit || mState->done)
            return;
        for (const SRequest& waiting : mState->requests)
            if (waiting == request)
                return;
        mState->requests.push_front(request);
    }
    mState->changed.notify_all();
}

void QueryController::prepareToBeDeallocated()
{
    std::shared_ptr<SHandOver> pending;
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        // Makes repeated calls harmless, such as an explicit call followed by the destructor; a
        // later call returns at once without waiting for the thread.
        if (mState->quit)
            return;
        mState->quit = true;
        mState->receiver.reset();
        mState->requests.clear();
        pending = mState->handOver;
    }
    mState->changed.notify_all();
    // The main thread is here, not running the hand-over: release it.
    if (pending)
    {
        std::lock_guard<std::mutex> guard(pending->lock);
        pending->finished = true;
        pending->changed.notify_all();
    }
    std::unique_lock<std::mutex> guard(mState->lock);
    // The wait is bounded, so a long backend call cannot hold up the caller indefinitely. On a
    // timeout the detached thread finishes later on its own reference to the state and delivers
    // nothing.
    mState->changed.wait_for(guard, std::chrono::milliseconds(kShutdownWaitMs), [this] { return mState->done; });
}
