#pragma once

// StandalonePreferencesWindow: the preferences window, one per process,
// made on first show. A toolbar switches a stack of two panes, the window
// resized to the pane shown: General (GeneralPreferencesPane) and
// Activation, which holds the vault controls made by the shell's maker and
// the default activation of a click ("defaultFontActivation": permanent,
// else temporary). Texts are translated when the window is built, then
// the vault controls show their settings.
//
// Main thread only.

#include <QDialog>

#include <functional>
#include <memory>

#include "LocalizeNibs.h"

class QAction;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class GeneralPreferencesPane;
class VaultPreferencesView;

class StandalonePreferencesWindow : public QDialog
{
    Q_OBJECT

public:
    static const char* const kGeneralLabel;     // "General"
    static const char* const kActivationLabel;  // "Activation"

    // The panes' maker, so the shell and tests decide where the libraries
    // and the desktop entries come from.
    typedef std::function<GeneralPreferencesPane*(QWidget* parent)> FGeneralPaneMaker;
    static void setGeneralPaneMaker(FGeneralPaneMaker maker);
    // The vault controls' maker, so the shell hands in the agent bridge's
    // operations; without one the pane has no vault controls.
    typedef std::function<VaultPreferencesView*(QWidget* parent)> FVaultControlsMaker;
    static void setVaultControlsMaker(FVaultControlsMaker maker);
    // Shown on first use; null before.
    static StandalonePreferencesWindow* sharedInstance();
    static StandalonePreferencesWindow* showSharedWindow();
    static void prepareToBeDeallocated();

    explicit StandalonePreferencesWindow(QWidget* parent = nullptr);
    ~StandalonePreferencesWindow() override;

    GeneralPreferencesPane* generalPane() const { return mGeneral; }
    QWidget* activationPane() const { return mActivation; }
    QToolBar* toolbar() const { return mToolbar; }
    // Shows the pane of that index (0 general, 1 activation).
    void selectPane(int index);
    int selectedPane() const;
    // The vault preferences' controls, placed at the top of the activation pane.
    void setVaultControls(QWidget* controls);
    // The maker's controls; null without a maker.
    VaultPreferencesView* vaultControls() const { return mVault; }
    QRadioButton* permanentActivationButton() const { return mPermanent; }
    QRadioButton* temporaryActivationButton() const { return mTemporary; }

private:
    GeneralPreferencesPane* mGeneral = nullptr;
    QWidget* mActivation = nullptr;
    QVBoxLayout* mActivationLayout = nullptr;
    VaultPreferencesView* mVault = nullptr;
    QStackedWidget* mStack = nullptr;
    QToolBar* mToolbar = nullptr;
    QRadioButton* mPermanent = nullptr;
    QRadioButton* mTemporary = nullptr;
};
