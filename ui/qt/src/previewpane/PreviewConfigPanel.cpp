/*
 * Builds the widgets of the preview configuration panel and carries changes both ways between them
 * and the controller. What the user does arrives as Qt signals or through the event filter and
 * goes to the controller if one is set. Values the controller pushes in are written under
 * SetQuietly, so the signals they raise are not reported back as user input. mEditing follows one
 * text edit from its begin to its end, whichever event notices either first. The fade animation
 * works on an opacity effect, and the controls are really hidden once it has reached zero.
 */
#include "PreviewConfigPanel.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "GLocalizedStrings.h"

namespace
{
// The order here is the order of the combo box items, and so of what singleLineComboItems returns.
const char* const kSampleLineKeys[] = {"PreviewSampleLine1", "PreviewSampleLine2", "PreviewSampleLine3",
                                       "PreviewSampleLine4"};
// The list ends at 288, the slider's maximum; larger sizes can still be typed, up to the
// validator's limit.
const int kSizeItems[] = {9, 10, 12, 14, 18, 24, 32, 36, 48, 64, 72, 96, 144, 288};

QString Localized(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

QColor ToQt(const SColorComponents& color)
{
    // The components are fractions of one, not bytes: 0.5 comes out as about 128 of 255.
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

void PaintSwatch(QPushButton* button, const SColorComponents& color)
{
    QPixmap swatch(14, 14);
    swatch.fill(ToQt(color));
    button->setIcon(QIcon(swatch));
}
}  // namespace

PreviewConfigPanel::PreviewConfigPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("previewConfigMainView");
    // Two rows, the mode and its text over the size and colours: in one row
    // the preview area of a window of the first size squeezed the buttons
    // and the size box below their words.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    // The equal stretches above and below keep the two rows together in the middle when the panel
    // is taller than they need.
    rows->addStretch(1);
    rows->addLayout(top);
    rows->addLayout(bottom);
    rows->addStretch(1);
    // The order counts: BuildFade puts its effect on mControls, which BuildSizeAndColorControls
    // creates. Within a row, the order of the calls is the order from left to right.
    BuildModePopUp(top);
    BuildTextControls(top);
    BuildSizeAndColorControls(bottom);
    BuildRestoreDefaultsButton(bottom);
    BuildFade();
}

void PreviewConfigPanel::BuildModePopUp(QHBoxLayout* row)
{
    mModePopUp = new QComboBox(this);
    mModePopUp->setObjectName("previewModePopUpButton");
    for (const PreviewConfigController::SModeItem& item : PreviewConfigController::modeItems())
        mModePopUp->addItem(Localized(item.titleKey), item.mode);
    // activated comes from a user's choice, not from setCurrentIndex. The mode is not passed
    // along; selectedModeItem reads it from the item's data.
    connect(mModePopUp, &QComboBox::activated, this,
            [this]
            {
                if (mController != nullptr && !mQuiet)
                    mController->previewModePopUpChoice();
            });
    row->addWidget(mModePopUp);
}

// The text pages share one stack: none, the multi-line field, the sample
// line combo box and the web preview's buttons.
void PreviewConfigPanel::BuildTextControls(QHBoxLayout* row)
{
    mTextControls = new QStackedWidget(this);
    // The three controls are made first because the pages below wrap them and the height limit is
    // taken from the multi-line field.
    BuildMultiLineField();
    BuildSingleLineComboBox();
    BuildWebButtons();
    // The one-line controls keep their height: the stack gives every page
    // all of its own.
    auto oneLine = [this](QWidget* control)
    {
        // Adding the control to this layout makes the page its parent. The two stretches take up
        // the spare height, so the control stays centred at its own height.
        auto* page = new QWidget(mTextControls);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(control);
        column->addStretch(1);
        return page;
    };
    // The pages must be added in the order of EContent's values, since setPanelContent uses the
    // value as the page index. The empty widget is page 0, for no text control.
    mTextControls->addWidget(new QWidget(mTextControls));
    mTextControls->addWidget(mMultiLine);
    mTextControls->addWidget(oneLine(mSingleLine));
    mTextControls->addWidget(oneLine(mWebButtons));
    // No taller than the multi-line field: the two rows stay together.
    mTextControls->setMaximumHeight(mMultiLine->maximumHeight());
    row->addWidget(mTextControls, 1);
}

void PreviewConfigPanel::BuildMultiLineField()
{
    mMultiLine = new QPlainTextEdit(mTextControls);
    mMultiLine->setObjectName("previewMultiLineConfigTextField");
    mMultiLine->setMaximumHeight(48);
    mMultiLine->installEventFilter(this);
    // textChanged also fires when code sets the text, which mQuiet filters out. mEditing limits
    // the reports to the time between begin and end, so the controller gets no change outside an
    // edit.
    connect(mMultiLine, &QPlainTextEdit::textChanged, this,
            [this]
            {
                if (mController != nullptr && !mQuiet && mEditing)
                    mController->controlTextDidChange(mMultiLine->toPlainText().toStdString());
            });
}

void PreviewConfigPanel::BuildSingleLineComboBox()
{
    mSingleLine = new QComboBox(mTextControls);
    mSingleLine->setObjectName("previewSingleLineConfigComboBox");
    mSingleLine->setEditable(true);
    // Without this, Return would add the typed text to the items, and singleLineComboItems would
    // return it among the sample lines.
    mSingleLine->setInsertPolicy(QComboBox::NoInsert);
    for (const char* key : kSampleLineKeys)
        mSingleLine->addItem(Localized(key));
    mSingleLine->lineEdit()->installEventFilter(this);
    // textEdited comes from typing alone, not from setEditText or from picking an item; a picked
    // item is reported by the activated handler further down.
    connect(mSingleLine->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text)
            {
                if (mController != nullptr && !mQuiet)
                {
                    // Typing may be the first sign of an edit if the event filter has seen no
                    // focus-in. The begin is then sent here, ahead of the first change, and the
                    // flag keeps it to one begin for each edit.
                    if (!mEditing)
                    {
                        mEditing = true;
                        mController->controlTextDidBeginEditing();
                    }
                    mController->controlTextDidChange(text.toStdString());
                }
            });
    // editingFinished can come for Return and again when the focus leaves. The first one clears
    // mEditing, so the second is not reported as another end.
    connect(mSingleLine->lineEdit(), &QLineEdit::editingFinished, this,
            [this]
            {
                if (mController != nullptr && !mQuiet && mEditing)
                {
                    mEditing = false;
                    mController->controlTextDidEndEditing(mSingleLine->currentText().toStdString());
                }
            });
    connect(mSingleLine, &QComboBox::activated, this,
            [this](int index)
            {
                if (mController != nullptr && !mQuiet)
                    mController->comboBoxSelectionDidChange(mSingleLine->itemText(index).toStdString());
            });
}

