/*
 * Shows a FontPaneController's items as a list of at most two levels and turns clicks, keys, drags
 * and header changes into calls on the pane. The model holds the top-level items and fetches a
 * family's fonts on first need. The view remembers which top rows are open and computes from them
 * the flat row numbers it exchanges with the pane. Flags such as mMovingSections keep header
 * changes made in code from being reported as the user's. Drag data carries a function instead of
 * ids, so the ids are worked out only when a drop target asks.
 */
#include "FontOutlineTableView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "ActivationImagesCache.h"
#include "FontListConstants.h"
#include "FontsDragCodec.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GQtActivationImages.h"
#include "ListCells.h"
#include "MainWindowController.h"
#include "NSImageUtils.h"

namespace
{
constexpr int kDragIconSize = 32;
// The dark red of missing and unusable rows.
const QColor kDarkRed = QColor::fromRgbF(0.46875f, 0.f, 0.f, 1.f);

QString FromUTF8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The keyboard now, and the modifiers of the event being handled.
Qt::KeyboardModifiers HeldModifiers(Qt::KeyboardModifiers eventModifiers)
{
    // A key counts as held if it was down in the event or is down now. The expanded and collapsed
    // signals carry no modifiers, so their handlers pass those of the last press.
    return eventModifiers | QGuiApplication::queryKeyboardModifiers();
}
}  // namespace

// ---- The model ----

// A family row's fonts, asked once per reset; a font's index points at its
// family's node, a top-level index at nothing.
struct FontListModel::SNode
{
    // Lets parent() build the family's index from the node alone. It cannot go stale, because
    // reload() discards the nodes whenever the top rows are replaced.
    int parentRow = 0;
    TFontListItems children;
};

// mCells takes its size from mColumnCount, so mColumnCount has to stay declared before it: members
// are initialised in the order of their declaration.
FontListModel::FontListModel(FontPaneController& pane, QObject* parent)
    : QAbstractItemModel(parent), mPane(pane), mColumnCount(int(FontPaneController::columnSpecs().size())),
      mCells(size_t(mColumnCount))
{
}

FontListModel::~FontListModel() = default;

// A column number is the place of its entry in columnSpecs(), not its place on the screen. An
// unknown identifier gives -1, which index() turns into an invalid index.
int FontListModel::columnForIdentifier(const std::string& identifier)
{
    const auto& specs = FontPaneController::columnSpecs();
    for (size_t i = 0; i < specs.size(); ++i)
        if (identifier == specs[i].identifier)
            return int(i);
    return -1;
}

std::string FontListModel::identifierForColumn(int column)
{
    const auto& specs = FontPaneController::columnSpecs();
    // A column out of range, such as the -1 of an invalid index, gives an empty string, so the
    // mouse handlers can pass index.column() without a test.
    return column >= 0 && size_t(column) < specs.size() ? specs[size_t(column)].identifier : "";
}

void FontListModel::reload()
{
    // All of this changes within one reset because the index of a font points at its family's
    // node. Freeing the nodes without a reset would leave views holding dangling pointers.
    beginResetModel();
    mTop = mPane.itemsAtTopLevel();
    mFamilies.clear();
    mRowOfItem.clear();
    mCells.clear();
    endResetModel();
}

FontListModel::SNode* FontListModel::FamilyNode(int row) const
{
    if (row < 0 || size_t(row) >= mTop.size())
        return nullptr;
    // The fonts are fetched at the first call for a row and then kept until the next reload. The
    // node has its own allocation, so the address that the fonts' indexes carry stays the same
    // when the map grows.
    auto& node = mFamilies[row];
    if (!node)
    {
        node = std::make_unique<SNode>();
        node->parentRow = row;
        node->children = mPane.childrenOfItem(mTop[size_t(row)]);
    }
    return node.get();
}

int FontListModel::TopRowOf(const TFontListItem& item) const
{
    // The map from item to row is built at the first question after a reload, so a reload that
    // nobody asks about costs nothing. It holds top-level items only; a font known just as a
    // family's child gives -1.
    if (mRowOfItem.empty() && !mTop.empty())
    {
        mRowOfItem.reserve(mTop.size());
        for (size_t i = 0; i < mTop.size(); ++i)
            mRowOfItem.emplace(mTop[i].get(), int(i));
    }
    const auto it = mRowOfItem.find(item.get());
    return it == mRowOfItem.end() ? -1 : it->second;
}

void FontListModel::reloadItem(const TFontListItem& item, bool reloadChildren)
{
    const int row = TopRowOf(item);
    if (row < 0)
        return;
    const QModelIndex index = createIndex(row, 0, nullptr);
    // Shown again from its values now, whatever they depend on.
    mCells.forget(item.get());
    // A family whose fonts were never asked for has no node. There is nothing to replace then, as
    // the first request will fetch the fonts of that time.
    const auto fetched = mFamilies.find(row);
    if (fetched != mFamilies.end())
        for (const TFontListItem& child : fetched->second->children)
            mCells.forget(child.get());
    if (reloadChildren && fetched != mFamilies.end())
    {
        if (!fetched->second->children.empty())
        {
            // The fonts are replaced as one removal and one insertion, so that at each signal
            // rowCount() agrees with what is announced: 3 old and 5 new fonts give rows 0 to 2
            // removed, then 0 to 4 inserted. Empty lists are skipped, because 0 to -1 is not a
            // valid range. The node itself stays, so its address remains good.
            beginRemoveRows(index, 0, int(fetched->second->children.size()) - 1);
            fetched->second->children.clear();
            endRemoveRows();
        }
        const TFontListItems children = mPane.childrenOfItem(item);
        if (!children.empty())
        {
            beginInsertRows(index, 0, int(children.size()) - 1);
            fetched->second->children = children;
            endInsertRows();
        }
    }
    emit dataChanged(index, createIndex(row, columnCount() - 1, nullptr));
}

