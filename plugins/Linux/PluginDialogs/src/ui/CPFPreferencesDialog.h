#pragma once

// The preferences dialog: four check boxes over a working copy of the
// family's domain (or its defaults). OK answers the edited copy, which the
// library writes as the domain; Cancel answers nothing to write. The
// Illustrator family hides the embedded-objects box, the Photoshop family
// that one and the close-on-document-close box, since those hosts have no
// such objects or events.

#include <QCheckBox>

#include "CPFProgramDialog.h"

namespace Ui
{
class Preferences;
}

namespace CPF
{
class CPFPreferencesDialog : public CPFProgramDialog
{
public:
    explicit CPFPreferencesDialog(CFDictionaryRef request);
    ~CPFPreferencesDialog() override;

    CFDictionaryRef CopyAnswer() const override;

private:
    struct SBox
    {
        QCheckBox* box;
        const char* key;
    };

    std::unique_ptr<Ui::Preferences> mForm;
    CFMutableDictionaryRef mWorkingCopy = nullptr;
    SBox mBoxes[4] = {};
};
}  // namespace CPF
