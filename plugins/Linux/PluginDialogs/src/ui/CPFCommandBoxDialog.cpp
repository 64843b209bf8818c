/*
 * Fills the library pop-up from the request, decides which command buttons are enabled and reports
 * the command that was clicked. The constructor wires the signals before SetContent fills the
 * pop-up. UpdateCreateSetButton combines mEnableButtons, mIsOnline and the selected library, so it
 * has to run after a change to one of them; ApplyMessage gets there through SetIsOnline. A click
 * stores its tag in mTag and accepts, and CopyAnswer reads mTag and the pop-up.
 */
#include "CPFCommandBoxDialog.h"

#include <utility>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_CommandBox.h"

namespace CPF
{
namespace
{
// Qt::UserRole itself holds the library's id, as addItem stores its data there, so the flag takes
// the next role.
const int kIsLocalPersonalRole = Qt::UserRole + 1;
const int kAllWorkgroups = -2;

// Takes a CF boolean or a number, where anything but 0 is true; null and other types are false, so
// a missing flag reads as off.
bool BoolOf(CFTypeRef value)
{
    if (value == nullptr)
        return false;
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    SInt64 number = 0;
    return CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number) && number != 0;
}

// Writes number only on success, so the caller's preset value survives a missing or mistyped
// entry.
bool NumberOf(CFTypeRef value, int& number)
{
    SInt32 stored = 0;
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &stored))
        return false;
    number = stored;
    return true;
}
}  // namespace

CPFCommandBoxDialog::CPFCommandBoxDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    Ui::CommandBox form;
    form.setupUi(this);
    mWorkgroups = form.workgroupsPopup;
    mCheckDocFonts = form.checkDocFontsButton;
    mCollectForOutput = form.collectForOutputButton;
    mCreateDocSet = form.createDocSetButton;
    const std::pair<QPushButton*, int> commands[] = {
        {form.checkDocFontsButton, kCommand_CheckDocumentFonts},
        {form.collectForOutputButton, kCommand_CollectForOutput},
        {form.createDocSetButton, kCommand_CreateDocumentSet},
        {form.preferencesButton, kCommand_Preferences},
        {form.aboutButton, kCommand_About},
    };
    // The init-capture copies the tag: C++17 does not let a lambda capture a structured binding by
    // name, and the array is gone once the constructor returns.
    for (const auto& [button, tag] : commands)
        connect(button, &QPushButton::clicked, this,
                [this, tag = tag]
                {
                    // Stored before the box ends, for CopyAnswer to read; it stays -1 when the box
                    // is closed without a command.
                    mTag = tag;
                    accept();
                });
    LocalizeForm();
    setWindowTitle(Context().Filled(windowTitle()));
    form.aboutButton->setText(Context().Filled(form.aboutButton->text()));
    connect(mWorkgroups, &QComboBox::currentIndexChanged, this, [this] { UpdateCreateSetButton(); });

    CFTypeRef content = ValueForKey(request, kCommandBoxContentKey);
    // Null is fine for SetContent: lookups in it give null, so the pop-up is left alone and both
    // flags are off.
    SetContent(content != nullptr && CFGetTypeID(content) == CFDictionaryGetTypeID()
                   ? static_cast<CFDictionaryRef>(content)
                   : nullptr);
}

void CPFCommandBoxDialog::SetContent(CFDictionaryRef content)
{
    CFTypeRef workgroups = ValueForKey(content, "Workgroups");
    if (workgroups != nullptr && CFGetTypeID(workgroups) == CFArrayGetTypeID())
    {
        // Without the blocker, adding the first entry would change the current index and call
        // UpdateCreateSetButton before that entry's personal flag is stored. The call at the end
        // of this method makes up for the muted signals.
        const QSignalBlocker quiet(mWorkgroups);
        mWorkgroups->clear();
        CFArrayRef list = static_cast<CFArrayRef>(workgroups);
        for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
        {
            CFTypeRef entry = CFArrayGetValueAtIndex(list, i);
            if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID())
                continue;
            CFDictionaryRef workgroup = static_cast<CFDictionaryRef>(entry);
            CFTypeRef name = ValueForKey(workgroup, "WorkgroupName");
            CFTypeRef personal = ValueForKey(workgroup, "IsLocalPersonal");
            int id = 0;
            // A library without its name, id or kind is left out.
            if (name == nullptr || CFGetTypeID(name) != CFStringGetTypeID() || personal == nullptr ||
                !NumberOf(ValueForKey(workgroup, "WorkgroupID"), id))
                continue;
            // The separator is an item too, so pop-up indexes can differ from list indexes: after
            // two libraries it takes index 2 and this entry index 3. Hence count() - 1 and
            // findData below instead of i.
            if (id == kAllWorkgroups)
                mWorkgroups->insertSeparator(mWorkgroups->count());
            mWorkgroups->addItem(QStringOf(name), id);
            mWorkgroups->setItemData(mWorkgroups->count() - 1, BoolOf(personal), kIsLocalPersonalRole);
        }
        int current = 0;
        if (NumberOf(ValueForKey(content, "CurrentWorkgroupID"), current))
        {
            const int at = mWorkgroups->findData(current);
            if (at >= 0)
                mWorkgroups->setCurrentIndex(at);
        }
    }
    mEnableButtons = BoolOf(ValueForKey(content, "ButtonsEnabled"));
    mIsOnline = BoolOf(ValueForKey(content, "IsOnline"));
    mCheckDocFonts->setEnabled(mEnableButtons);
    mCollectForOutput->setEnabled(mEnableButtons);
    UpdateCreateSetButton();
}

void CPFCommandBoxDialog::UpdateCreateSetButton()
{
    const bool bPersonal = mWorkgroups->currentIndex() >= 0 && mWorkgroups->currentData(kIsLocalPersonalRole).toBool();
    // With the buttons enabled but the box offline, a shared library gives true && (false ||
    // false), so the button is off, while a personal one turns it on. No selection counts as not
    // personal.
    mCreateDocSet->setEnabled(mEnableButtons && (mIsOnline || bPersonal));
}

void CPFCommandBoxDialog::SetIsOnline(bool bOnline)
{
    mIsOnline = bOnline;
    UpdateCreateSetButton();
}

void CPFCommandBoxDialog::ApplyMessage(CFDictionaryRef message)
{
    // A message without the flag sets the box offline, since BoolOf reads null as false.
    if (StdString(ValueForKey(message, kRequestDialogKey)) == kMessageSetIsOnline)
        SetIsOnline(BoolOf(ValueForKey(message, kMessageIsOnlineKey)));
    else
        CPFProgramDialog::ApplyMessage(message);
}

CFDictionaryRef CPFCommandBoxDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    SetNumberForKey(answer, kAnswerButtonKey, mTag);
    if (mWorkgroups->currentIndex() >= 0)
        SetNumberForKey(answer, kCommandBoxWorkgroupIDKey, mWorkgroups->currentData().toInt());
    return answer;
}
}  // namespace CPF
