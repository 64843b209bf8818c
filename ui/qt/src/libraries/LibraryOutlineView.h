#pragma once

// LibraryOutlineView: the library list and the smart-set list, a QTreeView
// over a pane controller (WorkgroupTreeModel) that is also the list the
// controller drives (ILibraryOutlineView).
//
// - Every selection change the user makes goes through the controller's
//   selection filter (the selection model below); Shift and Ctrl extend.
//   Selections the controller makes are not filtered. While the list does
//   not allow an empty selection and rows exist, an empty selection selects
//   the current library's row, or row 0.
// - A click in the activation column toggles that row's activation without
//   selecting it (Alt asks for the other kind). Renaming starts on Return,
//   a double click, or a click on the name of the only selected row of the
//   focused list once it was painted since taking the focus, 10 ms later.
//   The editor keeps 100 UTF-16 units, cutting and beeping beyond. A reload
//   does not end an edit whose item stays: what was typed goes on in an
//   editor opened again on its row.
// - A right click opens the row's menu (or, in the library list, the menu
//   below the rows) and leaves the focus where it was.
// - The disclosure triangle acts on release inside it.
// - The smart-set list refuses the focus while it has no rows, hands it to
//   the library list while nothing is selected, and once it has it no
//   longer allows an empty selection.
// - With a drop controller the library list drags its sets out as
//   "setDragType" data and takes drops of sets, fonts ("fontsDragType") and
//   files (text/uri-list) on a row, as the controller answers; a drop
//   between rows (within kDropEdge of a row's border) is one the controller
//   refuses.
// Main thread only.

#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <map>
#include <vector>

#include "ILibraryOutlineView.h"
#include "ReplacedEditors.h"
#include "WorkgroupTreeModel.h"

class LibraryDropController;
class QMenu;
class SpinnerView;

class LibraryOutlineView : public QTreeView, public ILibraryOutlineView
{
public:
    enum EKind
    {
        kKind_Library,
        kKind_SmartSet
    };
    static constexpr int kRenameDelayMs = 10;
    static constexpr int kIndentation = 10;

    LibraryOutlineView(WorkgroupAndSetBaseController& pane, EKind kind, QWidget* parent = nullptr);
    ~LibraryOutlineView() override;

    WorkgroupTreeModel& treeModel() { return *mModel; }
    WorkgroupAndSetBaseController& pane() { return mPane; }
    // The library list the smart-set list hands the focus to.
    void setLibraryList(LibraryOutlineView* list) { mLibraryList = list; }
    // The menus of the window's layout, by the row's item.
    void setMenus(QMenu* workgroupSelected, QMenu* staticSetSelected, QMenu* smartSetSelected, QMenu* nothingSelected);
    // The menu a context click at the point opens (selecting its row first);
    // null for none.
    QMenu* menuForPoint(const QPoint& viewportPoint);
    // The drag picture's name and the badged picture for the rows.
    QString dragImageName(const std::vector<TSInt64>& rows) const;
    QImage dragImageForRows(const std::vector<TSInt64>& rows, QPoint* offset) const;
    QLineEdit* activeEditor() const { return mEditor; }
    void setActiveEditor(QLineEdit* editor) { mEditor = editor; }
    bool redrawnAfterBecomingFirstResponder() const { return mRedrawnAfterFocus; }
    QModelIndex indexOfRow(TSInt64 row);
    // Drags of sets out and drops on rows go through it (null: none).
    void setDropController(LibraryDropController* drop);
    static constexpr int kDropEdge = 2;

    // ILibraryOutlineView
    TSInt64 numberOfRows() const override;
    TItem itemAtRow(TSInt64 row) const override;
    TSInt64 rowForItem(const GItem* item) const override;
    std::vector<TSInt64> selectedRowIndexes() const override;
    TSInt64 selectedRow() const override;
    void selectRowIndexes(const std::vector<TSInt64>& rows, bool extend) override;
    void deselectAll() override;
    void setAllowsEmptySelection(bool allows) override { mAllowsEmptySelection = allows; }
    bool allowsEmptySelection() const override { return mAllowsEmptySelection; }
    bool isItemExpanded(const GItem* item) const override;
    void expandItem(const TItem& item) override;
    void collapseItem(const TItem& item) override;
    void reloadData() override;
    void reloadItem(const TItem& item, bool children) override;
    void scrollRowToVisible(TSInt64 row) override;
    double scrollPosition() const override;
    void setScrollPosition(double position) override;
    bool isFirstResponder() const override { return hasFocus(); }
    void makeFirstResponder() override { setFocus(Qt::OtherFocusReason); }
    void editRow(TSInt64 row, bool selectAll) override;
    bool isEditing() const override { return mEditor != nullptr; }
    bool cancelEditing() override;

    void selectAll() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class SelectionModel;
    friend class SelectionModel;

    void EnsureRows() const;
    void AddRows(const QModelIndex& parent) const;
    void RowsChanged();
    void SelectionDidChange();
    void ApplyEmptySelectionRule();
    void UpdateSpinners();
    void UpdateFocusPolicy();
    bool InBranchArea(const QModelIndex& index, const QPoint& point) const;
    bool InNameField(const QModelIndex& index, const QPoint& point) const;
    // The drop's target item and child index (-1 on a row) at the point.
    TItem DropTarget(const QPoint& point, TSInt64* childIndex) const;
    // The controller's answer for the hovering drag, as a Qt action.
    Qt::DropAction DropAnswer(QDropEvent* event, bool perform);
    WorkgroupAndSetBaseController::SEventState EventState() const;
    // The row of the same library, set or smart set as the item, or of the
    // item itself: a reload reads new proxies.
    QModelIndex IndexShownFor(const TItem& item) const;
    // Opens the edit a reload closed (`closed`, on `edited`) again.
    void ReopenEdit(QLineEdit* closed, const TItem& edited, const ReplacedEditors::EditedText& typed);

    WorkgroupAndSetBaseController& mPane;
    EKind mKind;
    WorkgroupTreeModel* mModel;
    SelectionModel* mSelection;
    // Rebuilt after every reset, expansion and collapse.
    mutable std::vector<QModelIndex> mRows;
    mutable std::map<const GItem*, TSInt64> mRowOfItem;
    mutable bool mRowsDirty = true;
    bool mAllowsEmptySelection = true;
    bool mProgrammatic = false;
    bool mReloading = false;
    bool mRedrawnAfterFocus = true;
    bool mLeftDragging = false;
    QPersistentModelIndex mLastSelected;
    QPersistentModelIndex mPressedBranch;
    QPointer<QLineEdit> mEditor;
    // The item whose name mEditor edits.
    TItem mEditedItem;
    ReplacedEditors mReplaced;
    QPointer<LibraryOutlineView> mLibraryList;
    QPointer<QWidget> mFocusBefore;
    QMenu* mWorkgroupMenu = nullptr;
    QMenu* mStaticSetMenu = nullptr;
    QMenu* mSmartSetMenu = nullptr;
    QMenu* mNothingMenu = nullptr;
    std::map<TUInt32, QPointer<SpinnerView>> mSpinners;
    LibraryDropController* mDrop = nullptr;
};
