/*
 * Holds what the dialogs have in common and creates the right one for a request. The constructor
 * builds the context from the request, and derived constructors use it through LocalizeForm and
 * InstallFirstResponderHook once their widgets exist. CreateProgramDialog picks the class by the
 * dialog name in the request; later messages carry their kind under the same key and go to
 * ApplyMessage.
 */
#include "CPFProgramDialog.h"

#include "CPFAboutBoxDialog.h"
#include "CPFAskForOneStringDialog.h"
#include "CPFCommandBoxDialog.h"
#include "CPFDialogRequests.h"
#include "CPFFontListDialog.h"
#include "CPFLocalizeWidgets.h"
#include "CPFMessageBoxDialog.h"
#include "CPFPreferencesDialog.h"
#include "CPFProgressDialog.h"
#include "CPFPropertyListFile.h"
#include "CPFResolveFontsDialog.h"
#include "CPFSaveFolderDialog.h"
#include "CPFSelectWorkgroupDialog.h"

namespace CPF
{
CPFProgramDialog::CPFProgramDialog(CFDictionaryRef request) : mContext(request) {}

void CPFProgramDialog::ApplyMessage(CFDictionaryRef message)
{
    // An override that handles further kinds has to pass the rest on to this method, as
    // CPFProgressDialog does, or its window no longer comes to the front on request.
    if (StdString(ValueForKey(message, kRequestDialogKey)) == kMessageBringToFront)
    {
        raise();
        activateWindow();
    }
}

void CPFProgramDialog::LocalizeForm()
{
    // Call it after setupUi, when there are widgets to walk, and before data is put into labels or
    // fields, which would otherwise be looked up too. The dialog is the root, so its window title
    // is translated as well.
    LocalizeObjectTree(this, [this](const QString& text) { return mContext.Translate(text); });
}

void CPFProgramDialog::InstallFirstResponderHook(QWidget* focus, QComboBox* hiddenMenu,
                                                 CPFFirstResponderHook::EWithoutHook without)
{
    // Until this runs mHook is null, which is how FirstResponderHook() reports a dialog without
    // one.
    mHook =
        new CPFFirstResponderHook(this, mContext.Placeholders().family, SPrefixCursorArgs{focus, hiddenMenu}, without);
}

// The name must match exactly, and a name without a branch here gives null, so the caller has to
// test the result. The restricted and missing fonts share one class and differ in the list passed
// to it.
std::unique_ptr<CPFProgramDialog> CreateProgramDialog(CFDictionaryRef request)
{
    const std::string dialog = StdString(ValueForKey(request, kRequestDialogKey));
    if (dialog == kDialogMessageBox)
        return std::make_unique<CPFMessageBoxDialog>(request);
    if (dialog == kDialogPreferences)
        return std::make_unique<CPFPreferencesDialog>(request);
    if (dialog == kDialogResolveFonts)
        return std::make_unique<CPFResolveFontsDialog>(request);
    if (dialog == kDialogRestrictedFonts)
        return std::make_unique<CPFFontListDialog>(request, CPFFontListDialog::kRestrictedFonts);
    if (dialog == kDialogCommandBox)
        return std::make_unique<CPFCommandBoxDialog>(request);
    if (dialog == kDialogAskForOneString)
        return std::make_unique<CPFAskForOneStringDialog>(request);
    if (dialog == kDialogSelectWorkgroup)
        return std::make_unique<CPFSelectWorkgroupDialog>(request);
    if (dialog == kDialogAboutBox)
        return std::make_unique<CPFAboutBoxDialog>(request);
    if (dialog == kDialogProgress)
        return std::make_unique<CPFProgressDialog>(request);
    if (dialog == kDialogMissingFonts)
        return std::make_unique<CPFFontListDialog>(request, CPFFontListDialog::kMissingFonts);
    if (dialog == kDialogSaveFolder)
        return std::make_unique<CPFSaveFolderDialog>(request);
    return nullptr;
}
}  // namespace CPF