bool FontListModel::showsRows(const TFontListItems& items) const
{
    // Compares the items' pointers in order, so the same items sorted another way count as other
    // rows. The size test has to come first, because std::equal() reads mTop as far as items
    // reaches.
    return items.size() == mTop.size() && std::equal(items.begin(), items.end(), mTop.begin());
}

void FontListModel::reloadCell(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The cache forgets the item's whole row, so its other columns are read anew at their next
    // paint too, although only this cell is announced.
    mCells.forget(itemForIndex(index).get());
    emit dataChanged(index, index);
}

TFontListItem FontListModel::itemForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // row() counts within the family's fonts or within the top rows, depending on the internal
    // pointer. A row past the end gives null instead of reading beyond the list.
    if (const auto* node = static_cast<const SNode*>(index.internalPointer()))
        return size_t(index.row()) < node->children.size() ? node->children[size_t(index.row())] : nullptr;
    return size_t(index.row()) < mTop.size() ? mTop[size_t(index.row())] : nullptr;
}

QModelIndex FontListModel::indexForItem(const TFontListItem& item, int column) const
{
    const int row = TopRowOf(item);
    return row < 0 ? QModelIndex() : createIndex(row, column, nullptr);
}

QModelIndex FontListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    if (!parent.isValid())
        return size_t(row) < mTop.size() ? createIndex(row, column, nullptr) : QModelIndex();
    // The tree ends at the second level: a font has no children.
    if (parent.internalPointer() != nullptr)
        return QModelIndex();
    SNode* node = FamilyNode(parent.row());
    if (node == nullptr || size_t(row) >= node->children.size())
        return QModelIndex();
    return createIndex(row, column, node);
}

QModelIndex FontListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalPointer() == nullptr)
        return QModelIndex();
    return createIndex(static_cast<const SNode*>(child.internalPointer())->parentRow, 0, nullptr);
}

int FontListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(mTop.size());
    if (parent.column() != 0 || parent.internalPointer() != nullptr)
        return 0;
    // Tested before FamilyNode(), so that a row that cannot open causes no fetch and gets no node.
    // For a family, asking for the count is what fetches its fonts.
    if (!FontPaneController::isItemExpandable(mTop[size_t(parent.row())]))
        return 0;
    const SNode* node = FamilyNode(parent.row());
    return node != nullptr ? int(node->children.size()) : 0;
}

int FontListModel::columnCount(const QModelIndex&) const
{
    return mColumnCount;
}

// Answers without FamilyNode(), so drawing the disclosures of a long list does not fetch the fonts
// of each family on show.
bool FontListModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return !mTop.empty();
    if (parent.column() != 0 || parent.internalPointer() != nullptr)
        return false;
    // Expandable whether or not it has fonts for this view.
    return FontPaneController::isItemExpandable(mTop[size_t(parent.row())]);
}

QVariant FontListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    static const TFontListItem kNone;
    const auto* node = static_cast<const SNode*>(index.internalPointer());
    const TFontListItems& rows = node != nullptr ? node->children : mTop;
    // Taken by reference so that a paint does not touch the shared pointer's count for each cell;
    // kNone gives the reference something to refer to when the row is past the end.
    const TFontListItem& item = size_t(index.row()) < rows.size() ? rows[size_t(index.row())] : kNone;
    const size_t columnIndex = size_t(index.column());
    switch (role)
    {
        // The position only picks a cache slot. The font at index 2 of the family in row 10 gets
        // 10 + 1 + 2 = 13, whatever is open above it. If top row 13 uses the same slot, one of
        // them is read again, but neither shows the other's value, because the cache compares the
        // item as well.
        case Qt::DisplayRole:
        {
            // Where the row is when its family's fonts are the only ones shown.
            const size_t position =
                node != nullptr ? size_t(node->parentRow) + 1 + size_t(index.row()) : size_t(index.row());
            std::uint32_t changeCount = 0;
            if (const QVariant* stored = mCells.find(position, item, columnIndex, changeCount))
                return *stored;
            const FontPaneController::SCellValue value = mPane.cellValueAt(item, columnIndex);
            // Dates follow the locale and the time zone, so they are formatted at each call.
            if (value.isDate && value.number)
                return QLocale().toString(QDateTime::fromSecsSinceEpoch(*value.number), QLocale::ShortFormat);
            QVariant shown =
                value.number ? QVariant::fromValue<qlonglong>(*value.number) : QVariant(FromUTF8(value.text));
            // A value that depends on more than its item can change while the item's change count
            // stays the same, so it is handed out without being stored.
            if (!FontPaneController::cellValueComesFromItemAlone(columnIndex))
                return shown;
            return mCells.store(position, item, changeCount, columnIndex, std::move(shown));
        }
        // The bare number behind a cell: for a date the seconds since the epoch instead of the
        // formatted text, and an invalid variant where the cell has no number.
        case kNumberRole:
        {
            const FontPaneController::SCellValue value = mPane.cellValueAt(item, columnIndex);
            return value.number ? QVariant::fromValue<qlonglong>(*value.number) : QVariant();
        }
        case Qt::ForegroundRole:
            return mPane.cellTextIsDarkRed(item) ? QBrush(kDarkRed) : QBrush(Qt::black);
        case Qt::ToolTipRole:
        {
            const std::string key = FontPaneController::toolTipKeyForCell(item, identifierForColumn(index.column()));
            return key.empty() ? QVariant() : FromUTF8(GLocalizedStrings::Get(key));
        }
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
    }
}