void PreviewConfigPanel::BuildWebButtons()
{
    mWebButtons = new QWidget(mTextControls);
    auto* web = new QHBoxLayout(mWebButtons);
    web->setContentsMargins(0, 0, 0, 0);
    auto* deselect = new QPushButton(Localized("WebPreviewDeselectAll"), mWebButtons);
    deselect->setObjectName("webPreviewDeselectAll");
    auto* body = new QPushButton(Localized("WebPreviewSelectBody"), mWebButtons);
    body->setObjectName("webPreviewSelectBody");
    web->addWidget(deselect);
    web->addWidget(body);
    web->addStretch();
}

void PreviewConfigPanel::BuildSizeAndColorControls(QHBoxLayout* row)
{
    mControls = new QWidget(this);
    mControls->setObjectName("previewConfigControlsContainingView");
    auto* controls = new QHBoxLayout(mControls);
    controls->setContentsMargins(0, 0, 0, 0);
    mSlider = new QSlider(Qt::Horizontal, mControls);
    mSlider->setObjectName("previewPointSizeSlider");
    // The slider covers less than the combo box, whose validator goes up to kMaxPointSize;
    // setSliderValue pins what lies beyond.
    mSlider->setRange(static_cast<int>(PreviewConfigController::kMinPointSize), kSliderMaximum);
    mSlider->setMinimumWidth(100);
    connect(mSlider, &QSlider::valueChanged, this,
            [this]
            {
                if (mController != nullptr && !mQuiet)
                    mController->previewConfigSizeSliderMoved();
            });
    mSizeCombo = new QComboBox(mControls);
    mSizeCombo->setObjectName("previewPointSizeComboBox");
    mSizeCombo->setEditable(true);
    mSizeCombo->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kSizeItems)
        mSizeCombo->addItem(QString::number(size));
    // The line edit emits editingFinished only for input its validator accepts, so an empty or too
    // small number does not reach sizeChosen by that way. The combo box owns the validator.
    mSizeCombo->setValidator(new QIntValidator(static_cast<int>(PreviewConfigController::kMinPointSize),
                                               static_cast<int>(PreviewConfigController::kMaxPointSize), mSizeCombo));
    // Shared by picking an item and by finishing a typed number. The size is not passed;
    // sizeComboValue reads it from the text, which holds it in both cases.
    auto sizeChosen = [this]
    {
        if (mController != nullptr && !mQuiet)
            mController->previewConfigSizeComboValueChanged();
    };
    connect(mSizeCombo, &QComboBox::activated, this, sizeChosen);
    connect(mSizeCombo->lineEdit(), &QLineEdit::editingFinished, this, sizeChosen);
    mForeground = new QPushButton(Localized("PreviewForegroundColor"), mControls);
    mForeground->setObjectName("previewForegroundColorButton");
    connect(mForeground, &QPushButton::clicked, this, [this] { PickColor(true); });
    mBackground = new QPushButton(Localized("PreviewBackgroundColor"), mControls);
    mBackground->setObjectName("previewBackgroundColorButton");
    connect(mBackground, &QPushButton::clicked, this, [this] { PickColor(false); });
    controls->addWidget(mSlider, 1);
    controls->addWidget(mSizeCombo);
    controls->addWidget(mForeground);
    controls->addWidget(mBackground);
    row->addWidget(mControls, 1);
}

