/*
 * Fills the styles, foundries and classifications of a database from the GMetadataConstants lists.
 * The three methods differ only in the list and the insert function they give to InsertAll, which
 * writes the names and returns the first error.
 */
#include "GPopulateMetadataManager.h"

#include "GCheck.h"
#include "GMetadataConstants.h"
#include "GScopedSqliteTransaction.h"

namespace
{
const char* const kLogID = "PopulateMetadataManager";

typedef TUInt32 (*TInsertName)(GOrchidraSql::TDatabasePtr&, const std::string&);

// Every name in list order inside one transaction, which rolls back by
// itself when an insert fails.
TUInt32 InsertAll(GOrchidraSql::TDatabasePtr db, const std::vector<std::string>& names, TInsertName insert)
{
    // Must be declared before the inserts: every early return below leaves this scope without
    // Commit, and that is what undoes the names already inserted. An empty list still begins and
    // commits.
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    for (const std::string& name : names)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, insert(db, name));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, transaction.Commit());
    return 0;
}
}  // namespace

TUInt32 GPopulateMetadataManager::InsertStyles(GOrchidraSql::TDatabasePtr db)
{
    return InsertAll(db, GMetadataConstants::GetStyles(), &GOrchidraSql::InsertStyle);
}

TUInt32 GPopulateMetadataManager::InsertFoundries(GOrchidraSql::TDatabasePtr db)
{
    return InsertAll(db, GMetadataConstants::GetFoundries(), &GOrchidraSql::InsertFontFoundry);
}

TUInt32 GPopulateMetadataManager::InsertClassifications(GOrchidraSql::TDatabasePtr db)
{
    return InsertAll(db, GMetadataConstants::GetClassifications(), &GOrchidraSql::InsertClassification);
}