QVariant FontListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const FontPaneController::SColumnSpec& spec = FontPaneController::columnSpecs()[size_t(section)];
    const std::string identifier = spec.identifier;
    // The two picture columns show an icon in the header, and their title moves to the tool tip.
    const bool imageColumn =
        identifier == FontList::activationColumnIdentifier || identifier == FontList::favoriteColumnIdentifier;
    if (role == Qt::DisplayRole)
        return imageColumn ? QString() : FromUTF8(GLocalizedStrings::Get(spec.headerKey));
    if (role == Qt::DecorationRole && imageColumn)
        return GQtActivationImages::pixmap(identifier == FontList::activationColumnIdentifier ? "ColumnActivation"
                                                                                              : "FavoriteEnabled");
    if (role == Qt::ToolTipRole && imageColumn)
        return FromUTF8(GLocalizedStrings::Get(spec.headerKey));
    return QVariant();
}

Qt::ItemFlags FontListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the list as a whole, which takes drops; rows can be dragged but
    // are no drop targets of their own.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList FontListModel::mimeTypes() const
{
    return {QString::fromUtf8(FontsDragCodec::kFontsDragType), QStringLiteral("text/uri-list")};
}

QMimeData* FontListModel::mimeData(const QModelIndexList& indexes) const
{
    TFontListItems items;
    // A selected row comes with one index per column, so taking column 0 alone counts each row
    // once.
    for (const QModelIndex& index : indexes)
        if (index.column() == 0)
            items.push_back(itemForIndex(index));
    // The function keeps the items alive through its copies, but holds the pane by a plain
    // pointer: the pane has to outlive any request for the data.
    FontPaneController* pane = &mPane;
    return new FontsMimeData([pane, items] { return pane->convertDraggedItemsToFontIds(items); });
}

// ---- The drag data ----

FontsMimeData::FontsMimeData(FIds ids) : mIds(std::move(ids)) {}

QStringList FontsMimeData::formats() const
{
    // Only the fonts' own type is given out. The file URLs that the model's mimeTypes() also names
    // are something the list takes in.
    return {QString::fromUtf8(FontsDragCodec::kFontsDragType)};
}

bool FontsMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == QString::fromUtf8(FontsDragCodec::kFontsDragType);
}

QVariant FontsMimeData::retrieveData(const QString& mimeType, QMetaType) const
{
    if (!hasFormat(mimeType))
        return QVariant();
    // The ids are worked out at the first request and at most once, however often a target asks.
    // mEncoded is set before the attempt, so a failed encode() is not tried again and later
    // requests get the same mData.
    if (!mEncoded)
    {
        mEncoded = true;
        ++mEncodeCount;
        std::string data;
        if (mIds && FontsDragCodec::encode(mIds(), data) == 0)
            mData = QByteArray::fromStdString(data);
    }
    return mData;
}

// ---- The view ----

