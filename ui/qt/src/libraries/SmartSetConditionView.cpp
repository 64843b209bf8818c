/*
 * Shows one smart-set condition as a row of widgets and keeps them in step with its controller,
 * which holds the values. A user's change goes to a setter of the controller; the controller's
 * view-changed callback runs refresh(), which writes the controller's state back into the widgets
 * and decides which are visible and enabled. mUpdating is set during that write, so that widget
 * signals caused by it do not travel back as edits.
 */
#include "SmartSetConditionView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimeZone>
#include <QToolButton>
#include <chrono>

#include "GLocalizedStrings.h"
#include "SmartSetConditionViewController.h"

namespace
{
typedef SmartSetConditionViewController Row;

QString Text(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

// The picked calendar day, stored as FontList stores days.
FontList::TCriteriaDate DayOf(const QDate& date)
{
    return FontList::CriteriaDateForDay(date.year(), date.month(), date.day());
}

QDate DateOf(FontList::TCriteriaDate day)
{
    // The day is read in UTC so the local time zone cannot move it: 86400 seconds give 1970-01-02,
    // while local time five hours behind UTC would give 1970-01-01.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).date();
}
}  // namespace

SmartSetConditionView::SmartSetConditionView(SmartSetConditionViewController& row, QWidget* parent)
    : QWidget(parent), mRow(row), mCriterion(new QComboBox(this)), mOperator(new QComboBox(this)),
      mFontType(new QComboBox(this)), mText(new QLineEdit(this)), mCombo(new QComboBox(this)),
      mDate(new QDateEdit(this)), mAdd(new QToolButton(this)), mRemove(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{mCriterion, mOperator, mFontType, mText, mCombo, mDate})
        layout->addWidget(w);
    // The stretch takes up the room that hidden editors leave, which keeps the two buttons at the
    // right edge.
    layout->addStretch(1);
    layout->addWidget(mRemove);
    layout->addWidget(mAdd);
    mAdd->setText(QStringLiteral("+"));
    mRemove->setText(QStringLiteral("−"));
    mCombo->setEditable(true);
    mCombo->setMinimumWidth(160);
    mText->setMinimumWidth(160);
    mDate->setCalendarPopup(true);
    mDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Entries carry their tag as item data, and the handlers and refresh() go by tag, so the order
    // of the entries carries no meaning.
    for (const Row::SCriterion& criterion : Row::kCriteria())
        mCriterion->addItem(Text(criterion.titleKey), QVariant::fromValue<qlonglong>(criterion.tag));
    for (const Row::SFontTypeTag& type : Row::kFontTypeTags())
        mFontType->addItem(Text(type.titleKey), QVariant::fromValue<qlonglong>(type.tag));

    // activated fires only for a user's choice, as textEdited does for the text field, so these
    // handlers need no mUpdating check.
    connect(mCriterion, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { mRow.setTagOfConditionPopup(mCriterion->itemData(index).toLongLong()); });
    connect(mOperator, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { mRow.setTagOfMiddlePopup(mOperator->itemData(index).toLongLong()); });
    connect(mFontType, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { mRow.setTagOfFontTypePopup(mFontType->itemData(index).toLongLong()); });
    connect(mText, &QLineEdit::textEdited, this,
            [this](const QString& text) { mRow.setContentString(text.toStdString()); });
    // editTextChanged, like dateChanged below, also fires when the program sets the value. Without
    // the check, refresh() would write passing states of the widget into the condition.
    connect(mCombo, &QComboBox::editTextChanged, this,
            [this](const QString& text)
            {
                if (!mUpdating)
                    mRow.setContentString(text.toStdString());
            });
    connect(mDate, &QDateEdit::dateChanged, this,
            [this](const QDate& date)
            {
                if (!mUpdating)
                    mRow.dateAddedPickerValueChanged(DayOf(date));
            });
    connect(mAdd, &QToolButton::clicked, this, [this] { mRow.addCondition(); });
    connect(mRemove, &QToolButton::clicked, this, [this] { mRow.removeCondition(); });
    mRow.setViewChanged([this] { refresh(); });
    // Gives the widgets their first values; until then the operator list is empty and every editor
    // is shown.
    refresh();
}

SmartSetConditionView::~SmartSetConditionView()
{
    // The callback captures this view, so a row that outlives it would otherwise call into a
    // destroyed widget. The row itself must still exist at this point.
    mRow.setViewChanged(nullptr);
}

// Rebuilds the operator list only when the row asks for a different menu. A menu that
// operatorMenu() does not know leaves the list empty.
void SmartSetConditionView::FillOperatorMenu()
{
    if (mShownMenu == mRow.middleMenu())
        return;
    mShownMenu = mRow.middleMenu();
    mOperator->clear();
    if (const Row::SOperatorMenu* menu = Row::operatorMenu(mRow.middleMenu()))
        for (const Row::SOperatorEntry& entry : menu->entries)
            mOperator->addItem(Text(entry.titleKey), QVariant::fromValue<qlonglong>(entry.tag));
}

void SmartSetConditionView::refresh()
{
    // A change reported while the widgets are being written does not start a second pass inside
    // the first.
    if (mUpdating)
        return;
    mUpdating = true;
    mCriterion->setCurrentIndex(mCriterion->findData(QVariant::fromValue<qlonglong>(mRow.tagOfConditionPopup())));
    // Has to come before the tag lookup, which searches the entries of the current menu. A tag
    // that is not found gives index -1, which shows no entry.
    FillOperatorMenu();
    mOperator->setCurrentIndex(mOperator->findData(QVariant::fromValue<qlonglong>(mRow.tagOfMiddlePopup())));
    mOperator->setVisible(mRow.showingMiddlePopup());
    mFontType->setCurrentIndex(mFontType->findData(QVariant::fromValue<qlonglong>(mRow.tagOfFontTypePopup())));
    mFontType->setVisible(mRow.showingRightPopup());
    const QString content = QString::fromStdString(mRow.contentString());
    // setText() moves the cursor to the end. When "b" is typed between the letters of "ac", the
    // row already holds "abc", so the text is left alone and the cursor stays behind the "b".
    if (mText->text() != content)
        mText->setText(content);
    mText->setVisible(mRow.showingTextField());
    QStringList items;
    for (const std::string& item : mRow.comboBoxItems())
        items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < mCombo->count(); ++i)
        shown << mCombo->itemText(i);
    // The list is compared first, so an unchanged one is not rebuilt at each keystroke.
    if (shown != items)
    {
        mCombo->clear();
        mCombo->addItems(items);
    }
    // Comes after the list is filled, because clear() empties the edit text and addItems() can put
    // the first item there.
    if (mCombo->currentText() != content)
        mCombo->setEditText(content);
    mCombo->setVisible(mRow.showingComboBox());
    // Without a stored date the picker keeps the day it showed last.
    if (const auto day = mRow.dateAdded())
        mDate->setDate(DateOf(*day));
    mDate->setVisible(mRow.showingDatePicker());
    const bool enabled = mRow.isUIEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{mCriterion, mOperator, mFontType, mText, mCombo, mDate})
        w->setEnabled(enabled);
    // Both conditions must hold: a disabled row blocks its buttons even if adding or removing
    // would be allowed.
    mAdd->setEnabled(enabled && mRow.addButtonEnabled());
    mRemove->setEnabled(enabled && mRow.removeButtonEnabled());
    // Cleared last, since the setters above emit their signals before they return.
    mUpdating = false;
}
