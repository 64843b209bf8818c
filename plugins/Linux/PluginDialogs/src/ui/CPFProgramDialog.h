#pragma once

// One dialog of the dialog program, made from its request: shown, it ends
// with finished(), after which CopyAnswer() gives the answer frame's
// dictionary. Messages the library sends while the dialog is open go to
// ApplyMessage.

#include <QDialog>
#include <memory>

#include "CPFDialogContext.h"
#include "CPFFirstResponderHook.h"
#include "CoreFoundationLite.h"

namespace CPF
{
class CPFProgramDialog : public QDialog
{
public:
    explicit CPFProgramDialog(CFDictionaryRef request);

    // The answer (the caller releases it).
    virtual CFDictionaryRef CopyAnswer() const = 0;
    // A message arriving while the dialog is open; unknown ones are ignored.
    // Every dialog comes to the front when asked.
    virtual void ApplyMessage(CFDictionaryRef message);

    // Whether the program puts the dialog on screen when it starts.
    virtual bool ShowsAtOnce() const { return true; }

    const CPFDialogContext& Context() const { return mContext; }
    // Null for a dialog without the hook.
    const CPFFirstResponderHook* FirstResponderHook() const { return mHook; }

protected:
    // Translates the dialog's widget tree from the table, as a form is loaded.
    void LocalizeForm();
    // Gives the dialog the first-responder hook of its family.
    void InstallFirstResponderHook(QWidget* focus, QComboBox* hiddenMenu, CPFFirstResponderHook::EWithoutHook without);

private:
    CPFDialogContext mContext;
    CPFFirstResponderHook* mHook = nullptr;
};

// The dialog a request names; null for a dialog the program does not know.
std::unique_ptr<CPFProgramDialog> CreateProgramDialog(CFDictionaryRef request);
}  // namespace CPF