FontOutlineTableView::FontOutlineTableView(IFontPaneOwner& owner, QWidget* parent) : QTreeView(parent), mOwner(owner)
{
    // The order matters: the model refers to the pane, and the header has no sections to hide or
    // set up until setModel() has given it the model's columns.
    mPane = std::make_unique<FontPaneController>(owner, *this);
    mModel = new FontListModel(*mPane, this);
    setModel(mModel);
    setUniformRowHeights(true);
    // Sorting belongs to the pane. Qt's own sorting stays off, a click on a header goes to
    // headerClicked(), and the arrow is placed by setSortIndicator().
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    // Measured before setFamilyIndentation() can set it to 0, so that the family view can have it
    // back.
    mStandardIndentation = indentation();
    // The disclosures sit in the name column, wherever it is.
    setTreePosition(FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier));

    QHeaderView* head = header();
    head->setSectionsMovable(true);
    head->setSectionsClickable(true);
    head->setStretchLastSection(false);
    head->setSortIndicatorShown(true);
    head->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int column = 0; column < mModel->columnCount(); ++column)
        head->hideSection(column);
    // Every section starts hidden; the pane shows the saved ones.
    setItemDelegateForColumn(FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier),
                             new ImageCountCustomCell(this));
    setItemDelegateForColumn(FontListModel::columnForIdentifier(FontList::favoriteColumnIdentifier),
                             new FavoriteButtonCell(this));
    setItemDelegateForColumn(FontListModel::columnForIdentifier(FontList::activationColumnIdentifier),
                             new FontListActivationImageCell(this));

    connect(head, &QHeaderView::sectionMoved, this, &FontOutlineTableView::OnSectionMoved);
    connect(head, &QHeaderView::sectionResized, this,
            [this](int logical, int, int size)
            {
                // A resize made by FillWithNameColumn() is neither the user's nor a width to
                // remember, so it ends here.
                if (mFillingWithName)
                    return;
                // Remembers the width chosen for the name column apart from the wider one it may
                // be stretched to. The size test leaves out the 0 that Qt reports when a section
                // is hidden.
                if (logical == FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier) && size > 0)
                    mNameColumnWidth = size;
                if (!mMovingSections)
                    mPane->outlineViewColumnDidResize();
                // When another column changes, the name column gives up or takes the difference.
                // Its own resize is left alone, so that a drag of its edge is not undone under the
                // mouse.
                if (logical != FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier))
                    FillWithNameColumn();
            });
    connect(head, &QHeaderView::sectionPressed, this,
            [this](int logical)
            {
                // Qt knows movability for the header as a whole, not per section. It is therefore
                // set at each press for the column under the mouse, before a drag can begin.
                header()->setSectionsMovable(
                    FontPaneController::columnAllowsReordering(FontListModel::identifierForColumn(logical)));
            });
    connect(head, &QHeaderView::sectionClicked, this,
            [this](int logical) { mPane->headerClicked(FontListModel::identifierForColumn(logical)); });
    connect(head, &QHeaderView::customContextMenuRequested, this, &FontOutlineTableView::OnHeaderMenu);
    mDeleteFromWorkgroupAction = new QAction(this);
    mDeleteFromWorkgroupAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Backspace));
    mDeleteFromWorkgroupAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mDeleteFromWorkgroupAction);
    connect(mDeleteFromWorkgroupAction, &QAction::triggered, this,
            [this]
            {
                // Asked when the shortcut fires, so the key does nothing while the pane does not
                // allow the command.
                if (mPane->validateMenuItem("deleteFromWorkgroup:"))
                    mPane->deleteFromWorkgroup();
            });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index)
            {
                // Only top-level rows are kept, as row numbers; the flat row arithmetic is built
                // on this set.
                if (!index.parent().isValid())
                    mExpandedTop.insert(index.row());
                // Comes before the calls on the pane, so that a flat row or row count asked for
                // during them already includes the fonts now shown.
                InvalidateRows();
                const bool ctrl = HeldModifiers(mLastPressModifiers).testFlag(Qt::ControlModifier);
                mPane->outlineViewChanging(true, mModel->itemForIndex(index), ctrl);
                mPane->updateSelectedAndTotalItemCounts();
            });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index)
            {
                mExpandedTop.erase(index.row());
                InvalidateRows();
                const bool ctrl = HeldModifiers(mLastPressModifiers).testFlag(Qt::ControlModifier);
                mPane->outlineViewChanging(false, mModel->itemForIndex(index), ctrl);
                mPane->updateSelectedAndTotalItemCounts();
            });
    connect(mModel, &QAbstractItemModel::modelReset, this,
            [this]
            {
                // Qt forgets which rows were open at a reset, so the set starts empty with it.
                // reloadData() then opens families again, and the expanded signal fills the set.
                mExpandedTop.clear();
                InvalidateRows();
            });
    connect(mModel, &QAbstractItemModel::rowsInserted, this, [this] { InvalidateRows(); });
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, [this] { InvalidateRows(); });
}

FontOutlineTableView::~FontOutlineTableView()
{
    // Called from the destructor's body, while the view's members, the pane among them, still
    // exist.
    mPane->prepareToBeDeallocated();
}

void FontOutlineTableView::setContextualMenus(QMenu* fontMenu, QMenu* familyMenu)
{
    mFontMenu = fontMenu;
    mFamilyMenu = familyMenu;
}

// ---- Rows ----

void FontOutlineTableView::RebuildRows()
{
    if (mRowsValid)
        return;
    // The pairs have to be in ascending row order, because flatRowForIndex() and indexForFlatRow()
    // stop at the first open row past their target. With family 2 open on 3 fonts and family 5 on
    // 4, the result is (2, 3), (5, 4).
    mExpandedCounts.clear();
    for (int row : mExpandedTop)
        mExpandedCounts.emplace_back(row, mModel->rowCount(mModel->index(row, 0)));
    mRowsValid = true;
}

TSInt64 FontOutlineTableView::flatRowForIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return -1;
    const QModelIndex parentIndex = index.parent();
    if (parentIndex.isValid())
    {
        // A font lies below its family's row: the first font of a family at flat row 8 is at 8 + 1
        // + 0 = 9. The call goes one level deep, since a family has no parent.
        const TSInt64 parentRow = flatRowForIndex(parentIndex);
        return parentRow < 0 ? -1 : parentRow + 1 + index.row();
    }
    RebuildRows();
    TSInt64 extra = 0;
    // Adds the fonts of the open families above this row. With family 2 open on 3 fonts and family
    // 5 on 4, top row 5 is at 5 + 3 = 8, as its own fonts come after it, and top row 6 is at 6 + 3
    // + 4 = 13.
    for (const auto& [row, count] : mExpandedCounts)
    {
        if (row >= index.row())
            break;
        extra += count;
    }
    return index.row() + extra;
}

QModelIndex FontOutlineTableView::indexForFlatRow(TSInt64 flat, int column)
{
    if (flat < 0)
        return QModelIndex();
    RebuildRows();
    // The way back from flatRowForIndex(); extra counts the fonts shown above the family being
    // looked at. With family 2 open on 3 fonts and family 5 on 4, flat row 5 is font 5 - 2 - 1 = 2
    // of family 2, and flat row 8 is top row 8 - 3 = 5. A row past the end becomes an invalid
    // index in the model.
    TSInt64 extra = 0;
    for (const auto& [row, count] : mExpandedCounts)
    {
        const TSInt64 flatOfRow = row + extra;
        if (flat <= flatOfRow)
            break;
        if (flat <= flatOfRow + count)
            return mModel->index(int(flat - flatOfRow - 1), column, mModel->index(row, 0));
        extra += count;
    }
    return mModel->index(int(flat - extra), column);
}

