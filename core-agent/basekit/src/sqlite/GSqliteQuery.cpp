/*
 * Collects the parts of a SELECT statement and writes them out as one SQL text. The Add and Set
 * methods fill lists and members, and those for plain columns and tables check the names that go
 * into the text unquoted. Both GetSqlString overloads meet in WriteSql, which calls one writer per
 * clause in the order SQL demands. Columns are known by ids of the form table__column, which the
 * SELECT clause splits to find the real column. Sorting also looks up a column's collation, in a
 * given schema or in that of the shared connection.
 */
#include "GSqliteQuery.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteIdentifiers.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Database";
// Column id of FontFace in table FontFace would be "FontFace__FontFace"; id in the same table
// gives "FontFace__id".
const char* const kColumnIdSeparator = "__";

// A text already in the list keeps its first position, so the order of the list is the order in
// which texts were first added.
template <typename TList>
void AppendUnlessPresent(TList& list, const std::string& text)
{
    for (typename TList::const_iterator it = list.begin(); it != list.end(); ++it)
    {
        if (*it == text)
            return;
    }
    list.push_back(text);
}
}  // namespace

const TUInt32 GSqliteQuery::kNoColumnsAdded;
const TUInt32 GSqliteQuery::kColumnNotFoundInSchemaDef;
const char* const GSqliteQuery::kNoExplicitAlias = "";

GSqliteQuery::GSqliteQuery(bool bDistinct)
    : m_uiPagingOffset(0), m_uiPagingSize(0), m_bDistinct(bDistinct)
{
    // Not through the virtual slot: a derived query is not built yet.
    GSqliteQuery::Clear();
}

GSqliteQuery::~GSqliteQuery() {}

void GSqliteQuery::SetSchemaDef(const boost::shared_ptr<const GSqliteSchemaDef>& spSchemaDef)
{
    // Used only to find collations for ORDER BY; while it is null, the schema of the shared
    // connection serves instead.
    m_spSchemaDef = spSchemaDef;
}

// Makes the query ready for new parts. The DISTINCT choice and the schema stay as they were.
void GSqliteQuery::Clear()
{
    m_uiPagingOffset = 0;
    m_uiPagingSize = 0;
    m_spRootOperator.reset();
    m_vColumnSpecs.clear();
    m_vFromTables.clear();
    m_vJoinClauses.clear();
    m_vGroupByColumns.clear();
    m_vOrderBySpecs.clear();
}

// --- Column ids ---------------------------------------------------------------

std::string GSqliteQuery::CreateColumnID(const std::string& strColumnName,
                                         const std::string& strTableName)
{
    return strTableName + kColumnIdSeparator + strColumnName;
}

TUInt32 GSqliteQuery::SplitColumnID(const std::string& strColumnID, std::string& strTableName,
                                    std::string& strColumnName)
{
    // Only the first element is used from the split; the column is whatever follows the first
    // separator in the original id. So "FontFace__id" gives FontFace and id, while "total" has no
    // separator and fails. The outputs are not touched on failure, and the debug level suits
    // callers that use the split as a test.
    const std::string strMarked = GStringUtils::StringReplace(strColumnID, kColumnIdSeparator, "+");
    const std::vector<std::string> vElements = GStringUtils::OSTokenizeString(strMarked, "+");
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, vElements.size() < 2, CoreErrorCodes::kInvalidParam);
    strTableName = vElements[0];
    strColumnName =
        GStringUtils::StripPrecedingString(strColumnID, strTableName + kColumnIdSeparator);
    return CoreErrorCodes::kSuccess;
}

// --- Adding columns -------------------------------------------------------------

TUInt32 GSqliteQuery::AddColumn(const std::string& strColumnID, ESortOption eSort, bool bGroupBy,
                                bool bIgnoreCollation)
{
    // Without an alias of its own, the column's id becomes its name in the result.
    return AddAliasColumn(strColumnID, kNoExplicitAlias, eSort, bGroupBy, bIgnoreCollation);
}

