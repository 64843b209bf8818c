/*
 * Asks one question with a text field and reports the text entered. The constructor localises the
 * form, fills its placeholders and wires OK and Cancel to done(1) and done(0). CopyAnswer later
 * reads that result and the field, so mForm has to live as long as the dialog.
 */
#include "CPFAskForOneStringDialog.h"

#include <QPixmap>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_AskForOneString.h"

namespace CPF
{
CPFAskForOneStringDialog::CPFAskForOneStringDialog(CFDictionaryRef request)
    : CPFProgramDialog(request), mForm(std::make_unique<Ui::AskForOneString>())
{
    mForm->setupUi(this);
    LocalizeForm();
    setWindowTitle(Context().Filled(windowTitle()));
    mForm->question->setText(Context().Filled(mForm->question->text()));

    std::string iconPath;
    (void)FillInPlaceholders(Context().Placeholders(), nullptr, &iconPath, nullptr);
    QPixmap image;
    // A missing icon file shows no icon.
    if (!iconPath.empty() && image.load(QString::fromStdString(iconPath)))
        mForm->fontManagerIcon->setPixmap(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    CFTypeRef initial = ValueForKey(request, kAskInitialTextKey);
    if (initial != nullptr)
    {
        mForm->inputField->setText(QStringOf(initial));
        mForm->inputField->selectAll();
        // setText does not emit textEdited, so the button is set by hand here; an initial value
        // that is not a string shows as empty text and disables OK.
        mForm->okButton->setEnabled(!mForm->inputField->text().isEmpty());
    }
    connect(mForm->inputField, &QLineEdit::textEdited, this,
            [this](const QString& text) { mForm->okButton->setEnabled(!text.isEmpty()); });
    connect(mForm->okButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(mForm->cancelButton, &QPushButton::clicked, this, [this] { done(0); });
}

// Defined here, where ui_AskForOneString.h makes the form type complete; the unique_ptr could not
// delete the type that the header merely declares.
CPFAskForOneStringDialog::~CPFAskForOneStringDialog() = default;

CFDictionaryRef CPFAskForOneStringDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    const bool bOK = result() == 1;
    SetNumberForKey(answer, kAnswerButtonKey, bOK ? 1 : 0);
    // After Cancel the answer holds button 0 and no text, even if something was typed.
    if (bOK)
    {
        CFStringRef key = CreateString(kAskTextKey);
        CFStringRef text = CreateString(mForm->inputField->text().toStdString());
        CFDictionarySetValue(answer, key, text);
        CFRelease(text);
        CFRelease(key);
    }
    return answer;
}
}  // namespace CPF
