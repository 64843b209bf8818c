/*
 * Carries library commands from the UI to the CoreAgentController held in mBridge. A command that
 * changes fonts or sets is usually packed into a lambda that calls the controller later, and the
 * method returns true as soon as it is handed on, so true means accepted, not done. The unnamed
 * TError* parameters are therefore left untouched, and a later failure goes to the lambda's own
 * failure argument. Other methods, such as the export and the proxy lookup, call the controller
 * directly and pass back what it returns, if anything.
 */
#include "ILibraryCommandsBridge.h"

#include "GLocalizedStrings.h"

// The commands that change a library or its sets are handed on
// (handOnCommand) under their names, answering YES at once: a stopped or
// busy agent holds no window, a refusal is shown when the agent gives it,
// and a command it left unanswered is named in an alert. Into a cloud
// library the fonts are checked from the queue as well and the cloud
// question asked on the main thread when they call for it.
void CoreAgentLibraryCommandsBridge::HandOn(const char* nameKey, CoreAgentController::FCommand command)
{
    // The display name is looked up here, when the command is handed on, so nameKey need not
    // outlive this call.
    mBridge->handOnCommand(std::move(command), true, GLocalizedStrings::Get(nameKey));
}

bool CoreAgentLibraryCommandsBridge::addFontIdsToWorkgroup(const std::vector<TUInt32>& fontIDs, TUInt32 workgroupID,
                                                           TError*)
{
    // The lambda gets a raw pointer, which doesn't keep the controller alive, so the controller
    // has to outlive the commands that capture it. The same holds for the other methods here that
    // take mBridge.get().
    CoreAgentController* controller = mBridge.get();
    // The IDs and the target library are given twice: once as plain arguments for the bridge to
    // examine, and once copied into the lambda for the actual send. Copies are needed because the
    // caller's references may be gone when the command runs.
    mBridge->handOnAddOfFontIdsInto(
        fontIDs, workgroupID,
        [controller, fontIDs, workgroupID](TError* failure)
        { return controller->sendFontIdsToWorkgroup(fontIDs, workgroupID, failure); },
        GLocalizedStrings::Get("CommandAddFontsToSet"));
    return true;
}

bool CoreAgentLibraryCommandsBridge::addFontIdsToSet(const std::vector<TUInt32>& fontIDs,
                                                     const std::shared_ptr<SetProxy>& set, TError*)
{
    // Refused before anything is queued. The null test must also come before
    // set->parentWorkgroupID() below.
    if (fontIDs.empty() || !set)
        return false;
    CoreAgentController* controller = mBridge.get();
    // The parent library is read now, at the time of the call, while the lambda addresses the set
    // itself. The captured shared_ptr keeps the proxy alive until the command has run.
    mBridge->handOnAddOfFontIdsInto(
        fontIDs, set->parentWorkgroupID(),
        [controller, fontIDs, set](TError* failure) { return controller->sendFontIdsToSet(fontIDs, set, failure); },
        GLocalizedStrings::Get("CommandAddFontsToSet"));
    return true;
}