TUInt32 GSqliteQuery::AddAliasColumn(const std::string& strColumnID, const std::string& strAlias,
                                     ESortOption eSort, bool bGroupBy, bool bIgnoreCollation)
{
    std::string strTableName;
    std::string strColumnName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            SplitColumnID(strColumnID, strTableName, strColumnName));
    // Table and column are written into the statement as they stand; the
    // alias too, so all must be plain identifiers.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
             GSqliteIsPlainColumnIdParts(strTableName, strColumnName) &&
                 (strAlias.empty() || GSqliteDatabase::IsPlainIdentifier(strAlias)),
             CoreErrorCodes::kInvalidParam);

    // Adding the same id again replaces the earlier entry and moves it to the end, which changes
    // its place both in the result and among the sort terms. The loop must stop after the erase,
    // as the iterator is no longer valid.
    for (std::vector<SDataColumnSpec>::iterator it = m_vColumnSpecs.begin();
         it != m_vColumnSpecs.end(); ++it)
    {
        if (it->strColumnId == strColumnID)
        {
            m_vColumnSpecs.erase(it);
            break;
        }
    }
    // The false marks an ordinary column, whose id GetSelectClause splits into table and column.
    m_vColumnSpecs.push_back(SDataColumnSpec(strColumnID, strAlias, eSort, false, bIgnoreCollation));
    // Grouping is only ever added here: adding the column again with bGroupBy false leaves an
    // earlier grouping in place.
    if (bGroupBy)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddGroupByColumn(strColumnID));
    return CoreErrorCodes::kSuccess;
}

// The expression and alias go into the statement exactly as given, so the caller must pass
// complete SQL with its values already quoted.
void GSqliteQuery::AddRawSqlColumn(const std::string& strSql, const std::string& strAlias,
                                   ESortOption eSort, bool bIgnoreCollation)
{
    for (std::vector<SDataColumnSpec>::iterator it = m_vColumnSpecs.begin();
         it != m_vColumnSpecs.end(); ++it)
    {
        // Text and alias together identify a raw column, so the same expression may appear twice
        // under different aliases.
        if (it->strColumnId == strSql && it->strAlias == strAlias)
        {
            m_vColumnSpecs.erase(it);
            break;
        }
    }
    // The true marks a virtual column: its text is never split, and sorting goes by its alias.
    m_vColumnSpecs.push_back(SDataColumnSpec(strSql, strAlias, eSort, true, bIgnoreCollation));
}

void GSqliteQuery::AddCountColumn(const std::string& strExpression, const std::string& strAlias)
{
    // "*" with the alias total becomes "COUNT(*) AS total". With a column or a CASE expression,
    // SQL counts only the rows where it is not NULL.
    AddRawSqlColumn("COUNT(" + strExpression + ")", strAlias, eNoSorting, false);
}

void GSqliteQuery::AddCoalesceColumn(const std::string& strFirst, const std::string& strSecond,
                                     const std::string& strAlias, ESortOption eSort,
                                     bool bIgnoreCollation)
{
    // SQL takes the second expression only in rows where the first is NULL.
    AddRawSqlColumn("COALESCE(" + strFirst + ", " + strSecond + ")", strAlias, eSort,
                    bIgnoreCollation);
}

