#pragma once

// OperationQueue: the GUI's one list of running operations, in the order
// they were added; it owns them. An operation leaves the list when it posts
// "Notification_OperationDone". Both changes are posted (object: the queue;
// user info: the operation under "Notification_TheOperationKey"). The list
// is touched on the main thread only: addOperation from another thread hands
// itself to the main thread and waits.

#include <memory>
#include <vector>

#include "Operation.h"

class OperationQueue
{
public:
    static const char* const kNotification_OperationAddedToQueue;
    static const char* const kNotification_OperationRemovedFromQueue;
    static const char* const kNotification_TheOperationKey;

    static std::shared_ptr<OperationQueue> sharedInstance();
    static void prepareToBeDeallocated();

    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Null, or an operation whose finish was delivered, does nothing.
    void addOperation(const TOperationPtr& operation);
    void operationCompleted(const TOperationPtr& operation);
    const std::vector<TOperationPtr>& operationArray() const { return mOperationArray; }
    // YES when a queued operation is exactly an add-font operation.
    bool areWeAddingFonts() const;
    bool areOperationsProcessing() const { return !mOperationArray.empty(); }
    // Last first: stops each queued operation and finishes it with no report.
    void stopAllOperationsInQueue();

private:
    void Announce(const char* name, const TOperationPtr& operation);

    std::vector<TOperationPtr> mOperationArray;
};
