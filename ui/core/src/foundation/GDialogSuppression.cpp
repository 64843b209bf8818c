/*
 * Hands out the dialog suppression service: the one installed in GSharedService, or else a single
 * fallback that shows every alert and ignores the key it is given. The fallback looks the
 * presenter up on each call, and without one it answers as if the first button had been chosen.
 */
#include "IDialogSuppression.h"

namespace
{
// Shows every alert; nothing is remembered.
class GShowEveryAlert : public IDialogSuppression
{
public:
    int RunSuppressionAlertModal(const SAlert& alert, const std::string&) override
    {
        const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
        if (!presenter)
            return kModalDefaultReturn;
        // Button indexes 0, 1, 2 become the modal codes 1, 0, -1.
        return kModalDefaultReturn - presenter->RunModal(alert);
    }

    void RunSuppressionAlert(const SAlert& alert, void* window, const std::string&, FDone done) override
    {
        const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
        if (!presenter)
        {
            if (done)
                done(kSheetFirstButtonReturn);
            return;
        }
        // The lambda keeps its own copy of done, so the sheet can answer after this method has
        // returned.
        presenter->BeginSheet(alert, window,
                              [done](int index)
                              {
                                  if (done)
                                      done(kSheetFirstButtonReturn + index);
                              });
    }
};
}  // namespace

std::shared_ptr<IDialogSuppression> GDialogSuppression::Get()
{
    if (std::shared_ptr<IDialogSuppression> installed = GSharedService<IDialogSuppression>::Get())
        return installed;
    // A service installed later still wins, because the lookup above runs on every call.
    static const std::shared_ptr<IDialogSuppression> standIn = std::make_shared<GShowEveryAlert>();
    return standIn;
}