TUInt32 GSqliteQuery::AddCaseColumn(const std::string& strWhenCondition,
                                    const std::string& strWhenOutcome,
                                    const std::string& strElseOutcome, const std::string& strAlias,
                                    ESortOption eSort, bool bIgnoreCollation)
{
    // The three parts are checked before anything is added, so a refused call leaves the column
    // list as it was. The alias is not checked.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strWhenCondition.empty(),
             CoreErrorCodes::kMissingParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strWhenOutcome.empty(),
             CoreErrorCodes::kMissingParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strElseOutcome.empty(),
             CoreErrorCodes::kMissingParam);
    // The parts "Font.size > 12", "1" and "0" give "CASE WHEN Font.size > 12 THEN 1 ELSE 0 END ".
    AddRawSqlColumn("CASE WHEN " + strWhenCondition + " THEN " + strWhenOutcome + " ELSE " +
                        strElseOutcome + " END ",
                    strAlias, eSort, bIgnoreCollation);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::AddColumnSpecsToQuery(GSqliteQuery& query,
                                            const std::vector<SDataColumnSpec>& specs)
{
    for (std::vector<SDataColumnSpec>::const_iterator it = specs.begin(); it != specs.end(); ++it)
    {
        // Only the id, the sort option and the collation flag are carried over; aliases are not.
        // Each id must be a table__column id, and when one is refused, the specs before it stay
        // added.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                query.AddColumn(it->strColumnId, it->eSort, false, it->bIgnoreColumnCollationSequence));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::AddGroupByColumn(const std::string& strColumnID)
{
    // Written into the statement as it stands: a result column's id
    // ("FontFace__id") or a qualified column ("FontFace.id").
    std::string strTableName;
    std::string strColumnName;
    // The split runs only when the text is not already a plain name, and its failure merely means
    // that the second form does not fit either.
    const bool bPlain = GSqliteIsPlainTableName(strColumnID) ||
                        (SplitColumnID(strColumnID, strTableName, strColumnName) == CoreErrorCodes::kSuccess &&
                         GSqliteIsPlainColumnIdParts(strTableName, strColumnName));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, bPlain, CoreErrorCodes::kInvalidParam);
    AppendUnlessPresent(m_vGroupByColumns, strColumnID);
    return CoreErrorCodes::kSuccess;
}

void GSqliteQuery::AddOrderByColumn(const SDataColumnSpec& spec)
{
    for (std::vector<SDataColumnSpec>::iterator it = m_vOrderBySpecs.begin();
         it != m_vOrderBySpecs.end(); ++it)
    {
        // Asking again for the same column replaces its sort option and puts it last, where it
        // decides only between rows equal in all earlier terms.
        if (it->strColumnId == spec.strColumnId)
        {
            m_vOrderBySpecs.erase(it);
            break;
        }
    }
    m_vOrderBySpecs.push_back(spec);
}

TUInt32 GSqliteQuery::AddTableToFromClause(const std::string& strTableName)
{
    // Written into the statement as it stands: a table, maybe of an attached database.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GSqliteIsPlainTableName(strTableName),
             CoreErrorCodes::kInvalidParam);
    // A table listed twice in FROM would be joined with itself and make its column names
    // ambiguous, so a repeat is dropped without an error.
    AppendUnlessPresent(m_vFromTables, strTableName);
    return CoreErrorCodes::kSuccess;
}

void GSqliteQuery::AddJoinClause(const std::string& strJoinClause)
{
    // Clauses are compared as exact text: two callers that need the same join get it once, but a
    // different spacing counts as another clause. Order is kept because a clause may name a table
    // that an earlier one brings in.
    AppendUnlessPresent(m_vJoinClauses, strJoinClause);
}

void GSqliteQuery::AddJoinClauses(const std::vector<std::string>& vJoinClauses)
{
    for (std::vector<std::string>::const_iterator it = vJoinClauses.begin(); it != vJoinClauses.end();
         ++it)
        AddJoinClause(*it);
}

TUInt32 GSqliteQuery::SetRootOperator(const boost::shared_ptr<GSqliteQueryOperator>& spRootOperator)
{
    // Replaces the whole condition rather than adding to it; a null pointer removes the WHERE
    // clause.
    m_spRootOperator = spRootOperator;
    return CoreErrorCodes::kSuccess;
}

void GSqliteQuery::SetPagingOptions(TUInt32 uiOffset, TUInt32 uiPageSize)
{
    // A page size of 0 means no limit, and with an offset of 0 as well no LIMIT clause is written.
    m_uiPagingOffset = uiOffset;
    m_uiPagingSize = uiPageSize;
}

// --- Writing the statement --------------------------------------------------------

TUInt32 GSqliteQuery::GetSqlString(std::string& strSql, bool bTerminate)
{
    // Without a value list, the condition writes its values into the text itself.
    return WriteSql(strSql, nullptr, bTerminate);
}

