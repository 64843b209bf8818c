/*
 * Keeps the running operations in the order they were added and announces each arrival and
 * departure. addOperation moves to the main thread, subscribes to the operation's done
 * notification, stores it and announces it; that notification later leads to operationCompleted,
 * which undoes these steps. The array is changed before each announcement, so observers that read
 * it see the new state. The shared instance is made on first use, behind a lock.
 */
#include "OperationQueue.h"

#include <algorithm>
#include <mutex>

#include "GMainThread.h"
#include "GNotificationCenter.h"

const char* const OperationQueue::kNotification_OperationAddedToQueue = "Notification_OperationAddedToQueue";
const char* const OperationQueue::kNotification_OperationRemovedFromQueue = "Notification_OperationRemovedFromQueue";
const char* const OperationQueue::kNotification_TheOperationKey = "Notification_TheOperationKey";

namespace
{
std::mutex sSharedLock;
std::shared_ptr<OperationQueue> sShared;
}  // namespace

std::shared_ptr<OperationQueue> OperationQueue::sharedInstance()
{
    std::lock_guard<std::mutex> guard(sSharedLock);
    if (!sShared)
        sShared = std::make_shared<OperationQueue>();
    return sShared;
}

void OperationQueue::prepareToBeDeallocated()
{
    // Declared outside the locked block so that the queue is destroyed after the lock is released.
    // Its destructor and those of its operations run other code, and a call to sharedInstance from
    // there would deadlock on the held mutex.
    std::shared_ptr<OperationQueue> queue;
    {
        std::lock_guard<std::mutex> guard(sSharedLock);
        queue.swap(sShared);
    }
}

OperationQueue::OperationQueue() = default;

OperationQueue::~OperationQueue()
{
    GNotificationCenter::Default().RemoveObserver(this);
}

void OperationQueue::Announce(const char* name, const TOperationPtr& operation)
{
    GNotification notification;
    notification.name = name;
    notification.sender = this;
    notification.userInfo = GDictionary::Make();
    notification.userInfo->Set(kNotification_TheOperationKey, GDictValue::Object(operation));
    GNotificationCenter::Default().Post(notification);
}

void OperationQueue::addOperation(const TOperationPtr& operation)
{
    if (!operation)
        return;
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (mainThread && !mainThread->IsMainThread())
    {
        (void)mainThread->PerformAndWait([this, operation] { addOperation(operation); });
        return;
    }
    // A task may end before its command hands the operation over: nothing
    // would remove it again.
    if (operation->finishDelivered())
        return;
    // Subscribed before the announcement, so an operation that ends while observers are being told
    // is still removed. The filter on the operation's address keeps other operations' endings out.
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationDone, operation.get(),
                                               [this](const GNotification& done)
                                               {
                                                   const TOperationPtr* finished =
                                                       std::any_cast<TOperationPtr>(&done.object);
                                                   if (finished != nullptr)
                                                       operationCompleted(*finished);
                                               });
    mOperationArray.push_back(operation);
    Announce(kNotification_OperationAddedToQueue, operation);
}

void OperationQueue::operationCompleted(const TOperationPtr& operation)
{
    // Kept alive for the announcement after its removal.
    const TOperationPtr kept = operation;
    GNotificationCenter::Default().RemoveObserver(this, Operation::kNotification_OperationDone, kept.get());
    // Removes every entry for this operation, should it have been added twice.
    mOperationArray.erase(std::remove(mOperationArray.begin(), mOperationArray.end(), kept), mOperationArray.end());
    Announce(kNotification_OperationRemovedFromQueue, kept);
}

bool OperationQueue::areWeAddingFonts() const
{
    return std::any_of(mOperationArray.begin(), mOperationArray.end(),
                       [](const TOperationPtr& operation)
                       { return operation->operationKind() == Operation::kOperation_AddFont; });
}

void OperationQueue::stopAllOperationsInQueue()
{
    // Finishing an operation removes it from the array during the loop, so iterators would become
    // invalid. Counting down by index copes: with three entries, i = 3 ends the last and leaves
    // two for i = 2. If ending one also removed others, the size check skips the indexes that no
    // longer exist.
    for (size_t i = mOperationArray.size(); i > 0; --i)
    {
        if (i > mOperationArray.size())
            continue;
        const TOperationPtr operation = mOperationArray[i - 1];
        operation->stopOperation();
        // Finished at once with no error instead of waiting for the task to report its stop; the
        // done notification then takes it out of the queue.
        operation->taskFinished(nullptr);
    }
}
