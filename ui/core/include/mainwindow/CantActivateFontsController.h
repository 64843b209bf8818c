#pragma once

// CantActivateFontsController: the rows of the window that lists the
// fonts an activation left out over a conflict (the font already active
// stays: "CurrentFont") and the requested fonts activated over one
// ("RequestedFont"). A font id the bridge does not know gives an empty
// name. The window itself is the toolkit's, run application-modal.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "GTypes.h"

class CoreAgentController;

class CantActivateFontsController
{
public:
    static const char* const kDisplayNameColumn;  // "FontDisplayNameColumn"
    static const char* const kOutcomeColumn;      // "activationOutcome"

    struct SRow
    {
        std::string displayName;
        std::string activationOutcome;
    };

    explicit CantActivateFontsController(const std::shared_ptr<CoreAgentController>& bridge);

    // Builds the rows: the fonts not activated, then those activated over a
    // conflict.
    void setConflicts(const std::vector<TUInt32>& notActivated, const std::vector<TUInt32>& activatedOverConflict);
    // One row per id with the outcome; nothing without an outcome text.
    void addFontsToDialog(const std::vector<TUInt32>& fontIDs, const std::string& outcome);

    const std::vector<SRow>& rows() const { return mRows; }
    std::string valueForColumn(size_t row, const std::string& columnIdentifier) const;
    // The names of the selected rows, in row order, each ended by "\r";
    // empty for no selection.
    std::string copyText(const std::vector<size_t>& selectedRows) const;

private:
    std::weak_ptr<CoreAgentController> mBridge;
    std::vector<SRow> mRows;
};
