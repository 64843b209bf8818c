#pragma once

// WorkgroupTreeModel: a pane controller's data source as a Qt item model.
// An index's internal pointer is the controller's item, which the
// controller keeps alive until its next reload (its object cache), so
// indexes stay valid across the list's own reloads. Column 0 is the
// activation picture, column 1 the name; the smart-set list
// (SmartSetListModel) has the name column only. Main thread only.

#include <QAbstractItemModel>
#include <map>

#include "WorkgroupAndSetBaseController.h"

class WorkgroupTreeModel : public QAbstractItemModel
{
public:
    enum ERole
    {
        kRole_Presentation = Qt::UserRole + 1,  // nothing; the delegate asks the controller
        kRole_ActivationState
    };
    static constexpr int kActivationColumn = 0;

    explicit WorkgroupTreeModel(WorkgroupAndSetBaseController& pane, int columns = 2, QObject* parent = nullptr);

    WorkgroupAndSetBaseController& pane() const { return mPane; }
    int nameColumn() const { return mColumns - 1; }
    bool hasActivationColumn() const { return mColumns > 1; }

    // The item behind an index; null for the root.
    GItem* itemForIndex(const QModelIndex& index) const;
    std::shared_ptr<GItem> sharedItemForIndex(const QModelIndex& index) const;
    // The index of an item the list has handed out (column 0); invalid otherwise.
    QModelIndex indexForItem(const GItem* item) const;
    void resetFromPane();
    void itemChanged(const GItem* item, bool children);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct SPlace
    {
        const GItem* parent;
        int row;
        std::shared_ptr<GItem> item;
    };

    WorkgroupAndSetBaseController& mPane;
    int mColumns;
    mutable std::map<const GItem*, SPlace> mPlaces;
};

class SmartSetListModel : public WorkgroupTreeModel
{
public:
    explicit SmartSetListModel(WorkgroupAndSetBaseController& pane, QObject* parent = nullptr)
        : WorkgroupTreeModel(pane, 1, parent)
    {
    }
};
