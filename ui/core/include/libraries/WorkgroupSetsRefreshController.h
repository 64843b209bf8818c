#pragma once

// WorkgroupSetsRefreshController: reads a library's sets (with their font
// and active-font counts) off the main thread for the library pane.
// Requests queue libraries; a worker thread takes one library per wake and
// starts one short query thread for it; the query thread hands the new set
// items to the receiver on the main thread, without the main thread ever
// waiting. At most one query per library runs at a time; requests for a
// library queued before the worker takes it cost one query.
//
// A library requested while its query runs waits, without being signalled
// again, for the end of that query (which wakes the worker) or the worker's
// 0.5-s wake: it is served after the running query, and the worker never
// spins on it.
//
// Closing (prepareToBeDeallocated, main thread, once) ends the worker and
// returns once it has ended; it does not wait for running queries, whose
// results are then handed to nobody. The worker and query threads share
// the controller's state, so a query that outlives the controller touches
// nothing that is gone.

#include <functional>
#include <memory>

#include "CoreAgentController.h"
#include "GDictionary.h"

class WorkgroupProxy;

// The library pane as the refresh sees it.
class ISetRefreshReceiver
{
public:
    virtual ~ISetRefreshReceiver() = default;
    // Main thread: "kSetListKey", "kAppSetListKey" (objects holding
    // CoreAgentController::TSetList) and "kWorkgroupProxyKey" (an object
    // holding the std::shared_ptr<WorkgroupProxy> refreshed).
    virtual void newStaticSetsAppSetsAvailable(const GDictionaryPtr& result) = 0;
};

class WorkgroupSetsRefreshController
{
public:
    // The sets of a library: false with the error when the read failed.
    typedef std::function<bool(TUInt32 workgroupID, CoreAgentController::TSetList& sets,
                               CoreAgentController::TSetList& appSets, CoreAgentController::TError* error)>
        FSetsQuery;

    static const char* const kSetListKey;
    static const char* const kAppSetListKey;
    static const char* const kWorkgroupProxyKey;
    static constexpr unsigned kWorkerWakeMs = 500;

    // Starts the worker unless told not to (start() then does). Without a
    // query, the bridge's getSetsInWorkgroup.
    WorkgroupSetsRefreshController(const std::shared_ptr<ISetRefreshReceiver>& receiver,
                                   const std::shared_ptr<CoreAgentController>& bridge, FSetsQuery query = nullptr,
                                   bool startWorker = true);
    void start();
    ~WorkgroupSetsRefreshController();
    WorkgroupSetsRefreshController(const WorkgroupSetsRefreshController&) = delete;
    WorkgroupSetsRefreshController& operator=(const WorkgroupSetsRefreshController&) = delete;

    // Null and requests after closing are ignored. Any thread.
    void refreshSetDataForWorkgroupProxy(const std::shared_ptr<WorkgroupProxy>& workgroup);
    bool isWorkgroupInflight(const WorkgroupProxy& workgroup) const;
    TSInt32 getNumQueriesInflight() const;
    bool isClosing() const;
    void prepareToBeDeallocated();

    struct SState;

private:
    std::shared_ptr<SState> mState;
};
