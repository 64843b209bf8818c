/*
 * Puts five built-in smart sets into a database and removes them again. CreateDefaultSmartSets
 * runs the five creators inside one transaction; each passes its own name, query target, operator
 * and value to CreateDefaultSmartSet, which builds the query and inserts the row. Locked smart
 * sets stand for the defaults: creation is skipped when any exist, and deletion takes all of them.
 */
#include "GDefaultSmartSets.h"

#include "GFontManagerConstants.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GQueryInternal.h"
#include "GScopedSqliteTransaction.h"
#include "GSmartSetQuery.h"

namespace
{
const char* const kDefaultsLogId = "DefaultSmartSets";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// Returns the error from the enclosing function, so it fits only functions that return a TUInt32
// code.
#define CHK_DEFAULTS(call) CHK_ERR(kErr, kDefaultsLogId, call)

TUInt32 CreateDefaultSmartSet(GDefaultSmartSets::TDatabasePtr& db, const std::string& strName,
                              EQueryTarget eTarget, EQueryOperator eOperator,
                              const std::string& strValue)
{
    // The query gets a single term, so matching any term is the same as matching all.
    GSmartSetQuery query(kFontMatchCriteria_Any, true);
    CHK_DEFAULTS(query.AddQueryTerm(eTarget, eOperator, strValue));
    // Receives the new row's ID, which no caller here needs.
    unsigned int smartSetID = 0;
    CHK_DEFAULTS(GOrchidraSql::InsertSmartSetRow(
        db, query, strName, true, smartSetID, GUuid::kEmptyUuid,
        static_cast<unsigned int>(GOrchidraServerBaseTableDef::kDefaultServerVersion),
        GDateTime::OSGetCurrentDateTime()));
    return 0;
}
}  // namespace

TUInt32 GDefaultSmartSets::CreateDefaultSmartSets(TDatabasePtr& db)
{
    CHK_NULL(kErr, kDefaultsLogId, db.get(), CoreErrorCodes::kInvalidParam);
    // Begun before the lookup, so the test for existing sets and the inserts belong to the same
    // transaction.
    GScopedSqliteTransaction transaction;
    CHK_DEFAULTS(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    TUInt32Vector lockedIDs;
    CHK_DEFAULTS(GOrchidraSql::GetLockedSmartSets(db, lockedIDs));
    // One locked set is enough to skip all five, so a repeated call adds no duplicates. Nothing
    // has been written at this point, so there is nothing to commit.
    if (!lockedIDs.empty())
        return 0;
    // The creators are static members, so plain function pointers can hold them. The first failure
    // returns before Commit is reached.
    for (TUInt32 (*create)(TDatabasePtr&) :
         {&CreateDefaultSmartSetActivatedFonts, &CreateDefaultSmartSetAutoActivatedFonts,
          &CreateDefaultSmartSetFavoriteFonts, &CreateDefaultSmartSetDuplicateFonts,
          &CreateDefaultSmartSetRecentlyAddedFonts})
        CHK_DEFAULTS(create(db));
    CHK_DEFAULTS(transaction.Commit());
    return 0;
}

TUInt32 GDefaultSmartSets::CreateDefaultSmartSetActivatedFonts(TDatabasePtr& db)
{
    CHK_DEFAULTS(CreateDefaultSmartSet(db, GFontManagerConstants::GetDefaultSmartSearchName_ActivatedFonts(),
                                       kQueryTarget_ActivationState, kQueryOperator_Matches,
                                       GSmartSetQuery::GetStrActivationState_Active()));
    return 0;
}

TUInt32 GDefaultSmartSets::CreateDefaultSmartSetAutoActivatedFonts(TDatabasePtr& db)
{
    CHK_DEFAULTS(CreateDefaultSmartSet(db,
                                       GFontManagerConstants::GetDefaultSmartSearchName_AutoActivatedFonts(),
                                       kQueryTarget_ActivationState, kQueryOperator_Contains,
                                       GSmartSetQuery::GetStrActivationState_AutoActive()));
    return 0;
}

TUInt32 GDefaultSmartSets::CreateDefaultSmartSetFavoriteFonts(TDatabasePtr& db)
{
    CHK_DEFAULTS(CreateDefaultSmartSet(db, GFontManagerConstants::GetDefaultSmartSearchName_FavoriteFonts(),
                                       kQueryTarget_IsFontFavorite, kQueryOperator_Matches,
                                       GSmartSetQuery::GetStrBoolean_True()));
    return 0;
}

TUInt32 GDefaultSmartSets::CreateDefaultSmartSetDuplicateFonts(TDatabasePtr& db)
{
    // The value here is a column name, not a text to look for: it says that duplicates are judged
    // by PostScript name.
    CHK_DEFAULTS(CreateDefaultSmartSet(db, GFontManagerConstants::GetDefaultSmartSearchName_DuplicateFonts(),
                                       kQueryTarget_Duplicates, kQueryOperator_Matches,
                                       GOrchidraColumnID::GetPostscriptNameColumnName()));
    return 0;
}

TUInt32 GDefaultSmartSets::CreateDefaultSmartSetRecentlyAddedFonts(TDatabasePtr& db)
{
    CHK_DEFAULTS(CreateDefaultSmartSet(db,
                                       GFontManagerConstants::GetDefaultSmartSearchName_RecentlyAddedFonts(),
                                       kQueryTarget_DateAdded, kQueryOperator_Contains,
                                       GSmartSetQuery::GetStrDateAdded_Recent()));
    return 0;
}

TUInt32 GDefaultSmartSets::DeleteDefaultSmartSets(TDatabasePtr& db)
{
    // Goes by the lock alone, not by name, so a locked set that was not created here is deleted
    // too.
    TUInt32Vector lockedIDs;
    CHK_DEFAULTS(GOrchidraSql::GetLockedSmartSets(db, lockedIDs));
    CHK_DEFAULTS(GOrchidraSql::DeleteSmartSets(db, lockedIDs, true));
    return 0;
}