TUInt32 GSqliteQuery::GetSqlString(std::string& strSql, GSqliteBindValues& vParams, bool bTerminate)
{
    // Values are collected apart first, so a failure leaves the caller's list unchanged. On
    // success they go after those already there, which lets a larger statement gather values from
    // several parts.
    GSqliteBindValues vOwn;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, WriteSql(strSql, &vOwn, bTerminate));
    vParams.insert(vParams.end(), vOwn.begin(), vOwn.end());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::WriteSql(std::string& strSql, GSqliteBindValues* pParams, bool bTerminate)
{
    // A SELECT needs at least one result column, so an empty query fails here with its own code.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, m_vColumnSpecs.empty(), kNoColumnsAdded);

    // The statement grows in a local text, and strSql changes only when all clauses have
    // succeeded.
    std::string strText;
    std::string strClause;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetSelectClause(strClause));
    strText += strClause;
    GetFromClause(strClause);
    strText += strClause;
    GetJoinClauses(strClause);
    strText += strClause;
    // The only clause with values: the marks stay in the order they are bound.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, WriteWhereClause(strClause, pParams));
    strText += strClause;
    GetGroupByClause(strClause);
    strText += strClause;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetOrderByClause(strClause));
    strText += strClause;
    GetLimitClause(strClause);
    strText += strClause;
    // A query meant to stand inside another statement is written without the terminator.
    if (bTerminate)
        strText += " ; ";
    strSql = strText;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetSelectClause(std::string& strClause) const
{
    std::string strText("SELECT ");
    if (m_bDistinct)
        strText += "DISTINCT ";
    for (size_t i = 0; i < m_vColumnSpecs.size(); ++i)
    {
        const SDataColumnSpec& spec = m_vColumnSpecs[i];
        // A raw column is already complete SQL and goes in as it is.
        if (spec.bIsVirtualColumn)
        {
            strText += spec.strColumnId;
        }
        else
        {
            std::string strTableName;
            std::string strColumnName;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    SplitColumnID(spec.strColumnId, strTableName, strColumnName));
            // Together with the alias below, "FontFace__id" becomes "FontFace.id AS FontFace__id
            // ".
            strText += strTableName + "." + strColumnName;
        }
        // An ordinary column added without an alias is named by its id, so results of two tables
        // that both have an id column stay apart.
        const std::string& strAlias =
            spec.strAlias != kNoExplicitAlias ? spec.strAlias : spec.strColumnId;
        if (!strAlias.empty())
            strText += " AS " + strAlias + " ";
        if (i + 1 < m_vColumnSpecs.size())
            strText += ", ";
    }
    strClause = strText;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetFromClause(std::string& strClause) const
{
    std::string strText(" FROM ");
    for (size_t i = 0; i < m_vFromTables.size(); ++i)
    {
        // The comma goes before each table but the first, as the join clauses follow straight
        // after the last one.
        if (i > 0)
            strText += ",  ";
        strText += m_vFromTables[i] + " ";
    }
    strClause = strText;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetJoinClauses(std::string& strClause) const
{
    std::string strText(" ");
    for (size_t i = 0; i < m_vJoinClauses.size(); ++i)
        strText += m_vJoinClauses[i] + " ";
    strClause = strText;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetWhereClause(std::string& strClause) const
{
    return WriteWhereClause(strClause, nullptr);
}

TUInt32 GSqliteQuery::GetWhereClause(std::string& strClause, GSqliteBindValues& vParams) const
{
    return WriteWhereClause(strClause, &vParams);
}

TUInt32 GSqliteQuery::WriteWhereClause(std::string& strClause, GSqliteBindValues* pParams) const
{
    // No condition means no WHERE at all; the single space just keeps the neighbouring clauses
    // apart.
    if (!m_spRootOperator)
    {
        strClause = " ";
        return CoreErrorCodes::kSuccess;
    }
    std::string strRootOpSql;
    // The null pointer is the switch between the two forms: without a list the operator writes
    // literal values, with one it appends the values to bind.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            pParams ? m_spRootOperator->GetSqlString(strRootOpSql, *pParams)
                    : m_spRootOperator->GetSqlString(strRootOpSql));
    strClause = " WHERE " + strRootOpSql;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetGroupByClause(std::string& strClause) const
{
    strClause.clear();
    if (m_vGroupByColumns.empty())
        return CoreErrorCodes::kSuccess;
    strClause = " GROUP BY ";
    for (size_t i = 0; i < m_vGroupByColumns.size(); ++i)
    {
        if (i > 0)
            strClause += ", ";
        strClause += m_vGroupByColumns[i];
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetOrderByClause(std::string& strClause) const
{
    // Terms added through AddOrderByColumn come first and so outrank the sort options of the
    // result columns. A column in both lists is written twice, but the later term no longer
    // affects the order.
    std::vector<SDataColumnSpec> specs(m_vOrderBySpecs);
    specs.insert(specs.end(), m_vColumnSpecs.begin(), m_vColumnSpecs.end());
    // The schema pointer may be null here; the writer then falls back on the shared connection.
    return WriteOrderByClause(specs, m_spSchemaDef.get(), strClause);
}

TUInt32 GSqliteQuery::GetOrderByClause(const std::vector<SDataColumnSpec>& specs,
                                       std::string& strClause)
{
    return WriteOrderByClause(specs, nullptr, strClause);
}

TUInt32 GSqliteQuery::GetOrderByClause(const std::vector<SDataColumnSpec>& specs, const GSqliteSchemaDef& schema,
                                       std::string& strClause)
{
    return WriteOrderByClause(specs, &schema, strClause);
}

TUInt32 GSqliteQuery::WriteOrderByClause(const std::vector<SDataColumnSpec>& specs, const GSqliteSchemaDef* pSchema,
                                         std::string& strClause)
{
    // Sorted terms are picked out first, so the commas below come out right even when unsorted
    // columns stand between or after them. The pointers lead into specs, which must not change
    // while they are in use.
    std::vector<const SDataColumnSpec*> vKept;
    for (std::vector<SDataColumnSpec>::const_iterator it = specs.begin(); it != specs.end(); ++it)
    {
        // A sort value other than the three known ones is an error, not a column to pass over.
        if (it->eSort == eAscending || it->eSort == eDescending)
            vKept.push_back(&*it);
        else if (it->eSort != eNoSorting)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    // Nothing to sort is a success with an empty clause.
    if (vKept.empty())
    {
        strClause.clear();
        return CoreErrorCodes::kSuccess;
    }

    std::string strText(" ORDER BY ");
    for (size_t i = 0; i < vKept.size(); ++i)
    {
        const SDataColumnSpec& spec = *vKept[i];
        // An expression is sorted through its alias; an ordinary column goes by its id.
        const std::string& strName = spec.bIsVirtualColumn ? spec.strAlias : spec.strColumnId;
        strText += strName + " ";

        // The name is split for raw columns too: an alias shaped like a column id, such as
        // "FontFace__name", can then pick up that column's collation. An alias like "total" fails
        // the split, which is fine for a raw column.
        std::string strTableName;
        std::string strColumnName;
        TUInt32 CHK_ERR_VAR = SplitColumnID(strName, strTableName, strColumnName);
        // A plain term is written as it stands, so it must be a column id of
        // plain identifiers.
        if (!spec.bIsVirtualColumn && CHK_ERR_VAR == CoreErrorCodes::kSuccess &&
            !GSqliteIsPlainColumnIdParts(strTableName, strColumnName))
            CHK_ERR_VAR = CoreErrorCodes::kInvalidParam;
        // Only an ordinary column stops the statement here. For a raw one the error is kept in the
        // variable, and the collation step is skipped.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 !spec.bIsVirtualColumn && (CHK_ERR_VAR != CoreErrorCodes::kSuccess), CHK_ERR_VAR);

        // With the ignore flag set no schema is looked up at all, so an ordinary column need not
        // be known to the schema.
        if (!spec.bIgnoreColumnCollationSequence && CHK_ERR_VAR == CoreErrorCodes::kSuccess)
        {
            boost::shared_ptr<GSqliteColumnDef> spColumnDef;
            CHK_ERR_VAR = pSchema ? GetColumnDef(*pSchema, strTableName, strColumnName, spColumnDef)
                                  : GetColumnDef(strTableName, strColumnName, spColumnDef);
            // An ordinary column that the schema does not know is an error, while a raw one just
            // goes without a collation.
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                     !spec.bIsVirtualColumn && (CHK_ERR_VAR != CoreErrorCodes::kSuccess), CHK_ERR_VAR);
            // A column may have no collation of its own; the term then carries no COLLATE.
            if (CHK_ERR_VAR == CoreErrorCodes::kSuccess && spColumnDef &&
                spColumnDef->GetCollationSequencePtr())
                strText += " COLLATE " + spColumnDef->GetCollationSequencePtr()->GetName() + " ";
        }
        // SQLite expects the direction after COLLATE, as in "FontFace__name COLLATE NOCASE ASC".
        strText += (spec.eSort == eAscending) ? " ASC " : " DESC ";
        if (i + 1 < vKept.size())
            strText += " , ";
    }
    strClause = strText;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetLimitClause(std::string& strClause) const
{
    if (m_uiPagingOffset == 0 && m_uiPagingSize == 0)
    {
        // A space instead of an empty text, so a terminator or an outer statement's text cannot
        // run into the clause before.
        strClause = " ";
        return CoreErrorCodes::kSuccess;
    }
    strClause.clear();
    // SQLite accepts OFFSET only after a LIMIT, and a negative limit means no bound. Size 20 with
    // offset 40 gives LIMIT 20 OFFSET 40; size 0 with offset 40 gives LIMIT -1 OFFSET 40.
    if (m_uiPagingSize > 0)
        strClause += " LIMIT " + std::to_string(m_uiPagingSize) + " ";
    else
        strClause += " LIMIT -1 ";
    if (m_uiPagingOffset > 0)
        strClause += " OFFSET " + std::to_string(m_uiPagingOffset) + " ";
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteQuery::GetColumnDef(const std::string& strTableName,
                                   const std::string& strColumnName,
                                   boost::shared_ptr<GSqliteColumnDef>& spColumnDef)
{
    // The way without a given schema: it depends on the shared connection manager having a
    // database, and that database having a schema; otherwise the lookup fails.
    GSqliteDatabaseConnMgr& dbConnMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    boost::shared_ptr<GSqliteDatabase> spDb;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, dbConnMgr.GetDatabaseConnection(spDb, false, false));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, spDb, CoreErrorCodes::kNullPointer);
    boost::shared_ptr<GSqliteSchemaDef> spSchemaDef = spDb->GetSchemaDef();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, spSchemaDef, CoreErrorCodes::kNullPointer);
    // Not checked again: the lookup logs its own failures.
    return GetColumnDef(*spSchemaDef, strTableName, strColumnName, spColumnDef);
}

TUInt32 GSqliteQuery::GetColumnDef(const GSqliteSchemaDef& schema, const std::string& strTableName,
                                   const std::string& strColumnName,
                                   boost::shared_ptr<GSqliteColumnDef>& spColumnDef)
{
    boost::shared_ptr<GSqliteTableDef> spTableDef;
    // A missing table gives the same code as a missing column, so callers have one result to test.
    // Only the log level differs: Error for the table, Debug for the column.
    if (schema.GetTableDefByName(strTableName, spTableDef) != CoreErrorCodes::kSuccess)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, kColumnNotFoundInSchemaDef);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, spTableDef, CoreErrorCodes::kNullPointer);
    if (spTableDef->GetColumnDefByName(strColumnName, spColumnDef) != CoreErrorCodes::kSuccess)
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, kColumnNotFoundInSchemaDef);
    return CoreErrorCodes::kSuccess;
}

