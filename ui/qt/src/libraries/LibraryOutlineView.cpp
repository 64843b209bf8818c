/*
 * Shows a pane's items as a Qt tree and carries the user's selecting, expanding, renaming and
 * dragging to the pane controller, which decides what is allowed. The controller speaks in row
 * numbers counted over the rows in view, so a flat list of indexes is rebuilt from the tree on the
 * first query after a change. Selection changes run through a filtering selection model; one flag
 * lets the view's own changes pass, and another silences reports while a reload runs. A reload
 * notes expansion, selection and the open editor, resets the model and finds each item again,
 * because indexes do not survive the reset.
 */
#include "LibraryOutlineView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

#include "ActivationImagesCache.h"
#include "GQtActivationImages.h"
#include "FontsDragCodec.h"
#include "GSystemBeep.h"
#include "LibraryDropController.h"
#include "NSImageUtils.h"
#include "SetsDragCodec.h"
#include "SpinnerView.h"
#include "TableTypeSelector.h"
#include "WorkgroupController.h"
#include "WorkgroupTableCellView.h"

// Filters the user's selection changes through the pane; the view's own
// changes pass unfiltered.
class LibraryOutlineView::SelectionModel : public QItemSelectionModel
{
public:
    SelectionModel(LibraryOutlineView& view, QAbstractItemModel* model) : QItemSelectionModel(model), mView(view) {}

    // Both overloads end in the same filter, so a single cell is judged like a whole range.
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        select(QItemSelection(index, index), command);
    }
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        // The caller's command is applied untouched here, including a plain Deselect, which
        // collapseItem relies on.
        if (mView.mProgrammatic)
        {
            QItemSelectionModel::select(selection, command);
            return;
        }
        QItemSelection allowed;
        if (command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle))
        {
            // Read once, so that every row of one change is judged under the same modifiers.
            const auto event = mView.EventState();
            std::set<const GItem*> seen;
            for (const QModelIndex& cell : selection.indexes())
            {
                // A click selects the clicked cell's row; rows are judged by column 0.
                const QModelIndex index = cell.siblingAtColumn(0);
                // A selected row brings one cell per column. In a list with two columns the second
                // cell finds its item already seen, so the pane is asked once per row.
                if (!seen.insert(mView.mModel->itemForIndex(index)).second)
                    continue;
                const auto item = mView.mModel->sharedItemForIndex(index);
                if (!item || item->kind() == GItem::kItem_LineSeparatorProxy)
                    continue;
                // A row already selected is not put to the pane again. Under Toggle it has to be
                // passed on, since that is what deselects it on a second Ctrl click.
                if (isSelected(index) && !(command & QItemSelectionModel::Clear))
                {
                    allowed.select(index, index);
                    continue;
                }
                if (mView.mPane.hasSelectionFilter() && !mView.mPane.shouldSelectItem(item, event))
                    continue;
                allowed.select(index, index);
            }
            // An incoming selection that is empty from the start goes on, so a click on free space
            // still clears.
            if (allowed.isEmpty() && !selection.isEmpty())
                return;  // a refused click keeps the selection as it was
        }
        // Only column 0 was collected; the Rows flag widens it to the full row.
        QItemSelectionModel::select(allowed, command | QItemSelectionModel::Rows);
    }

private:
    LibraryOutlineView& mView;
};

LibraryOutlineView::LibraryOutlineView(WorkgroupAndSetBaseController& pane, EKind kind, QWidget* parent)
    : QTreeView(parent), mPane(pane), mKind(kind)
{
    // The panes' refusals sound the application's beep; a press counts
    // while any button is down, also outside the lists' own events.
    static std::once_flag installed;
    // The two hooks are static and shared by all views, so only the first view sets them. They
    // capture nothing and so do not depend on that view staying alive.
    std::call_once(installed,
                   []
                   {
                       GSystemBeep::SetSound([] { QApplication::beep(); });
                       WorkgroupAndSetBaseController::setMouseButtonsDownQuery(
                           [] { return QGuiApplication::mouseButtons() != Qt::NoButton; });
                   });
    mModel = kind == kKind_Library ? new WorkgroupTreeModel(pane, 2, this) : new SmartSetListModel(pane, this);
    setModel(mModel);
    // setModel gives the view a default selection model, so the filtering one has to be installed
    // after it.
    mSelection = new SelectionModel(*this, mModel);
    setSelectionModel(mSelection);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt starts no editor by itself. Renames begin in editRow and ReopenEdit, which pass
    // AllEditTriggers to get past this setting.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(kIndentation);
    setRootIsDecorated(kind == kKind_Library);
    setItemsExpandable(true);
    // A double click on a name renames it instead, see mouseDoubleClickEvent.
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    setDragEnabled(true);
    setItemDelegate(new WorkgroupTableCellView(*this, this));
    if (kind == kKind_Library)
    {
        // Section 0 can be addressed only once the model has supplied its columns, so this follows
        // setModel.
        header()->setStretchLastSection(true);
        header()->setSectionResizeMode(0, QHeaderView::Fixed);
        header()->resizeSection(0, 20);
        // The name column carries the tree, the activation column stays flush left.
        setTreePosition(1);
    }
    connect(mSelection, &QItemSelectionModel::selectionChanged, this, [this] { SelectionDidChange(); });
    // Opening or closing an item shifts the number of every row below it, so the flat list is out
    // of date after either.
    connect(this, &QTreeView::expanded, this, [this] { RowsChanged(); });
    connect(this, &QTreeView::collapsed, this, [this] { RowsChanged(); });
    connect(mModel, &QAbstractItemModel::modelReset, this, [this] { RowsChanged(); });
    connect(mModel, &QAbstractItemModel::layoutChanged, this, [this] { RowsChanged(); });
    // Keeps the widget that has the focus while this view does not, so that focusInEvent can hand
    // it back after a right click. When the focus arrives here, the widget losing it is kept;
    // moves between the view and its own viewport change nothing.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now)
            {
                if (now != this && now != viewport())
                    mFocusBefore = now;
                else if (old && old != this && old != viewport())
                    mFocusBefore = old;
            });
    // The pane gets the view only when model, selection and connections stand, as it may call back
    // from here on.
    mPane.setTableView(this);
    UpdateFocusPolicy();
}

