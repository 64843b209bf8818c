#pragma once

// DialogSuppressionUtils: dialogs that carry a do-not-show-again box. The
// user's choice is a boolean in the GUI's user defaults under the dialog's
// key (true: suppressed; a missing key or false: shown). An alert that is
// shown gets the box; when it ends, a ticked box suppresses the dialog from
// then on, whichever button was chosen, and an unticked box never removes
// an earlier suppression. The reset forgets the fifteen keys of the list
// and nothing else.
//
// Buttons get Alt mnemonics from their first letters: every button except
// the translated "Cancel" and "OK" takes its first letter, unless an
// earlier button took it; on the first clash no button keeps a letter at
// all. Return and Escape keep the default and escape buttons.
//
// SuppressionAlertRunner runs one alert as a sheet or modally and answers
// through the caller's callback, also when the alert is skipped. Answers:
// a sheet gives 1000 + the index of the chosen button (1000 for the first,
// which is also what a suppressed sheet answers, at once); the modal form
// gives the codes of a default/alternate/other alert: 1 for the first
// button, 0 for the second, -1 for the third (1 when suppressed), as
// IDialogSuppression says.
//
// The shared instance is the GUI's IDialogSuppression once installed
// (Install). Main thread only. The shared instance keeps each runner alive
// until its alert has ended.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IAlertPresenter.h"
#include "IDialogSuppression.h"

class SuppressionAlertRunner;

class DialogSuppressionUtils : public IDialogSuppression
{
public:
    static constexpr int kAlertFirstButtonReturn = kSheetFirstButtonReturn;
    static constexpr int kAlertDefaultReturn = kModalDefaultReturn;
    static constexpr int kAlertAlternateReturn = kModalAlternateReturn;
    static constexpr int kAlertOtherReturn = kModalOtherReturn;

    typedef std::function<void(int returnCode, const std::any& userInfo)> FDidEnd;

    static DialogSuppressionUtils& sharedInstance();
    // Makes the shared instance the GUI's IDialogSuppression.
    static void Install();
    // Drops the shared instance and its installation (at shutdown); open
    // runners go with it.
    static void prepareToBeDeallocated();

    int RunSuppressionAlertModal(const SAlert& alert, const std::string& key) override
    {
        return runSuppressionAlertModal(alert, key);
    }
    void RunSuppressionAlert(const SAlert& alert, void* window, const std::string& key, FDone done) override;

    // The keys the reset forgets, in order.
    static const std::vector<std::string>& dialogKeysToSuppress();

    bool shouldSuppressDialogForKey(const std::string& key);
    void addSuppressionForKey(const std::string& key);
    void removeSuppressionForKey(const std::string& key);
    void resetAllDialogSuppression();

    // True when the dialog is to be shown: always without a key, else unless
    // suppressed; a shown alert gets its do-not-show-again box.
    bool showWarningDialog(SAlert* alert, const std::string* key);
    // With a key: suppresses when there is no alert or its box is ticked.
    void setSuppressionForDialog(const SAlert* alert, const std::string* key);
    void setupKeyEquivalentsForDialog(SAlert& alert);

    // A sheet on the window (IMainWindowContext's handle).
    void runSuppressionAlert(const SAlert& alert, void* window, const std::string& key, FDidEnd didEnd,
                             std::any userInfo);
    int runSuppressionAlertModal(const SAlert& alert, const std::string& key);

    void addAlertRunner(const std::shared_ptr<SuppressionAlertRunner>& runner);
    void removeAlertRunner(const SuppressionAlertRunner* runner);
    size_t GetAlertRunnerCount() const { return mAlertRunners.size(); }

private:
    std::vector<std::shared_ptr<SuppressionAlertRunner>> mAlertRunners;
};

class SuppressionAlertRunner : public std::enable_shared_from_this<SuppressionAlertRunner>
{
public:
    SuppressionAlertRunner(std::string suppressionKey, DialogSuppressionUtils::FDidEnd didEnd, std::any userInfo);

    const std::string& suppressionKey() const { return mSuppressionKey; }
    const std::any& userInfo() const { return mUserInfo; }

    void runAlert_modalForWindow(SAlert alert, void* window);
    int runAlertModal(SAlert alert);
    void alertDidEnd(const SAlert& alert, int returnCode);
    // Calls the callback when there is one.
    void invokeCallbackWithReturnCode(int returnCode);

private:
    std::string mSuppressionKey;
    DialogSuppressionUtils::FDidEnd mDidEnd;
    std::any mUserInfo;
};
