/*
 * Prints the fonts of the preview pane, or passes the request to the web preview when that mode is
 * current. print() takes a copy of the source, opens a preparing sheet and then polls on the main
 * thread until the fonts of the copy have their answers. The view then runs the print operation,
 * whose callback ends the job. mPrintingInProgress covers a job from start to end, and mPreparing
 * covers the polling part, in which it can still be cancelled.
 */
#include "PreviewPrinter.h"

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "IAlertPresenter.h"
#include "MainWindowController.h"

PreviewPrinter::PreviewPrinter(const std::weak_ptr<MainWindowController>& window) : mWindow(window) {}

PreviewPrinter::~PreviewPrinter()
{
    // The delayed attempts are posted with this object as their key, so the same key withdraws
    // them here.
    if (const auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
}

void PreviewPrinter::setView(const std::shared_ptr<IPreviewPrintView>& view)
{
    mView = view;
}

void PreviewPrinter::setSource(const std::shared_ptr<IPreviewPrintSource>& source)
{
    mSource = source;
}

bool PreviewPrinter::shouldAllowPreviewPaneToBePrinted()
{
    const auto window = mWindow.lock();
    // Not known yet: the menus ask again as they open.
    if (!window || !window->coreAgentController() ||
        !window->coreAgentController()->isLoggedInTressory().value_or(false) || mPrintingInProgress ||
        window->isPreviewPaneHidden())
        return false;
    // In web mode the web preview alone decides; the font count below is not asked.
    if (const auto config = window->previewConfigController())
        if (config->currentModeIsWebPreview())
            return config->canPrintWebPreview();
    return mSource && mSource->displayedFontCount() > 0;
}

void PreviewPrinter::print()
{
    const auto window = mWindow.lock();
    if (!window || !window->coreAgentController())
        return;
    // A second request made while the login state is awaited is dropped, so one answer leads to
    // one print.
    if (mPrintWaitsForLoginState)
        return;
    // A login state not known yet: the print is made once it comes.
    const std::weak_ptr<PreviewPrinter> weak = weak_from_this();
    const std::optional<bool> loggedIn = window->coreAgentController()->isLoggedInTressory(
        [weak]
        {
            if (const std::shared_ptr<PreviewPrinter> self = weak.lock())
            {
                self->mPrintWaitsForLoginState = false;
                self->print();
            }
        });
    // No value means the callback above has still to come, and it clears the flag itself. A known
    // "not logged in" ends here with nothing left waiting.
    mPrintWaitsForLoginState = !loggedIn;
    if (!loggedIn.value_or(false))
        return;
    if (const auto config = window->previewConfigController())
        if (config->currentModeIsWebPreview())
        {
            config->printWebPreview();
            return;
        }
    if (mPrintingInProgress || !mSource || !mView)
        return;
    // Exactly kMaxPrintedFonts fonts still print; one more brings the alert instead.
    if (mSource->displayedFontCount() > kMaxPrintedFonts)
    {
        SAlert alert;
        alert.style = SAlert::kStyle_Warning;
        const std::string format = GLocalizedStrings::Get("TooManyFontsToPrintFormat");
        std::string message = format;
        const std::string limit = std::to_string(kMaxPrintedFonts);
        // The translated text may hold its number under any of these markers. They are tried in
        // this order and the first one found is replaced once; a text without a marker is shown as
        // it stands.
        for (const char* marker : {"%d", "%1", "%@", "%ld", "%lu"})
        {
            const size_t at = message.find(marker);
            if (at != std::string::npos)
            {
                message.replace(at, std::string(marker).size(), limit);
                break;
            }
        }
        alert.messageText = message;
        alert.buttons = {GLocalizedStrings::Get("OK")};
        if (const auto presenter = GAlertPresenter::Get())
            presenter->RunModal(alert);
        return;
    }
    mPrintingInProgress = true;
    mPreparing = true;
    mPrintParams = mSource->copyForPrinting();
    mView->beginPreparingSheet();
    ScheduleAttempt(mPrintParams);
}

void PreviewPrinter::ScheduleAttempt(const std::shared_ptr<IPreviewPrintSource>& job)
{
    const auto mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    // The posted attempt keeps the job alive but not the printer.
    const std::weak_ptr<PreviewPrinter> weak = shared_from_this();
    mainThread->PostDelayed(kRetryMs, this,
                            [weak, job]
                            {
                                if (const auto printer = weak.lock())
                                    printer->DoPrintWithContextInfo(job);
                            });
}

void PreviewPrinter::DoPrintWithContextInfo(const std::shared_ptr<IPreviewPrintSource>& job)
{
    // cancelPrinting leaves the posted attempt in place, so it is this late pass that releases the
    // copy and lifts the row limit.
    if (!mPrintingInProgress)
    {
        mPrintParams.reset();
        if (mView)
            mView->setMaxRowHeight(kUnlimitedRowHeight);
        return;
    }
    if (!job || !AllFontsAreReadyToPrint(*job))
    {
        ScheduleAttempt(job);
        return;
    }
    // From here on cancelPrinting does nothing: the operation itself has to end the job.
    mPreparing = false;
    mView->endPreparingSheet();
    const double width = mView->pageWidth();
    const double height = mView->pageHeight();
    // Rows are limited to the page height less kRowHeightSlack while the operation runs;
    // printOperationDidRun lifts the limit again.
    mView->setMaxRowHeight(height - kRowHeightSlack);
    job->setPageSize(width, height);
    const std::weak_ptr<PreviewPrinter> weak = shared_from_this();
    mView->runPrintOperation(job,
                             [weak](bool success)
                             {
                                 if (const auto printer = weak.lock())
                                     printer->printOperationDidRun(success);
                             });
}

bool PreviewPrinter::AllFontsAreReadyToPrint(IPreviewPrintSource& job)
{
    // Asks for one font per pass. With three fonts not yet requested, the first pass requests row
    // 0, later passes wait for it, and then row 1 gets its turn. A status other than pending or
    // not requested counts as ready.
    const size_t count = job.displayedFontCount();
    for (size_t row = 0; row < count; ++row)
    {
        const TSInt32 status = job.lastFontRequestStatus(row);
        if (status == IPreviewPrintSource::kStatus_Pending)
            return false;
        if (status == IPreviewPrintSource::kStatus_NotRequested)
        {
            job.requestFont(row);
            return false;
        }
    }
    return true;
}

// The outcome is not looked at: a failed print has to free the printer for the next job just as a
// successful one does.
void PreviewPrinter::printOperationDidRun(bool)
{
    mPrintParams.reset();
    if (mView)
        mView->setMaxRowHeight(kUnlimitedRowHeight);
    mPrintingInProgress = false;
    mPreparing = false;
}

void PreviewPrinter::cancelPrinting()
{
    if (!mPrintingInProgress || !mPreparing)
        return;
    mPrintingInProgress = false;
    mPreparing = false;
    if (mView)
        mView->endPreparingSheet();
}
