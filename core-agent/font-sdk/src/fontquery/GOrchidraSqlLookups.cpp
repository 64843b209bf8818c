// The reads and statement texts a font or smart-set query needs while it is
// built; GOrchidraSql's operations of the same names forward to these.

#include "GOrchidraSqlCommon.h"

#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

namespace OrchidraSql
{
namespace
{
typedef GFontFaceTableDef FF;
typedef GFontFaceWorkgroupTableDef FW;
typedef GFontSetTableDef TSet;
typedef GFontSmartSetTableDef TSmartSet;
typedef GFontWorkgroupTableDef TWorkgroup;
typedef GServerSessionTableDef TSession;

// Log identifier for the checks in CreateUserLimitedJoinClause; the explicit checks in the other
// lookups name kLogId instead.
const char* const kDataFacadeLogId = "DataFacade";

// "/<id>/": the lineage segment of a set, held by exactly its descendants.
std::string LineageSegment(unsigned int nSetId)
{
    // The separator on both sides keeps ids apart that share digits: set 1 gives "/1/", which does
    // not occur inside "/12/".
    return TSet::GetLineageSeparator() + GStringUtils::AsciiStringFromUnsignedNumber(nSetId) +
           TSet::GetLineageSeparator();
}
}  // namespace

const char* BoolToSqlString(bool bValue)
{
    // SQLite keeps truth values as integers, so a flag enters a statement text as 1 or 0. The
    // result points at a string literal and must not be freed.
    return bValue ? "1" : "0";
}

std::string GetLoggedInUserIdQuery()
{
    // Left without a terminator so that the text can be nested in the COALESCE below;
    // GetLoggedInUserID adds the semicolon for its own run.
    return "SELECT " + TSession::GetUserFKColumnName() + " FROM " + TSession::GetTableName();
}

std::string GetLoggedInUserIdOrNoUserIdQuery()
{
    // With no session row the inner SELECT, used as a single value, is NULL and COALESCE falls
    // back to kNoUserId. A comparison with this expression therefore gets a number in either case.
    return "(SELECT COALESCE (  (" + GetLoggedInUserIdQuery() + "), " +
           GStringUtils::AsciiStringFromUnsignedNumber(GServerUserTableDef::kNoUserId) + " ))";
}

// The rows of rightTableName are the ones the left outer join keeps; tableName's columns are NULL
// where no row fits. The user condition is handed to the join builder for that reason: as a WHERE
// condition it would drop the rows without a partner.
TUInt32 CreateUserLimitedJoinClause(const std::string& tableName, const std::string& tableJoinColumn,
                                    const std::string& tableUserColumn,
                                    const std::string& rightTableName,
                                    const std::string& rightTableColumn, bool limitToLoggedInUser,
                                    std::string& strJoinClause)
{
    // A pointer left empty means a join on the two columns alone.
    boost::shared_ptr<GSqliteSimpleOperator> spUser;
    if (limitToLoggedInUser)
    {
        spUser.reset(new GSqliteSimpleOperator());
        // The value is a sub-select, not a literal text, hence the final false where the lineage
        // comparison passes true. The user is looked up when the statement runs, so the clause
        // stays right after a change of login.
        CHK_ERR(kErr, kDataFacadeLogId,
                spUser->Init(GSqliteSimpleOperator::kOperator_Equals, tableName, tableUserColumn,
                             GetLoggedInUserIdOrNoUserIdQuery(), false));
    }
    std::string clause;
    CHK_ERR(
        kErr, kDataFacadeLogId,
        GSqliteQuery::CreateJoinClause(rightTableName, rightTableColumn, tableName, tableJoinColumn,
                                       GSqliteQuery::eLeftOuterJoin,
                                       boost::shared_ptr<GSqliteQueryOperator>(spUser), clause));
    // Written last, so a failed build leaves the caller's text as it was.
    strJoinClause = clause;
    return CoreErrorCodes::kSuccess;
}

// The result must be checked before userID is used, since userID is written by the last read
// alone. CreateActivationStateOperator takes kNotFound from here as nobody being logged in.
TUInt32 GetLoggedInUserID(TDatabasePtr& db, unsigned int& userID)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, GetLoggedInUserIdQuery() + ";"));
    // Nobody logged in is an everyday answer: never written to the log.
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_None, CoreErrorCodes::kNotSupported);
    CHK_SQL(rs.GetValue(0, 0u, userID));
    return 0;
}

boost::shared_ptr<GSqliteSimpleOperator> GetLineageLikeOperator(unsigned int nSetId)
{
    // The check below logs and goes on, so callers get a node in any case and may dereference it
    // at once, as GetChildSetIDs does.
    boost::shared_ptr<GSqliteSimpleOperator> spOperator(new GSqliteSimpleOperator());
    // Cannot fail: a known operator with one text value.
    CHK_ERR_LOG(kErr, kLogId,
                spOperator->Init(GSqliteSimpleOperator::kOperator_Contains, TSet::GetTableName(),
                                 TSet::GetLineageColumnName(), LineageSegment(nSetId), true));
    return spOperator;
}

