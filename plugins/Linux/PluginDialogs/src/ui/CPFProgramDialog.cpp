#include "CPFProgramDialog.h"

#include "CPFDialogRequests.h"
#include "CPFLocalizeWidgets.h"
#include "CPFMessageBoxDialog.h"
#include "CPFPreferencesDialog.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFProgramDialog::CPFProgramDialog(CFDictionaryRef request) : mContext(request) {}

void CPFProgramDialog::LocalizeForm()
{
    LocalizeObjectTree(this, [this](const QString& text) { return mContext.Translate(text); });
}

std::unique_ptr<CPFProgramDialog> CreateProgramDialog(CFDictionaryRef request)
{
    const std::string dialog = StdString(ValueForKey(request, kRequestDialogKey));
    if (dialog == kDialogMessageBox)
        return std::make_unique<CPFMessageBoxDialog>(request);
    if (dialog == kDialogPreferences)
        return std::make_unique<CPFPreferencesDialog>(request);
    return nullptr;
}
}  // namespace CPF