LibraryOutlineView::~LibraryOutlineView()
{
    // What the children do as they go with the view (an editor's end, the
    // focus leaving it) must not reach members already gone. Every editor
    // still here, also one closed and not yet deleted, tells the pane nothing.
    if (qApp)
        QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    for (QLineEdit* editor : findChildren<QLineEdit*>())
        QObject::disconnect(editor, &QObject::destroyed, this, nullptr);
    // The pane may already show another view, whose registration must stay.
    if (mPane.tableView() == this)
        mPane.setTableView(nullptr);
}

// The pointers are kept as given and the menus are not reparented. A null menu means that no menu
// opens in its case.
void LibraryOutlineView::setMenus(QMenu* workgroupSelected, QMenu* staticSetSelected, QMenu* smartSetSelected,
                                  QMenu* nothingSelected)
{
    mWorkgroupMenu = workgroupSelected;
    mStaticSetMenu = staticSetSelected;
    mSmartSetMenu = smartSetSelected;
    mNothingMenu = nothingSelected;
}

// ---- Rows ----

void LibraryOutlineView::AddRows(const QModelIndex& parent) const
{
    // Walks depth first, each parent before its children, and goes down only into expanded items;
    // the position in the list is the row number. With A expanded over a1 and a2, followed by B,
    // the rows are A 0, a1 1, a2 2, B 3. With A collapsed, B is row 1.
    const int count = mModel->rowCount(parent);
    for (int row = 0; row < count; ++row)
    {
        const QModelIndex index = mModel->index(row, 0, parent);
        if (!index.isValid())
            continue;
        // The size before the append is the number the new row is about to get.
        mRowOfItem[mModel->itemForIndex(index)] = static_cast<TSInt64>(mRows.size());
        mRows.emplace_back(index);
        if (QTreeView::isExpanded(index))
            AddRows(index);
    }
}

// Fills the row cache for every query that takes or returns a row number. Code that reads mRows or
// mRowOfItem directly has to call this first.
void LibraryOutlineView::EnsureRows() const
{
    if (!mRowsDirty)
        return;
    mRows.clear();
    mRowOfItem.clear();
    AddRows(QModelIndex());
    mRowsDirty = false;
}

// Only marks the rows, so a run of expansions costs a single walk at the next query.
void LibraryOutlineView::RowsChanged()
{
    mRowsDirty = true;
    UpdateFocusPolicy();
}

// A row out of range, including the -1 that rowForItem returns, gives an invalid index.
QModelIndex LibraryOutlineView::indexOfRow(TSInt64 row)
{
    EnsureRows();
    return row >= 0 && row < static_cast<TSInt64>(mRows.size()) ? QModelIndex(mRows[static_cast<size_t>(row)])
                                                                : QModelIndex();
}

TSInt64 LibraryOutlineView::numberOfRows() const
{
    EnsureRows();
    return static_cast<TSInt64>(mRows.size());
}

LibraryOutlineView::TItem LibraryOutlineView::itemAtRow(TSInt64 row) const
{
    EnsureRows();
    if (row < 0 || row >= static_cast<TSInt64>(mRows.size()))
        return nullptr;
    return mModel->sharedItemForIndex(mRows[static_cast<size_t>(row)]);
}

// Returns -1 for an item that is not in view, such as a set under a collapsed library, and for
// null.
TSInt64 LibraryOutlineView::rowForItem(const GItem* item) const
{
    EnsureRows();
    const auto found = mRowOfItem.find(item);
    return found == mRowOfItem.end() ? -1 : found->second;
}

// ---- Selection ----

