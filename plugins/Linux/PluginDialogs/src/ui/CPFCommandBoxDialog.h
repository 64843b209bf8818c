#pragma once

// The command box from which a plug-in runs its commands: a library pop-up
// and the command buttons, each ending the box with its command's tag. The
// check-fonts and collect buttons follow "ButtonsEnabled"; the create-set
// button needs it too, and either the online state or a library of the
// user's own (IsLocalPersonal), since a set in a shared library is made on
// the server. The online state may change while the box is open.

#include <QComboBox>
#include <QPushButton>

#include "CPFProgramDialog.h"

namespace CPF
{
class CPFCommandBoxDialog : public CPFProgramDialog
{
public:
    // The tags of the commands.
    enum ECommand
    {
        kCommand_About = 2,
        kCommand_Preferences = 3,
        kCommand_CollectForOutput = 4,
        kCommand_CreateDocumentSet = 5,
        kCommand_CheckDocumentFonts = 6
    };

    explicit CPFCommandBoxDialog(CFDictionaryRef request);

    CFDictionaryRef CopyAnswer() const override;
    void ApplyMessage(CFDictionaryRef message) override;

    void SetIsOnline(bool bOnline);

private:
    void SetContent(CFDictionaryRef content);
    void UpdateCreateSetButton();

    QComboBox* mWorkgroups;
    QPushButton* mCheckDocFonts;
    QPushButton* mCollectForOutput;
    QPushButton* mCreateDocSet;
    bool mEnableButtons = false;
    bool mIsOnline = false;
    int mTag = -1;
};
}  // namespace CPF
