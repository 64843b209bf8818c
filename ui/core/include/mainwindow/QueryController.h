#pragma once

// QueryController: the main window's list queries on one background thread
// of its own, so the main thread never waits for the database. Requests
// (refresh the font list, count a library's fonts, read a set's activation
// state) are queued from any thread; equal requests waiting together run
// once, and a query starts at least 125 ms after the previous one ended (a
// timed wait, not polling), so a burst of changes costs few queries.
//
// Results reach the receiver on the main thread. A list result is handed
// over while the thread waits; it is shown only when the receiver's UI
// state still equals (by value, UIStatesEqual) the snapshot the query was
// made from, else the receiver is asked to query again. The result carries
// that snapshot, so a state change after the hand-over still finds it
// stale. Count and set results are handed over without waiting.
//
// Shutdown (prepareToBeDeallocated, main thread) drops the receiver,
// releases a hand-over the main thread has not run yet (it then runs
// nothing) and waits for the thread to stop: at most one running query.
// Requests after it are ignored; a second call does nothing. The thread's
// state is shared-owned, so a thread that outlives the wait (a query that
// hangs longer than kShutdownWaitMs) touches nothing that is gone.

#include <functional>
#include <memory>

#include "CoreAgentController.h"
#include "GDictionary.h"

// The main window as the query thread sees it.
class IQueryResultsReceiver
{
public:
    virtual ~IQueryResultsReceiver() = default;
    // The current UI state, an immutable snapshot swapped atomically; any
    // thread. Null before the first one.
    virtual std::shared_ptr<const GDictionary> uiStateDictionary() = 0;
    // Main thread, each with the result dictionary of its kind.
    virtual void fontOrFamilyQueryResult(const GDictionaryPtr& result) = 0;
    virtual void workgroupCountQueryResult(const GDictionaryPtr& result) = 0;
    virtual void staticSetActivationStateResultQuery(const GDictionaryPtr& result) = 0;
    // Queues a fresh refresh request.
    virtual void getFontListAndDisplay() = 0;
};

// The queries the thread runs; by default the bridge's. Any thread.
class IListQueryBackend
{
public:
    virtual ~IListQueryBackend() = default;
    virtual CoreAgentController::TItemList listQuery(const CoreAgentController::SListQuery& query,
                                                     CoreAgentController::TError* error) = 0;
    virtual TUInt32 countOfFontsInWorkgroup(TUInt32 workgroupID, CoreAgentController::TError* error) = 0;
    virtual std::optional<TSInt32> activationStateOfSet(TUInt32 setID, CoreAgentController::TError* error) = 0;
};

class QueryController
{
public:
    enum ERequestKind
    {
        kRequest_Refresh = 1,
        kRequest_WorkgroupCount = 2,
        kRequest_SetActivationState = 3
    };
    // A request; equal requests waiting together run once.
    struct SRequest
    {
        TSInt32 kind = kRequest_Refresh;
        TUInt32 workgroupID = 0;
        const void* objectForResults = nullptr;
        TUInt32 setID = 0;
        bool operator==(const SRequest& other) const
        {
            return kind == other.kind && workgroupID == other.workgroupID &&
                   objectForResults == other.objectForResults && setID == other.setID;
        }
    };

    // Result keys. The list is an object holding a
    // std::shared_ptr<const CoreAgentController::TItemList>; the error an
    // object holding a GCoreAgentError, present only after a failure; the
    // UI state the list was queried for an object holding a
    // std::shared_ptr<const GDictionary> (null before the first state).
    static const char* const kFontOrFamilyResultArrayKey;
    static const char* const kErrorKey;
    static const char* const kQueriedUIStateKey;
    static const char* const kWorkgroupIDResultKey;
    static const char* const kWorkgroupCountResultKey;
    static const char* const kStaticSetIDResultKey;
    static const char* const kStaticSetActivationStateResultKey;
    // User defaults that decide the family view.
    static const char* const kForceNonFamilyQueryKey;
    static const char* const kFontsTableShowingFamiliesPreferenceKey;

    static constexpr unsigned kQuerySpacingMs = 125;
    static constexpr unsigned kShutdownWaitMs = 5000;

    // Starts the thread. Without a backend, the bridge's queries.
    QueryController(const std::shared_ptr<IQueryResultsReceiver>& receiver,
                    const std::shared_ptr<CoreAgentController>& bridge,
                    std::shared_ptr<IListQueryBackend> backend = nullptr);
    ~QueryController();
    QueryController(const QueryController&) = delete;
    QueryController& operator=(const QueryController&) = delete;

    void addRequestToQueue(const SRequest& request);
    void prepareToBeDeallocated();
    // The least time between two queries (0 for none); before requests.
    void setQuerySpacingMs(unsigned ms);
    bool consumerThreadIsDone() const;

    struct SState;

private:
    std::shared_ptr<SState> mState;
};
