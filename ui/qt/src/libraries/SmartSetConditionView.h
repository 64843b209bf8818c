#pragma once

// SmartSetConditionView: one condition row of the find bar: three combo
// boxes (criterion, operator, font type), a line edit, an editable combo
// box of known names, a date edit and the plus and minus buttons. It shows
// its SmartSetConditionViewController's state after every change and hands
// the user's choices to it; menus are built from the controller's tables.
// A picked day goes to the controller as that day's 00:00 at offset zero.
// Main thread only.

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class SmartSetConditionViewController;

class SmartSetConditionView : public QWidget
{
public:
    SmartSetConditionView(SmartSetConditionViewController& row, QWidget* parent = nullptr);
    ~SmartSetConditionView() override;

    SmartSetConditionViewController& row() { return mRow; }
    QComboBox* criterionPopup() const { return mCriterion; }
    QComboBox* operatorPopup() const { return mOperator; }
    QComboBox* fontTypePopup() const { return mFontType; }
    QLineEdit* textField() const { return mText; }
    QComboBox* comboBox() const { return mCombo; }
    QDateEdit* datePicker() const { return mDate; }
    QToolButton* addButton() const { return mAdd; }
    QToolButton* removeButton() const { return mRemove; }
    // Shows the controller's state.
    void refresh();

private:
    void FillOperatorMenu();

    SmartSetConditionViewController& mRow;
    QComboBox* mCriterion;
    QComboBox* mOperator;
    QComboBox* mFontType;
    QLineEdit* mText;
    QComboBox* mCombo;
    QDateEdit* mDate;
    QToolButton* mAdd;
    QToolButton* mRemove;
    int mShownMenu = -1;
    bool mUpdating = false;
};
