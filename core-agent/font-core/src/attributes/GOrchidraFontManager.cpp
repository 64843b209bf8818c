/*
 * Changes which attribute values fonts carry: adds and removes keywords and styles, assigns
 * classifications and foundries, reverts to scanned values and copies one font's attributes to
 * another. The wrappers choose texts, permission and database function; the generic operations
 * check the permission and make the change in a transaction. Adding, assigning and removing then
 * ask the server proxy to send what is pending, and a failed push does not fail the call.
 * Reverting a classification or foundry goes back through the assign wrappers. FinishTwoStep
 * closes the progress of these operations on success and failure alike.
 */
#include "GOrchidraFontManager.h"

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerInternal.h"
#include "GFontActivationManager.h"
#include "GFontManagerConstants.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"

using namespace GFontManagerInternal;

namespace
{
// Fixes the last argument at false, so that the function fits TAddFunction, which is called with
// four arguments.
TUInt32 AddStylesNotScanned(GOrchidraSql::TDatabasePtr& db, const std::vector<TUInt32>& styleIDs,
                            const std::vector<TUInt32>& fontIDs, const GDateTime& date)
{
    return S::AddStylesToFonts(db, styleIDs, fontIDs, date, false);
}
}  // namespace

GOrchidraFontManager& GOrchidraFontManager::GetSharedInstance()
{
    return GSingleton<GOrchidraFontManager>::GetSharedInstance();
}

// ---- Seams ----

TUInt32 GOrchidraFontManager::GetProductMode(GOrchidraConfig::EProductMode& mode) const
{
    return GOrchidraConfig::GetProductMode(mode);
}

TUInt32 GOrchidraFontManager::GetIsClient(bool& isClient) const
{
    return GOrchidraConfig::GetIsClient(isClient);
}

TUInt32 GOrchidraFontManager::GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    return GetFontServerProxy().GetLibraryPermissions(workgroupID, permissions);
}

TUInt32 GOrchidraFontManager::GetDatabase(TDatabasePtr& db)
{
    return GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false);
}

GFontServerProxy& GOrchidraFontManager::GetFontServerProxy() const
{
    return GFontServerProxy::GetSharedInstance();
}

// Each font needs a grant from at least one of its libraries, and the first font without one ends
// the check for the whole list. An empty list passes, so an operation that must not accept one has
// to test for it itself.
TUInt32 GOrchidraFontManager::CheckFontsPermission(TDatabasePtr& db, EWorkgroupPermission permission,
                                                   const TIdVector& fontIDs)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
    CHK_ERR(kError, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    // A font may be changed when one of its libraries grants the right;
    // each library is asked once.
    std::map<TUInt32, TUInt32> verdicts;
    for (TUInt32 fontID : fontIDs)
    {
        TIdVector libraries;
        CHK_ERR(kError, kLogId, S::GetWorkgroupIDsContainingFonts(db, {fontID}, libraries));
        TUInt32 refusal = CoreErrorCodes::kSuccess;
        // A font in no library has nothing that could refuse the change, so it starts out granted
        // and the loop below does not run.
        bool granted = libraries.empty();
        for (TUInt32 library : libraries)
        {
            // Say font 10 is in libraries 1 and 2 and font 11 only in 2, where 1 refuses and 2
            // grants. Font 10 passes on library 2, and font 11 passes on the verdict stored for 2
            // without asking the gate again.
            auto verdict = verdicts.find(library);
            if (verdict == verdicts.end())
                verdict = verdicts.emplace(library, gate.CheckWorkgroup(permission, library)).first;
            granted = granted || verdict->second == CoreErrorCodes::kSuccess;
            // With several refusals the last one read is returned. A failure inside the gate
            // counts the same way, as no grant.
            if (verdict->second != CoreErrorCodes::kSuccess)
                refusal = verdict->second;
        }
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !granted, refusal);
    }
    return CoreErrorCodes::kSuccess;
}

// ---- Wrappers ----

