#include "CPFSelectWorkgroupDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFSelectWorkgroupDialog::CPFSelectWorkgroupDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    setObjectName("SelectWorkgroup");
    setWindowTitle("[FONT_MANAGER]");
    QVBoxLayout* layout = new QVBoxLayout(this);
    QLabel* message = new QLabel("Choose the library for [host app]:", this);
    message->setObjectName("userMessage");
    message->setWordWrap(true);
    layout->addWidget(message);
    mWorkgroups = new QComboBox(this);
    mWorkgroups->setObjectName("selectWorkgroupPopup");
    layout->addWidget(mWorkgroups);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    QPushButton* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelButton");
    QPushButton* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // The pop-up the first-responder hook is handed; never on screen.
    QComboBox* hiddenMenu = new QComboBox(this);
    hiddenMenu->setObjectName("hiddenMenu");
    hiddenMenu->hide();
    LocalizeForm();
    InstallFirstResponderHook(nullptr, hiddenMenu, CPFFirstResponderHook::kLeaveFocus);
    setWindowTitle(Context().Filled(windowTitle()));
    message->setText(Context().Filled(message->text()));

    CFTypeRef workgroups = ValueForKey(request, kSelectWorkgroupsKey);
    if (workgroups != nullptr && CFGetTypeID(workgroups) == CFArrayGetTypeID())
    {
        CFArrayRef list = static_cast<CFArrayRef>(workgroups);
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
        {
            CFTypeRef entry = CFArrayGetValueAtIndex(list, i);
            if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID())
                continue;
            const QString name = QStringOf(ValueForKey(static_cast<CFDictionaryRef>(entry), kSelectWorkgroupNameKey));
            // The hosts of this system have no translation of it: the key is the text.
            if (name == "All Workgroups")
                mWorkgroups->insertSeparator(mWorkgroups->count());
            mWorkgroups->addItem(name);
        }
        if (mWorkgroups->count() > 0)
            mWorkgroups->setCurrentIndex(0);
    }
    connect(ok, &QPushButton::clicked, this,
            [this]
            {
                if (!mWorkgroups->currentText().isEmpty())
                    mSelected = mWorkgroups->currentText();
                done(1);
            });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

CFDictionaryRef CPFSelectWorkgroupDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    const bool bChosen = result() == 1 && !mSelected.isEmpty();
    SetNumberForKey(answer, kAnswerButtonKey, bChosen ? 1 : 0);
    if (bChosen)
    {
        CFStringRef key = CreateString(kSelectWorkgroupNameKey);
        CFStringRef name = CreateString(mSelected.toStdString());
        CFDictionarySetValue(answer, key, name);
        CFRelease(name);
        CFRelease(key);
    }
    return answer;
}
}  // namespace CPF