void FontOutlineTableView::reloadData()
{
    // The same rows again (details loaded, the agent back online): a redraw
    // that keeps the selection and the open families.
    if (mModel->showsRows(mPane->itemsAtTopLevel()))
    {
        viewport()->update();
        return;
    }
    // The open families are kept as items, because the reload may give them other rows and empties
    // mExpandedTop.
    std::vector<TFontListItem> open;
    for (int row : mExpandedTop)
        open.push_back(mModel->itemForIndex(mModel->index(row, 0)));
    mModel->reload();
    // A family that is gone from the list has no index, and Qt's expand() does nothing with an
    // invalid one. For the others the expanded signal runs as it does for a click, so the pane
    // hears of each.
    for (const TFontListItem& item : open)
        expandItem(item);
}

void FontOutlineTableView::reloadItem(const TFontListItem& item, bool reloadChildren)
{
    mModel->reloadItem(item, reloadChildren);
}

void FontOutlineTableView::reloadCell(TSInt64 row, const std::string& columnIdentifier)
{
    // An unknown column or a row past the end both come out as an invalid index, and nothing is
    // redrawn.
    const QModelIndex index = indexForFlatRow(row, FontListModel::columnForIdentifier(columnIdentifier));
    if (index.isValid())
        update(index);
}

TSInt64 FontOutlineTableView::numberOfRows()
{
    RebuildRows();
    TSInt64 rows = mModel->rowCount();
    // Ten top rows with two families open on 3 and 4 fonts make 17.
    for (const auto& expanded : mExpandedCounts)
        rows += expanded.second;
    return rows;
}

TFontListItem FontOutlineTableView::itemAtRow(TSInt64 row)
{
    return mModel->itemForIndex(indexForFlatRow(row));
}

std::vector<TSInt64> FontOutlineTableView::selectedRows()
{
    std::vector<TSInt64> rows;
    if (selectionModel() == nullptr)
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows(0))
    {
        const TSInt64 row = flatRowForIndex(index);
        if (row >= 0)
            rows.push_back(row);
    }
    // The selection model promises no order, so the rows are sorted to follow the list from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FontOutlineTableView::selectRows(const std::vector<TSInt64>& rows)
{
    // All rows go into one selection that is applied once, so the pane hears of one change and not
    // of one per row. Rows that do not exist are passed over, and an empty list clears the
    // selection.
    QItemSelection selection;
    const int last = mModel->columnCount() - 1;
    for (TSInt64 row : rows)
    {
        const QModelIndex index = indexForFlatRow(row);
        // The range spans all columns, because selectedRows() reports a row only when every column
        // of it is selected.
        if (index.isValid())
            selection.select(index, index.siblingAtColumn(last));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool FontOutlineTableView::isItemExpanded(const TFontListItem& item)
{
    return isExpanded(mModel->indexForItem(item));
}

void FontOutlineTableView::expandItem(const TFontListItem& item)
{
    // Only top-level items have an index here; for any other item Qt gets an invalid one and does
    // nothing.
    expand(mModel->indexForItem(item));
}

void FontOutlineTableView::collapseItem(const TFontListItem& item)
{
    collapse(mModel->indexForItem(item));
}

std::pair<double, double> FontOutlineTableView::scrollPosition()
{
    return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value())};
}

void FontOutlineTableView::scrollToPosition(std::pair<double, double> position)
{
    // A scroll bar keeps its value within its range, so a position saved from a longer list ends
    // at the bottom of a shorter one.
    horizontalScrollBar()->setValue(int(position.first));
    verticalScrollBar()->setValue(int(position.second));
}

void FontOutlineTableView::scrollRowToVisible(TSInt64 row)
{
    scrollTo(indexForFlatRow(row));
}

void FontOutlineTableView::setFamilyIndentation(bool familyView)
{
    // A list of fonts alone has no levels, so it gives up the room for disclosures; the family
    // view gets back the width measured at construction.
    setIndentation(familyView ? mStandardIndentation : 0);
    setRootIsDecorated(familyView);
}

void FontOutlineTableView::setHeaderText(const std::string& text)
{
    if (text == mHeaderText)
        return;
    mHeaderText = text;
    emit headerTextChanged(FromUTF8(text));
}

// ---- Columns: unhidden sections in visual order ----

std::vector<std::string> FontOutlineTableView::columns()
{
    std::vector<std::string> shown;
    const QHeaderView* head = header();
    for (int visual = 0; visual < head->count(); ++visual)
    {
        // Hidden sections keep a visual place, so they have to be skipped one by one to get the
        // columns as the user sees them.
        const int logical = head->logicalIndex(visual);
        if (!head->isSectionHidden(logical))
            shown.push_back(FontListModel::identifierForColumn(logical));
    }
    return shown;
}

// Turns a place among the shown columns into Qt's visual place, which counts hidden sections too.
// With A, hidden B and C in visual order, shown column 1 is C at visual place 2. An index past the
// last shown column gives the last visual place.
int FontOutlineTableView::VisualOfShown(size_t shownIndex)
{
    const QHeaderView* head = header();
    size_t seen = 0;
    for (int visual = 0; visual < head->count(); ++visual)
    {
        if (head->isSectionHidden(head->logicalIndex(visual)))
            continue;
        if (seen++ == shownIndex)
            return visual;
    }
    return head->count() - 1;
}

