#pragma once

// WorkgroupTableCellView: the cells of the library and smart-set lists:
// the row's picture, its name (bold for a library) and its font count (none
// at 0 or below, and none in the smart-set list), and in the activation
// column the set's activation picture. Its editor renames the row in place
// and keeps at most 100 UTF-16 units, cutting and beeping beyond. Main
// thread only.

#include <QStyledItemDelegate>

class LibraryOutlineView;

class WorkgroupTableCellView : public QStyledItemDelegate
{
public:
    static constexpr int kMaxNameLength = 100;

    WorkgroupTableCellView(LibraryOutlineView& view, QObject* parent);

    // The count's text: decimal digits without grouping; empty for 0 or less.
    static QString countText(qint64 count);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    LibraryOutlineView& mView;
};