void PreviewConfigPanel::BuildRestoreDefaultsButton(QHBoxLayout* row)
{
    mRestore = new QPushButton(Localized("PreviewRestoreDefaults"), this);
    mRestore->setObjectName("previewRestoreDefaultsButton");
    connect(mRestore, &QPushButton::clicked, this,
            [this]
            {
                if (mController != nullptr)
                    mController->previewConfigDefaultsRestore();
            });
    // Hidden until setRestoreDefaultsButtonHidden(false) is called.
    mRestore->hide();
    row->addWidget(mRestore);
}

void PreviewConfigPanel::BuildFade()
{
    // The effect is what the animation changes: opacity is a property of it, not of an ordinary
    // child widget. It starts at 1.0, to match controls that are shown at first.
    mOpacity = new QGraphicsOpacityEffect(mControls);
    mOpacity->setOpacity(1.0);
    mControls->setGraphicsEffect(mOpacity);
    mFade = new QPropertyAnimation(mOpacity, "opacity", this);
    // At zero opacity the controls would be invisible but still take clicks and space, so they are
    // hidden at the end of a fade-out. A fade stopped halfway does not emit finished and so hides
    // nothing.
    connect(mFade, &QPropertyAnimation::finished, this,
            [this]
            {
                if (mOpacity->opacity() <= 0.0)
                    mControls->hide();
            });
}

// The child widgets are deleted by the base class after this body, so the controller can still
// reach them during the call. The panel does not own the controller: it must outlive the panel, or
// be detached with setController(nullptr) first.
PreviewConfigPanel::~PreviewConfigPanel()
{
    // The controller drives these widgets: it stops before they go.
    if (mController != nullptr)
        mController->prepareToBeDeallocated();
}

