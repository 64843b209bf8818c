/*
 * Shows reports about fonts that had problems when added, one sheet at a time, and gives the
 * answer to each to the workgroup pane. Reports enter mQueue at the front and leave it at the
 * back, so they show in order of arrival. mOperationInProgress is set while a sheet is up.
 * EndSheet clears it and takes the next report, and modalDialogDidClose starts the queue again
 * after a dialog held it up.
 */
#include "ProblemFontsWindowController.h"

#include <algorithm>

#include "AddFontOperation.h"
#include "GLocalizedStrings.h"
#include "MainWindowController.h"

ProblemFontsWindowController::ProblemFontsWindowController(const std::weak_ptr<MainWindowController>& mainWindow)
    : mMainWindow(mainWindow)
{
}

void ProblemFontsWindowController::setView(const std::shared_ptr<IProblemFontsView>& view)
{
    mView = view;
}

void ProblemFontsWindowController::runProblemFontsSheetWithContextInfo(const GDictionaryPtr& report)
{
    if (!report)
        return;
    mQueue.insert(mQueue.begin(), report);
    // With older reports still waiting, a new one just joins them; the closing dialog or sheet
    // sets the queue going again.
    if (!mOperationInProgress && mQueue.size() == 1)
        processPendingOperationOnTheQueue();
}

void ProblemFontsWindowController::processPendingOperationOnTheQueue()
{
    if (mOperationInProgress || mQueue.empty())
        return;
    // A modal dialog is up: the oldest report stays first in the queue and
    // shows once the dialog closes, so no report is lost.
    if (!mView || mView->isModalDialogOpen())
        return;
    // Set before the sheet begins, so a report that arrives while it opens is queued and does not
    // start a second sheet.
    mOperationInProgress = true;
    const GDictionaryPtr report = mQueue.back();
    mQueue.pop_back();
    DisplayProblemFontSheetWithContextInfo(report);
}

void ProblemFontsWindowController::modalDialogDidClose()
{
    processPendingOperationOnTheQueue();
}

void ProblemFontsWindowController::DisplayProblemFontSheetWithContextInfo(const GDictionaryPtr& report)
{
    mRows.clear();
    // Entries that are not dictionaries are skipped, so mRows holds no null. A report without the
    // array still shows its sheet, with an empty table.
    if (const GDictValue* rows = report->Get(AddFontOperation::kNotification_CorruptFonts))
        if (const std::vector<GDictValue>* array = rows->GetArray())
            for (const GDictValue& row : *array)
                if (const GDictionaryPtr dictionary = row.GetDictionary())
                    mRows.push_back(dictionary);
    // The column and direction last chosen carry over to the new report.
    sortRowsByColumn(mSortColumn, mSortAscending);
    mShownReport = report;
    mView->beginSheet();
}

void ProblemFontsWindowController::sortRowsByColumn(const std::string& columnIdentifier, bool ascending)
{
    mSortColumn = columnIdentifier;
    mSortAscending = ascending;
    // Rows with equal values keep their earlier order, so sorting by one column and then by
    // another leaves the first as the secondary order. Values compare as plain text: "10" comes
    // before "9".
    std::stable_sort(mRows.begin(), mRows.end(),
                     [&](const GDictionaryPtr& left, const GDictionaryPtr& right)
                     {
                         const std::string a = left->GetString(columnIdentifier);
                         const std::string b = right->GetString(columnIdentifier);
                         // Descending order swaps the operands instead of negating the result.
                         // Equal rows then compare false both ways, which the sort requires.
                         return ascending ? a < b : b < a;
                     });
}

std::string ProblemFontsWindowController::valueForColumn(int row, const std::string& columnIdentifier) const
{
    if (row < 0 || static_cast<size_t>(row) >= mRows.size())
        return {};
    return mRows[row]->GetString(columnIdentifier);
}

bool ProblemFontsWindowController::canAddInPlace() const
{
    // One row that can be added in place is enough to offer the choice; an empty table offers
    // none.
    return std::any_of(mRows.begin(), mRows.end(),
                       [](const GDictionaryPtr& row) { return row->GetBool(AddFontOperation::kCanAddInPlaceKey); });
}

std::string ProblemFontsWindowController::titleText() const
{
    return AddFontOperation::addedText(mShownReport) + " " + AddFontOperation::refusedText(mShownReport);
}

std::string ProblemFontsWindowController::infoText() const
{
    return GLocalizedStrings::Get(canAddInPlace() ? "OptionToAddFontsLeftInPlaceInformativeText"
                                                  : "WillNotAddFontsInformativeText");
}

std::string ProblemFontsWindowController::addButtonTitle() const
{
    return GLocalizedStrings::Get("AddInPlaceButtonTitle");
}

std::string ProblemFontsWindowController::doNotAddButtonTitle() const
{
    // With nothing to add in place there is no choice to make, so the button just reads OK.
    // Pressing it still reports kStopReturnCode.
    return canAddInPlace() ? GLocalizedStrings::Get("DoNotAddButtonTitle") : std::string("OK");
}

void ProblemFontsWindowController::addButtonPressed()
{
    EndSheet(kAddInPlaceReturnCode);
}

void ProblemFontsWindowController::doNotAddButtonPressed()
{
    EndSheet(kStopReturnCode);
}

void ProblemFontsWindowController::EndSheet(int returnCode)
{
    if (!mOperationInProgress)
        return;
    if (mView)
        mView->endSheet();
    // Taken out of the member first, so the pane's handler gets the report while the sheet no
    // longer holds it.
    const GDictionaryPtr report = std::move(mShownReport);
    mShownReport.reset();
    if (const auto window = mMainWindow.lock())
        if (const auto pane = window->workgroupController())
            pane->errorAddingFontsWarningDidEnd(returnCode, report);
    // Cleared after the pane's handler has returned: a report that comes in during the handler is
    // queued and shown by the call below.
    mOperationInProgress = false;
    processPendingOperationOnTheQueue();
}

void ProblemFontsWindowController::handleProblemFontTableDoubleClick(int row)
{
    // A row index outside the table is ignored, as in valueForColumn.
    if (row < 0 || static_cast<size_t>(row) >= mRows.size() || !mView)
        return;
    const std::string path = mRows[row]->GetString(AddFontOperation::kOriginalFontKey);
    if (!path.empty())
        mView->revealFile(path);
}
