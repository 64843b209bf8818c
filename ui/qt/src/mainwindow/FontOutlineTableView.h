#pragma once

// The font list's Qt half. FontListModel shows a FontPaneController's rows:
// one model column per column of the pane's table, in the table's order;
// the header shows, hides and orders them. The model keeps the rows of its
// last reset and, for a family, its fonts, asked once per reset when the
// family first opens, so the child lists change only with a model signal.
// It keeps the shown texts of recently drawn rows for repaints
// (FontListCellCache), read anew once their item changes.
//
// FontOutlineTableView is the list: a QTreeView with uniform row heights and
// sorting off (the list query sorts; header clicks go to the pane), hover
// over the two image columns, clicks there that toggle without selecting,
// the delete and Escape keys, type-select, the contextual menus of font and
// family rows, the header's column menu, dragging rows out and dropping
// font files in. It is the pane's IFontListView: rows there are the visible
// rows, columns the unhidden sections in visual order.
//
// Drags: FontsMimeData offers "fontsDragType" and produces the font ids only
// when a target reads them. Main thread only.

#include <QMimeData>
#include <QPointer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "FontListCellCache.h"
#include "FontPaneController.h"

#include <QAction>
#include <QMenu>

class FontListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The item behind an index, in ItemRole.
    static constexpr int kNumberRole = Qt::UserRole + 1;
    static constexpr int kIsDateRole = Qt::UserRole + 2;

    explicit FontListModel(FontPaneController& pane, QObject* parent = nullptr);
    ~FontListModel() override;

    // The pane's rows again: a reset.
    void reload();
    // One row again; its children too when asked (a family's fonts asked anew).
    void reloadItem(const TFontListItem& item, bool reloadChildren);
    void reloadCell(const QModelIndex& index);
    // The model shows exactly these rows.
    bool showsRows(const TFontListItems& items) const;

    TFontListItem itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const TFontListItem& item, int column = 0) const;
    static int columnForIdentifier(const std::string& identifier);
    static std::string identifierForColumn(int column);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

    struct SNode;

private:
    SNode* FamilyNode(int row) const;
    int TopRowOf(const TFontListItem& item) const;

    FontPaneController& mPane;
    // The table's, asked for at every index.
    const int mColumnCount;
    TFontListItems mTop;
    mutable std::unordered_map<int, std::unique_ptr<SNode>> mFamilies;
    // Made at the first look-up after a reset.
    mutable std::unordered_map<const FontAndFamilyBaseProxy*, int> mRowOfItem;
    // The shown texts of recently drawn rows; repaints ask for them often.
    mutable FontListCellCache mCells;
};

// The data of a drag out of the list; the ids are made at the first read.
class FontsMimeData : public QMimeData
{
    Q_OBJECT
public:
    typedef std::function<std::vector<TUInt32>()> FIds;
    explicit FontsMimeData(FIds ids);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    int encodeCount() const { return mEncodeCount; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    FIds mIds;
    mutable QByteArray mData;
    mutable bool mEncoded = false;
    mutable int mEncodeCount = 0;
};

class FontOutlineTableView : public QTreeView, public IFontListView
{
    Q_OBJECT
public:
    // The pane and its model are made by the view; the owner is the main
    // window's side of the pane (MainWindowFontPaneOwner in the window).
    // The assembly calls pane().awakeFromNib once the other panes exist.
    explicit FontOutlineTableView(IFontPaneOwner& owner, QWidget* parent = nullptr);
    ~FontOutlineTableView() override;

