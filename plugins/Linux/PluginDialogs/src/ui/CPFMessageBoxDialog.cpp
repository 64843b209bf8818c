#include "CPFMessageBoxDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFMessageBoxDialog::CPFMessageBoxDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    setObjectName("MessageBox");
    QVBoxLayout* layout = new QVBoxLayout(this);
    QLabel* header = new QLabel(QStringOf(ValueForKey(request, kMessageBoxHeaderKey)), this);
    header->setObjectName("header");
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setWordWrap(true);
    QLabel* description = new QLabel(QStringOf(ValueForKey(request, kMessageBoxDescriptionKey)), this);
    description->setObjectName("description");
    description->setWordWrap(true);
    layout->addWidget(header);
    layout->addWidget(description);

    QHBoxLayout* row = new QHBoxLayout();
    row->addStretch();
    CFTypeRef buttons = ValueForKey(request, kMessageBoxButtonsKey);
    if (buttons != nullptr && CFGetTypeID(buttons) == CFArrayGetTypeID())
    {
        CFArrayRef texts = static_cast<CFArrayRef>(buttons);
        for (CFIndex i = 0; i < CFArrayGetCount(texts); ++i)
        {
            QPushButton* button = new QPushButton(QStringOf(CFArrayGetValueAtIndex(texts, i)), this);
            const int index = static_cast<int>(i);
            connect(button, &QPushButton::clicked, this, [this, index] { Press(index); });
            row->addWidget(button);
            mButtons.append(button);
        }
    }
    if (!mButtons.isEmpty())
        mButtons.front()->setDefault(true);
    layout->addLayout(row);
}

void CPFMessageBoxDialog::Press(int index)
{
    mPressed = index;
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void CPFMessageBoxDialog::reject()
{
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
