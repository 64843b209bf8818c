#pragma once

// The message box: a header, a description and the buttons the request
// gives, in its order. The first is the default; Escape and closing the
// window press the last, so a box dismissed without a choice answers as
// its most cautious button.

#include <QList>

#include "CPFProgramDialog.h"

class QPushButton;

namespace CPF
{
class CPFMessageBoxDialog : public CPFProgramDialog
{
public:
    explicit CPFMessageBoxDialog(CFDictionaryRef request);

    CFDictionaryRef CopyAnswer() const override;
    void reject() override;

    const QList<QPushButton*>& Buttons() const { return mButtons; }

private:
    void Press(int index);

    QList<QPushButton*> mButtons;
    int mPressed = -1;
};
}  // namespace CPF