std::vector<TSInt64> LibraryOutlineView::selectedRowIndexes() const
{
    // The selection model lists its rows in no useful order and may still hold hidden ones. Hidden
    // rows are dropped and the rest sorted, so callers may take front and back as topmost and
    // lowest.
    std::vector<TSInt64> rows;
    for (const QModelIndex& index : mSelection->selectedRows(0))
    {
        const TSInt64 row = rowForItem(mModel->itemForIndex(index));
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Prefers the row selected last. With rows 2 and 5 selected and 2 clicked last the answer is 2;
// once 2 is deselected it is 5, the lowest in the list. With nothing selected it is -1.
TSInt64 LibraryOutlineView::selectedRow() const
{
    if (mLastSelected.isValid() && mSelection->isSelected(mLastSelected))
        return rowForItem(mModel->itemForIndex(mLastSelected));
    const auto rows = selectedRowIndexes();
    return rows.empty() ? -1 : rows.back();
}

// Selects the given rows, in addition to the present ones if extend is set: {4} extended over {1,
// 2} gives {1, 2, 4}. The order of the argument matters, as its last entry becomes the last
// selected and current row. The pane's filter is not asked, so callers acting for the user have to
// ask it themselves.
void LibraryOutlineView::selectRowIndexes(const std::vector<TSInt64>& rows, bool extend)
{
    EnsureRows();
    std::set<TSInt64> wanted(rows.begin(), rows.end());
    if (extend)
        for (TSInt64 row : selectedRowIndexes())
            wanted.insert(row);
    const auto current = selectedRowIndexes();
    // Selecting what is selected already raises no signal and leaves the last selected row alone.
    if (std::vector<TSInt64>(wanted.begin(), wanted.end()) == current)
        return;
    QItemSelection selection;
    for (TSInt64 row : wanted)
    {
        const QModelIndex index = indexOfRow(row);
        if (index.isValid())
            selection.select(index, index);
    }
    mProgrammatic = true;
    // Set before the selection changes, because the change signal reaches the pane at once and the
    // pane may ask for selectedRow from there.
    if (!rows.empty())
        mLastSelected = indexOfRow(rows.back());
    // Clearing and selecting in one command raises one change signal, without an empty selection
    // in between.
    mSelection->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves only the current index, from which the arrow keys go on, and leaves the
    // selection as just set.
    if (!rows.empty())
        mSelection->setCurrentIndex(indexOfRow(rows.back()), QItemSelectionModel::NoUpdate);
    mProgrammatic = false;
}

void LibraryOutlineView::deselectAll()
{
    // Where an empty selection is not allowed, the change signal leads to ApplyEmptySelectionRule,
    // so a row may be selected again before this returns.
    selectRowIndexes({}, false);
}

void LibraryOutlineView::ApplyEmptySelectionRule()
{
    // An empty list is left alone, as it has no row to fall back on.
    if (mAllowsEmptySelection || mSelection->hasSelection() || numberOfRows() == 0)
        return;
    const TSInt64 row = mPane.rowForEmptySelection();
    if (row >= 0)
        selectRowIndexes({row}, false);
}

void LibraryOutlineView::SelectionDidChange()
{
    // While a reload runs, the rows pass through states that the pane must not see.
    if (mReloading)
        return;
    const QModelIndex current = mSelection->currentIndex();
    // During the view's own changes the current index is still the old one, and selectRowIndexes
    // has set the last row already.
    if (current.isValid() && mSelection->isSelected(current.siblingAtColumn(0)) && !mProgrammatic)
        mLastSelected = current.siblingAtColumn(0);
    // Selecting the fallback row raises the change signal again, and that inner call reports to
    // the pane. Reporting here too would tell it twice.
    if (!mSelection->hasSelection() && !mAllowsEmptySelection && numberOfRows() > 0)
    {
        ApplyEmptySelectionRule();
        return;
    }
    mPane.outlineViewSelectionDidChange();
}

WorkgroupAndSetBaseController::SEventState LibraryOutlineView::EventState() const
{
    WorkgroupAndSetBaseController::SEventState state;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    state.shift = modifiers & Qt::ShiftModifier;
    // Qt reports the Command key of macOS as ControlModifier, so one test serves all platforms.
    state.command = modifiers & Qt::ControlModifier;
    state.leftMouseDrag = mLeftDragging;
    return state;
}

// ---- Expansion and reloads ----

bool LibraryOutlineView::isItemExpanded(const GItem* item) const
{
    const QModelIndex index = mModel->indexForItem(item);
    return index.isValid() && QTreeView::isExpanded(index);
}

void LibraryOutlineView::expandItem(const TItem& item)
{
    // Items the list has handed out are found without walking the rows.
    QModelIndex index = mModel->indexForItem(item.get());
    if (!index.isValid())
    {
        // Walking the rows makes the model hand out the items in view, after which the lookup can
        // succeed.
        EnsureRows();
        index = mModel->indexForItem(item.get());
    }
    // The pane may refuse, and an item already open is skipped, so the state is saved only when
    // something really opened.
    if (index.isValid() && mPane.isItemExpandable(item.get()) && mPane.shouldExpandItem(item.get()) &&
        !QTreeView::isExpanded(index))
    {
        QTreeView::expand(index);
        // The saved state follows every expansion (not while it is restored).
        mPane.saveSelectionInformation();
    }
}

void LibraryOutlineView::collapseItem(const TItem& item)
{
    const QModelIndex index = mModel->indexForItem(item.get());
    if (!index.isValid() || !QTreeView::isExpanded(index))
        return;
    QTreeView::collapse(index);
    // Rows that went out of view leave the selection, as they do in the
    // platform's outline.
    EnsureRows();
    // The collapse has marked the rows dirty and they were just walked again, so a selected item
    // without a row number is one that the collapse hid.
    QItemSelection hidden;
    for (const QModelIndex& selected : mSelection->selectedRows(0))
        if (rowForItem(mModel->itemForIndex(selected)) < 0)
            hidden.select(selected, selected);
    if (!hidden.isEmpty())
    {
        // The flag is needed for the Deselect to take effect: the filter gathers rows only for
        // Select and Toggle.
        mProgrammatic = true;
        mSelection->select(hidden, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        mProgrammatic = false;
    }
    mPane.saveSelectionInformation();
}

void LibraryOutlineView::reloadData()
{
    // The items that are still there keep their expansion and selection,
    // as the list's own reload does. The pane reads new proxies for them:
    // each is found again by what it is.
    EnsureRows();
    // Items are held by shared pointer, since the indexes become invalid with the reset. The list
    // runs from top to bottom, so parents come before their children.
    std::vector<TItem> expanded;
    std::vector<TItem> selected;
    for (size_t row = 0; row < mRows.size(); ++row)
    {
        const TItem item = mModel->sharedItemForIndex(mRows[row]);
        if (item && QTreeView::isExpanded(mRows[row]))
            expanded.push_back(item);
    }
    for (TSInt64 row : selectedRowIndexes())
        selected.push_back(itemAtRow(row));
    const TItem last = itemAtRow(selectedRow());
    // A name being typed goes on in an editor opened again on its item's
    // row, with what was typed so far: the reset closes every editor.
    QLineEdit* const editor = mEditor && !mEditor->isHidden() ? mEditor.data() : nullptr;
    const TItem edited = editor ? mEditedItem : nullptr;
    const ReplacedEditors::EditedText typed =
        editor ? ReplacedEditors::EditedText::Of(*editor) : ReplacedEditors::EditedText();

    // The first flag lets the restored selection past the filter, the second keeps
    // SelectionDidChange quiet. Both stay set until the last selected row is back in place.
    mProgrammatic = true;
    mReloading = true;
    mModel->resetFromPane();
    mRowsDirty = true;
    EnsureRows();
    // A nested item may be unknown to the model until its parent is open. Parents are expanded
    // first, which marks the rows dirty, so a failed lookup walks the rows again and tries once
    // more.
    for (const TItem& item : expanded)
    {
        QModelIndex index = IndexShownFor(item);
        if (!index.isValid())
        {
            EnsureRows();
            index = IndexShownFor(item);
        }
        // Expands directly and not through expandItem, which would ask the pane again and save a
        // half-restored state.
        if (index.isValid())
            QTreeView::expand(index);
    }
    EnsureRows();
    QItemSelection selection;
    // Items that no longer exist have no index and simply drop out of the selection.
    for (const TItem& item : selected)
    {
        const QModelIndex index = IndexShownFor(item);
        if (index.isValid())
            selection.select(index, index);
    }
    mSelection->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // If the item is gone this becomes invalid, and selectedRow falls back to the lowest selected
    // row.
    mLastSelected = IndexShownFor(last);
    mProgrammatic = false;
    mReloading = false;
    ReopenEdit(editor, edited, typed);
    // As the platform's outline, a reload reports no selection change: the
    // pane restores its saved selection after it.
    UpdateSpinners();
    UpdateFocusPolicy();
}

QModelIndex LibraryOutlineView::IndexShownFor(const TItem& item) const
{
    // Finds the present index of an item held since before a reload. The pane is asked which item
    // now stands for it; if that one has no index, the old item itself is tried.
    if (!item)
        return QModelIndex();
    const TItem now = mPane.itemShownFor(item);
    const QModelIndex index = now ? mModel->indexForItem(now.get()) : QModelIndex();
    return index.isValid() ? index : mModel->indexForItem(item.get());
}

void LibraryOutlineView::ReopenEdit(QLineEdit* closed, const TItem& edited, const ReplacedEditors::EditedText& typed)
{
    if (!closed || !edited)
        return;
    // One gone, out of view or no longer editable ends the edit with the
    // closed editor.
    const QModelIndex index = IndexShownFor(edited);
    const TItem item = mModel->sharedItemForIndex(index);
    if (!item || rowForItem(item.get()) < 0 || !mPane.presentationForItem(item).editable)
        return;
    QAbstractItemView::edit(index.siblingAtColumn(mModel->nameColumn()), QAbstractItemView::AllEditTriggers, nullptr);
    // No new editor was opened, so there is nothing to carry the typed text over to.
    if (!mEditor || mEditor == closed)
        return;
    typed.GiveTo(*mEditor);
    mEditedItem = item;
    // Calls that still name the closed editor pass through mReplaced in commitData and
    // closeEditor, which puts the new editor in its place.
    mReplaced.Replaced(closed, mEditor);
}

void LibraryOutlineView::reloadItem(const TItem& item, bool children)
{
    // Changed children alter the row numbers, which takes a full reload. A change to the item
    // alone needs only a repaint and its spinner.
    if (children)
    {
        reloadData();
        return;
    }
    mModel->itemChanged(item.get(), false);
    UpdateSpinners();
}

void LibraryOutlineView::UpdateSpinners()
{
    if (mKind != kKind_Library)
        return;
    EnsureRows();
    for (const auto& index : mRows)
    {
        const TItem item = mModel->sharedItemForIndex(index);
        if (!item || item->kind() != GItem::kItem_WorkgroupProxy)
            continue;
        // Spinners are kept by this ID and not by index or item, because both are replaced by a
        // reload.
        const TUInt32 id = std::static_pointer_cast<WorkgroupProxy>(item)->coreAgentID();
        const bool shows = mPane.presentationForItem(item).showsProgress;
        QPointer<SpinnerView>& spinner = mSpinners[id];
        const QModelIndex cell = QModelIndex(index).siblingAtColumn(0);
        // The view owns its index widgets and deletes them on a model reset, which leaves the
        // pointer null. A spinner is made in that case, the first time one is needed, or when the
        // cell no longer holds the one on record.
        if (shows && (!spinner || indexWidget(cell) != spinner))
        {
            spinner = new SpinnerView();
            spinner->setFixedSize(16, 16);
            setIndexWidget(cell, spinner);
        }
        // A spinner no longer needed is hidden and kept, so the next progress of the same library
        // shows it again.
        if (spinner)
            spinner->setVisible(shows);
    }
}

void LibraryOutlineView::scrollRowToVisible(TSInt64 row)
{
    const QModelIndex index = indexOfRow(row);
    if (index.isValid())
        scrollTo(index);
}

double LibraryOutlineView::scrollPosition() const
{
    return verticalScrollBar()->value();
}

void LibraryOutlineView::setScrollPosition(double position)
{
    // The scroll bar limits the value to its range, so a position saved from a longer list ends at
    // the bottom.
    verticalScrollBar()->setValue(static_cast<int>(position));
}

// ---- Renaming ----

void LibraryOutlineView::editRow(TSInt64 row, bool selectAll)
{
    // One edit at a time: a request made while an editor exists is dropped.
    if (!indexOfRow(row).isValid() || mEditor)
        return;
    // The row is looked up again when the edit starts: a reload in between
    // may have replaced its item.
    QPointer<LibraryOutlineView> self(this);
    // The timer belongs to the view and dies with it.
    QTimer::singleShot(kRenameDelayMs, this,
                       [self, row, selectAll]
                       {
                           // Several requests may be waiting. A click followed by a double click
                           // on a selected name starts two timers; the first opens the editor and
                           // the second ends here.
                           if (!self || self->mEditor)
                               return;
                           const QModelIndex index = self->indexOfRow(row);
                           const auto item = self->mModel->sharedItemForIndex(index);
                           if (!item || !self->mPane.presentationForItem(item).editable)
                               return;
                           self->QAbstractItemView::edit(index.siblingAtColumn(self->mModel->nameColumn()),
                                                         QAbstractItemView::AllEditTriggers, nullptr);
                           // Remembered so that reloadData can find the item again and reopen its
                           // editor.
                           if (self->mEditor)
                               self->mEditedItem = item;
                           if (self->mEditor && selectAll)
                               self->mEditor->selectAll();
                       });
}

// Returns whether there was an edit to cancel.
bool LibraryOutlineView::cancelEditing()
{
    if (!mEditor)
        return false;
    QLineEdit* editor = mEditor;
    // Cleared before the close, so that code running during it finds no edit in progress.
    mEditor = nullptr;
    // Closing without commitData discards the typed text, and the name stays as it was.
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    setFocus(Qt::OtherFocusReason);
    return true;
}

void LibraryOutlineView::commitData(QWidget* editor)
{
    QTreeView::commitData(mReplaced.Current(editor));
}

void LibraryOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A late close for an editor left behind by a reload stops here and does not end the edit that
    // goes on in the new one.
    if (mReplaced.IsLeftOver(editor, mEditor && !mEditor->isHidden() ? mEditor.data() : nullptr))
        return;
    QTreeView::closeEditor(mReplaced.Current(editor), hint);
    mReplaced.Clear();
    // The ended edit's item is not kept alive by the view.
    mEditedItem.reset();
}

// ---- Events ----

bool LibraryOutlineView::InBranchArea(const QModelIndex& index, const QPoint& point) const
{
    if (!index.isValid() || mKind != kKind_Library)
        return false;
    // The expansion arrow lies in the strip one indentation wide to the left of the name. The
    // name's rectangle already starts after the indentation of its level, so this holds at any
    // depth: with a name starting at 60 and an indentation of 16, x from 44 to 59 counts.
    const QRect name = visualRect(index.siblingAtColumn(mModel->nameColumn()));
    return point.x() < name.left() && point.x() >= name.left() - indentation() &&
           mPane.isItemExpandable(mModel->itemForIndex(index));
}

bool LibraryOutlineView::InNameField(const QModelIndex& index, const QPoint& point) const
{
    return index.isValid() && visualRect(index.siblingAtColumn(mModel->nameColumn())).contains(point);
}

void LibraryOutlineView::mousePressEvent(QMouseEvent* event)
{
    // Each press starts as a click; only a move with the button down makes it a drag.
    mLeftDragging = false;
    if (event->button() == Qt::RightButton)
    {
        // Not passed to the base class, which would change the selection. menuForPoint selects the
        // row if that is needed.
        event->accept();
        return;  // the menu comes with the context-menu event
    }
    const QModelIndex index = indexAt(event->pos()).siblingAtColumn(0);
    // Stays set while the press is handled. Every way out from here has to clear it again.
    mPane.setIsInMouseDown(true);
    // A click in the activation column switches the fonts of that row and leaves the selection
    // alone.
    if (index.isValid() && mModel->hasActivationColumn() && indexAt(event->pos()).column() == 0 &&
        !InBranchArea(index, event->pos()))
    {
        mPane.fontActivationToggleOnRow(rowForItem(mModel->itemForIndex(index)), event->modifiers() & Qt::AltModifier);
        mPane.setIsInMouseDown(false);
        return;
    }
    if (InBranchArea(index, event->pos()))
    {
        // The press is only noted; the item opens or closes on release, if the mouse is still on
        // the same arrow.
        mPressedBranch = index;
        mPane.setIsInMouseDown(false);
        return;
    }
    // Worked out before the base class handles the press, which may change the selection. The
    // first click on a row only selects it; the next one on its name, without Shift or Ctrl,
    // starts the rename. The click that brings the focus does not count, since the view has not
    // been painted since then.
    const auto selected = selectedRowIndexes();
    const TSInt64 row = rowForItem(mModel->itemForIndex(index));
    const bool renames = index.isValid() && event->button() == Qt::LeftButton && selected.size() == 1 &&
                         selected.front() == row && hasFocus() && mRedrawnAfterFocus &&
                         InNameField(index, event->pos()) &&
                         !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    QTreeView::mousePressEvent(event);
    if (renames)
        editRow(row, false);
    mPane.setIsInMouseDown(false);
}

void LibraryOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    mLeftDragging = false;
    if (mPressedBranch.isValid())
    {
        // Copied and cleared first, so the press is used up even if the release lands elsewhere
        // and nothing opens.
        const QModelIndex pressed = mPressedBranch;
        mPressedBranch = QPersistentModelIndex();
        if (InBranchArea(pressed, event->pos()) && indexAt(event->pos()).siblingAtColumn(0) == pressed)
        {
            const auto item = mModel->sharedItemForIndex(pressed);
            const bool ctrl = event->modifiers() & Qt::ControlModifier;
            // The library controller is told before the item opens or closes, while isExpanded
            // still gives the old state.
            if (auto* library = dynamic_cast<WorkgroupController*>(&mPane))
            {
                if (QTreeView::isExpanded(pressed))
                    library->outlineViewItemWillCollapse(item, ctrl);
                else
                    library->outlineViewItemWillExpand(item, ctrl);
            }
            if (QTreeView::isExpanded(pressed))
                collapseItem(item);
            else
                expandItem(item);
        }
        // The base class never saw this press, so it does not get the release either.
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void LibraryOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos()).siblingAtColumn(0);
    // Handled here in full, so the base class does not see a double click on a name.
    if (event->button() == Qt::LeftButton && InNameField(index, event->pos()) && mRedrawnAfterFocus)
    {
        editRow(rowForItem(mModel->itemForIndex(index)), false);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void LibraryOutlineView::mouseMoveEvent(QMouseEvent* event)
{
    // EventState hands this to the pane's filter, which can then tell a drag across rows from a
    // click.
    if (event->buttons() & Qt::LeftButton)
        mLeftDragging = true;
    QTreeView::mouseMoveEvent(event);
}

void LibraryOutlineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key())
    {
        // Consumed even when no edit is open.
        case Qt::Key_Escape:
            cancelEditing();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        {
            const auto rows = selectedRowIndexes();
            // Only a single editable row can be renamed, with its whole name selected. With
            // several rows or none the key is consumed without effect.
            if (rows.size() == 1 && mPane.presentationForItem(itemAtRow(rows.front())).editable)
                editRow(rows.front(), true);
            return;
        }
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            mPane.deleteSelection();
            return;
        default:
            break;
    }
    if (event == QKeySequence::SelectAll)
    {
        selectAll();
        return;
    }
    // Type-select bursts follow the time the keys are handled.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The pane sees the key before Qt does, and only keys it leaves go on to the tree's own
    // navigation. The steady clock is not moved by changes to the system time, so the gaps between
    // keys stay true.
    if (mPane.keyDown(0, event->text().toStdString(), static_cast<TUInt32>(event->modifiers()), seconds))
        return;
    QTreeView::keyPressEvent(event);
}

// Picks the menu and makes the selection match it: a right click inside the selection keeps all of
// it, one outside selects just the clicked row.
QMenu* LibraryOutlineView::menuForPoint(const QPoint& viewportPoint)
{
    const QModelIndex index = indexAt(viewportPoint).siblingAtColumn(0);
    const TItem item = mModel->sharedItemForIndex(index);
    const TSInt64 row = rowForItem(item.get());
    const auto selected = selectedRowIndexes();
    const bool isSelected = row >= 0 && std::find(selected.begin(), selected.end(), row) != selected.end();
    if (mKind == kKind_SmartSet)
    {
        // The smart-set list has no menu for its free space, unlike the library list below.
        if (!item)
            return nullptr;
        if (!isSelected)
            selectRowIndexes({row}, false);
        return mSmartSetMenu;
    }
    if (item && !isSelected)
    {
        // Asked here because selectRowIndexes passes the filter by. A refused row gets no menu and
        // leaves the selection alone.
        if (mPane.hasSelectionFilter() && !mPane.shouldSelectItem(item, {}))
            return nullptr;
        selectRowIndexes({row}, false);
    }
    if (!item)
        return mNothingMenu;
    switch (item->kind())
    {
        case GItem::kItem_WorkgroupProxy:
            return mWorkgroupMenu;
        case GItem::kItem_SetProxy:
            return mStaticSetMenu;
        case GItem::kItem_SmartSetProxy:
            return mSmartSetMenu;
        default:
            return mNothingMenu;
    }
}

void LibraryOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuForPoint(viewport()->mapFromGlobal(event->globalPos())))
        menu->popup(event->globalPos());
    event->accept();
}

void LibraryOutlineView::UpdateFocusPolicy()
{
    // An empty smart-set list refuses the focus.
    if (mKind == kKind_SmartSet)
        setFocusPolicy(mModel->rowCount() == 0 ? Qt::NoFocus : Qt::StrongFocus);
}

void LibraryOutlineView::focusInEvent(QFocusEvent* event)
{
    // A right click does not move the focus.
    if (event->reason() == Qt::MouseFocusReason && (QGuiApplication::mouseButtons() & Qt::RightButton) && mFocusBefore)
    {
        mFocusBefore->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (mKind == kKind_SmartSet)
    {
        // The focus policy does not stop a setFocus call from code, so an empty list gives the
        // focus up here as well.
        if (mModel->rowCount() == 0)
        {
            clearFocus();
            return;
        }
        // Focus that arrives by keyboard or from code with nothing selected goes on to the library
        // list. A mouse click is let through, since its press is about to select a row.
        if (!mSelection->hasSelection() && event->reason() != Qt::MouseFocusReason && mLibraryList)
        {
            mLibraryList->setFocus(Qt::OtherFocusReason);
            return;
        }
        // From here on the list keeps a selection while it has rows.
        setAllowsEmptySelection(false);
    }
    QTreeView::focusInEvent(event);
    // Cleared until the next paint, which the update below requests. Until then a click does not
    // start a rename.
    mRedrawnAfterFocus = false;
    if (ILibraryPaneHost* host = mPane.host())
        host->setMostRecentWorkgroupFirstResponder(this);
    viewport()->update();
}

void LibraryOutlineView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // The first paint after the focus came in. The pane is notified from a timer and not from
    // here, because it may change the view, which must not happen during a paint.
    if (!mRedrawnAfterFocus)
    {
        mRedrawnAfterFocus = true;
        QPointer<LibraryOutlineView> self(this);
        QTimer::singleShot(0, this,
                           [self]
                           {
                               if (self)
                                   self->mPane.sendSelectionNotifications();
                           });
    }
}

void LibraryOutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (mKind == kKind_Library)
        QTreeView::drawBranches(painter, rect, index);
}

void LibraryOutlineView::selectAll()
{
    // The smart-set list has no groups or separators to respect, so all its rows are taken.
    if (mKind != kKind_Library)
    {
        EnsureRows();
        std::vector<TSInt64> rows;
        for (TSInt64 row = 0; row < numberOfRows(); ++row)
            rows.push_back(row);
        selectRowIndexes(rows, false);
        return;
    }
    // In the library list the extent depends on the last selected row. A library stands for its
    // contents: if it is open its first child is used, and if it is collapsed nothing changes.
    TItem item = itemAtRow(selectedRow());
    if (item && item->kind() == GItem::kItem_WorkgroupProxy)
    {
        if (!isItemExpanded(item.get()))
            return;
        item = mPane.childOfItem(0, item.get());
    }
    // Starting from a set, only the sets of its library are selected; otherwise every row but the
    // separators.
    std::vector<TSInt64> rows;
    if (item && (item->kind() == GItem::kItem_SetProxy || item->kind() == GItem::kItem_SmartSetProxy))
    {
        const TUInt32 library = std::static_pointer_cast<SetProxy>(item)->parentWorkgroupID();
        const auto sameLibrary = [&](TSInt64 row)
        {
            const TItem other = itemAtRow(row);
            return other && (other->kind() == GItem::kItem_SetProxy || other->kind() == GItem::kItem_SmartSetProxy) &&
                   std::static_pointer_cast<SetProxy>(other)->parentWorkgroupID() == library;
        };
        // Grows the range up and down while the neighbours are sets of the same library. With rows
        // A, a1, a2, B, b1 and a2 selected, it stops at A and B, which are not sets, and selects
        // rows 1 and 2.
        const TSInt64 at = rowForItem(item.get());
        TSInt64 first = at;
        TSInt64 last = at;
        while (first > 0 && sameLibrary(first - 1))
            --first;
        while (last + 1 < numberOfRows() && sameLibrary(last + 1))
            ++last;
        for (TSInt64 row = first; row <= last; ++row)
            rows.push_back(row);
    }
    else
        for (TSInt64 row = 0; row < numberOfRows(); ++row)
            if (TItem each = itemAtRow(row); each && each->kind() != GItem::kItem_LineSeparatorProxy)
                rows.push_back(row);
    selectRowIndexes(rows, false);
}