// The opposite of VisualOfShown(): how many shown columns stand before a visual place, leaving one
// column out of the count. With inclusive set, the column at the place itself counts as well.
size_t FontOutlineTableView::ShownBeforeVisual(int visual, int excludingLogical, bool inclusive)
{
    const QHeaderView* head = header();
    size_t count = 0;
    for (int v = 0; v < head->count() && (inclusive ? v <= visual : v < visual); ++v)
    {
        const int logical = head->logicalIndex(v);
        if (logical != excludingLogical && !head->isSectionHidden(logical))
            ++count;
    }
    return count;
}

void FontOutlineTableView::addColumn(const std::string& identifier)
{
    const int logical = FontListModel::columnForIdentifier(identifier);
    if (logical < 0)
        return;
    QHeaderView* head = header();
    // Keeps the move and resize handlers from reporting these steps to the pane as changes by the
    // user.
    mMovingSections = true;
    head->showSection(logical);
    head->moveSection(head->visualIndex(logical), head->count() - 1);
    // A section that was never sized has Qt's default width or none and gets the one from its
    // spec. A width set earlier comes back with showSection() and is kept.
    if (head->sectionSize(logical) <= 0 || head->sectionSize(logical) == head->defaultSectionSize())
        head->resizeSection(logical, int(FontPaneController::columnSpecs()[size_t(logical)].width));
    mMovingSections = false;
    FillWithNameColumn();
}

void FontOutlineTableView::removeColumn(const std::string& identifier)
{
    const int logical = FontListModel::columnForIdentifier(identifier);
    if (logical >= 0)
        header()->hideSection(logical);
    FillWithNameColumn();
}

void FontOutlineTableView::moveColumn(size_t from, size_t to)
{
    mMovingSections = true;
    // Both places count shown columns, while the header's moveSection() counts hidden ones too.
    header()->moveSection(VisualOfShown(from), VisualOfShown(to));
    mMovingSections = false;
}

double FontOutlineTableView::columnWidth(const std::string& identifier)
{
    const int logical = FontListModel::columnForIdentifier(identifier);
    if (logical < 0)
        return 0;
    // The saved layout keeps the name column's own width, not the free
    // width it fills.
    const int size = logical == FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier) &&
                             mNameColumnWidth > 0 && !header()->isSectionHidden(logical)
                         ? mNameColumnWidth
                         : header()->sectionSize(logical);
    // A hidden section has size 0, so its width comes from its spec.
    return size > 0 ? size : FontPaneController::columnSpecs()[size_t(logical)].width;
}

void FontOutlineTableView::FillWithNameColumn()
{
    QHeaderView* head = header();
    const int name = FontListModel::columnForIdentifier(FontList::displayNameColumnIdentifier);
    if (name < 0 || head->isSectionHidden(name) || mFillingWithName)
        return;
    int others = 0;
    for (int logical = 0; logical < head->count(); ++logical)
        if (logical != name && !head->isSectionHidden(logical))
            others += head->sectionSize(logical);
    const int own = mNameColumnWidth > 0 ? mNameColumnWidth : head->sectionSize(name);
    // The name column takes the free width but does not shrink below its own. In a viewport of 800
    // with 500 taken by others and an own width of 200 it gets 300; with 700 taken it stays at 200
    // and the list scrolls sideways.
    const int width = std::max(own, viewport()->width() - others);
    if (width == head->sectionSize(name))
        return;
    // resizeSection() emits sectionResized before it returns. The flag keeps that handler from
    // remembering the stretched width as the column's own.
    mFillingWithName = true;
    head->resizeSection(name, width);
    mFillingWithName = false;
}

bool FontOutlineTableView::viewportEvent(QEvent* event)
{
    // The base class handles the event first; only then is the name column fitted to the new
    // width.
    const bool handled = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        FillWithNameColumn();
    return handled;
}

QString FontOutlineTableView::emptyListHint() const
{
    if (mModel->rowCount() > 0)
        return QString();
    const std::string key = mPane->emptyListHintKey();
    return key.empty() ? QString() : QString::fromStdString(GLocalizedStrings::Get(key));
}

void FontOutlineTableView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    const QString hint = emptyListHint();
    if (hint.isEmpty())
        return;
    // Opened after the base class has ended its own painter, since a widget takes one active
    // painter at a time. The hint thus lies over the empty list.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, hint);
}

void FontOutlineTableView::setColumnWidth(const std::string& identifier, double width)
{
    const int logical = FontListModel::columnForIdentifier(identifier);
    // For the name column the resize handler remembers the new width as its own, and
    // FillWithNameColumn() then treats it as the least width.
    if (logical >= 0 && width > 0)
        header()->resizeSection(logical, int(width));
    FillWithNameColumn();
}

