#pragma once

// The one-string question: a question, a field and OK, which is enabled
// exactly while the field holds text once the user has typed or an initial
// text was given.

#include "CPFProgramDialog.h"

namespace Ui
{
class AskForOneString;
}

namespace CPF
{
class CPFAskForOneStringDialog : public CPFProgramDialog
{
public:
    explicit CPFAskForOneStringDialog(CFDictionaryRef request);
    ~CPFAskForOneStringDialog() override;

    CFDictionaryRef CopyAnswer() const override;

private:
    std::unique_ptr<Ui::AskForOneString> mForm;
};
}  // namespace CPF
