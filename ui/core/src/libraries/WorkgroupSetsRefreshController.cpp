/*
 * Fetches the sets and app sets of libraries on background threads and hands each result to a
 * receiver on the main thread. A request is queued under a lock, one worker thread takes a library
 * per pass, and a detached thread runs its query and posts the result. The worker and query
 * threads share ownership of one state object, so the controller may be destroyed while a query
 * still runs. The query function must be set before the worker starts. Closing is final: later
 * requests are dropped.
 */
#include "WorkgroupSetsRefreshController.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "GMainThread.h"
#include "GOrchidraFacade.h"
#include "LibraryProxies.h"

const char* const WorkgroupSetsRefreshController::kSetListKey = "kSetListKey";
const char* const WorkgroupSetsRefreshController::kAppSetListKey = "kAppSetListKey";
const char* const WorkgroupSetsRefreshController::kWorkgroupProxyKey = "kWorkgroupProxyKey";

// Once the worker runs, the lock guards every field here except query, which is read without it
// and so must not change any more.
struct WorkgroupSetsRefreshController::SState : std::enable_shared_from_this<WorkgroupSetsRefreshController::SState>
{
    mutable std::mutex lock;
    std::condition_variable signal;
    std::deque<std::shared_ptr<WorkgroupProxy>> pending;  // oldest first
    // Ids whose query is running. A second request for such an id stays in pending, so one library
    // never has two queries at once.
    std::set<TUInt32> inFlight;
    TSInt32 queriesInFlight = 0;
    bool closing = false;
    bool hasClosed = false;
    // Remembers a signal sent while the worker was not waiting; without it that request would sit
    // until the timeout.
    bool woken = false;
    bool started = false;
    std::weak_ptr<ISetRefreshReceiver> receiver;
    FSetsQuery query;

    // The oldest library, with every queued entry of its id removed.
    std::shared_ptr<WorkgroupProxy> TakeNext()
    {
        if (pending.empty())
            return nullptr;
        std::shared_ptr<WorkgroupProxy> next = pending.front();
        const TUInt32 id = next->workgroupID();
        // Walks backwards: erase returns the element after the removed one, and the next decrement
        // steps to the one before it. With ids 7, 9, 7 queued, the first 7 is returned and just 9
        // stays, so repeated requests cost one query.
        for (auto it = pending.end(); it != pending.begin();)
        {
            --it;
            if ((*it)->workgroupID() == id)
                it = pending.erase(it);
        }
        return next;
    }

    void Worker()
    {
        (void)GOrchidraFacade::InitThreadInstance();
        std::unique_lock<std::mutex> guard(lock);
        for (;;)
        {
            if (closing)
                break;
            // Ends on a request, on closing or at the timeout. The queue is tried after a timeout
            // too, so entries left by an earlier pass are still served.
            signal.wait_for(guard, std::chrono::milliseconds(kWorkerWakeMs), [this] { return closing || woken; });
            woken = false;
            if (closing)
                break;
            const std::shared_ptr<WorkgroupProxy> next = TakeNext();
            if (!next)
                continue;
            if (inFlight.count(next->workgroupID()) != 0)
            {
                // Waits for the end of the running query: queued, not signalled.
                pending.push_back(next);
                continue;
            }
            // Count and id are recorded before the thread exists, so the next pass already sees
            // this library as busy.
            ++queriesInFlight;
            inFlight.insert(next->workgroupID());
            std::thread([state = shared_from_this(), next] { state->Query(next); }).detach();
        }
        hasClosed = true;
        signal.notify_all();
    }

    void Query(const std::shared_ptr<WorkgroupProxy>& workgroup)
    {
        CoreAgentController::TSetList sets;
        CoreAgentController::TSetList appSets;
        CoreAgentController::TError error;
        bool ok = false;
        // IsClosing takes the lock itself and std::mutex is not recursive, so the lock must be
        // free here. The query also runs unlocked, which lets new requests queue meanwhile.
        if (!IsClosing())
            ok = query(workgroup->workgroupID(), sets, appSets, &error);
        if (ok && !error && !IsClosing())
            HandOver(workgroup, sets, appSets);
        (void)GOrchidraFacade::DestroyThreadInstance();
        {
            std::lock_guard<std::mutex> guard(lock);
            inFlight.erase(workgroup->workgroupID());
            // Closing sets the count to zero while queries may still run; without this test their
            // ends would drive it below zero.
            if (queriesInFlight > 0)
                --queriesInFlight;
            // A request that waited for this query is served next.
            woken = woken || !pending.empty();
        }
        signal.notify_all();
    }

