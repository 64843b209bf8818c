#pragma once

// FontActivationChangeOperation: follows every task that changes which
// fonts are active (fonts, sets, smart sets, a library, the server's
// permanent-active flag). It titles the progress, names the font being
// processed, gathers the per-font conflicts the agent reports (when the
// user asked to be told of them) and shows them together in the conflict
// window once the task has ended, and marks fonts the agent reports
// missing. A conflict, a missing font, or a final result of either of the
// two codes that are never a task's failure raises no alert.
//
// Main thread only, like every operation.

#include <vector>

#include "IOperationHost.h"
#include "Operation.h"

class FontActivationChangeOperation : public Operation
{
public:
    static const char* const kNotification_FontActivationChangeOperationDone;
    // The user defaults read here; until the preferences register them,
    // they read as NO and YES.
    static const char* const kNotifyFontConflictKey;              // "kNotifyFontConflict"
    static const char* const kFontActivationConflictOverrideKey;  // "kFontActivationConflictOverride"
    static bool notifyFontConflict();
    static bool fontActivationConflictOverride();

    // One conflict the agent reported for a font.
    struct SConflict
    {
        TUInt32 fontID = 0;
        bool failedToActivate = true;  // false: activated over the conflict
    };

    // How the operation treats an agent code of a task error.
    enum ECodeKind
    {
        kCode_Other,
        kCode_ConflictNotChanged,
        kCode_ConflictActivatedOver,
        kCode_FontMissing
    };
    static ECodeKind kindOfCode(TUInt32 code);

    EOperationKind operationKind() const override { return kOperation_FontActivationChange; }

    void taskStarted() override;
    void taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;
    void taskFinishedProcessValuesFromDictionary(const GDictionaryPtr& error) override;

    // Shows the conflict window: the fonts not activated, then those
    // activated over their conflict, each in record order.
    void reportFontConflictErrors(const std::vector<SConflict>& conflicts);
    // The fonts' display names joined by ", "; fonts without an item are
    // skipped.
    std::string convertArrayOfIDsIntoCommaSeparatedString(const std::vector<TUInt32>& fontIDs);

    // Empty until the first conflict is gathered.
    const std::vector<SConflict>& conflictsArray() const { return mConflictsArray; }

private:
    std::shared_ptr<IOperationHost> Controller() const;

    std::vector<SConflict> mConflictsArray;
    bool mHasConflicts = false;
};
