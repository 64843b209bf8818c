/*
 * Draws and edits the cells of a LibraryOutlineView's list as its item delegate. Painting, sizing
 * and opening an editor start from the shared item of the row, and the name cell takes its text,
 * picture, count and editability from the pane's presentationForItem() instead of from model
 * roles. An edit runs through createEditor(), setEditorData() and setModelData(), which hands the
 * new name to the model and so to the pane. The view is told when an editor opens and again when
 * it is destroyed, so its active editor and the pane's text-field state change together.
 */
#include "WorkgroupTableCellView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include "ActivationImagesCache.h"
#include "GQtActivationImages.h"
#include "GSystemBeep.h"
#include "LibraryOutlineView.h"

namespace
{
constexpr int kPictureSize = 16;
constexpr int kGap = 4;
}  // namespace

WorkgroupTableCellView::WorkgroupTableCellView(LibraryOutlineView& view, QObject* parent)
    : QStyledItemDelegate(parent), mView(view)
{
}

QString WorkgroupTableCellView::countText(qint64 count)
{
    // Zero and negative counts give an empty string, which paint() takes as no count, leaving the
    // name the full width: 12 gives "12", while 0 and -1 give nothing.
    return count >= 1 ? QString::number(count) : QString();
}

void WorkgroupTableCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The shared pointer keeps the item alive for the whole paint. An index whose item the model
    // no longer knows after a reset gives null and draws nothing.
    const auto item = mView.treeModel().sharedItemForIndex(index.siblingAtColumn(0));
    if (!item)
        return;
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With its text cleared the copy makes the style draw just the background and selection; the
    // name is drawn further down with its own font, place and elision.
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    if (item->kind() == GItem::kItem_LineSeparatorProxy)
    {
        painter->setPen(option.palette.color(QPalette::Mid));
        const int y = option.rect.center().y();
        // Each column draws the line over its own rectangle, so in a two-column list the pieces
        // join across the row.
        painter->drawLine(option.rect.left(), y, option.rect.right(), y);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    if (mView.treeModel().hasActivationColumn() && index.column() == WorkgroupTreeModel::kActivationColumn)
    {
        const QVariant state = index.data(WorkgroupTreeModel::kRole_ActivationState);
        // The model answers this role for sets only, so other rows give an invalid variant and
        // keep an empty cell. A set without a state answers 0, which is valid and looks up a
        // picture like any other state.
        if (state.isValid())
        {
            const QPixmap picture =
                GQtActivationImages::pixmap(ActivationImagesCache::activationImageForWorkgroup(state.toInt()));
            if (!picture.isNull())
                painter->drawPixmap(QRect(option.rect.topLeft(), QSize(kPictureSize, kPictureSize)), picture);
        }
        painter->restore();
        return;
    }
    const auto row = mView.pane().presentationForItem(item);
    QRect area = option.rect.adjusted(2, 0, -2, 0);
    const QPixmap picture = GQtActivationImages::pixmap(row.image.empty() ? nullptr : row.image.c_str());
    if (!picture.isNull())
        painter->drawPixmap(QRect(area.left(), area.center().y() - kPictureSize / 2, kPictureSize, kPictureSize),
                            picture);
    // The picture's room is kept even when there is no picture, so that names line up. With the
    // cell's left edge at 0 the name starts at 2 + 16 + 4 = 22, the same offset
    // updateEditorGeometry() gives the editor.
    area.setLeft(area.left() + kPictureSize + kGap);
    QFont font = option.font;
    font.setPointSizeF(11);
    painter->setPen(text);
    const QString count = row.showCount ? countText(row.count) : QString();
    // The count is measured and drawn before row.bold is applied. Its width and the gap then come
    // off the area, so the name is elided before it reaches the count.
    if (!count.isEmpty())
    {
        painter->setFont(font);
        const int width = painter->fontMetrics().horizontalAdvance(count);
        painter->drawText(QRect(area.right() - width, area.top(), width, area.height()), Qt::AlignVCenter, count);
        area.setRight(area.right() - width - kGap);
    }
    font.setBold(row.bold);
    painter->setFont(font);
    // The metrics are asked after setFont(), so the elision measures the bold width where the name
    // is bold.
    painter->drawText(
        area, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(QString::fromStdString(row.text), Qt::ElideMiddle, area.width()));
    painter->restore();
}

QSize WorkgroupTableCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto item = mView.treeModel().sharedItemForIndex(index.siblingAtColumn(0));
    if (item && item->kind() == GItem::kItem_LineSeparatorProxy)
        return QSize(option.rect.width(), 3);
    // The height is fixed and does not follow the font: 20 with the activation column, 21 in a
    // list of names alone. Just the width comes from the base class.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                 mView.treeModel().hasActivationColumn() ? 20 : 21);
}

QWidget* WorkgroupTableCellView::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    const auto item = mView.treeModel().sharedItemForIndex(index.siblingAtColumn(0));
    // Whether a row can be renamed is asked at the moment of opening, and a null editor tells Qt
    // to leave the cell alone.
    if (!item || !mView.pane().presentationForItem(item).editable)
        return nullptr;
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // setText() in this handler emits textChanged again, but with a text that is short enough, so
    // the nested call returns at the length test. A paste that makes 130 units is cut to 100 and
    // beeps once.
    QObject::connect(editor, &QLineEdit::textChanged, editor,
                     [editor](const QString& text)
                     {
                         if (text.size() <= kMaxNameLength)
                             return;
                         editor->setText(text.left(kMaxNameLength));
                         GSystemBeep::Beep();
                     });
    LibraryOutlineView* view = &mView;
    // The view is the connection's context, so Qt drops the connection if the view goes first.
    // When destroyed is emitted the editor is no longer a QLineEdit, so its pointer is compared
    // and never followed.
    QObject::connect(editor, &QObject::destroyed, view,
                     [view, editor]
                     {
                         // An editor a reload replaced goes after the one
                         // opened in its place took the edit on.
                         if (view->activeEditor() && view->activeEditor() != editor)
                             return;
                         view->setActiveEditor(nullptr);
                         view->pane().textFieldBecameInactive();
                     });
    // The view learns of the new editor here, before a replaced one may report its end; the test
    // in the handler above relies on that order.
    mView.setActiveEditor(editor);
    mView.pane().textFieldBecameActive();
    return editor;
}

void WorkgroupTableCellView::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void WorkgroupTableCellView::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void WorkgroupTableCellView::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
    // The row's picture stays visible beside the editor: a cell that starts at 10 gets an editor
    // from 32 to the cell's right edge.
    editor->setGeometry(option.rect.adjusted(2 + kPictureSize + kGap, 0, 0, 0));
}
