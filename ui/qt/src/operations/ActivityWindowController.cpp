/*
 * Shows running activities as table rows, with live widgets only for the rows in view. The data
 * source supplies the row count and fills each widget, the model passes on just the count, and
 * mRowViews records which row has which widget. Reloading, scrolling, resizing and showing all end
 * in RefreshRowsInView(), which brings the widgets in line with the viewport. The window's
 * geometry is saved whenever it moves, resizes or changes state, and is restored in the
 * constructor. sharedInstance() creates the window at first use, and prepareToBeDeallocated()
 * takes it down.
 */
#include "ActivityWindowController.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "GUserDefaults.h"
#include "ShellTextHelpers.h"
#include "StyledText.h"

const char* const ActivityWindowController::kFrameAutosaveName = "activity_window";

namespace
{
// Null before the first use and again after prepareToBeDeallocated(); a later sharedInstance()
// then builds a new window.
ActivityWindowController* sShared = nullptr;
const QSize kNibSize(420, 300);
}  // namespace

// The table's rows: only their count; the views carry the contents.
class ActivityTableModel : public QAbstractTableModel
{
public:
    // Only stores the reference. The data source is first needed when rowCount() is called, so the
    // model can be made while the window is still being constructed.
    explicit ActivityTableModel(ActivityWindowController& window) : mWindow(window) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(mWindow.dataSource().numberOfRowsInTableView());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    // Cells hold no data because the row widgets cover them.
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    // Nothing changes between the two calls, since the count is read live; the reset makes the
    // view ask for it again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    ActivityWindowController& mWindow;
};

ActivityRowWidget::ActivityRowWidget(QWidget* parent)
    : QWidget(parent), mProgress(new QProgressBar(this)), mTitle(new QLabel(this)), mMessage(new QLabel(this)),
      mStop(new QToolButton(this))
{
    mStop->setObjectName("activityStopButton");
    mStop->setAutoRaise(true);
    mStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    mProgress->setTextVisible(false);
    mMessage->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(mTitle);
    column->addWidget(mProgress);
    column->addWidget(mMessage);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    // The texts and the bar take all spare width, and the stop button keeps its own size.
    row->addLayout(column, 1);
    row->addWidget(mStop, 0, Qt::AlignVCenter);
    connect(mStop, &QToolButton::clicked, this, [this] { stopButtonClicked(); });
}

// Passing false changes nothing; setProgressRange() is what gives the bar a real range again.
void ActivityRowWidget::setProgressIndeterminate(bool indeterminate)
{
    // A 0-0 range is Qt's busy bar, animated by the style.
    if (indeterminate)
        mProgress->setRange(0, 0);
}

void ActivityRowWidget::setProgressRange(double minimum, double maximum)
{
    // Fractions are cut off and the maximum is never below the minimum: 0 to 10.9 becomes 0 to 10,
    // and 5 to 3 becomes 5 to 5.
    mProgress->setRange(static_cast<int>(minimum), static_cast<int>(std::max(minimum, maximum)));
}

void ActivityRowWidget::setProgressValue(double value)
{
    // QProgressBar ignores a value outside its range, so the range has to be set before the value.
    mProgress->setValue(static_cast<int>(value));
}

void ActivityRowWidget::setTitleText(const std::string& title)
{
    mTitle->setText(QString::fromStdString(title));
}

void ActivityRowWidget::setMessageText(const std::string& message)
{
    // The whole message is kept because the label may hold only a shortened one; each resize
    // shortens again from the full text, so a wider row regains what was cut.
    mFullMessage = message;
    const std::optional<StyledText> styled =
        StyledText::attributedStringWithMiddleTruncAndLeftJustifiedFromString(message.c_str());
    // The width is raised to at least 1 for a label that has none yet. Without a styled form, the
    // message is shown as it is.
    mMessage->setText(
        styled ? StyledTextDrawing::DisplayText(*styled, mMessage->fontMetrics(), std::max(mMessage->width(), 1))
               : QString::fromStdString(message));
    mMessage->setToolTip(QString::fromStdString(message));
}

void ActivityRowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!mFullMessage.empty())
        setMessageText(mFullMessage);
}

ActivityWindowController& ActivityWindowController::sharedInstance()
{
    if (!sShared)
        sShared = new ActivityWindowController();
    return *sShared;
}

// The shared pointer is cleared before the window is closed and deleted, so it never refers to a
// window being torn down. A second call finds null and returns.
void ActivityWindowController::prepareToBeDeallocated()
{
    ActivityWindowController* window = sShared;
    sShared = nullptr;
    if (!window)
        return;
    window->close();
    delete window;
}