    FontPaneController& pane() { return *mPane; }
    FontListModel& listModel() { return *mModel; }
    // The menus of font and family rows; not owned.
    void setContextualMenus(QMenu* fontMenu, QMenu* familyMenu);
    QMenu* lastContextualMenu() const { return mLastMenu; }
    // The column menu of the header, rebuilt and validated at each opening.
    QMenu* columnsMenu();
    // The drag picture of a number of rows, with the hot spot that keeps the
    // 32-point icon under the mouse.
    static QPixmap dragPixmapForRowCount(int count, QPoint* hotSpot);
    // Releases the drag icon the class keeps from the first drag on
    // (the application's end).
    static void prepareToBeDeallocated();
    // The data a drag of the selected rows carries (the drag itself is
    // QDrag's).
    FontsMimeData* mimeDataForSelection();
    TSInt64 flatRowForIndex(const QModelIndex& index);
    QModelIndex indexForFlatRow(TSInt64 row, int column = 0);

    // IFontListView
    void reloadData() override;
    void reloadItem(const TFontListItem& item, bool reloadChildren) override;
    void reloadCell(TSInt64 row, const std::string& columnIdentifier) override;
    TSInt64 numberOfRows() override;
    TFontListItem itemAtRow(TSInt64 row) override;
    std::vector<TSInt64> selectedRows() override;
    void selectRows(const std::vector<TSInt64>& rows) override;
    bool isItemExpanded(const TFontListItem& item) override;
    void expandItem(const TFontListItem& item) override;
    void collapseItem(const TFontListItem& item) override;
    std::pair<double, double> scrollPosition() override;
    void scrollToPosition(std::pair<double, double> position) override;
    void scrollRowToVisible(TSInt64 row) override;
    void setFamilyIndentation(bool familyView) override;
    void setHeaderText(const std::string& text) override;
    std::vector<std::string> columns() override;
    void addColumn(const std::string& identifier) override;
    void removeColumn(const std::string& identifier) override;
    void moveColumn(size_t from, size_t to) override;
    double columnWidth(const std::string& identifier) override;
    void setColumnWidth(const std::string& identifier, double width) override;
    void setColumnResizable(const std::string& identifier, bool resizable) override;
    void setSortIndicator(const std::string& identifier, bool ascending) override;

    std::string headerText() const { return mHeaderText; }
    // The hint the empty list draws; empty while it draws none.
    QString emptyListHint() const;
    // The delete-from-library command with its shortcut (Ctrl+Alt+Backspace),
    // validated again when it runs.
    QAction* deleteFromWorkgroupAction() const { return mDeleteFromWorkgroupAction; }

signals:
    void headerTextChanged(const QString& text);

protected:
    // Taking the focus makes the list the window's most recent font
    // responder and posts "Notification_FontTableBecameFirstResponder".
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The name column takes the width the other columns leave, never less
    // than the width it was given, so names are cut only where there is
    // no room.
    void FillWithNameColumn();
    void RebuildRows();
    void InvalidateRows() { mRowsValid = false; }
    int VisualOfShown(size_t shownIndex);
    size_t ShownBeforeVisual(int visual, int excludingLogical, bool inclusive);
    void OnSectionMoved(int logical, int oldVisual, int newVisual);
    void OnHeaderMenu(const QPoint& position);
    bool AcceptsFileDrop(const QMimeData* data, std::vector<std::string>* paths);
    std::string ColumnAt(const QPoint& position);

    IFontPaneOwner& mOwner;
    std::unique_ptr<FontPaneController> mPane;
    FontListModel* mModel = nullptr;
    QPointer<QMenu> mFontMenu;
    QPointer<QMenu> mFamilyMenu;
    QPointer<QMenu> mLastMenu;
    QMenu* mColumnsMenu = nullptr;
    std::string mHeaderText;
    int mStandardIndentation = 0;
    bool mMovingSections = false;
    // The name column's width as the layout or the user set it, and
    // whether the list is widening it to the free width.
    int mNameColumnWidth = 0;
    bool mFillingWithName = false;
    QAction* mDeleteFromWorkgroupAction = nullptr;
    Qt::KeyboardModifiers mLastPressModifiers;

    // Visible rows: the top-level rows and the fonts of the open families,
    // found from the open rows and their font counts.
    std::set<int> mExpandedTop;
    std::vector<std::pair<int, int>> mExpandedCounts;
    bool mRowsValid = false;
};