void FontOutlineTableView::setColumnResizable(const std::string& identifier, bool resizable)
{
    const int logical = FontListModel::columnForIdentifier(identifier);
    if (logical >= 0)
        header()->setSectionResizeMode(logical, resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void FontOutlineTableView::setSortIndicator(const std::string& identifier, bool ascending)
{
    const int logical = FontListModel::columnForIdentifier(identifier);
    // An unknown identifier gives -1, for which Qt shows no arrow.
    header()->setSortIndicator(logical, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void FontOutlineTableView::OnSectionMoved(int logical, int oldVisual, int newVisual)
{
    if (mMovingSections)
        return;
    // Qt calls this after the move, so both places are worked out from the new order, leaving out
    // the moved column. Moving A in A B C D to visual place 2 gives B C A D: two shown columns
    // stand before it, so to is 2, and none stood before its old place, so from is 0.
    const size_t to = ShownBeforeVisual(newVisual, logical, false);
    // After a move to the left the columns in between have shifted right by one, so the one now at
    // the old place had been before the moved column and has to be counted. Moving D in A B C D to
    // place 1 gives A D B C: A, B and C count, and from is 3.
    const size_t from = ShownBeforeVisual(oldVisual, logical, newVisual < oldVisual);
    mPane->outlineViewColumnDidMove(from, to);
}

std::string FontOutlineTableView::ColumnAt(const QPoint& position)
{
    const int logical = header()->logicalIndexAt(position);
    return logical < 0 ? "" : FontListModel::identifierForColumn(logical);
}

QMenu* FontOutlineTableView::columnsMenu()
{
    if (mColumnsMenu == nullptr)
    {
        mColumnsMenu = new QMenu(this);
        for (const FontPaneController::SColumnSpec& spec : FontPaneController::columnSpecs())
        {
            // Tag 0 marks a column that the menu does not offer.
            if (spec.menuTag == 0)
                continue;
            QAction* action = mColumnsMenu->addAction(FromUTF8(GLocalizedStrings::Get(spec.headerKey)));
            action->setCheckable(true);
            action->setData(spec.menuTag);
            connect(action, &QAction::triggered, this,
                    [this, tag = spec.menuTag] { mPane->fontColumnMenuPicked(tag); });
        }
        // The menu is built once, but its marks are asked of the pane at each opening. This also
        // corrects the mark that Qt flips by itself when a checkable entry is picked.
        connect(mColumnsMenu, &QMenu::aboutToShow, this,
                [this]
                {
                    for (QAction* action : mColumnsMenu->actions())
                    {
                        const FontPaneController::SMenuState state =
                            mPane->validateFontColumnsMenuItem(action->data().toInt());
                        action->setEnabled(state.enabled);
                        action->setChecked(state.checked);
                    }
                });
    }
    return mColumnsMenu;
}

void FontOutlineTableView::OnHeaderMenu(const QPoint& position)
{
    // The pane learns the clicked column before popup(), whose aboutToShow signal asks it for the
    // state of the entries. Beside the last column the identifier is empty.
    mPane->menuWillOpen(ColumnAt(position));
    columnsMenu()->popup(header()->viewport()->mapToGlobal(position));
}

// ---- Events ----

void FontOutlineTableView::focusInEvent(QFocusEvent* event)
{
    const TListViewToken token = mPane->tableViewToken();
    // Does not create the main window's controller; without one, only the notification goes out.
    if (const auto window = MainWindowController::sharedInstanceNoCreate())
        window->setMostRecentFontFirstResponder(token);
    GNotification notification;
    notification.name = "Notification_FontTableBecameFirstResponder";
    notification.sender = token;
    GNotificationCenter::Default().Post(notification);
    QTreeView::focusInEvent(event);
}

void FontOutlineTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Off the rows the index is invalid, which gives row -1 and an empty column, the same as
    // leaveEvent() sends.
    mPane->mouseOverAtCell(flatRowForIndex(index), FontListModel::identifierForColumn(index.column()));
    QTreeView::mouseMoveEvent(event);
}

void FontOutlineTableView::leaveEvent(QEvent* event)
{
    mPane->mouseOverAtCell(-1, "");
    QTreeView::leaveEvent(event);
}

void FontOutlineTableView::mousePressEvent(QMouseEvent* event)
{
    // Kept for the expanded and collapsed handlers, in case the base class opens or closes a
    // family during this press.
    mLastPressModifiers = event->modifiers();
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::string column = FontListModel::identifierForColumn(index.column());
    // The two picture columns act as buttons: a left click there goes to the pane and not to the
    // base class, so it leaves the selection as it is.
    if (index.isValid() && event->button() == Qt::LeftButton)
    {
        if (column == FontList::activationColumnIdentifier)
        {
            mPane->fontActivationToggleOnRow(flatRowForIndex(index), event->modifiers().testFlag(Qt::AltModifier));
            event->accept();
            return;
        }
        if (column == FontList::favoriteColumnIdentifier)
        {
            mPane->toggleFavoriteOnRow(flatRowForIndex(index));
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
    mLastPressModifiers = Qt::NoModifier;
}

void FontOutlineTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const TFontListItem item = mModel->itemForIndex(index);
    // The cast to FontProxy is valid only once kind() has said that the item is a font, so the
    // order of the two tests matters.
    if (item && item->kind() == GItem::kItem_FontProxy &&
        static_cast<FontProxy&>(*item).activationMode() == FontProxy::kActivationMode_missing)
    {
        mOwner.openFindMissingFontDialogForFontID(item->coreAgentID());
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void FontOutlineTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
    {
        mPane->deleteSelection(HeldModifiers(event->modifiers()).testFlag(Qt::AltModifier));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape)
    {
        // Escape goes to the owner and then on to the base class, unlike the keys that end here.
        mOwner.handleEsc();
        QTreeView::keyPressEvent(event);
        return;
    }
    const std::string text = event->text().toStdString();
    // Comes after Backspace, Delete and Escape, which may carry text of their own. The event's
    // time is in milliseconds and is passed on in seconds: 2500 becomes 2.5.
    if (TableTypeSelector::useTypeSelectForKeyString(text, TUInt32(event->modifiers())))
    {
        mPane->typeSelect(text, double(event->timestamp()) / 1000.0);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FontOutlineTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    const TFontListItem item = mModel->itemForIndex(index);
    // Cleared first, so that a click beside the rows does not leave the menu of an earlier click
    // on record.
    mLastMenu = nullptr;
    if (!item)
        return;
    // A right click within the selection keeps it, so a command can cover all its rows; on any
    // other row it selects that row alone.
    if (!selectionModel()->isSelected(index.siblingAtColumn(0)))
        selectRows({flatRowForIndex(index)});
    QMenu* menu = nullptr;
    if (item->kind() == GItem::kItem_FontProxy)
        menu = mFontMenu;
    else if (item->kind() == GItem::kItem_FamilyProxy)
        menu = mFamilyMenu;
    mLastMenu = menu;
    if (menu != nullptr)
        menu->popup(event->globalPos());
    event->accept();
}

namespace
{
// The class's one drag icon, made at the first drag.
QImage& DragIcon()
{
    static QImage icon;
    return icon;
}
}  // namespace

void FontOutlineTableView::prepareToBeDeallocated()
{
    // An empty image makes the next dragPixmapForRowCount() build the icon again.
    DragIcon() = QImage();
}

QPixmap FontOutlineTableView::dragPixmapForRowCount(int count, QPoint* hotSpot)
{
    QImage& icon = DragIcon();
    if (icon.isNull())
    {
        const QPixmap named = GQtActivationImages::pixmap(ActivationImagesCache::dragFontsImage());
        // scaled() stretches the picture to exactly 32 by 32 without keeping its proportions. If
        // there is no picture, a grey square of that size takes its place, so that the drag has
        // something to show.
        icon = named.isNull() ? QImage(kDragIconSize, kDragIconSize, QImage::Format_ARGB32_Premultiplied)
                              : named.toImage().scaled(kDragIconSize, kDragIconSize);
        if (named.isNull())
            icon.fill(QColor(90, 90, 90));
    }
    const QImage badged = NSImageUtils::badgedImageFromImage(icon, QString::number(count));
    // The icon sits at the picture's upper left: its centre under the mouse.
    if (hotSpot != nullptr)
        *hotSpot = QPoint(kDragIconSize / 2, kDragIconSize / 2);
    return QPixmap::fromImage(badged);
}

FontsMimeData* FontOutlineTableView::mimeDataForSelection()
{
    TFontListItems items;
    // Collected in list order and held by the function below, so the ids belong to the rows
    // selected now, even if the selection changes before a target asks.
    for (TSInt64 row : selectedRows())
        items.push_back(itemAtRow(row));
    FontPaneController* pane = mPane.get();
    return new FontsMimeData([pane, items] { return pane->convertDraggedItemsToFontIds(items); });
}

void FontOutlineTableView::startDrag(Qt::DropActions)
{
    // The number on the icon counts selected rows and not fonts: a closed family with 5 fonts adds
    // 1.
    const size_t count = selectedRows().size();
    if (count == 0)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag object once it is over.
    drag->setMimeData(mimeDataForSelection());
    QPoint hotSpot;
    drag->setPixmap(dragPixmapForRowCount(int(count), &hotSpot));
    drag->setHotSpot(hotSpot);
    // Fonts leave as copies.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool FontOutlineTableView::AcceptsFileDrop(const QMimeData* data, std::vector<std::string>* paths)
{
    if (data == nullptr || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
    {
        // One URL that is not a local file refuses the whole drop. The paths found before it are
        // already in the list, so a caller may use them only after a true answer.
        if (!url.isLocalFile())
            return false;
        if (paths != nullptr)
            paths->push_back(url.toLocalFile().toStdString());
    }
    return mPane->validateDrop(true) == FontPaneController::kDragOperation_Copy;
}

void FontOutlineTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsFileDrop(event->mimeData(), nullptr))
    {
        // Set outright instead of taking what the source proposes, which may be a move: files come
        // in as copies. The base class is not called, so this test alone decides.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    else
        event->ignore();
}

void FontOutlineTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsFileDrop(event->mimeData(), nullptr))
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    else
        event->ignore();
}

void FontOutlineTableView::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    if (!AcceptsFileDrop(event->mimeData(), &paths))
    {
        event->ignore();
        return;
    }
    FontPaneController::SModifiers modifiers;
    const Qt::KeyboardModifiers held = event->modifiers() | QGuiApplication::queryKeyboardModifiers();
    // The control key goes to the pane as command and the alt key as option, each counted if it
    // was held in the event or is held now.
    modifiers.command = held.testFlag(Qt::ControlModifier);
    modifiers.option = held.testFlag(Qt::AltModifier);
    // The pane can still refuse at this point, and ignoring the event then tells the source that
    // nothing was taken.
    if (mPane->acceptDrop(paths, modifiers))
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    else
        event->ignore();
}

void FontOutlineTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // Both calls come after the selection model has changed, so selectedRows() already gives the
    // new rows during the first one as well.
    mPane->outlineViewSelectionIsChanging();
    mPane->outlineViewSelectionDidChange();
}
