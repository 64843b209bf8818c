#pragma once

// The activity window's rows: one per operation of the OperationQueue, in
// the order they were added, whether the window is shown or not. The data
// source follows the queue and each listed operation through their
// notifications; the table asks it for the row count and to fill a row's
// view when the row comes into view. A values update refills only a row
// view that exists: a row out of view gets none made for it.
//
// A row's stop button stops its operation once; further clicks do nothing
// until the table reloads (which gives every row a fresh view).
//
// Main thread only. The table is not owned; prepareToBeDeallocated drops it.

#include <string>
#include <vector>

#include "Operation.h"

struct GNotification;

class ActivityViewDelegate
{
public:
    virtual ~ActivityViewDelegate() = default;
    virtual void cancelOperationAtIndex(size_t index) = 0;
};

// One row's view: the rules here, the drawing in the subclass.
class ActivityView
{
public:
    virtual ~ActivityView() = default;

    // Progress (indeterminate, or the operation's initial, maximum and
    // current values), then the title and the message where set.
    void updateValuesWithOperation(const Operation& operation);
    // Cancels the row's operation through the delegate, once.
    void stopButtonClicked();
    // Binds the view to its row; re-arms the stop button.
    void setDelegate(ActivityViewDelegate* delegate, size_t index);
    ActivityViewDelegate* delegate() const { return mDelegate; }
    size_t index() const { return mIndex; }

protected:
    virtual void setProgressIndeterminate(bool indeterminate) = 0;
    virtual void setProgressRange(double minimum, double maximum) = 0;
    virtual void setProgressValue(double value) = 0;
    virtual void setTitleText(const std::string& title) = 0;
    // Shown elided in the middle, left-aligned.
    virtual void setMessageText(const std::string& message) = 0;

private:
    ActivityViewDelegate* mDelegate = nullptr;
    size_t mIndex = 0;
};

// What the data source asks of its table.
class IActivityTableView
{
public:
    virtual ~IActivityTableView() = default;
    // Drops every row view; rows in view get fresh ones.
    virtual void reloadData() = 0;
    // The row's view when the row is in view and has one; never makes one.
    virtual ActivityView* existingViewForRow(size_t row) = 0;
};

class ActivityTableViewDataSource : public ActivityViewDelegate
{
public:
    explicit ActivityTableViewDataSource(IActivityTableView* table);
    ~ActivityTableViewDataSource() override;
    ActivityTableViewDataSource(const ActivityTableViewDataSource&) = delete;
    ActivityTableViewDataSource& operator=(const ActivityTableViewDataSource&) = delete;

    // Starts following the shared queue.
    void awakeFromNib();
    void operationAddedToQueue(const GNotification& notification);
    void operationRemovedFromQueue(const GNotification& notification);
    void operationValuesChanged(const GNotification& notification);
    void registerForNotificationsFromOperation(const TOperationPtr& operation);
    // Lists every operation already queued.
    void addAnyCurrentlyRunningOperationsToTheWindow();

    size_t numberOfRowsInTableView() const { return mOperations.size(); }
    // Binds and fills the view of a row within range; false out of range.
    bool tableViewPrepareViewForRow(size_t row, ActivityView& view);
    void cancelOperationAtIndex(size_t index) override;

    const std::vector<TOperationPtr>& operations() const { return mOperations; }
    void prepareToBeDeallocated();

private:
    IActivityTableView* mTable;
    std::vector<TOperationPtr> mOperations;
    bool mObservingQueue = false;
};
