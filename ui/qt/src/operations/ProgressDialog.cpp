/*
 * Shows a task's progress in a dialog and passes every wish to cancel on to a weakly held
 * controller, which decides when the window closes. RunModal blocks in exec() until the dialog is
 * closed, normally by a StopModalAndHide called from inside that loop. The flag mInModalLoop tells
 * StopModalAndHide whether there is such a loop to end.
 */
#include "ProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "GLocalizedStrings.h"

namespace
{
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}
}  // namespace

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent), mTitle(new QLabel(this)), mMessage(new QLabel(this)), mBar(new QProgressBar(this)),
      mCancel(new QPushButton(Text(GLocalizedStrings::Get("Cancel")), this))
{
    setObjectName("progressDialog");
    mTitle->setObjectName("titleLabel");
    mMessage->setObjectName("messageLabel");
    mBar->setObjectName("progressBar");
    mCancel->setObjectName("cancelButton");
    QFont bold = mTitle->font();
    bold.setBold(true);
    mTitle->setFont(bold);
    mMessage->setTextFormat(Qt::PlainText);
    mTitle->setTextFormat(Qt::PlainText);
    mBar->setTextVisible(false);
    mBar->setRange(0, 1);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press
    // Cancel.
    mCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(mCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTitle);
    layout->addWidget(mMessage);
    layout->addWidget(mBar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(420);
    resize(420, sizeHint().height());

    connect(mCancel, &QPushButton::clicked, this,
            [this]
            {
                if (const std::shared_ptr<ProgressDialogController> controller = mController.lock())
                    controller->cancel();
            });
}

ProgressDialog::~ProgressDialog() = default;

// The controller owns the dialog and the dialog refers back weakly, so the two form no cycle and
// the dialog goes with its controller.
std::shared_ptr<ProgressDialogController> ProgressDialog::MakeController()
{
    auto controller = std::make_shared<ProgressDialogController>();
    auto dialog = std::make_shared<ProgressDialog>();
    dialog->setController(controller);
    controller->setView(dialog);
    return controller;
}

void ProgressDialog::RunModal()
{
    setWindowModality(Qt::ApplicationModal);
    // Set before exec(), which returns only after the dialog has closed; the callbacks that end
    // the dialog run inside that call.
    mInModalLoop = true;
    (void)exec();
    mInModalLoop = false;
}

void ProgressDialog::StopModalAndHide()
{
    // done() does not pass through reject(), so closing from here does not ask the controller to
    // cancel again.
    if (mInModalLoop)
        done(QDialog::Rejected);
    else
        hide();
}

bool ProgressDialog::IsVisible() const
{
    return isVisible();
}

void ProgressDialog::SetBarAnimating(bool animating)
{
    // A range of 0 to 0 is Qt's busy bar, animated by the style.
    if (animating)
        mBar->setRange(0, 0);
    else
        mBar->setRange(0, 1);
}

void ProgressDialog::SetCancelEnabled(bool enabled)
{
    mCancel->setEnabled(enabled);
}

void ProgressDialog::HideCancelButton()
{
    // The window loses the button's preferred height and keeps its top-left corner: with a button
    // of 24, a height of 160 becomes 136. A second call would take the height off again, down to
    // the layout's minimum.
    const int buttonHeight = mCancel->sizeHint().height();
    mCancel->hide();
    // The layout gives up the button's room at once: the resize is otherwise
    // held to the minimum that still counts it.
    layout()->activate();
    const QPoint origin = pos();
    resize(width(), height() - buttonHeight);
    move(origin);
}

void ProgressDialog::SetWindowTitle(const std::string& text)
{
    setWindowTitle(Text(text));
}

void ProgressDialog::SetTitle(const std::string& text)
{
    mTitle->setText(Text(text));
}

void ProgressDialog::SetMessage(const std::string& text)
{
    mMessage->setText(Text(text));
}

// QDialog::reject() is deliberately not reached, so the dialog stays open until the controller
// closes it. While Cancel is hidden or disabled, Escape and the window's close do nothing.
void ProgressDialog::reject()
{
    if (!mCancel->isVisible() || !mCancel->isEnabled())
        return;
    if (const std::shared_ptr<ProgressDialogController> controller = mController.lock())
        controller->cancel();
}
