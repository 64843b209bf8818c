#pragma once

// VaultPreferencesView: the vault preferences' controls in Qt: the vault's
// path with New…, Select… and Default, how added fonts are stored (copied
// into the vault or left in place) and Stop, which ends the agent with the
// application. It owns its VaultPreferenceController, whose alerts and
// panels go on this view's window; the caller shows the settings with
// controller().refreshDefaults() once the texts are localised.
//
// Main thread only.

#include <QWidget>

#include <memory>

#include "VaultPreferenceController.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class VaultPreferencesView : public QWidget
{
public:
    VaultPreferencesView(std::shared_ptr<IVaultOperations> operations, std::shared_ptr<IVaultPanels> panels,
                         QWidget* parent = nullptr);
    ~VaultPreferencesView() override;

    VaultPreferenceController& controller() { return *mController; }

    QLineEdit* vaultPathField() const { return mPath; }
    QPushButton* newButton() const { return mNew; }
    QPushButton* selectButton() const { return mSelect; }
    QPushButton* defaultButton() const { return mDefault; }
    QPushButton* stopButton() const { return mStop; }
    QRadioButton* copyIntoVaultButton() const { return mCopy; }
    QRadioButton* leaveInPlaceButton() const { return mLeave; }

private:
    class SControls;

    QLineEdit* mPath = nullptr;
    QPushButton* mNew = nullptr;
    QPushButton* mSelect = nullptr;
    QPushButton* mDefault = nullptr;
    QPushButton* mStop = nullptr;
    QRadioButton* mCopy = nullptr;
    QRadioButton* mLeave = nullptr;
    std::shared_ptr<SControls> mControls;
    std::unique_ptr<VaultPreferenceController> mController;
};
