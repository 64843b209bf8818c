#pragma once

// The resolve-fonts dialog: for each document font whose exact face the
// library cannot identify, the user picks one of its possible replacements
// or skips it. Next stores the selected candidate and moves on (Done on the
// last font ends the dialog keeping every choice); Skip clears the font's
// choice and moves on; Cancel, Escape and closing the window clear every
// choice. A font without candidates keeps Next enabled so that it can be
// stepped past.

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

#include "CPFProgramDialog.h"

namespace CPF
{
enum EIdentificationVersion
{
    kIdentification_1_0,
    kIdentification_1_1
};

// Version 1.0 data is shown for a record without a 1.2 checksum whose
// outline size, or else kerning checksum, is given and not "0".
EIdentificationVersion IdentificationVersion(CFDictionaryRef problemFont);

// Where a candidate lies: "Vault", "Google", "Typekit" or its path.
QString FontLocationText(CFDictionaryRef candidate);

class CPFResolveFontsDialog : public CPFProgramDialog
{
public:
    explicit CPFResolveFontsDialog(CFDictionaryRef request);
    ~CPFResolveFontsDialog() override;

    CFDictionaryRef CopyAnswer() const override;
    void reject() override;

    int Current() const { return mCurrent; }
    const std::vector<int>& Matches() const { return mMatches; }

private:
    void Next(bool bStore);
    void Previous();
    void Cancel();
    void UpdateWindow();
    void FillCandidates();
    CFArrayRef Candidates(int font) const;

    std::vector<CFDictionaryRef> mFonts;
    std::vector<int> mMatches;
    int mCurrent = 0;

    QLabel* mHeader;
    QLabel* mChecksumTitle;
    QLabel* mChecksumValue;
    QLabel* mOutlineSizeTitle;
    QLabel* mOutlineSizeValue;
    QLabel* mLocationTitle;
    QLabel* mLocationValue;
    QLabel* mPostScriptName;
    QTableWidget* mTable;
    QPushButton* mSkip;
    QPushButton* mPrevious;
    QPushButton* mNext;
    QPushButton* mCancel;
};
}  // namespace CPF