// --- Names and fragments ------------------------------------------------------------

std::string GSqliteQuery::SortOptionEnumToString(ESortOption eSort)
{
    // No default case: a value outside the enumeration falls through to the empty text below.
    switch (eSort)
    {
    case eNoSorting:
        return "NoSorting";
    case eAscending:
        return "Ascending";
    case eDescending:
        return "Descending";
    }
    return std::string();
}

GSqliteQuery::ESortOption GSqliteQuery::StringToSortOptionEnum(const std::string& strSort)
{
    static const ESortOption kOptions[] = {eNoSorting, eAscending, eDescending};
    for (size_t i = 0; i < sizeof(kOptions) / sizeof(kOptions[0]); ++i)
    {
        // Comparing with the names from SortOptionEnumToString keeps both directions in step. Case
        // does not matter: "ascending" gives eAscending, while a short "asc" matches nothing and
        // ends as eNoSorting.
        if (GStringUtils::CompareStringsNoCase(strSort, SortOptionEnumToString(kOptions[i])) == 0)
            return kOptions[i];
    }
    // The text may come from a stored or received query.
    GLogger::GetSharedInstance().LogDebug(kLogId, "Unknown sort option; no sorting used");
    return eNoSorting;
}

std::string GSqliteQuery::CreateCountCaseSql(const std::string& strExpression, TSInt32 nValue)
{
    // Meant to stand inside COUNT, which skips NULL: for Font.style and 2, it counts the rows
    // whose style is 2. ELSE 0 would count all rows, as 0 is not NULL.
    return " CASE " + strExpression + " WHEN " + std::to_string(nValue) + " THEN 1 ELSE NULL END ";
}

