#include "CPFAskForOneStringDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFAskForOneStringDialog::CPFAskForOneStringDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    setObjectName("AskForOneString");
    setWindowTitle("[FONT_MANAGER]");
    QGridLayout* layout = new QGridLayout(this);
    QLabel* icon = new QLabel(this);
    icon->setObjectName("fontManagerIcon");
    QLabel* question = new QLabel("Please enter a name for the new set:", this);
    question->setObjectName("question");
    question->setWordWrap(true);
    QLabel* label = new QLabel("Name:", this);
    label->setObjectName("inputFieldLabel");
    mInput = new QLineEdit(this);
    mInput->setObjectName("inputField");
    QPushButton* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelButton");
    mOK = new QPushButton("OK", this);
    mOK->setObjectName("okButton");
    mOK->setDefault(true);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(question, 0, 1, 1, 2);
    layout->addWidget(label, 1, 1);
    layout->addWidget(mInput, 1, 2);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(mOK);
    layout->addLayout(buttons, 2, 0, 1, 3);
    LocalizeForm();
    setWindowTitle(Context().Filled(windowTitle()));
    question->setText(Context().Filled(question->text()));

    std::string iconPath;
    (void)FillInPlaceholders(Context().Placeholders(), nullptr, &iconPath, nullptr);
    QPixmap image;
    // A missing icon file shows no icon.
    if (!iconPath.empty() && image.load(QString::fromStdString(iconPath)))
        icon->setPixmap(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    CFTypeRef initial = ValueForKey(request, kAskInitialTextKey);
    if (initial != nullptr)
    {
        mInput->setText(QStringOf(initial));
        mInput->selectAll();
        mOK->setEnabled(!mInput->text().isEmpty());
    }
    connect(mInput, &QLineEdit::textEdited, this, [this](const QString& text) { mOK->setEnabled(!text.isEmpty()); });
    connect(mOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

CFDictionaryRef CPFAskForOneStringDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    const bool bOK = result() == 1;
    SetNumberForKey(answer, kAnswerButtonKey, bOK ? 1 : 0);
    if (bOK)
    {
        CFStringRef key = CreateString(kAskTextKey);
        CFStringRef text = CreateString(mInput->text().toStdString());
        CFDictionarySetValue(answer, key, text);
        CFRelease(text);
        CFRelease(key);
    }
    return answer;
}
}  // namespace CPF