QString LibraryOutlineView::dragImageName(const std::vector<TSInt64>& rows) const
{
    // Only the first and last rows are compared. Since sets of both kinds may lie between them,
    // the picture follows the ends, and ends of different kinds get the general one.
    const TItem first = rows.empty() ? nullptr : itemAtRow(rows.front());
    const TItem last = rows.empty() ? nullptr : itemAtRow(rows.back());
    if (first && last && first->kind() == last->kind())
    {
        if (first->kind() == GItem::kItem_SetProxy)
            return mPane.isSetInSystemWorkgroup(static_cast<const SetProxy&>(*first)) ? "SetPaneSystemFontDomain"
                                                                                      : "DragSets";
        if (first->kind() == GItem::kItem_SmartSetProxy)
            return "DragSmartSets";
    }
    return "DragSets";
}

QImage LibraryOutlineView::dragImageForRows(const std::vector<TSInt64>& rows, QPoint* offset) const
{
    QImage base = GQtActivationImages::pixmap(dragImageName(rows).toUtf8().constData()).toImage();
    // Without the picture a transparent square takes its place, so the number of rows can still be
    // drawn.
    if (base.isNull())
    {
        base = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::transparent);
    }
    const QImage badged = NSImageUtils::badgedImageFromImage(base, QString::number(rows.size()));
    // The badge may enlarge the picture; the offset is half the growth across and minus half of it
    // down. A 32 by 32 base that becomes 40 by 44 gives (4, -6).
    if (offset)
        *offset = QPoint(static_cast<int>((badged.width() - base.width()) * 0.5),
                         static_cast<int>((badged.height() - base.height()) * -0.5));
    return badged;
}

