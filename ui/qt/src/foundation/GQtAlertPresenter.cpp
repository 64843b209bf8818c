/*
 * Builds a QMessageBox from an SAlert and turns its closing into a button index. MakeBox serves
 * both ways of showing it: RunModal blocks in a nested event loop and returns the index, while
 * BeginSheet returns at once and passes the index to its callback when the box finishes. What is
 * needed to work out the answer travels on the box itself, in the buttons' object names and a
 * dynamic property, so AnswerOf needs nothing but the box.
 */
#include "GQtAlertPresenter.h"

#include <memory>

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "GLocalizedStrings.h"

namespace
{
// Dynamic property in which MakeBox leaves the escape button's index for AnswerOf, which no longer
// has the alert at hand.
const char* const kEscapeIndexProperty = "alertEscapeButton";

// Escape must not choose a button that acts (a learn-more page, a panel)
// when the alert has a Cancel.
int EscapeIndex(const SAlert& alert, const std::vector<std::string>& buttons)
{
    const int count = static_cast<int>(buttons.size());
    // A negative index or one past the last button counts as "none named" and falls through to the
    // search for Cancel.
    if (alert.escapeButton >= 0 && alert.escapeButton < count)
        return alert.escapeButton;
    const QString cancel = QString::fromStdString(GLocalizedStrings::Get("Cancel")).remove('&');
    for (int i = 0; i < count; ++i)
    {
        QString title = QString::fromStdString(buttons[static_cast<size_t>(i)]);
        // Compares the title as the user sees it, without mnemonic marks. A doubled ampersand
        // stands for a real one, so it is parked as a null character before the single ones are
        // removed: "&Cancel" becomes "Cancel" and "A && B" becomes "A & B". Removing the single
        // marks first would lose both.
        title.replace("&&", QString(QChar(0))).remove('&').replace(QChar(0), "&");
        if (title == cancel)
            return i;
    }
    // MakeBox fills an empty button list before it calls this, so the result is a valid index; a
    // lone OK gives 0.
    return count - 1;
}
}  // namespace

QMessageBox* GQtAlertPresenter::MakeBox(const SAlert& alert, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName("alert");
    switch (alert.style)
    {
        case SAlert::kStyle_Critical:
            box->setIcon(QMessageBox::Critical);
            break;
        case SAlert::kStyle_Informational:
            box->setIcon(QMessageBox::Information);
            break;
        case SAlert::kStyle_Warning:
            box->setIcon(QMessageBox::Warning);
            break;
    }
    box->setText(QString::fromStdString(alert.messageText));
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<std::string> buttons = alert.buttons;
    // Without a button there would be nothing to answer with, so an alert that names none gets OK
    // as button 0.
    if (buttons.empty())
        buttons.push_back(GLocalizedStrings::Get("OK"));
    const int escape = EscapeIndex(alert, buttons);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // The button box makes its first accepting button the default when
        // it is shown, so an alert without one has no accepting button.
        const QMessageBox::ButtonRole role = i != 0                  ? QMessageBox::RejectRole
                                             : alert.noDefaultButton ? QMessageBox::ActionRole
                                                                     : QMessageBox::AcceptRole;
        QPushButton* button = box->addButton(QString::fromStdString(buttons[i]), role);
        // The number in the name is the button's index in the alert; AnswerOf reads it back, so
        // the prefix must stay the same in both places.
        button->setObjectName(QString("alertButton%1").arg(i));
        if (i == 0 && !alert.noDefaultButton)
            box->setDefaultButton(button);
        // Push buttons in a dialog are auto-default, so Return could still press one even though
        // none was made the default.
        if (alert.noDefaultButton)
            button->setAutoDefault(false);
        if (static_cast<int>(i) == escape)
            box->setEscapeButton(button);
    }
    box->setProperty(kEscapeIndexProperty, escape);
    if (alert.suppressionButton)
    {
        auto* check = new QCheckBox(QString::fromStdString(GLocalizedStrings::Get("Do not show this message again")));
        check->setObjectName("suppressionButton");
        check->setChecked(*alert.suppressionButton);
        box->setCheckBox(check);
        // The state reaches the caller before the answer does.
        const std::shared_ptr<bool> state = alert.suppressionButton;
        // Qt calls slots in the order they were connected. This one is connected while the box is
        // built, before BeginSheet adds its own, so the callback already finds the new state. The
        // captured shared pointer keeps the bool alive until then, even if the alert is gone.
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, state](int) { *state = box->checkBox()->isChecked(); });
    }
    return box;
}

// Finds the clicked button among the box's buttons and reads the index from its name:
// "alertButton2" loses its 11-letter prefix and gives 2. The position in the list is not used
// because Qt groups buttons by role there. With no clicked button the loop finds no match and the
// stored escape index is the answer.
int GQtAlertPresenter::AnswerOf(QMessageBox& box)
{
    const QList<QAbstractButton*> buttons = box.buttons();
    QAbstractButton* clicked = box.clickedButton();
    for (const QAbstractButton* button : buttons)
        if (button == clicked)
            return button->objectName().mid(QString("alertButton").size()).toInt();
    bool known = false;
    const int escape = box.property(kEscapeIndexProperty).toInt(&known);
    // A box without the property was not made by MakeBox; its last button then stands for Escape.
    return known ? escape : static_cast<int>(buttons.size()) - 1;
}

int GQtAlertPresenter::RunModal(const SAlert& alert)
{
    // The box has no parent to delete it, so it is owned here; it must outlive exec() because
    // AnswerOf still reads it.
    std::unique_ptr<QMessageBox> box(MakeBox(alert, nullptr));
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    return AnswerOf(*box);
}

void GQtAlertPresenter::BeginSheet(const SAlert& alert, void* window, FDone done)
{
    // The window must have become a void pointer from a QWidget*. QWidget has more than one base
    // class, and a cast from void* cannot adjust an address taken from another one.
    QMessageBox* box = MakeBox(alert, static_cast<QWidget*>(window));
    // The box frees itself once closed. Qt defers that deletion, so the box is still there when
    // the finished handler asks for its answer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, done](int)
                     {
                         if (done)
                             done(AnswerOf(*box));
                     });
    if (alert.leavesWindowWorking)
    {
        // Said outright: a message box on a window is not non-modal by itself.
        box->setWindowModality(Qt::NonModal);
        // The window stays usable, so the alert must not take the keyboard focus from it as it
        // appears.
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->show();
        return;
    }
    box->setWindowModality(Qt::WindowModal);
    // Unlike exec(), open() does not wait; the handler above has its own copy of the callback,
    // which may run long after this method has returned.
    box->open();
}