// Runs the change at once with reports switched off. The former value is put back rather than
// false, so a nested call does not switch reports on again while the outer one is still at work.
void PreviewConfigPanel::SetQuietly(const std::function<void()>& change)
{
    const bool was = mQuiet;
    mQuiet = true;
    change();
    mQuiet = was;
}

// A mode that no item carries gives index -1, which clears the choice; selectedModeItem then
// answers -1.
void PreviewConfigPanel::selectModeItem(TSInt32 mode)
{
    SetQuietly([&] { mModePopUp->setCurrentIndex(mModePopUp->findData(mode)); });
}

TSInt32 PreviewConfigPanel::selectedModeItem()
{
    const QVariant data = mModePopUp->currentData();
    return data.isValid() ? data.toInt() : -1;
}

void PreviewConfigPanel::setSliderValue(TSInt64 size)
{
    // A size of 400 puts the slider at 288. As this is done quietly, 288 does not go back to the
    // controller as a new size, and the combo box can go on showing 400.
    SetQuietly([&] { mSlider->setValue(static_cast<int>(std::min<TSInt64>(size, kSliderMaximum))); });
}

TSInt64 PreviewConfigPanel::sliderValue()
{
    return mSlider->value();
}

void PreviewConfigPanel::setSizeComboValue(TSInt64 size)
{
    // Only the text is set, so sizes outside the ready-made items, such as 13, can be shown.
    SetQuietly([&] { mSizeCombo->setEditText(QString::number(size)); });
}

TSInt64 PreviewConfigPanel::sizeComboValue()
{
    // Empty or non-numeric text gives 0, which lies below the smallest size.
    return mSizeCombo->currentText().toLongLong();
}

void PreviewConfigPanel::setPanelContent(EContent content)
{
    mContent = content;
    mTextControls->setCurrentIndex(static_cast<int>(content));
}

double PreviewConfigPanel::panelHeight()
{
    // The height can be smaller than the content needs before the panel is laid out; the size hint
    // then counts. With a height of 30 and a hint of 80 the answer is 80.
    return std::max(height(), sizeHint().height());
}

void PreviewConfigPanel::setTextControlText(EContent content, const std::string& text)
{
    SetQuietly(
        [&]
        {
            const QString value = QString::fromStdString(text);
            // setPlainText moves the cursor to the start and drops the undo history, so equal text
            // is left alone; otherwise an echo of the user's own typing would disturb the field.
            if (content == kContent_MultiLine && mMultiLine->toPlainText() != value)
                mMultiLine->setPlainText(value);
            else if (content == kContent_SingleLine)
                mSingleLine->setEditText(value);
        });
}

std::vector<std::string> PreviewConfigPanel::singleLineComboItems()
{
    std::vector<std::string> items;
    for (int i = 0; i < mSingleLine->count(); ++i)
        items.push_back(mSingleLine->itemText(i).toStdString());
    return items;
}

void PreviewConfigPanel::setRestoreDefaultsButtonHidden(bool hidden)
{
    mRestore->setHidden(hidden);
}

void PreviewConfigPanel::setWebButtonsHidden(bool hidden)
{
    mWebButtons->setHidden(hidden);
}

void PreviewConfigPanel::setShowHideConfigButtonToolTipKey(const std::string& key)
{
    // The hooks are optional: with no button set there is nothing to label, and the two forwarding
    // methods below likewise skip an empty function, which would throw if called.
    if (mHooks.showHideButton != nullptr)
        mHooks.showHideButton->setToolTip(QString::fromStdString(GLocalizedStrings::Get(key)));
}

void PreviewConfigPanel::adjustViewsToWebPreviews(bool web)
{
    if (mHooks.adjustViewsToWebPreviews)
        mHooks.adjustViewsToWebPreviews(web);
}

void PreviewConfigPanel::placePreviewList(bool overFontList)
{
    if (mHooks.placePreviewList)
        mHooks.placePreviewList(overFontList);
}

// Hides or shows just the slider and the size box. The colour buttons stay, and
// configControlsVisible is not affected, as it looks at the container.
void PreviewConfigPanel::positionModePopUp(bool sizeControlsHidden)
{
    mSlider->setHidden(sizeControlsHidden);
    mSizeCombo->setHidden(sizeControlsHidden);
}