TUInt32 GOrchidraFontManager::AddKeywordsToFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_AddKeywordsToFontsString(),
                       C::GetProgressMsg_AddKeywordsToFontsProcessingString(),
                       C::GetProgressMsg_AddKeywordsToFontsCompleteString()};
    return AddAttributesToFonts(keywordIDs, fontIDs, texts, kWorkgroupPermission_ApplyKeywords,
                                &S::AddKeywordsToFonts);
}

TUInt32 GOrchidraFontManager::AddStylesToFonts(const TIdVector& styleIDs, const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_AddStylesToFontsString(), C::GetProgressMsg_AddStylesToFontsProcessingString(),
                       C::GetProgressMsg_AddStylesToFontsCompleteString()};
    return AddAttributesToFonts(styleIDs, fontIDs, texts, kWorkgroupPermission_ApplyStyles, &AddStylesNotScanned);
}

TUInt32 GOrchidraFontManager::RemoveKeywordsFromFonts(const TIdVector& keywordIDs, const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_RemoveKeywordsFromFontsString(),
                       C::GetProgressMsg_RemoveKeywordsFromFontsProcessingString(),
                       C::GetProgressMsg_RemoveKeywordsFromFontsCompleteString()};
    // Removal needs the same right as adding. The function passed here takes one font at a time,
    // unlike the add functions, so RemoveAttributesFromFonts does the looping.
    return RemoveAttributesFromFonts(keywordIDs, fontIDs, texts, kWorkgroupPermission_ApplyKeywords,
                                     &S::RemoveKeywordsFromFont);
}

TUInt32 GOrchidraFontManager::RemoveStylesFromFonts(const TIdVector& styleIDs, const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_RemoveStylesFromFontsString(),
                       C::GetProgressMsg_RemoveStylesFromFontsProcessingString(),
                       C::GetProgressMsg_RemoveStylesFromFontsCompleteString()};
    return RemoveAttributesFromFonts(styleIDs, fontIDs, texts, kWorkgroupPermission_ApplyStyles,
                                     &S::RemoveStylesFromFont);
}

TUInt32 GOrchidraFontManager::AssignClassificationToFonts(TUInt32 classificationID, const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_AssignClassificationToFontsString(),
                       C::GetProgressMsg_AssignClassificationToFontsProcessingString(),
                       C::GetProgressMsg_AssignClassificationToFontsCompleteString()};
    // One id instead of a list: a font holds a single classification and a single foundry, while
    // styles and keywords come as lists.
    return AssignAttributeToFonts(classificationID, fontIDs, texts, kWorkgroupPermission_ApplyClassifications,
                                  &S::AssignClassificationToFonts);
}

TUInt32 GOrchidraFontManager::AssignFoundryToFonts(TUInt32 foundryID, const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_AssignFoundryToFontsString(),
                       C::GetProgressMsg_AssignFoundryToFontsProcessingString(),
                       C::GetProgressMsg_AssignFoundryToFontsCompleteString()};
    return AssignAttributeToFonts(foundryID, fontIDs, texts, kWorkgroupPermission_ApplyFoundries,
                                  &S::AssignFoundryToFonts);
}

TUInt32 GOrchidraFontManager::RevertToScannedClassification(const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_RevertToScannedClassificationString(),
                       C::GetProgressMsg_RevertToScannedClassificationProcessingString(),
                       C::GetProgressMsg_RevertToScannedClassificationCompleteString()};
    // The last argument is the public wrapper, not the database function, so each group of fonts
    // gets the permission check, transaction and server push of an ordinary assignment.
    return RevertToScannedAttribute(fontIDs, texts, kWorkgroupPermission_ApplyClassifications,
                                    &S::GetScannedClassificationsForFonts,
                                    &GOrchidraFontManager::AssignClassificationToFonts);
}