bool CoreAgentLibraryCommandsBridge::moveFontIds(const std::vector<TUInt32>& fontIDs, const TSets& fromSets,
                                                 const std::shared_ptr<SetProxy>& toSet, TError*)
{
    // Only the target is checked; empty fontIDs or fromSets are handed on as they are.
    if (!toSet)
        return false;
    CoreAgentController* controller = mBridge.get();
    HandOn("CommandMoveFontsToSet", [controller, fontIDs, fromSets, toSet](TError* failure)
           { return controller->moveFontIds(fontIDs, fromSets, toSet, failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::moveStaticSetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError*)
{
    CoreAgentController* controller = mBridge.get();
    HandOn("CommandMoveSets", [controller, sets, workgroupID](TError* failure)
           { return controller->moveStaticSets(sets, workgroupID, failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::moveSetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError*)
{
    // A missing target gives false with nothing queued, the one case in which this method doesn't
    // return true.
    if (!set)
        return false;
    CoreAgentController* controller = mBridge.get();
    HandOn("CommandMoveSets",
           [controller, sets, set](TError* failure) { return controller->moveSets(sets, set, failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::copySetsToWorkgroup(const TSets& sets, TUInt32 workgroupID, TError*)
{
    CoreAgentController* controller = mBridge.get();
    // Unlike the set moves, which use HandOn, a copy tells the bridge its sets and target library
    // beside the command, so both can be looked at before the send.
    mBridge->handOnCopyOfSetsInto(
        sets, workgroupID,
        [controller, sets, workgroupID](TError* failure)
        { return controller->sendCopyOfSets(sets, workgroupID, failure); },
        GLocalizedStrings::Get("CommandCopySets"));
    return true;
}

bool CoreAgentLibraryCommandsBridge::copySetsToSet(const TSets& sets, const std::shared_ptr<SetProxy>& set, TError*)
{
    if (!set)
        return false;
    CoreAgentController* controller = mBridge.get();
    // The target library comes from the set's parent, so set must be non-null here. Passing set
    // rather than a library ID to sendCopyOfSets picks the overload that copies into a set.
    mBridge->handOnCopyOfSetsInto(
        sets, set->parentWorkgroupID(),
        [controller, sets, set](TError* failure) { return controller->sendCopyOfSets(sets, set, failure); },
        GLocalizedStrings::Get("CommandCopySets"));
    return true;
}

void CoreAgentLibraryCommandsBridge::addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID,
                                                  std::optional<TUInt32> setID, TSInt32 location, bool addCorrupt,
                                                  bool createTopLevelSets)
{
    // No lambda is built and nothing is returned, so the caller learns nothing here about the
    // outcome. An empty setID is passed on as empty.
    mBridge->addFontFiles(paths, workgroupID, setID, location, addCorrupt, createTopLevelSets);
}

bool CoreAgentLibraryCommandsBridge::isVaultPrefAddInPlace()
{
    return mBridge->isVaultPrefAddInPlace();
}

void CoreAgentLibraryCommandsBridge::exportThings(const ExportFontOperation::TThings& things,
                                                  const std::string& destinationFolder, TUInt32 workgroupID,
                                                  bool ignoreUnavailableFonts)
{
    mBridge->exportThings(things, destinationFolder, workgroupID, ignoreUnavailableFonts);
}

bool CoreAgentLibraryCommandsBridge::deleteFontsFromSets(const TFonts& fonts, const TSets& sets, TError*)
{
    CoreAgentController* controller = mBridge.get();
    // The type of the second argument selects the deleteFonts overload: sets here, a library ID in
    // deleteFontsFromWorkgroup. Swapping it changes where the fonts are deleted from.
    HandOn("CommandDeleteFonts",
           [controller, fonts, sets](TError* failure) { return controller->deleteFonts(fonts, sets, failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::deleteFontsFromWorkgroup(const TFonts& fonts, TUInt32 workgroupID, TError*)
{
    CoreAgentController* controller = mBridge.get();
    HandOn("CommandDeleteFonts", [controller, fonts, workgroupID](TError* failure)
           { return controller->deleteFonts(fonts, workgroupID, failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::deleteFontsFromAllWorkgroups(const TFonts& fonts, TError*)
{
    CoreAgentController* controller = mBridge.get();
    HandOn("CommandDeleteFonts",
           [controller, fonts](TError* failure) { return controller->deleteFontsFromAllWorkgroups(fonts, failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 workgroupType)
{
    return mBridge->askContinueForInPlaceAndTempFontUsageInTheCloud(workgroupType);
}

void CoreAgentLibraryCommandsBridge::shareTressoryWorkgroup(TUInt32 workgroupID)
{
    // The bridge takes just the ID and there is no return value, so a caller can't tell from this
    // call whether sharing succeeded.
    mBridge->handOnShareOfWorkgroup(workgroupID);
}

void CoreAgentLibraryCommandsBridge::unshareTressoryWorkgroup(TUInt32 workgroupID)
{
    mBridge->handOnUnshareOfWorkgroup(workgroupID);
}

void CoreAgentLibraryCommandsBridge::setFontsFavorite(const TFonts& fonts, bool favorite)
{
    mBridge->handOnFavorite(fonts, favorite);
}

std::shared_ptr<FontProxy> CoreAgentLibraryCommandsBridge::getFontProxyFromFontID(TUInt32 fontID)
{
    return mBridge->getFontProxyFromFontID(fontID, true);
}

bool CoreAgentLibraryCommandsBridge::repairFontWithID(TUInt32 fontID, const std::string& newLocation,
                                                      bool autorepairOthers)
{
    // The answer is the bridge's own, not a fixed true as in the methods built on HandOn, so
    // callers must allow for false.
    return mBridge->handOnRepairOfFont(fontID, newLocation, autorepairOthers);
}

bool CoreAgentLibraryCommandsBridge::repairAllFontsWithFilesInDirectory(const std::string& folder)
{
    return mBridge->handOnRepairOfFolder(folder);
}

bool CoreAgentLibraryCommandsBridge::removeAllTemporaryFonts(TError*)
{
    CoreAgentController* controller = mBridge.get();
    HandOn("CommandRemoveTemporaryFonts",
           [controller](TError* failure) { return controller->removeAllTemporaryFonts(failure); });
    return true;
}

bool CoreAgentLibraryCommandsBridge::corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items,
                                                       std::optional<TUInt32> workgroupID, TError* error)
{
    // The faces are read here, from the items; the check is handed on.
    std::vector<TUInt32> fontIDs;
    // Fills fontIDs and returns 0 on success. Any other code stops the check before it is queued:
    // a code of 7, say, becomes an error built from 7, and the method returns false.
    if (const TUInt32 code = mBridge->corruptFontsCheckIDs(items, fontIDs); code != 0)
    {
        // The caller may pass null for error, in which case false is the only sign of failure.
        if (error)
            *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
        return false;
    }
    CoreAgentController* controller = mBridge.get();
    // From here on a failure reaches only the lambda's failure argument, and *error keeps whatever
    // it held. The lambda copies the IDs rather than the items, so it doesn't depend on the items
    // still existing.
    HandOn("CommandCheckFonts", [controller, fontIDs, workgroupID](TError* failure)
           { return controller->sendCorruptFontsCheck(fontIDs, workgroupID, failure); });
    return true;
}
