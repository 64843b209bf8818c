#pragma once

// The attributes tab's widgets: AttributesTableView, a QTableView over the
// pane's current list (the state column a tristate check box, mixed shown
// as Qt::PartiallyChecked; the name column editable), and AttributesPaneView
// with the type pop-up, the add, delete and revert buttons and the spinner,
// which the pane controller drives through IAttributesView.
//
// The model never flips a state itself: a toggle of a check box goes to the
// pane's assignAttribute, which shows the outcome. The table records the
// item under each press, sends Backspace and Delete to the pane's delete,
// and reports the start and end of a name edit, which a reload does not
// end. GUI thread.

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <vector>

#include "AttributeInfoController.h"
#include "ReplacedEditors.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

class AttributesTableModel : public QAbstractTableModel
{
public:
    static constexpr int kStateColumn = 0;  // "isAssigned"
    static constexpr int kNameColumn = 1;   // "attributeName"

    explicit AttributesTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setController(const std::shared_ptr<AttributeInfoController>& controller) { mController = controller; }
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    std::shared_ptr<AttributeInfoController> Controller() const { return mController.lock(); }
    std::weak_ptr<AttributeInfoController> mController;
};

class AttributesTableView : public QTableView
{
public:
    explicit AttributesTableView(QWidget* parent = nullptr);
    void setController(const std::shared_ptr<AttributeInfoController>& controller);
    AttributesTableModel* attributesModel() const { return mModel; }
    // Reads the rows again; a name being typed goes on in an editor opened
    // again on its item's row, with what was typed so far.
    void reload();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // The name editor open on the current row, if any.
    QLineEdit* OpenEditor() const;

    std::weak_ptr<AttributeInfoController> mController;
    AttributesTableModel* mModel;
    ReplacedEditors mReplaced;
    // The attribute type listed when the name edit began: the same row of
    // another type's list is another attribute.
    TSInt32 mEditType = -1;
};

class AttributesPaneView : public QWidget, public IAttributesView
{
public:
    explicit AttributesPaneView(QWidget* parent = nullptr);
    ~AttributesPaneView() override;
    // Wires the widgets to the controller and the controller to them.
    void setController(const std::shared_ptr<AttributeInfoController>& controller);

    AttributesTableView* table() const { return mTable; }
    QComboBox* typePopup() const { return mPopup; }
    QPushButton* addButton() const { return mAdd; }
    QPushButton* deleteButton() const { return mDelete; }
    QPushButton* revertButton() const { return mRevert; }
    QLabel* spinner() const { return mSpinner; }

    // IAttributesView
    void reloadData() override;
    void redraw() override;
    std::vector<TSInt64> selectedRows() override;
    void selectRows(const std::vector<TSInt64>& rows) override;
    void scrollToTop() override;
    void editNameAtRow(TSInt64 row) override;
    TSInt32 popupSelectedIndex() override;
    void selectPopupIndex(TSInt32 index) override;
    void setRevertEnabled(bool enabled) override;
    void setAddEnabled(bool enabled) override;
    void setDeleteEnabled(bool enabled) override;
    void setSpinnerRunning(bool running) override;

private:
    std::weak_ptr<AttributeInfoController> mController;
    AttributesTableView* mTable;
    QComboBox* mPopup;
    QPushButton* mAdd;
    QPushButton* mDelete;
    QPushButton* mRevert;
    QLabel* mSpinner;
    bool mReloading = false;
};