TUInt32 GOrchidraFontManager::RevertToScannedFoundry(const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_RevertToScannedFoundryString(),
                       C::GetProgressMsg_RevertToScannedFoundryProcessingString(),
                       C::GetProgressMsg_RevertToScannedFoundryCompleteString()};
    return RevertToScannedAttribute(fontIDs, texts, kWorkgroupPermission_ApplyFoundries,
                                    &S::GetScannedFoundriesForFonts, &GOrchidraFontManager::AssignFoundryToFonts);
}

// ---- Generic operations ----

TUInt32 GOrchidraFontManager::FinishTwoStep(const STexts& texts, TUInt32 result)
{
    // A stop is no error and is not broadcast as one. The 2 of 2 below goes out in either case, so
    // that the task's progress is not left open, and result is handed back for the caller to
    // return.
    if (result != CoreErrorCodes::kSuccess && result != CoreErrorCodes::kStopped)
        GBroadcastHelpers::NotifyTaskThreadError(result, C::GetErrorMsg_GenericErrorString());
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.complete, 2, 2);
    return result;
}

TUInt32 GOrchidraFontManager::AddAttributesToFonts(const TIdVector& attributeIDs, const TIdVector& fontIDs,
                                                   const STexts& texts, EWorkgroupPermission permission,
                                                   const TAddFunction& add)
{
    // The CHK_ macros return from the function they stand in, here the lambda. Written straight
    // into the method, the same checks would leave it without passing through FinishTwoStep.
    TUInt32 result = [&]() -> TUInt32 {
        CHK_COND(kError, kLogId, attributeIDs.empty() || fontIDs.empty() || !add, CoreErrorCodes::kInvalidParam);
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckFontsPermission(db, permission, fontIDs));
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, 2);
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        // The empty date has the relations dated now, which CopyFontFaceAttributes also depends
        // on.
        CHK_ERR(kError, kLogId, add(db, attributeIDs, fontIDs, GDateTime::kEmptyDateTime));
        // Has to come before the push: a relation that could still be rolled back here must not
        // reach the server.
        CHK_ERR(kError, kLogId, transaction.Commit());
        // The relations stay pending when the push fails.
        CHK_ERR_LOG(kError, kLogId, GetFontServerProxy().UploadAllPendingAttributeRelations());
        return CoreErrorCodes::kSuccess;
    }();
    return FinishTwoStep(texts, result);
}

TUInt32 GOrchidraFontManager::AssignAttributeToFonts(TUInt32 attributeID, const TIdVector& fontIDs,
                                                     const STexts& texts, EWorkgroupPermission permission,
                                                     const TAssignFunction& assign)
{
    TUInt32 result = [&]() -> TUInt32 {
        CHK_COND(kError, kLogId, !assign, CoreErrorCodes::kInvalidParam);
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckFontsPermission(db, permission, fontIDs));
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, 2);
        // An empty font list is a valid call that changes nothing and sends nothing, whereas
        // AddAttributesToFonts answers it with kInvalidParam.
        if (fontIDs.empty())
            return CoreErrorCodes::kSuccess;
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kError, kLogId, assign(db, attributeID, fontIDs, false, GDateTime::kEmptyDateTime));
        CHK_ERR(kError, kLogId, transaction.Commit());
        CHK_ERR_LOG(kError, kLogId, GetFontServerProxy().UploadAllPendingAttributeRelations());
        return CoreErrorCodes::kSuccess;
    }();
    return FinishTwoStep(texts, result);
}

