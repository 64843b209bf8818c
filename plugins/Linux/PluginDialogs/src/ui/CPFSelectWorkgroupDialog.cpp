/*
 * Fills a pop-up with the names from the request's array of library records and answers the one
 * the user confirms. The constructor sets up and localizes the form, adds the entries and connects
 * the buttons; OK copies the current text into mSelected before done(1), Cancel ends with 0.
 * CopyAnswer reports button 1 and the name when the result is 1 and mSelected is not empty.
 */
#include "CPFSelectWorkgroupDialog.h"

#include <QPushButton>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_SelectWorkgroup.h"

namespace CPF
{
CPFSelectWorkgroupDialog::CPFSelectWorkgroupDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    // The form object merely holds pointers; the widgets belong to this dialog, so mWorkgroups
    // stays valid after the constructor returns.
    Ui::SelectWorkgroup form;
    form.setupUi(this);
    mWorkgroups = form.selectWorkgroupPopup;
    LocalizeForm();
    // The hidden menu is the form's pop-up that is never on screen.
    InstallFirstResponderHook(nullptr, form.hiddenMenu, CPFFirstResponderHook::kLeaveFocus);
    // Filled works on the texts the form holds by now, so this follows setupUi and LocalizeForm.
    setWindowTitle(Context().Filled(windowTitle()));
    form.userMessage->setText(Context().Filled(form.userMessage->text()));

    CFTypeRef workgroups = ValueForKey(request, kSelectWorkgroupsKey);
    if (workgroups != nullptr && CFGetTypeID(workgroups) == CFArrayGetTypeID())
    {
        CFArrayRef list = static_cast<CFArrayRef>(workgroups);
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
        {
            CFTypeRef entry = CFArrayGetValueAtIndex(list, i);
            // An entry that is no dictionary costs its own row and nothing else.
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
    connect(form.okButton, &QPushButton::clicked, this,
            [this]
            {
                // With an empty pop-up mSelected stays empty, and CopyAnswer reports button 0
                // although the dialog ended with 1.
                if (!mWorkgroups->currentText().isEmpty())
                    mSelected = mWorkgroups->currentText();
                done(1);
            });
    connect(form.cancelButton, &QPushButton::clicked, this, [this] { done(0); });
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
