#pragma once

// The two lists of fonts a document cannot have: the restricted fonts (which
// may not be activated) and the missing fonts. Each lists the records'
// PostScript names and closes with its button's tag.

#include <QTableWidget>

#include "CPFProgramDialog.h"

namespace CPF
{
class CPFFontListDialog : public CPFProgramDialog
{
public:
    enum EList
    {
        kRestrictedFonts,
        kMissingFonts
    };

    CPFFontListDialog(CFDictionaryRef request, EList list);

    CFDictionaryRef CopyAnswer() const override;

    QTableWidget* Table() const { return mTable; }

private:
    QTableWidget* mTable;
    int mTag = 0;
};
}  // namespace CPF
