#pragma once

// AsyncBackgroundThread: the one background thread on which the task
// completions that must not run on the main thread are delivered
// (taskFinishedAsync). A serial work queue named "AsyncBackground", made on
// first use from any thread; its calls run one at a time in the order sent.
// The application's teardown joins it after the agent controller's
// teardown (prepareToBeDeallocated); later posts are dropped.

#include <memory>

#include "GSerialWorkQueue.h"

class AsyncBackgroundThread
{
public:
    static const char* const kThreadName;  // "AsyncBackground"

    static std::shared_ptr<GSerialWorkQueue> sharedAsyncBackgroundThread();
    // Drops the calls not yet run and joins the thread.
    static void prepareToBeDeallocated();
};
