#pragma once

// FirstLaunchWizardWindow: the first-launch wizard in Qt: a dialog with the
// headline, a white, black-bordered container that shows one page at a
// time, and the three buttons the pages share; the six pages' widgets over
// their controllers (WizardPages.h). installMaker makes the flow's window
// maker build this dialog.
//
// Main thread only.

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

#include "FirstLaunchWizardWindowController.h"
#include "WizardPages.h"

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

class FirstLaunchWizardWindow : public QDialog
{
    Q_OBJECT

public:
    struct SHooks
    {
        FBridgeGetter bridge;                    // the main window's bridge when unset
        std::function<void()> fontCacheCleaner;  // the finished page's cleaner
        // The vault preferences' controls and their refresh, when the shell has them.
        std::function<QWidget*(QWidget* parent)> vaultControls;
        std::function<void()> refreshVaultDefaults;
    };

    // The flow's maker builds this window with its six pages.
    static void installMaker(SHooks hooks);

    explicit FirstLaunchWizardWindow(SHooks hooks, QWidget* parent = nullptr);
    ~FirstLaunchWizardWindow() override;

    // The flow over this window and its pages; the window lives as long as it.
    std::shared_ptr<FirstLaunchWizardWindowController> makeController();

    QLabel* headlineLabel() const { return mHeadline; }
    QFrame* controlView() const { return mControlView; }
    QPushButton* cancelButton() const { return mCancel; }
    QPushButton* backButton() const { return mBack; }
    QPushButton* continueButton() const { return mContinue; }
    // The page widget on show.
    QWidget* currentPageWidget() const;
    // The page widget of a page index.
    QWidget* pageWidget(size_t index) const;

    class View;

private:
    SHooks mHooks;
    QLabel* mHeadline = nullptr;
    QFrame* mControlView = nullptr;
    QVBoxLayout* mContainerLayout = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mBack = nullptr;
    QPushButton* mContinue = nullptr;
    std::vector<QWidget*> mPageWidgets;
    std::vector<std::shared_ptr<WizardViewController>> mPages;
    std::map<const WizardViewController*, QWidget*> mWidgetOfPage;
    std::weak_ptr<FirstLaunchWizardWindowController> mController;
    friend class View;
};
