/*
 * Shows an AttributeInfoController's attributes as a two-column table, a check box and an editable
 * name, inside a pane with a type popup and buttons. The model keeps no rows of its own: it asks
 * the controller each time, so a reload is just a model reset. User actions go to the controller,
 * which drives the pane through the view it was given in setController. Table and pane hold the
 * controller weakly and do without it once it is gone. Much of the table's code carries an open
 * name edit across a reset, which would otherwise end it.
 */
#include "AttributesTableView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "GQtLocalizedStrings.h"

namespace
{
QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}
}  // namespace

// ---- Model ----

void AttributesTableModel::reload()
{
    // No data is fetched here. The reset makes the view ask for everything again, and it also
    // drops the selection, the current index and any open editor, which is why the table and the
    // pane save and restore these around it.
    beginResetModel();
    endResetModel();
}

int AttributesTableModel::rowCount(const QModelIndex& parent) const
{
    const auto controller = Controller();
    // The list is flat, so a valid parent has no children; without a controller the table is
    // empty.
    return parent.isValid() || !controller ? 0 : static_cast<int>(controller->numberOfRows());
}

int AttributesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AttributesTableModel::data(const QModelIndex& index, int role) const
{
    const auto controller = Controller();
    if (!controller || !index.isValid())
        return QVariant();
    if (index.column() == kStateColumn)
    {
        // The state column answers for the check box and nothing else, so it shows no text.
        if (role != Qt::CheckStateRole)
            return QVariant();
        switch (controller->getStateOfRow(index.row()))
        {
            case AttributeInfoController::kRowState_On:
                return Qt::Checked;
            case AttributeInfoController::kRowState_Mixed:
                return Qt::PartiallyChecked;
            default:
                return Qt::Unchecked;
        }
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(controller->nameAtRow(index.row()));
    return QVariant();
}

QVariant AttributesTableModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags AttributesTableModel::flags(const QModelIndex& index) const
{
    const auto controller = Controller();
    if (!controller || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == kStateColumn)
    {
        // While the controller disables the column, its boxes are drawn greyed and cannot be
        // clicked, yet the names beside them stay editable.
        if (controller->stateColumnEnabled())
            flags |= Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate;
        else
            flags &= ~Qt::ItemIsEnabled;
        return flags | Qt::ItemIsSelectable;
    }
    return flags | Qt::ItemIsEditable;
}

bool AttributesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const auto controller = Controller();
    if (!controller || !index.isValid())
        return false;
    if (index.column() == kStateColumn && role == Qt::CheckStateRole)
    {
        // The pane decides what the click does and shows it.
        controller->assignAttribute();
        // The value Qt proposes is ignored. The controller acts on the attribute that
        // mousePressEvent reported to it, and the cell is then redrawn from the controller's
        // state. Returning false tells the view that the proposed value was not taken over.
        const QModelIndex row = this->index(index.row(), kStateColumn);
        emit dataChanged(row, row);
        return false;
    }
    if (index.column() == kNameColumn && role == Qt::EditRole)
    {
        controller->setNameOfRow(value.toString().toStdString(), index.row());
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

// ---- Table ----

AttributesTableView::AttributesTableView(QWidget* parent) : QTableView(parent), mModel(new AttributesTableModel(this))
{
    setModel(mModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A single click or typing a letter does not open an editor. Edits started by code are not
    // bound by these triggers.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(false);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setColumnWidth(AttributesTableModel::kStateColumn, 24);
}

void AttributesTableView::setController(const std::shared_ptr<AttributeInfoController>& controller)
{
    mController = controller;
    mModel->setController(controller);
    mModel->reload();
}

void AttributesTableView::mousePressEvent(QMouseEvent* event)
{
    const auto controller = mController.lock();
    const int row = rowAt(static_cast<int>(event->position().y()));
    // The controller learns of the clicked attribute before the base class handles the press,
    // since that may change the selection and so call back into the controller. A press below the
    // last row gives row -1 and leaves the clicked attribute as it was.
    if (controller && row >= 0 && row < controller->numberOfRows())
        controller->setClickedAttribute(controller->attributeProxyAtRow(row));
    QTableView::mousePressEvent(event);
}

void AttributesTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
    {
        if (auto controller = mController.lock())
            controller->deleteAttributes();
        // Accepted even without a controller, so the key does not travel on to a parent widget.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool AttributesTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const auto controller = mController.lock();
    // Views call this for many events, most of which open no editor. The controller is asked only
    // when the trigger is one the table allows, or AllEditTriggers, which Qt passes when code
    // calls edit(index). The state column goes straight to the base class, which handles its check
    // box.
    if (index.isValid() && index.column() == AttributesTableModel::kNameColumn && trigger != NoEditTriggers &&
        controller && (editTriggers().testFlag(trigger) || trigger == AllEditTriggers))
    {
        if (!controller->shouldEditNameOfRow(index.row()))
            return false;
        // Remembered so that reload can tell whether the list still shows the type of attribute
        // being edited.
        mEditType = controller->currentlySelectedAttributeType();
        controller->setIsInInlineEditMode(true);
    }
    return QTableView::edit(index, trigger, event);
}

QLineEdit* AttributesTableView::OpenEditor() const
{
    if (state() != EditingState)
        return nullptr;
    for (QLineEdit* field : viewport()->findChildren<QLineEdit*>())
        if (field->isVisible())
            return field;
    return nullptr;
}

void AttributesTableView::reload()
{
    const auto controller = mController.lock();
    // Everything about the open edit is gathered before the model reset, which closes the editor
    // and clears the current index. If the edit can go on, its attribute is looked up again by
    // proxy, a new editor is opened there and the typed text is put back.
    QLineEdit* editor = OpenEditor();
    // After a switch of type the row holds another attribute: the edit ends.
    const bool sameList = controller && controller->currentlySelectedAttributeType() == mEditType;
    const std::shared_ptr<AttributeProxy> edited =
        editor && sameList ? controller->attributeProxyAtRow(currentIndex().row()) : nullptr;
    const ReplacedEditors::EditedText typed = editor ? ReplacedEditors::EditedText::Of(*editor) : ReplacedEditors::EditedText();
    mModel->reload();
    if (!edited)
    {
        // Either no editor was open, and there is no mode to end, or its attribute cannot be
        // carried over, and the edit stops here.
        if (editor && controller)
            controller->setIsInInlineEditMode(false);
        return;
    }
    for (TSInt64 row = 0; row < controller->numberOfRows(); ++row)
        if (controller->attributeProxyAtRow(row) == edited)
        {
            const QModelIndex index = mModel->index(static_cast<int>(row), AttributesTableModel::kNameColumn);
            setCurrentIndex(index);
            // Named through the base class because the three-argument override hides this
            // overload. It still reaches that override, so the controller is asked again whether
            // the name may be edited; if it refuses, no editor is found below and the inline mode
            // ends.
            QAbstractItemView::edit(index);
            QLineEdit* again = OpenEditor();
            if (!again)
            {
                controller->setIsInInlineEditMode(false);
                return;
            }
            typed.GiveTo(*again);
            // Records the old and the new field; commitData and closeEditor consult this record
            // before they pass an editor on to QTableView.
            mReplaced.Replaced(editor, again);
            return;
        }
    // The item is gone: its edit ends with it.
    controller->setIsInInlineEditMode(false);
}

void AttributesTableView::commitData(QWidget* editor)
{
    QTableView::commitData(mReplaced.Current(editor));
}

void AttributesTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The closing of a left-over editor must not end the edit now open or switch off the
    // controller's inline mode.
    if (mReplaced.IsLeftOver(editor, OpenEditor()))
        return;
    QTableView::closeEditor(mReplaced.Current(editor), hint);
    mReplaced.Clear();
    if (auto controller = mController.lock())
        controller->setIsInInlineEditMode(false);
}

// ---- Pane ----

AttributesPaneView::AttributesPaneView(QWidget* parent)
    : QWidget(parent), mTable(new AttributesTableView(this)), mPopup(new QComboBox(this)),
      mAdd(new QPushButton(QStringLiteral("+"), this)), mDelete(new QPushButton(QStringLiteral("\u2212"), this)),
      mRevert(new QPushButton(this)), mSpinner(new QLabel(this))
{
    // The order of the keys fixes the indexes used by popupSelectedIndex and selectPopupIndex: 0
    // classifications, 1 foundries, 2 keywords, 3 styles.
    for (const char* key :
         {"AttributeTypeClassifications", "AttributeTypeFoundries", "AttributeTypeKeywords", "AttributeTypeStyles"})
        mPopup->addItem(Text(key));
    mRevert->setText(Text("RevertAttributes"));
    mSpinner->setText(QStringLiteral("\u231B"));
    mSpinner->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(mPopup, 1);
    top->addWidget(mSpinner);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(mAdd);
    bottom->addWidget(mDelete);
    bottom->addStretch(1);
    bottom->addWidget(mRevert);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(mTable, 1);
    layout->addLayout(bottom);
}

AttributesPaneView::~AttributesPaneView()
{
    // The controller may outlive the pane and must not call a view that is gone.
    if (auto controller = mController.lock())
        controller->setView(nullptr);
}

void AttributesPaneView::setController(const std::shared_ptr<AttributeInfoController>& controller)
{
    mController = controller;
    // The controller must not be null here. Call this once for a pane: the connections below are
    // added anew by each call, and the earlier ones would stay.
    controller->setView(this);
    mTable->setController(controller);
    // The handlers hold the controller weakly, so the pane's connections do not keep it alive.
    std::weak_ptr<AttributeInfoController> weak = controller;
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so
    // selectPopupIndex does not come back to the controller as a menu choice.
    connect(mPopup, qOverload<int>(&QComboBox::activated), this,
            [weak](int)
            {
                if (auto c = weak.lock())
                    c->attributeMenuItemChosen();
            });
    connect(mAdd, &QPushButton::clicked, this,
            [weak]
            {
                if (auto c = weak.lock())
                    c->addAttribute();
            });
    connect(mDelete, &QPushButton::clicked, this,
            [weak]
            {
                if (auto c = weak.lock())
                    c->deleteAttributes();
            });
    connect(mRevert, &QPushButton::clicked, this,
            [weak]
            {
                if (auto c = weak.lock())
                    c->revertAttribute();
            });
    // Connected to the selection model that the table's constructor created with setModel; giving
    // the table another model would replace it and silence this handler.
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, weak]
            {
                if (mReloading)
                    return;
                if (auto c = weak.lock())
                    c->tableViewSelectionDidChange();
            });
}

