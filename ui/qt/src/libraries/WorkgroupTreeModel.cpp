/*
 * Presents a pane's items to Qt as a tree without copying it: row counts, children and
 * expandability are asked of the pane at each call. index() notes every item it hands out in
 * mPlaces with its parent and row, and parent(), indexForItem() and sharedItemForIndex() answer
 * from that map alone, so they know an item only after index() has returned it. resetFromPane()
 * empties the map, and index() fills it again as views ask.
 */
#include "WorkgroupTreeModel.h"

#include <QFont>

WorkgroupTreeModel::WorkgroupTreeModel(WorkgroupAndSetBaseController& pane, int columns, QObject* parent)
    : QAbstractItemModel(parent), mPane(pane), mColumns(columns)
{
}

GItem* WorkgroupTreeModel::itemForIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<GItem*>(index.internalPointer()) : nullptr;
}

std::shared_ptr<GItem> WorkgroupTreeModel::sharedItemForIndex(const QModelIndex& index) const
{
    // The raw pointer serves as a key and is not followed here, so an index from before a reset
    // gives null instead of reaching a freed item.
    const auto found = mPlaces.find(itemForIndex(index));
    return found == mPlaces.end() ? nullptr : found->second.item;
}

QModelIndex WorkgroupTreeModel::indexForItem(const GItem* item) const
{
    const auto found = mPlaces.find(item);
    if (!item || found == mPlaces.end())
        return QModelIndex();
    return createIndex(found->second.row, 0, const_cast<GItem*>(item));
}

void WorkgroupTreeModel::resetFromPane()
{
    beginResetModel();
    // The map is emptied between the two reset calls, so views drop their indexes along with the
    // shared pointers that kept those indexes' items alive.
    mPlaces.clear();
    endResetModel();
}

void WorkgroupTreeModel::itemChanged(const GItem* item, bool children)
{
    const QModelIndex first = indexForItem(item);
    if (!first.isValid())
        return;
    if (children)
    {
        // The children's arrays were replaced: the list reads them again.
        resetFromPane();
        return;
    }
    // Announces the row from column 0 to the last one; in a list with the name column alone both
    // ends are the same index.
    emit dataChanged(first, first.siblingAtColumn(mColumns - 1));
}

QModelIndex WorkgroupTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= mColumns)
        return QModelIndex();
    const GItem* parentItem = itemForIndex(parent);
    const std::shared_ptr<GItem> child = mPane.childOfItem(row, parentItem);
    if (!child)
        return QModelIndex();
    // Written at each call, so the stored row follows the pane's present order. The stored shared
    // pointer keeps the item alive while its raw address sits in indexes, until the next reset.
    mPlaces[child.get()] = {parentItem, row, child};
    return createIndex(row, column, child.get());
}

QModelIndex WorkgroupTreeModel::parent(const QModelIndex& child) const
{
    const auto found = mPlaces.find(itemForIndex(child));
    // Top-level items are stored with a null parent, so they and unknown items both answer with
    // the root.
    if (found == mPlaces.end() || !found->second.parent)
        return QModelIndex();
    const auto parentPlace = mPlaces.find(found->second.parent);
    if (parentPlace == mPlaces.end())
        return QModelIndex();
    return createIndex(parentPlace->second.row, 0, const_cast<GItem*>(found->second.parent));
}

int WorkgroupTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children. The root index has column -1 and passes this
    // test.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(mPane.numberOfChildrenOfItem(itemForIndex(parent)));
}

int WorkgroupTreeModel::columnCount(const QModelIndex&) const
{
    return mColumns;
}

bool WorkgroupTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount(parent) > 0;
    // Expandability comes from the pane and not from a count, so a row may show a disclosure and
    // yet have no children.
    return parent.column() == 0 && mPane.isItemExpandable(itemForIndex(parent));
}

QVariant WorkgroupTreeModel::data(const QModelIndex& index, int role) const
{
    const std::shared_ptr<GItem> item = sharedItemForIndex(index);
    if (!item)
        return QVariant();
    if (index.column() == nameColumn())
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return QString::fromStdString(mPane.presentationForItem(item).text);
    }
    if (role == kRole_ActivationState && item->kind() == GItem::kItem_SetProxy)
        return std::static_pointer_cast<SetProxy>(item)->activationState().value_or(0);
    return QVariant();
}

Qt::ItemFlags WorkgroupTreeModel::flags(const QModelIndex& index) const
{
    GItem* item = itemForIndex(index);
    // A separator can be neither selected nor edited; an invalid index gets the same answer.
    if (!item || item->kind() == GItem::kItem_LineSeparatorProxy)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editing starts only through the view's rename rules; the flag lets
    // the delegate's editor open.
    if (index.column() == nameColumn())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool WorkgroupTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const std::shared_ptr<GItem> item = sharedItemForIndex(index);
    if (!item || role != Qt::EditRole)
        return false;
    // The pane's answer is the result. No dataChanged is emitted here; that comes from
    // itemChanged().
    return mPane.controlIsValidObject(value.toString().toStdString(), item);
}