TUInt32 GetChildSetIDs(TDatabasePtr& db, unsigned int nSetId, bool bRecursive,
                       std::vector<TUInt32>& childSetIDs)
{
    CHK_SQL_DB(db);
    // Emptied before the read, so a set without children gives an empty list and not the caller's
    // earlier ids.
    childSetIDs.clear();
    std::string condition;
    GSqliteBindValues params;
    if (bRecursive)
    {
        // One LIKE on the lineage finds every generation at once.
        CHK_SQL(GetLineageLikeOperator(nSetId)->GetSqlString(condition));
    }
    else
    {
        // Direct children are found by a bound parameter. In the recursive branch the value is
        // already part of the condition text, and params stays empty.
        condition = TSet::GetParentSetFKColumnName() + " = ?1";
        params = {nSetId};
    }
    CHK_SQL(QueryIds(db, "SELECT " + PK() + " FROM " + TSet::GetTableName() + " WHERE " + condition +
                             " ;",
                     params, childSetIDs));
    return 0;
}

TUInt32 ReadSmartSet(TDatabasePtr& db, unsigned int smartSetID,
                     const std::vector<std::string>& vColumnIds, GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    GSqliteQuery query(false);
    // Columns are added in the order of vColumnIds, and callers read the result by that position.
    for (const std::string& columnId : vColumnIds)
        CHK_SQL(query.AddColumn(columnId));
    boost::shared_ptr<GSqliteSimpleOperator> spId(new GSqliteSimpleOperator());
    CHK_SQL(spId->Init(GSqliteSimpleOperator::kOperator_Equals, TSmartSet::GetTableName(), PK(),
                       smartSetID));
    CHK_SQL(query.SetRootOperator(spId));
    query.AddTableToFromClause(TSmartSet::GetTableName());
    CHK_SQL(db->ExecQuery(query, rs));
    // An id without a smart set is an error here, not an empty answer.
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    return 0;
}

TUInt32 GetSmartSetQuery(TDatabasePtr& db, unsigned int smartSetID, std::string& strQueryXml)
{
    GSqliteResultset rs;
    CHK_SQL(ReadSmartSet(db, smartSetID, {GOrchidraColumnID::GetSmartSetQueryXmlColumnName()}, rs));
    CHK_SQL(rs.GetValue(0, 0u, strQueryXml));
    return 0;
}

TUInt32 DoesWorkgroupExist(TDatabasePtr& db, TUInt32 workgroupID, bool& bExists)
{
    CHK_SQL_DB(db);
    unsigned int rows = 0;
    CHK_SQL(CountRows(db,
                      "SELECT " + TWorkgroup::GetNameColumnName() + " FROM " + TWorkgroup::GetTableName() +
                          " WHERE " + PK() + " = ?1 ;",
                      {workgroupID}, rows));
    // The primary key limits the count to 0 or 1. If the count fails, bExists keeps its former
    // value.
    bExists = rows == 1;
    return 0;
}

// Joins the face table with itself on equal column values. Faces 4 and 9 with the same PostScript
// name meet as (4, 9) and (9, 4), so both ids are selected; a third equal face would repeat them,
// which DISTINCT removes.
TUInt32 GetFindDuplicatesSql(TDatabasePtr& db, const std::string& strColumnID, TUInt32 workgroupID,
                             std::string& strSql)
{
    CHK_SQL_DB(db);
    bool bExists = false;
    // The error is kept rather than returned at once, because workgroup 0 means no library limit
    // and must pass whatever this lookup says.
    const TUInt32 errExists = DoesWorkgroupExist(db, workgroupID, bExists);
    CHK_COND(kDebug, kLogId, workgroupID != 0 && (errExists != 0 || !bExists),
             CoreErrorCodes::kNotFound);
    CHK_TRUE(kErr, kLogId,
             strColumnID == GOrchidraColumnID::GetPostscriptNameColumnName() ||
                 strColumnID == GOrchidraColumnID::GetGlyphsealChecksumColumnName(),
             CoreErrorCodes::kInvalidParam);
    std::string table;
    std::string column;
    // Only the column part is used further on; the table part gives way to the aliases F1 and F2.
    CHK_SQL(GSqliteQuery::SplitColumnID(strColumnID, table, column));

    const std::string& face = FF::GetTableName();
    std::string sql = "SELECT DISTINCT " + Qualified("F1", PK()) + " FROM " + face + " F1, " +
                      face + " F2";
    // NULL equals nothing in SQL, so faces without a value in this column are not duplicates of
    // each other. The unequal ids keep a face from pairing with itself.
    std::string where =
        Qualified("F1", column) + " = " + Qualified("F2", column) + " AND " + Qualified("F1", PK()) +
        " != " + Qualified("F2", PK());
    if (workgroupID != 0)
    {
        const std::string library = std::to_string(workgroupID);
        // Both faces of a pair must belong to the library, so each gets its own link alias, FFW1
        // for F1 and FFW2 for F2. The ON text may name F1 although F2 stands between, as SQLite
        // joins comma and JOIN tables alike from left to right.
        for (const char* n : {"1", "2"})
        {
            const std::string alias = std::string("FFW") + n;
            sql += " JOIN " + FW::GetTableName() + " " + alias + " ON " +
                   Qualified(alias, FW::GetFontFaceFKColumnName()) + " = " +
                   Qualified(std::string("F") + n, PK());
            where += " AND " + Qualified(alias, FW::GetWorkgroupFKColumnName()) + " = " + library;
        }
    }
    // No terminator: callers embed the statement as a sub-query.
    strSql = sql + " WHERE " + where;
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql
