#pragma once

// RepairFontOperation and RepairAllFontsOperation: follow the agent's repair
// of missing fonts, one font from a chosen file or every missing font of a
// library from a folder. Each repaired font is named in the progress,
// dropped from the item caches, and announced by
// "Notification_MissingFontRepaired" (object: the operation), posted when
// the main thread is idle and coalesced by name, so a run of repairs makes
// the main window refresh once.
//
// The repair's own codes are handled here: a file that is not the missing
// font gets a sheet whose answer goes, with the font id, to the main
// window's IMainWindowContext::fontDoesNotMatchSheetDidEnd; a font already
// in the library gets the duplicate-font sheet, every time for a single
// repair and once per folder repair. A folder repair ignores the rest of
// them. A task ending with one of the four codes counts as a success. Main
// thread.

#include "Operation.h"

class RepairFontOperation : public Operation
{
public:
    static const char* const kNotification_MissingFontRepaired;

    void taskStarted() override;
    void taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;
};

class RepairAllFontsOperation : public Operation
{
public:
    void taskStarted() override;
    void taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;

    bool handledConstraintViolation() const { return mHandledConstraintViolation; }

private:
    bool mHandledConstraintViolation = false;
};
