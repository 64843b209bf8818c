#pragma once

// The about box: the product, the host, the three versions and the
// copyright, with the product's icon when it has one.

#include "CPFProgramDialog.h"

namespace CPF
{
class CPFAboutBoxDialog : public CPFProgramDialog
{
public:
    explicit CPFAboutBoxDialog(CFDictionaryRef request);

    CFDictionaryRef CopyAnswer() const override;
};
}  // namespace CPF