ActivityWindowController::ActivityWindowController()
    : QWidget(nullptr, Qt::Window), mTable(new QTableView(this)), mModel(new ActivityTableModel(*this)),
      mDataSource(std::make_unique<ActivityTableViewDataSource>(this))
{
    setObjectName("activityWindow");
    setWindowTitle(tr("Activity"));
    // The model was created without a parent; this makes the window its owner.
    mModel->setParent(this);
    mTable->setModel(mModel);
    mTable->horizontalHeader()->hide();
    mTable->verticalHeader()->hide();
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTable);
    connect(mTable->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RefreshRowsInView(); });

    resize(kNibSize);
    mNibGivenSize = kNibSize;
    const std::string saved = GUserDefaults::Standard().GetString(kFrameAutosaveName);
    // Runs after the default size is set, so that size stays when nothing was saved or the saved
    // text cannot be restored.
    if (!saved.empty())
        (void)restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
    // Taken after the restore, so that it holds the frame actually in use.
    mNormalFrame = geometry();
    // Comes last, when the table, model and geometry are ready for any call back into the window.
    mDataSource->awakeFromNib();
}

ActivityWindowController::~ActivityWindowController()
{
    // The data source is told while the row widgets still exist. Clearing the map afterwards
    // deletes no widget, as the table owns them.
    mDataSource->prepareToBeDeallocated();
    mRowViews.clear();
}

void ActivityWindowController::toggleWindowVisibility()
{
    if (isVisible())
        close();
    else
    {
        show();
        raise();
    }
}

// Keeps the position and returns to the default size: a frame at (100, 50) of 900 by 700 becomes
// 420 by 300 at (100, 50).
QRect ActivityWindowController::windowWillUseStandardFrame(const QRect& current) const
{
    return QRect(current.topLeft(), mNibGivenSize);
}

// A row number may stand for another activity after a reload, so no widget is reused. The map must
// be empty before RefreshRowsInView(), which builds widgets only for rows that have none.
void ActivityWindowController::reloadData()
{
    for (auto& entry : mRowViews)
        if (entry.second)
            mTable->setIndexWidget(mModel->index(static_cast<int>(entry.first), 0), nullptr);
    mRowViews.clear();
    mModel->Reset();
    RefreshRowsInView();
}

// Null for a row that is out of view as well as for one that does not exist, so callers must be
// ready for it.
ActivityView* ActivityWindowController::existingViewForRow(size_t row)
{
    const auto it = mRowViews.find(row);
    return it != mRowViews.end() && it->second ? it->second.data() : nullptr;
}

size_t ActivityWindowController::rowViewCount() const
{
    size_t count = 0;
    for (const auto& entry : mRowViews)
        if (entry.second)
            ++count;
    return count;
}

// Visits every row and compares its rectangle with the viewport, both in viewport coordinates. If
// rows were 50 high in a viewport of 300, unscrolled, rows 0 to 5 would get widgets. A row that
// stays in view keeps its widget untouched.
void ActivityWindowController::RefreshRowsInView()
{
    const int rows = mModel->rowCount();
    const QRect viewport = mTable->viewport()->rect();
    for (int row = 0; row < rows; ++row)
    {
        const QModelIndex index = mModel->index(row, 0);
        const QRect rect = mTable->visualRect(index);
        const bool inView = rect.isValid() && rect.intersects(viewport);
        const auto it = mRowViews.find(static_cast<size_t>(row));
        const bool hasView = it != mRowViews.end() && it->second;
        if (inView && !hasView)
        {
            auto* view = new ActivityRowWidget();
            // The widget is filled before it enters the table. If the data source refuses, nothing
            // owns it yet, so it is deleted here; the next refresh tries that row again.
            if (!mDataSource->tableViewPrepareViewForRow(static_cast<size_t>(row), *view))
            {
                delete view;
                continue;
            }
            // The table takes ownership here; setting null for the index later makes it dispose of
            // the widget.
            mTable->setIndexWidget(index, view);
            mRowViews[static_cast<size_t>(row)] = view;
        }
        else if (!inView && hasView)
        {
            mTable->setIndexWidget(index, nullptr);
            mRowViews.erase(it);
        }
    }
}

void ActivityWindowController::SaveFrame()
{
    // Holds back the saves that the move and resize events of a restore would cause; changeEvent()
    // saves once afterwards.
    if (mRestoring)
        return;
    (void)GUserDefaults::Standard().SetString(kFrameAutosaveName, saveGeometry().toBase64().toStdString());
}

void ActivityWindowController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // True only on leaving the maximized state. Other state changes go straight to saving.
    if ((change->oldState() & Qt::WindowMaximized) && !(windowState() & Qt::WindowMaximized))
    {
        mRestoring = true;
        setGeometry(windowWillUseStandardFrame(mNormalFrame));
        mRestoring = false;
    }
    SaveFrame();
}

void ActivityWindowController::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A maximized frame is not recorded, so mNormalFrame keeps the last ordinary position for
    // changeEvent() to return to.
    if (!(windowState() & Qt::WindowMaximized))
        mNormalFrame = geometry();
    SaveFrame();
}

void ActivityWindowController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!(windowState() & Qt::WindowMaximized))
        mNormalFrame = geometry();
    SaveFrame();
    // A taller window can uncover rows that have no widget yet.
    RefreshRowsInView();
}

void ActivityWindowController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rows may have had no place in the viewport before the window was shown, so they are checked
    // again now.
    RefreshRowsInView();
}