void LibraryOutlineView::startDrag(Qt::DropActions supportedActions)
{
    const auto rows = selectedRowIndexes();
    if (rows.empty())
        return;
    QPoint offset;
    const QImage picture = dragImageForRows(rows, &offset);
    auto* drag = new QDrag(this);
    QMimeData* data = mModel->mimeData(selectedIndexes());
    if (mDrop)
    {
        std::vector<TItem> items;
        for (TSInt64 row : rows)
            items.push_back(itemAtRow(row));
        // The drop controller turns the items into set data. If it returns none the drag does not
        // start, and both objects are deleted here because nothing has taken them over.
        const auto sets = mDrop->writeItems(items);
        if (!sets)
        {
            delete data;
            delete drag;
            return;
        }
        // The model may have nothing of its own to offer, but the set data still needs a carrier.
        if (!data)
            data = new QMimeData;
        data->setData(QString::fromUtf8(SetsDragCodec::kSetDragType), QByteArray::fromStdString(*sets));
        // Sets leave the application as copies only.
        supportedActions = Qt::CopyAction | Qt::MoveAction;
    }
    // The drag owns the data from here on.
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    // The middle of the picture, moved by the offset: at 40 by 44 with (4, -6) the pointer holds
    // it at (16, 28).
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2) - offset);
    drag->exec(supportedActions);
}

