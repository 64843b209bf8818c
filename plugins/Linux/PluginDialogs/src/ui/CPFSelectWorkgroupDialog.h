#pragma once

// The library choice: a pop-up of the libraries by name, a separator before
// "All Workgroups"; OK answers the selected name, an empty one answers none.

#include <QComboBox>

#include "CPFProgramDialog.h"

namespace CPF
{
class CPFSelectWorkgroupDialog : public CPFProgramDialog
{
public:
    explicit CPFSelectWorkgroupDialog(CFDictionaryRef request);

    CFDictionaryRef CopyAnswer() const override;

private:
    QComboBox* mWorkgroups;
    QString mSelected;
};
}  // namespace CPF
