/*
 * Builds the rows of a table of font conflicts, each pairing a font's name with its outcome, then
 * answers the table's cell requests and makes the text for copying. The rows are a snapshot taken
 * when the conflicts are set.
 */
#include "CantActivateFontsController.h"

#include <algorithm>

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"

const char* const CantActivateFontsController::kDisplayNameColumn = "FontDisplayNameColumn";
const char* const CantActivateFontsController::kOutcomeColumn = "activationOutcome";

CantActivateFontsController::CantActivateFontsController(const std::shared_ptr<CoreAgentController>& bridge)
    : mBridge(bridge)
{
}

void CantActivateFontsController::setConflicts(const std::vector<TUInt32>& notActivated,
                                               const std::vector<TUInt32>& activatedOverConflict)
{
    // Each call replaces the former rows. Two ids not activated and one activated over a conflict
    // give rows 0 and 1 with the first outcome and row 2 with the second.
    mRows.clear();
    mRows.reserve(notActivated.size() + activatedOverConflict.size());
    addFontsToDialog(notActivated, GLocalizedStrings::Get("CurrentFont"));
    addFontsToDialog(activatedOverConflict, GLocalizedStrings::Get("RequestedFont"));
}

void CantActivateFontsController::addFontsToDialog(const std::vector<TUInt32>& fontIDs, const std::string& outcome)
{
    if (outcome.empty())
        return;
    const std::shared_ptr<CoreAgentController> bridge = mBridge.lock();
    for (const TUInt32 fontID : fontIDs)
    {
        std::string name;
        if (bridge)
            if (const std::shared_ptr<FontProxy> font = bridge->getFontProxyFromFontID(fontID, true))
                name = font->getBestDisplayName();
        // A font whose name can't be found still gets its row, with an empty name.
        mRows.push_back({name, outcome});
    }
}

std::string CantActivateFontsController::valueForColumn(size_t row, const std::string& columnIdentifier) const
{
    if (row >= mRows.size())
        return {};
    if (columnIdentifier == kDisplayNameColumn)
        return mRows[row].displayName;
    if (columnIdentifier == kOutcomeColumn)
        return mRows[row].activationOutcome;
    return {};
}

std::string CantActivateFontsController::copyText(const std::vector<size_t>& selectedRows) const
{
    std::vector<size_t> rows = selectedRows;
    // Sorted so that the text follows table order, not selection order: rows 2, 0 give the name of
    // row 0, then that of row 2, each ended by a carriage return.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const size_t row : rows)
        if (row < mRows.size())
            text += mRows[row].displayName + "\r";
    return text;
}