// ---- Drops ----

void LibraryOutlineView::setDropController(LibraryDropController* drop)
{
    mDrop = drop;
    setAcceptDrops(drop != nullptr);
    // Drag events of a scroll area arrive at its viewport, so that has to accept drops too.
    viewport()->setAcceptDrops(drop != nullptr);
    // Without a controller rows can still be dragged out, but nothing can be dropped in.
    setDragDropMode(drop ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    setDropIndicatorShown(drop != nullptr);
}

LibraryOutlineView::TItem LibraryOutlineView::DropTarget(const QPoint& point, TSInt64* childIndex) const
{
    // Returns the item under the point, with a child index of -1 on its middle and 0 near its
    // upper or lower edge. With an edge of 4 and a row from y 100 to 119, 100 to 103 and 116 to
    // 119 give 0. Free space gives null and -1.
    const QModelIndex index = indexAt(point);
    *childIndex = -1;
    if (!index.isValid())
        return nullptr;
    const QRect rect = visualRect(index);
    if (point.y() < rect.top() + kDropEdge || point.y() > rect.bottom() - kDropEdge)
        *childIndex = 0;
    return mModel->sharedItemForIndex(index);
}

Qt::DropAction LibraryOutlineView::DropAnswer(QDropEvent* event, bool perform)
{
    // Collects what the drag carries and asks the controller, either whether the drop would be
    // taken or, with perform set, to carry it out.
    if (!mDrop)
        return Qt::IgnoreAction;
    const QMimeData* mime = event->mimeData();
    LibraryDropController::SDragData data;
    const QString sets = QString::fromUtf8(SetsDragCodec::kSetDragType);
    const QString fonts = QString::fromUtf8(FontsDragCodec::kFontsDragType);
    // A type the drag does not offer stays unset, which differs from one offered with empty
    // contents.
    if (mime->hasFormat(sets))
        data.sets = mime->data(sets).toStdString();
    if (mime->hasFormat(fonts))
        data.fonts = mime->data(fonts).toStdString();
    // Files count only without our own types (the font list also offers
    // its fonts' files).
    if (!data.sets && !data.fonts && mime->hasUrls())
    {
        std::vector<std::string> paths;
        // Addresses that are not local files are skipped. If none remain, files stays unset, as if
        // the drag had brought none.
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        if (!paths.empty())
            data.files = paths;
    }
    TSInt64 childIndex = -1;
    const TItem target = DropTarget(event->position().toPoint(), &childIndex);
    LibraryDropController::SModifiers keys;
    keys.option = event->modifiers().testFlag(Qt::AltModifier);
    keys.command = event->modifiers().testFlag(Qt::ControlModifier);
    // Here the result only tells success from failure; dropEvent takes the action to report from
    // its earlier validation.
    if (perform)
        return mDrop->acceptDrop(data, target, childIndex, keys) ? Qt::CopyAction : Qt::IgnoreAction;
    switch (mDrop->validateDrop(data, target, childIndex, keys))
    {
        case LibraryDropController::kDragOperation_Copy:
            return Qt::CopyAction;
        case LibraryDropController::kDragOperation_Move:
            return Qt::MoveAction;
        default:
            return Qt::IgnoreAction;
    }
}

void LibraryOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!mDrop)
    {
        QTreeView::dragEnterEvent(event);
        return;
    }
    // Entering is always taken: the answer depends on the row hovered.
    event->acceptProposedAction();
}

void LibraryOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!mDrop)
    {
        QTreeView::dragMoveEvent(event);
        return;
    }
    const Qt::DropAction action = DropAnswer(event, false);
    if (action == Qt::IgnoreAction)
    {
        // Refuses this position only; the next move is judged anew.
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void LibraryOutlineView::dropEvent(QDropEvent* event)
{
    if (!mDrop)
    {
        QTreeView::dropEvent(event);
        return;
    }
    // Validated once more at the drop itself, since this gives the action to report. The drop is
    // carried out only if that passes, because the second test is not reached otherwise.
    const Qt::DropAction answer = DropAnswer(event, false);
    if (answer == Qt::IgnoreAction || DropAnswer(event, true) == Qt::IgnoreAction)
    {
        event->ignore();
        return;
    }
    // The source of the drag receives this action as its result, so it must be the validated one,
    // copy or move.
    event->setDropAction(answer);
    event->accept();
}
