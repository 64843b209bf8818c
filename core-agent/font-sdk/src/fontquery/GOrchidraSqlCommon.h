#pragma once

// What the SQL operations of GOrchidraSql (the sql layer) and the font and
// smart-set query builders of this layer share: the log identifier and the
// checks, the table definitions and joins statements are made from, the
// check of caller-given column ids against the schema, and the few reads and
// statement texts a query needs while it is built (a stored smart set's
// query, the descendants of a set, the logged-in user, duplicate faces).
// GOrchidraSql's operations of the same names forward to these, so each is
// written once. Private to the library.
//
// Statement texts are built from schema names only; values go in bound
// ("?1", "?2", ...) or as quoted literals (GSqliteDatabase::EscapeString,
// SequenceToInOperatorSql with quoting); ids are written as decimals.
// Failures are logged under kLogId and returned unchanged.

#include <initializer_list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceLicenseTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"
#include "GSqliteTableDef.h"

class GSqliteResultset;
class GSqliteSimpleOperator;

namespace OrchidraSql
{
typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

// Every failure of the SQL operations is logged under this identifier.
extern const char* const kLogId;  // "Database"
inline constexpr GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
inline constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
inline constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
inline constexpr GLogger::LoggingLevel kQuiet = GLogger::kLoggingLevel_None;

// "id", the primary key of every primary-key table.
inline const std::string& PK()
{
    return GSqlitePrimaryKeyTableDef::GetPKColumnName();
}

// "<table>.<column>".
inline std::string Qualified(const std::string& strTableName, const std::string& strColumnName)
{
    return GSqliteDatabase::GenerateFullColumnName(std::string(), strTableName, strColumnName);
}

// Whether the current schema defines the table and each of the columns.
bool SchemaHasColumns(const std::string& strTable, std::initializer_list<std::string> columns);
// Whether a column id that a caller names (over IPC, from XML, from a
// command line) may reach a statement as names: a column of the current
// schema, or one of the ids whose values the queries compute themselves
// ("FamilyGroup__activationState", "Favorite__isFavorite",
// "AssetFile__local_pathSubbingVault").
bool IsAcceptedColumnId(const std::string& strColumnId);

// Runs a query of one id column into ids, which is emptied first; no row
// leaves it empty (success).
TUInt32 QueryIds(TDatabasePtr& db, const std::string& strSql, const GSqliteBindValues& params,
                 std::vector<TUInt32>& ids);
// The number of rows a query gives.
TUInt32 CountRows(TDatabasePtr& db, const std::string& strSql, const GSqliteBindValues& params,
                  unsigned int& rows);

// ---- Table definitions and joins ----

// Definitions whose join clauses and foreign keys statements are made from;
// built once, read only afterwards (any thread).
const GFontFaceTableDef& FaceTableDef();
const GFontFaceWorkgroupTableDef& FaceWorkgroupTableDef();
const GFontFaceFileTableDef& FaceFileTableDef();
const GFontFaceKeywordTableDef& FaceKeywordTableDef();
const GFontFaceLicenseTableDef& FaceLicenseTableDef();

// The join of FontFace's foreign-key column to the table it refers to. The
// lookup's code when FontFace has no such column, kNullPointer when it is
// not a foreign key; strJoin is written only on success.
TUInt32 CreateFaceForeignKeyJoin(const std::string& strColumnName,
                                 GSqliteQuery::EJoinType eJoinType, std::string& strJoin);

// ---- What a query reads and writes while it is built ----
// Each is the GOrchidraSql operation of the same name (see GOrchidraSql.h).

const char* BoolToSqlString(bool bValue);
std::string GetLoggedInUserIdQuery();
std::string GetLoggedInUserIdOrNoUserIdQuery();
TUInt32 CreateUserLimitedJoinClause(const std::string& tableName, const std::string& tableJoinColumn,
                                    const std::string& tableUserColumn,
                                    const std::string& rightTableName,
                                    const std::string& rightTableColumn, bool limitToLoggedInUser,
                                    std::string& strJoinClause);
TUInt32 GetLoggedInUserID(TDatabasePtr& db, unsigned int& userID);

boost::shared_ptr<GSqliteSimpleOperator> GetLineageLikeOperator(unsigned int nSetId);
TUInt32 GetChildSetIDs(TDatabasePtr& db, unsigned int nSetId, bool bRecursive,
                       std::vector<TUInt32>& childSetIDs);

// One smart set's row with the given columns, under the one-row rule.
TUInt32 ReadSmartSet(TDatabasePtr& db, unsigned int smartSetID,
                     const std::vector<std::string>& vColumnIds, GSqliteResultset& rs);
TUInt32 GetSmartSetQuery(TDatabasePtr& db, unsigned int smartSetID, std::string& strQueryXml);

TUInt32 DoesWorkgroupExist(TDatabasePtr& db, TUInt32 workgroupID, bool& bExists);
TUInt32 GetFindDuplicatesSql(TDatabasePtr& db, const std::string& strColumnID, TUInt32 workgroupID,
                             std::string& strSql);
}  // namespace OrchidraSql

// A missing connection: kInvalidParam, logged, before anything else runs.
#define CHK_SQL_DB(db)                                                                  \
    CHK_NULL(GLogger::kLoggingLevel_Error, OrchidraSql::kLogId, (db).get(),             \
             CoreErrorCodes::kInvalidParam)

// The one-row rule: no row is kNotFound, logged at noRowLevel (None for an
// absence the caller expects); more than one row is manyCode.
#define CHK_SQL_ONE_ROW(rs, noRowLevel, manyCode)                                       \
    do                                                                                  \
    {                                                                                   \
        CHK_COND((noRowLevel), OrchidraSql::kLogId, (rs).GetRowCount() == 0,            \
                 CoreErrorCodes::kNotFound);                                            \
        CHK_COND(GLogger::kLoggingLevel_Error, OrchidraSql::kLogId, (rs).GetRowCount() > 1, \
                 (manyCode));                                                           \
    } while (0)

// A call checked at level Error under the SQL log identifier.
#define CHK_SQL(call) CHK_ERR(GLogger::kLoggingLevel_Error, OrchidraSql::kLogId, call)