TUInt32 GOrchidraFontManager::RemoveAttributesFromFonts(const TIdVector& attributeIDs, const TIdVector& fontIDs,
                                                        const STexts& texts, EWorkgroupPermission permission,
                                                        const TRemoveFunction& remove)
{
    TUInt32 result = [&]() -> TUInt32 {
        // fontIDs is not tested: with an empty list the loop does nothing, the transaction commits
        // without a change and the push still runs.
        CHK_COND(kError, kLogId, attributeIDs.empty() || !remove, CoreErrorCodes::kInvalidParam);
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckFontsPermission(db, permission, fontIDs));
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, 2);
        GScopedOrchidraSqliteTransaction transaction;
        // One transaction spans the fonts. If the third of five fails, the lambda returns before
        // Commit and the first two removals are undone with it.
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        for (TUInt32 fontID : fontIDs)
            CHK_ERR(kError, kLogId, remove(db, attributeIDs, fontID, GDateTime::kEmptyDateTime));
        CHK_ERR(kError, kLogId, transaction.Commit());
        // Removals go out through a call of their own, for relations waiting to be deleted. When
        // it fails the error is logged and the method still succeeds.
        CHK_ERR_LOG(kError, kLogId, GetFontServerProxy().DeleteAllAttributeRelationsPendingDeletion());
        return CoreErrorCodes::kSuccess;
    }();
    return FinishTwoStep(texts, result);
}

TUInt32 GOrchidraFontManager::RevertToScannedAttribute(const TIdVector& fontIDs, const STexts& texts,
                                                       EWorkgroupPermission permission,
                                                       const TScannedFunction& getScanned, TAssignMember assign)
{
    TUInt32 result = [&]() -> TUInt32 {
        CHK_COND(kError, kLogId, fontIDs.empty() || !getScanned || assign == nullptr, CoreErrorCodes::kInvalidParam);
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckFontsPermission(db, permission, fontIDs));
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, 2);
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        // Maps an attribute id to the fonts scanned with it. For fonts 10, 11 and 12 it might hold
        // 5 with 10 and 11, and 8 with 12; the loop then makes two assignments, 5 to the first two
        // fonts and 8 to the third.
        std::map<TUInt32, TIdVector> groups;
        CHK_ERR(kError, kLogId, getScanned(db, fontIDs, groups));
        // Each group is an assignment of its own, nested in this
        // transaction: a failing one rolls back alone, the others stand.
        TUInt32 firstFailure = CoreErrorCodes::kSuccess;
        for (const auto& group : groups)
        {
            // The wrapper ends in its own FinishTwoStep, so a failing group broadcasts its error
            // here, before the outer operation reports the first failure.
            const TUInt32 assigned = (this->*assign)(group.first, group.second);
            // Stops taking new codes once one is a failure: outcomes of success, A and B leave A.
            // The remaining groups run all the same.
            if (firstFailure == CoreErrorCodes::kSuccess)
                firstFailure = assigned;
        }
        // The commit comes before firstFailure is looked at. The other way round, one failed group
        // would undo the groups that worked.
        CHK_ERR(kError, kLogId, transaction.Commit());
        CHK_ERR(kError, kLogId, firstFailure);
        return CoreErrorCodes::kSuccess;
    }();
    return FinishTwoStep(texts, result);
}

TUInt32 GOrchidraFontManager::RevertToScannedStyles(const TIdVector& fontIDs)
{
    const STexts texts{C::GetProgressTitle_RevertToScannedStylesString(),
                       C::GetProgressMsg_RevertToScannedStylesProcessingString(),
                       C::GetProgressMsg_RevertToScannedStylesCompleteString()};
    TUInt32 result = [&]() -> TUInt32 {
        CHK_COND(kError, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
        TDatabasePtr db;
        CHK_ERR(kError, kLogId, GetDatabase(db));
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, CheckFontsPermission(db, kWorkgroupPermission_ApplyStyles, fontIDs));
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, 2);
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        // No grouping here: a font can carry several styles, and one database call resets the
        // whole list, so the fonts succeed or fail together.
        CHK_ERR(kError, kLogId, S::RevertToScannedStyles(db, fontIDs));
        CHK_ERR(kError, kLogId, transaction.Commit());
        CHK_ERR_LOG(kError, kLogId, GetFontServerProxy().UploadAllPendingAttributeRelations());
        return CoreErrorCodes::kSuccess;
    }();
    return FinishTwoStep(texts, result);
}

// ---- Activation of fonts whose attributes move ----