    void HandOver(const std::shared_ptr<WorkgroupProxy>& workgroup, const CoreAgentController::TSetList& sets,
                  const CoreAgentController::TSetList& appSets)
    {
        const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
        if (!main)
            return;
        GDictionaryPtr result = GDictionary::Make();
        result->Set(kSetListKey, GDictValue::Object(sets));
        result->Set(kAppSetListKey, GDictValue::Object(appSets));
        result->Set(kWorkgroupProxyKey, GDictValue::Object(workgroup));
        main->Post(
            [weak = weak_from_this(), result]
            {
                // The posted job holds the state weakly and tests closing again, because the
                // controller may close between the post and the run.
                const auto state = weak.lock();
                if (!state || state->IsClosing())
                    return;
                std::shared_ptr<ISetRefreshReceiver> owner;
                {
                    std::lock_guard<std::mutex> guard(state->lock);
                    // The strong pointer keeps the receiver alive during the call, which is made
                    // after the lock is released so that the receiver can call back into the
                    // controller without deadlock.
                    owner = state->receiver.lock();
                }
                if (owner)
                    owner->newStaticSetsAppSetsAvailable(result);
            });
    }

    bool IsClosing() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return closing;
    }
};

WorkgroupSetsRefreshController::WorkgroupSetsRefreshController(const std::shared_ptr<ISetRefreshReceiver>& receiver,
                                                               const std::shared_ptr<CoreAgentController>& bridge,
                                                               FSetsQuery query, bool startWorker)
    : mState(std::make_shared<SState>())
{
    mState->receiver = receiver;
    if (!query)
    {
        // Held weakly so that a waiting or running controller does not prolong the agent bridge's
        // life; once the bridge is gone the query reports failure and nothing is delivered.
        const std::weak_ptr<CoreAgentController> weak = bridge;
        query = [weak](TUInt32 workgroupID, CoreAgentController::TSetList& sets, CoreAgentController::TSetList& appSets,
                       CoreAgentController::TError* error)
        {
            const auto controller = weak.lock();
            if (!controller)
                return false;
            (void)controller->getSetsInWorkgroup(workgroupID, error, &sets, &appSets, nullptr, nullptr);
            return !(error != nullptr && *error);
        };
    }
    mState->query = std::move(query);
    if (startWorker)
        start();
}

void WorkgroupSetsRefreshController::start()
{
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->started)
            return;
        // Set under the lock, so a second call starts no second worker, and closing knows whether
        // there is a worker to wait for.
        mState->started = true;
    }
    std::thread([state = mState] { state->Worker(); }).detach();
}

WorkgroupSetsRefreshController::~WorkgroupSetsRefreshController()
{
    prepareToBeDeallocated();
}

void WorkgroupSetsRefreshController::refreshSetDataForWorkgroupProxy(const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    if (!workgroup)
        return;
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->closing)
            return;
        mState->pending.push_back(workgroup);
        mState->woken = true;
    }
    mState->signal.notify_all();
}

bool WorkgroupSetsRefreshController::isWorkgroupInflight(const WorkgroupProxy& workgroup) const
{
    // True from the launch of the query to its end; a library that is merely queued gives false.
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->inFlight.count(workgroup.workgroupID()) != 0;
}

TSInt32 WorkgroupSetsRefreshController::getNumQueriesInflight() const
{
    std::lock_guard<std::mutex> guard(mState->lock);
    return mState->queriesInFlight;
}

bool WorkgroupSetsRefreshController::isClosing() const
{
    return mState->IsClosing();
}

// Waits for the worker to leave its loop but not for running queries; those see closing and
// deliver nothing. A repeated call, such as the destructor's after an explicit one, returns at
// once.
void WorkgroupSetsRefreshController::prepareToBeDeallocated()
{
    std::unique_lock<std::mutex> guard(mState->lock);
    if (mState->closing)
        return;
    mState->closing = true;
    mState->receiver.reset();
    mState->queriesInFlight = 0;
    mState->signal.notify_all();
    // The wait releases the lock, which the worker needs to see closing and set hasClosed. If no
    // worker was started, nobody would set it and the wait would never end.
    if (mState->started)
        mState->signal.wait(guard, [this] { return mState->hasClosed; });
    mState->pending.clear();
    mState->inFlight.clear();
}
