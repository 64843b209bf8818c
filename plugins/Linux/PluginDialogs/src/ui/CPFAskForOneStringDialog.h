#pragma once

// The one-string question: a question, a field and OK, which is enabled
// exactly while the field holds text once the user has typed or an initial
// text was given.

#include <QLineEdit>
#include <QPushButton>

#include "CPFProgramDialog.h"

namespace CPF
{
class CPFAskForOneStringDialog : public CPFProgramDialog
{
public:
    explicit CPFAskForOneStringDialog(CFDictionaryRef request);

    CFDictionaryRef CopyAnswer() const override;

private:
    QLineEdit* mInput;
    QPushButton* mOK;
};
}  // namespace CPF
