#pragma once

// IAlertPresenter: shows the GUI's alerts, always on the main thread. A
// modal alert blocks its caller until the user answers (the main loop turns
// inside it); a sheet is modal for its window only and returns at once,
// answering through its completion on the main thread. Answers are the index
// of the chosen button, 0 for the first.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GSharedService.h"

struct SAlert
{
    enum EStyle
    {
        kStyle_Warning,
        kStyle_Informational,
        kStyle_Critical
    };
    EStyle style = kStyle_Warning;
    std::string messageText;
    std::string informativeText;
    // In order; an alert without buttons gets one "OK" button. An "&" marks
    // the next letter as the button's Alt mnemonic ("&&" is an "&").
    std::vector<std::string> buttons;
    // When set, Return chooses no button (none is the default).
    bool noDefaultButton = false;
    // The button Escape (and closing the alert) chooses; -1: the localized
    // "Cancel" button, else the last.
    int escapeButton = -1;
    // When set, the alert shows a do-not-show-again box, ticked when this
    // holds true, and the presenter stores the box's state here when the
    // alert ends.
    std::shared_ptr<bool> suppressionButton;
    // A sheet that only tells: it neither blocks its window nor takes the
    // window's focus, so the window's keys keep working while it shows.
    bool leavesWindowWorking = false;
};

class IAlertPresenter
{
public:
    typedef std::function<void(int)> FDone;
    virtual ~IAlertPresenter() = default;

    virtual int RunModal(const SAlert& alert) = 0;
    // window: the main window's handle (IMainWindowContext::GetWindow).
    virtual void BeginSheet(const SAlert& alert, void* window, FDone done) = 0;
};

class GAlertPresenter : public GSharedService<IAlertPresenter>
{
};