// During a fade the answer is where it is heading, not what is on screen: a fade-out counts as not
// visible from its start. Otherwise the container's own hidden flag decides, so a window not yet
// shown does not matter.
bool PreviewConfigPanel::configControlsVisible()
{
    if (mFade->state() == QAbstractAnimation::Running)
        return mFade->endValue().toDouble() > 0.0;
    return !mControls->isHidden();
}

// Without a time the change is immediate. With one, the fade starts from the present opacity, so
// reversing it midway does not jump: a fade-out stopped at 0.4 goes from 0.4 back to 1.0. A time
// of 0.2 gives 200 ms.
void PreviewConfigPanel::showConfigControls(bool show, std::optional<double> fadeSeconds)
{
    mFade->stop();
    if (!fadeSeconds)
    {
        mOpacity->setOpacity(show ? 1.0 : 0.0);
        mControls->setVisible(show);
        return;
    }
    // The controls must be shown for a fade in either direction to be seen; after a fade-out the
    // finished handler hides them again.
    mControls->show();
    mFade->setDuration(static_cast<int>(*fadeSeconds * 1000));
    mFade->setStartValue(mOpacity->opacity());
    mFade->setEndValue(show ? 1.0 : 0.0);
    mFade->start();
}

bool PreviewConfigPanel::isFading()
{
    return mFade->state() == QAbstractAnimation::Running;
}

// Taking the focus from the multi-line field sends it a focus-out, through which eventFilter
// reports the end of the edit. Focus held by other widgets is left alone.
void PreviewConfigPanel::endEditing()
{
    if (QWidget* focus = QApplication::focusWidget())
        if (focus == mMultiLine || focus == mSingleLine->lineEdit())
            focus->clearFocus();
}

void PreviewConfigPanel::focusTextControl()
{
    if (mContent == kContent_MultiLine)
        mMultiLine->setFocus(Qt::OtherFocusReason);
    else if (mContent == kContent_SingleLine)
        mSingleLine->lineEdit()->setFocus(Qt::OtherFocusReason);
}

bool PreviewConfigPanel::isShiftKeyDown()
{
    // Asks the window system for the keys held now, rather than the state recorded with the last
    // event.
    return (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

// Watches without consuming: the event goes on to the base class in each case, so the fields keep
// their normal focus handling.
bool PreviewConfigPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (mController != nullptr && !mQuiet)
    {
        if (event->type() == QEvent::FocusIn && (watched == mMultiLine || watched == mSingleLine->lineEdit()))
        {
            if (!mEditing)
            {
                mEditing = true;
                mController->controlTextDidBeginEditing();
            }
        }
        else if (event->type() == QEvent::FocusOut && watched == mMultiLine && mEditing)
        {
            // Cleared before the call, so that a text change or focus-out caused by the
            // controller's answer is not taken for part of this edit.
            mEditing = false;
            mController->controlTextDidEndEditing(mMultiLine->toPlainText().toStdString());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// open returns at once and the colour comes later through colorSelected, which is emitted on
// acceptance, so cancelling changes nothing. The dialog deletes itself when closed.
void PreviewConfigPanel::PickColor(bool foreground)
{
    if (mController == nullptr)
        return;
    const SColorComponents current = foreground ? mController->foregroundColor() : mController->backgroundColor();
    auto* dialog = new QColorDialog(ToQt(current), this);
    dialog->setObjectName(foreground ? "foregroundColorDialog" : "backgroundColorDialog");
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this,
            [this, foreground](const QColor& color)
            {
                // Checked again because the controller may have been detached while the dialog was
                // open.
                if (mController == nullptr)
                    return;
                const SColorComponents value{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
                if (foreground)
                    mController->setForegroundColor(value);
                else
                    mController->setBackgroundColor(value);
                PaintSwatch(foreground ? mForeground : mBackground, value);
            });
    dialog->open();
}