void AttributesPaneView::reloadData()
{
    // A reload keeps the selected rows, as far as they still exist.
    const std::vector<TSInt64> rows = selectedRows();
    // Restoring the selection emits selectionChanged although the user chose nothing; the flag
    // keeps that from the controller. Rows are restored by number: with rows 1 and 4 selected and
    // 3 rows left, row 1 is selected again and row 4 is dropped.
    mReloading = true;
    mTable->reload();
    selectRows(rows);
    mReloading = false;
}

void AttributesPaneView::redraw()
{
    // Repaints from the controller's present state without a model reset, so the selection and an
    // open editor stay.
    mTable->viewport()->update();
}

std::vector<TSInt64> AttributesPaneView::selectedRows()
{
    std::vector<TSInt64> rows;
    if (!mTable->selectionModel())
        return rows;
    for (const QModelIndex& index : mTable->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model promises no order, so the rows are sorted to reach callers from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void AttributesPaneView::selectRows(const std::vector<TSInt64>& rows)
{
    // Both columns of a row are selected, since selectedRows counts a row only when all of it is.
    // Rows out of range are skipped, and an empty list clears the selection. Outside reloadData
    // the change is reported to the controller.
    QItemSelection selection;
    const int count = mTable->attributesModel()->rowCount();
    for (TSInt64 row : rows)
        if (row >= 0 && row < count)
            selection.select(mTable->attributesModel()->index(static_cast<int>(row), 0),
                             mTable->attributesModel()->index(static_cast<int>(row), 1));
    mTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void AttributesPaneView::scrollToTop()
{
    mTable->scrollToTop();
}

void AttributesPaneView::editNameAtRow(TSInt64 row)
{
    const QModelIndex index =
        mTable->attributesModel()->index(static_cast<int>(row), AttributesTableModel::kNameColumn);
    mTable->setCurrentIndex(index);
    // Goes through the table's own edit override, so the controller can still refuse the edit.
    mTable->QAbstractItemView::edit(index);
}

TSInt32 AttributesPaneView::popupSelectedIndex()
{
    return mPopup->currentIndex();
}

void AttributesPaneView::selectPopupIndex(TSInt32 index)
{
    mPopup->setCurrentIndex(index);
}

void AttributesPaneView::setRevertEnabled(bool enabled)
{
    mRevert->setEnabled(enabled);
}

void AttributesPaneView::setAddEnabled(bool enabled)
{
    mAdd->setEnabled(enabled);
}

void AttributesPaneView::setDeleteEnabled(bool enabled)
{
    mDelete->setEnabled(enabled);
}

void AttributesPaneView::setSpinnerRunning(bool running)
{
    // The spinner is a still hourglass label; running just means visible.
    mSpinner->setVisible(running);
}
