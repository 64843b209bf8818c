#pragma once

// ActivityWindowController: the activity window, a top-level window whose
// table lists every running operation, one ActivityView row each (a
// progress bar, the title and message, a stop button). The rows follow the
// queue from the first sharedInstance call on, shown or not. A row's view
// is made when the row comes into view and dropped when it leaves, so an
// update of a row out of view makes nothing. The window's geometry is kept
// under "activity_window"; leaving the maximised state gives back the
// window's first size, its top-left corner kept. GUI thread only.

#include <map>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "ActivityTableViewDataSource.h"

class QLabel;
class QProgressBar;
class QTableView;
class QToolButton;
class ActivityTableModel;

// One row: a progress bar, two labels and a stop button.
class ActivityRowWidget : public QWidget, public ActivityView
{
public:
    explicit ActivityRowWidget(QWidget* parent = nullptr);

    QProgressBar* progressIndicator() const { return mProgress; }
    QLabel* titleField() const { return mTitle; }
    QLabel* messageField() const { return mMessage; }
    QToolButton* stopButton() const { return mStop; }

protected:
    void setProgressIndeterminate(bool indeterminate) override;
    void setProgressRange(double minimum, double maximum) override;
    void setProgressValue(double value) override;
    void setTitleText(const std::string& title) override;
    void setMessageText(const std::string& message) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QProgressBar* mProgress;
    QLabel* mTitle;
    QLabel* mMessage;
    QToolButton* mStop;
    std::string mFullMessage;
};

class ActivityWindowController : public QWidget, public IActivityTableView
{
public:
    static constexpr int kRowHeight = 56;
    static const char* const kFrameAutosaveName;  // "activity_window"

    static ActivityWindowController& sharedInstance();
    static void prepareToBeDeallocated();

    void toggleWindowVisibility();
    // The size the window was made with.
    QSize nibGivenSize() const { return mNibGivenSize; }
    // The window's frame when it leaves the maximised state: its first
    // size, the top-left corner of the given frame kept.
    QRect windowWillUseStandardFrame(const QRect& current) const;

    void reloadData() override;
    ActivityView* existingViewForRow(size_t row) override;

    ActivityTableViewDataSource& dataSource() { return *mDataSource; }
    QTableView* tableView() const { return mTable; }
    // How many row views exist now.
    size_t rowViewCount() const;

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ActivityWindowController();
    ~ActivityWindowController() override;
    // Makes the views of the rows in view and drops the others.
    void RefreshRowsInView();
    void SaveFrame();

    QTableView* mTable;
    ActivityTableModel* mModel;
    std::unique_ptr<ActivityTableViewDataSource> mDataSource;
    std::map<size_t, QPointer<ActivityRowWidget>> mRowViews;
    QSize mNibGivenSize;
    QRect mNormalFrame;
    bool mRestoring = false;
};