void GSqliteQuery::CreateJoinClause(const std::string& strLeftTable, const std::string& strLeftColumn,
                                    const std::string& strRightTable,
                                    const std::string& strRightColumn, EJoinType eJoinType,
                                    const std::string& strExtra, std::string& strJoinClause)
{
    std::string strText;
    // Other join types get a plain JOIN, which drops left rows without a match; the outer join
    // keeps them with NULL in the right table's columns.
    if (eJoinType == eLeftOuterJoin)
        strText += " LEFT OUTER";
    // Only the right table is brought in, so the left one must already be in the statement.
    // Font.id and FontTag.Font_id give " JOIN FontTag ON Font.id = FontTag.Font_id ".
    strText += " JOIN " + strRightTable + " ON " + strLeftTable + "." + strLeftColumn + " = " +
               strRightTable + "." + strRightColumn + " ";
    // The parentheses keep an OR inside the extra condition from bypassing the key comparison.
    // Being part of ON, it limits which right rows match, and an outer join still returns the left
    // row.
    if (!strExtra.empty())
        strText += "AND ( " + strExtra + " ) ";
    strJoinClause = strText;
}

TUInt32 GSqliteQuery::CreateJoinClause(const std::string& strLeftTable,
                                       const std::string& strLeftColumn,
                                       const std::string& strRightTable,
                                       const std::string& strRightColumn, EJoinType eJoinType,
                                       const boost::shared_ptr<GSqliteQueryOperator>& optionalANDQuery,
                                       std::string& strJoinClause)
{
    std::string optionalAndClause;
    // The condition is written with literal values, since a join clause is stored as text only and
    // WriteSql binds values for the WHERE clause alone.
    if (optionalANDQuery)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, optionalANDQuery->GetSqlString(optionalAndClause));
    CreateJoinClause(strLeftTable, strLeftColumn, strRightTable, strRightColumn, eJoinType,
                     optionalAndClause, strJoinClause);
    return CoreErrorCodes::kSuccess;
}

std::string GSqliteQuery::CreateJoinClause(const std::string& strLeftTable,
                                           const std::string& strLeftColumn,
                                           const std::string& strRightTable,
                                           const std::string& strRightColumn, EJoinType eJoinType)
{
    std::string strJoinClause;
    // The empty extra text leaves only the key comparison in the ON part.
    CreateJoinClause(strLeftTable, strLeftColumn, strRightTable, strRightColumn, eJoinType,
                     std::string(), strJoinClause);
    return strJoinClause;
}
