/*
 * Builds a message box from its request and answers with the index of the button that ended it.
 * Each entry of the button array becomes a push button bound to Press, which records its index in
 * mPressed; reject supplies an index when none was recorded. CopyAnswer reads mPressed, so it is
 * meant to follow the end of the dialog.
 */
#include "CPFMessageBoxDialog.h"

#include <QPushButton>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_MessageBox.h"

namespace CPF
{
CPFMessageBoxDialog::CPFMessageBoxDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    Ui::MessageBox form;
    form.setupUi(this);
    form.header->setText(QStringOf(ValueForKey(request, kMessageBoxHeaderKey)));
    form.description->setText(QStringOf(ValueForKey(request, kMessageBoxDescriptionKey)));
    CFTypeRef buttons = ValueForKey(request, kMessageBoxButtonsKey);
    if (buttons != nullptr && CFGetTypeID(buttons) == CFArrayGetTypeID())
    {
        CFArrayRef texts = static_cast<CFArrayRef>(buttons);
        for (CFIndex i = 0; i < CFArrayGetCount(texts); ++i)
        {
            QPushButton* button = new QPushButton(QStringOf(CFArrayGetValueAtIndex(texts, i)), this);
            const int index = static_cast<int>(i);
            connect(button, &QPushButton::clicked, this, [this, index] { Press(index); });
            form.buttons->addWidget(button);
            mButtons.append(button);
        }
    }
    if (!mButtons.isEmpty())
        mButtons.front()->setDefault(true);
}

void CPFMessageBoxDialog::Press(int index)
{
    mPressed = index;
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void CPFMessageBoxDialog::reject()
{
    // An index already recorded is kept. Of three buttons the last gives 2; without buttons 0 - 1
    // leaves -1, and CopyAnswer then omits the key.
    if (mPressed < 0)
        mPressed = static_cast<int>(mButtons.size()) - 1;
    QDialog::reject();
}

CFDictionaryRef CPFMessageBoxDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    if (mPressed >= 0)
        SetNumberForKey(answer, kAnswerButtonKey, mPressed);
    return answer;
}
}  // namespace CPF
