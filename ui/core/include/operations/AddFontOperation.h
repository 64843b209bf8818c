#pragma once

// AddFontOperation: follows the adding of font files and folders. It names
// the file being analysed, gathers every file the agent did not add (damaged,
// without its printer file, no font, unreadable, gone) into problem-font
// records with the reason in words (never an alert), collects
// the ids of the added fonts, and at the end posts
// "Notification_FontAddingDone" (object: the operation) with the keys
// below. Main thread.

#include <optional>
#include <string>
#include <vector>

#include "Operation.h"

class AddFontOperation : public Operation
{
public:
    static const char* const kNotification_FontAddingDone;
    static const char* const kNotification_FontAddErrorDidOccur;  // bool
    static const char* const kNotification_CorruptFonts;          // array of problem-font records
    static const char* const kNotification_AddedFontIDs;          // array of font ids
    // The faces among them that the library already held before the add.
    static const char* const kNotification_HeldFontIDs;  // array of font ids
    static const char* const kNotification_TheWorkgroupID;        // the target library
    static const char* const kNotification_AddFontLocation;       // the add location
    static const char* const kNotification_TheSetID;              // the target set; absent for none
    // Problem-font record keys.
    static const char* const kOriginalFontKey;    // "OriginalFont": the file's path
    static const char* const kPostscriptNameKey;  // "postscript_name"
    static const char* const kReasonKey;          // "reason": the localized reason
    // "canAddInPlace": whether adding the file where it lies may still take
    // it (a damaged font whose faces were read).
    static const char* const kCanAddInPlaceKey;

    EOperationKind operationKind() const override { return kOperation_AddFont; }

    // How many fonts a report (the user info of "Notification_FontAddingDone")
    // added, and how many the library already held, in sentences ("2 fonts
    // were added. 14 fonts were already in the library.").
    static std::string addedText(const GDictionaryPtr& report);
    // How many files of a report were not added ("3 files were not added.").
    static std::string refusedText(const GDictionaryPtr& report);
    // The files of a report that were not added, after how many fonts were
    // added, held and refused: one line each, the file's name and the
    // reason. Empty when every file was added.
    static std::string notAddedText(const GDictionaryPtr& report);

    void setWorkgroupIDToAddFontsTo(TUInt32 workgroupID) { mWorkgroupIDToAddFontsTo = workgroupID; }
    void setSetIDToAddFontsTo(std::optional<TUInt32> setID) { mSetIDToAddFontsTo = setID; }
    void setAddFontLocation(TSInt32 location) { mAddFontLocation = location; }
    TUInt32 workgroupIDToAddFontsTo() const { return mWorkgroupIDToAddFontsTo; }
    std::optional<TUInt32> setIDToAddFontsTo() const { return mSetIDToAddFontsTo; }
    TSInt32 addFontLocation() const { return mAddFontLocation; }
    const std::vector<GDictionaryPtr>& corruptFonts() const { return mCorruptFonts; }
    const std::vector<TUInt32>& fontIdsAdded() const { return mFontIdsAdded; }
    bool errorDidOccur() const { return mErrorDidOccur; }

    void taskStarted() override;
    void taskContinuesUpdateValuesFromDictionary(const GDictionaryPtr& values) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;

private:
    TUInt32 mWorkgroupIDToAddFontsTo = 0;
    std::optional<TUInt32> mSetIDToAddFontsTo;
    std::vector<GDictionaryPtr> mCorruptFonts;
    std::vector<TUInt32> mFontIdsAdded;
    std::vector<TUInt32> mFontIdsHeld;
    bool mErrorDidOccur = false;
    TSInt32 mAddFontLocation = 0;
};
