/*
 * Fills an SAlert with the localized message and the given reason, then begins it as a sheet whose
 * answer is ignored.
 */
#include "ExportFailureAlert.h"

#include "GLocalizedStrings.h"
#include "IAlertPresenter.h"

void ExportFailureAlert::show(const char* messageKey, const QString& reason, QWidget* window)
{
    const std::shared_ptr<IAlertPresenter> alerts = GAlertPresenter::Get();
    if (!alerts)
        return;
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GLocalizedStrings::Get(messageKey);
    alert.informativeText = reason.toStdString();
    alerts->BeginSheet(alert, window, [](int) {});
}
