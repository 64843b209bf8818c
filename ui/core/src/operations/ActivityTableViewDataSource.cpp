/*
 * Keeps a table of operations in step with the operation queue. Queue notifications add to and
 * remove from mOperations, whose order is the row order, and each listed operation is also
 * observed so that a change of its values refreshes its own row. A view gets this object as
 * delegate together with its row number, so a click on stop comes back as an index into the same
 * vector. awakeFromNib starts the observing of the queue; prepareToBeDeallocated or the destructor
 * ends it.
 */
#include "ActivityTableViewDataSource.h"

#include <algorithm>

#include "GNotificationCenter.h"
#include "OperationQueue.h"

namespace
{
// Gives null when userInfo, the key or a value of the right type is missing, so the two queue
// handlers need only one test.
TOperationPtr OperationOf(const GNotification& notification)
{
    if (!notification.userInfo)
        return nullptr;
    const GDictValue* value = notification.userInfo->Get(OperationQueue::kNotification_TheOperationKey);
    const TOperationPtr* operation = value ? value->GetObjectAs<TOperationPtr>() : nullptr;
    return operation ? *operation : nullptr;
}
}  // namespace

void ActivityView::updateValuesWithOperation(const Operation& operation)
{
    // An operation that has not said whether it is indeterminate is shown as determinate, and
    // numbers it has not given are read as 0.
    if (operation.isIndeterminate().value_or(false))
        setProgressIndeterminate(true);
    else
    {
        setProgressIndeterminate(false);
        setProgressRange(static_cast<double>(operation.initialValue().value_or(0)),
                         static_cast<double>(operation.maximumValue().value_or(0)));
        setProgressValue(static_cast<double>(operation.currentValue().value_or(0)));
    }
    if (const std::optional<std::string> title = operation.titleString())
        setTitleText(*title);
    if (const std::optional<std::string> message = operation.messageString())
        setMessageText(*message);
}

void ActivityView::stopButtonClicked()
{
    // Detached after the first click: the row's index may already name
    // another operation once this one has left.
    ActivityViewDelegate* delegate = mDelegate;
    mDelegate = nullptr;
    if (delegate)
        delegate->cancelOperationAtIndex(mIndex);
}

// Also makes the stop button work again: stopButtonClicked clears the delegate, and a view
// prepared anew for a row gets it back here.
void ActivityView::setDelegate(ActivityViewDelegate* delegate, size_t index)
{
    mDelegate = delegate;
    mIndex = index;
}

ActivityTableViewDataSource::ActivityTableViewDataSource(IActivityTableView* table) : mTable(table) {}

ActivityTableViewDataSource::~ActivityTableViewDataSource()
{
    // The registered callbacks capture a raw this, so none of them may outlive the object.
    GNotificationCenter::Default().RemoveObserver(this);
}

void ActivityTableViewDataSource::awakeFromNib()
{
    // Keeps a repeated call from registering the queue handlers again; prepareToBeDeallocated
    // resets the flag.
    if (mObservingQueue)
        return;
    mObservingQueue = true;
    const std::shared_ptr<OperationQueue> queue = OperationQueue::sharedInstance();
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(this, OperationQueue::kNotification_OperationAddedToQueue, queue.get(),
                       [this](const GNotification& n) { operationAddedToQueue(n); });
    center.AddObserver(this, OperationQueue::kNotification_OperationRemovedFromQueue, queue.get(),
                       [this](const GNotification& n) { operationRemovedFromQueue(n); });
}

void ActivityTableViewDataSource::registerForNotificationsFromOperation(const TOperationPtr& operation)
{
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationValuesUpdated, operation.get(),
                                               [this](const GNotification& n) { operationValuesChanged(n); });
}

void ActivityTableViewDataSource::operationAddedToQueue(const GNotification& notification)
{
    const TOperationPtr operation = OperationOf(notification);
    if (!operation)
        return;
    registerForNotificationsFromOperation(operation);
    mOperations.push_back(operation);
    if (mTable)
        mTable->reloadData();
}

void ActivityTableViewDataSource::operationRemovedFromQueue(const GNotification& notification)
{
    const TOperationPtr operation = OperationOf(notification);
    if (!operation)
        return;
    // The local shared pointer still holds the operation here, so the address given as the sender
    // cannot yet belong to another object.
    GNotificationCenter::Default().RemoveObserver(this, Operation::kNotification_OperationValuesUpdated,
                                                  operation.get());
    // Removes each entry equal to this operation. The rows behind it move up, so with three rows
    // the removal of row 1 turns row 2 into row 1; the whole table is reloaded to give the views
    // their new indexes.
    mOperations.erase(std::remove(mOperations.begin(), mOperations.end(), operation), mOperations.end());
    if (mTable)
        mTable->reloadData();
}

void ActivityTableViewDataSource::operationValuesChanged(const GNotification& notification)
{
    // The sender is only compared by address, and its position in the vector is the row: with A, B
    // and C listed, an update from C refreshes row 2.
    const auto it =
        std::find_if(mOperations.begin(), mOperations.end(),
                     [&](const TOperationPtr& operation) { return operation.get() == notification.sender; });
    if (it == mOperations.end() || !mTable)
        return;
    // A row without a view needs no update, since tableViewPrepareViewForRow reads the current
    // values when the row gets one.
    if (ActivityView* view = mTable->existingViewForRow(static_cast<size_t>(it - mOperations.begin())))
        view->updateValuesWithOperation(**it);
}

void ActivityTableViewDataSource::addAnyCurrentlyRunningOperationsToTheWindow()
{
    // Takes in operations queued before the observers were in place, whose added notification has
    // already gone by. One reload after the loop covers them all.
    for (const TOperationPtr& operation : OperationQueue::sharedInstance()->operationArray())
    {
        registerForNotificationsFromOperation(operation);
        mOperations.push_back(operation);
    }
    if (mTable)
        mTable->reloadData();
}

bool ActivityTableViewDataSource::tableViewPrepareViewForRow(size_t row, ActivityView& view)
{
    // False means that no operation stands at this row; the view is left untouched.
    if (row >= mOperations.size())
        return false;
    view.setDelegate(this, row);
    view.updateValuesWithOperation(*mOperations[row]);
    return true;
}

void ActivityTableViewDataSource::cancelOperationAtIndex(size_t index)
{
    // An index past the end is ignored. Stopping does not erase the entry: the row goes when the
    // queue announces the removal.
    if (index < mOperations.size())
        mOperations[index]->stopOperation();
}

void ActivityTableViewDataSource::prepareToBeDeallocated()
{
    // Observers are removed before the list is cleared and the table let go, so no later
    // notification refills the list. The table is a raw pointer, and the handlers test it for
    // null.
    GNotificationCenter::Default().RemoveObserver(this);
    mObservingQueue = false;
    mOperations.clear();
    mTable = nullptr;
}
