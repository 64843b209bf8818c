#pragma once

// IDialogSuppression: alerts with a do-not-show-again box. A dialog's key
// names the stored choice; once the user has ticked the box for a key, its
// alert is no longer shown and answers as if its first button was chosen.
//
// The two forms answer in different codes, those the callers test:
// - RunSuppressionAlertModal (application-modal, blocks the caller; main
//   thread): 1 for the first (default) button, 0 for the second
//   (alternate), -1 for the third; a suppressed dialog answers 1 unshown.
// - RunSuppressionAlert (a sheet on the window, returns at once): done gets
//   1000 for the first button, 1001 for the second and so on, on the main
//   thread; a suppressed dialog calls done at once with 1000.
//
// The application shell installs the store of choices. Until one is
// installed, Get() answers a stand-in that shows every alert through the
// alert presenter (no box, nothing remembered); without a presenter either,
// every alert answers its first button.

#include <functional>
#include <memory>
#include <string>

#include "GSharedService.h"
#include "IAlertPresenter.h"

class IDialogSuppression
{
public:
    typedef std::function<void(int)> FDone;

    static constexpr int kModalDefaultReturn = 1;
    static constexpr int kModalAlternateReturn = 0;
    static constexpr int kModalOtherReturn = -1;
    static constexpr int kSheetFirstButtonReturn = 1000;

    virtual ~IDialogSuppression() = default;

    virtual int RunSuppressionAlertModal(const SAlert& alert, const std::string& key) = 0;
    // window: the main window's handle (IMainWindowContext::GetWindow).
    virtual void RunSuppressionAlert(const SAlert& alert, void* window, const std::string& key, FDone done) = 0;
};

class GDialogSuppression : public GSharedService<IDialogSuppression>
{
public:
    // The installed store, else the stand-in that shows every alert.
    static std::shared_ptr<IDialogSuppression> Get();
};
