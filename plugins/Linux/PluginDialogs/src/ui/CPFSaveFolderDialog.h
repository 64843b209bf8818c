#pragma once

// The save panel that asks where a new folder goes: the request's title and
// message above a file chooser in save mode, its name field holding the
// suggested name. Save answers the full path of the folder to be made;
// Cancel or a closed window answers no path.

#include "CPFProgramDialog.h"

class QFileDialog;

namespace CPF
{
class CPFSaveFolderDialog : public CPFProgramDialog
{
public:
    explicit CPFSaveFolderDialog(CFDictionaryRef request);

    CFDictionaryRef CopyAnswer() const override;

    QFileDialog* Chooser() const { return mChooser; }

private:
    QFileDialog* mChooser = nullptr;
    QString mChosen;
};
}  // namespace CPF