std::shared_ptr<GFontActivationManager> GOrchidraFontManager::GetActivationManager()
{
    // Makes a new manager on each call, so switching off its progress in CopyFontFaceAttributes
    // touches no other user of activation.
    return std::make_shared<GFontActivationManager>(false);
}

// Reads the source, writes the target in one transaction and then moves the activation. It runs
// without FinishTwoStep: a failed check returns its code directly, with no error broadcast or
// closing progress from here.
TUInt32 GOrchidraFontManager::CopyFontFaceAttributes(TUInt32 sourceFontID, TUInt32 targetFontID)
{
    std::shared_ptr<GFontActivationManager> activation = GetActivationManager();
    activation->SetBroadcastProgress(false);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    TUInt32 classification = 0;
    TUInt32 foundry = 0;
    GDateTime classificationDate = GDateTime::kEmptyDateTime;
    GDateTime foundryDate = GDateTime::kEmptyDateTime;
    TIdVector styles;
    TIdVector keywords;
    TIdVector licenses;
    CHK_ERR(kError, kLogId,
            S::GetFontFaceAssignedAttributeIDs(db, sourceFontID, classification, classificationDate, foundry,
                                               foundryDate, styles, keywords, licenses));
    bool favorite = false;
    CHK_ERR(kError, kLogId, S::GetFontIsFavorite(db, sourceFontID, favorite));
    {
        // All of the copy or none of it.
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, kRecord));
        const TIdVector target{targetFontID};
        // Dated now: the target's own relations (its scanned values, written
        // when it was added) are newer than the source's, and an older date
        // would leave them in place.
        CHK_ERR(kError, kLogId,
                S::AssignClassificationToFonts(db, classification, target, false, GDateTime::kEmptyDateTime));
        CHK_ERR(kError, kLogId, S::AssignFoundryToFonts(db, foundry, target, false, GDateTime::kEmptyDateTime));
        // Classification and foundry are written just as read, zero included, while the lists are
        // written only when they hold something.
        if (!styles.empty())
            CHK_ERR(kError, kLogId, S::AddStylesToFont(db, styles, targetFontID, GDateTime::kEmptyDateTime, false));
        if (!keywords.empty())
            CHK_ERR(kError, kLogId, S::AddKeywordsToFont(db, keywords, targetFontID, GDateTime::kEmptyDateTime));
        // The mark is only ever added: a target that is already a favorite stays one when the
        // source is not.
        if (favorite)
            CHK_ERR(kError, kLogId, S::SetFavoriteFonts(db, target, true, GServerUserTableDef::kNoUserId));
        CHK_ERR(kError, kLogId, transaction.Commit());
    }

    // The activation moves last, so a failed copy leaves the source active.
    bool active = false;
    EActivationMode mode = kActivationMode_inactive;
    // mode has to be read while the source is still active, because both ActivateFonts calls below
    // need it after the deactivation. For an inactive source the copy is the whole job.
    CHK_ERR(kError, kLogId, activation->GetIsFontActive(sourceFontID, active, mode));
    if (!active)
        return CoreErrorCodes::kSuccess;
    GFontActivationManager::TActivationMap deactivated;
    // Fills deactivated, which the next line writes to the database. Both come before the target
    // is activated, and a failure in either returns with the attribute copy already committed.
    CHK_ERR(kError, kLogId, activation->DeactivateFont(sourceFontID, false, deactivated));
    CHK_ERR(kError, kLogId, GFontActivationManager::WriteActivationInfoToDatabase(deactivated));
    // If the target cannot be activated, the source is activated again in the mode it had. Both
    // failures are only logged; the return value stands for the copied attributes, not for the
    // move.
    const TUInt32 moved = activation->ActivateFonts({targetFontID}, mode, false, true, true, false);
    if (moved != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(kError, kLogId, moved);
        CHK_ERR_LOG(kError, kLogId, activation->ActivateFonts({sourceFontID}, mode, false, true, true, false));
    }
    return CoreErrorCodes::kSuccess;
}
