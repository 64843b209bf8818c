#pragma once

// GSqliteQuery: builds the text of one SELECT statement.
//
// Result columns are named by column ids, "<table>__<column>"; a plain
// column is written "<table>.<column> AS <column id> ", so a result set is
// read by the same ids that built the query. The caller adds the FROM
// tables and the join texts the columns need; a condition tree
// (GSqliteQueryOperator) becomes the WHERE clause.
//
// The text is executed as it stands (never as a printf format). Values enter
// only through the conditions, which quote them or, in the bound form, bind
// them (GSqliteQueryOperator.h); GSqliteDatabase::ExecQuery runs the bound
// form, so one shape of query is one kept statement. Column ids must split into
// plain SQL identifiers. Join texts and raw column expressions are SQL
// written by our own code and go in unchanged: never build them from
// outside data.
//
// A query is used by one thread at a time. Writing it changes nothing, so it
// can be written any number of times. Writing an ORDER BY term on a plain
// column looks the column's collation up in a schema: the one given with
// SetSchemaDef, which needs no database, or else the schema of the calling
// thread's font-database connection (GSqliteDatabaseConnMgr).

#include <sstream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GSqliteQueryOperator.h"
#include "GTypes.h"

class GUuid;
class GSqliteColumnDef;
class GSqliteSchemaDef;

class GSqliteQuery
{
public:
    static const TUInt32 kNoColumnsAdded = FM_REGISTERED_ERROR_CODE(GSqliteQuery, kNoColumnsAdded);
    static const TUInt32 kColumnNotFoundInSchemaDef =
        FM_REGISTERED_ERROR_CODE(GSqliteQuery, kColumnNotFoundInSchemaDef);

    enum ESortOption : TSInt32
    {
        eNoSorting = 0,
        eAscending = 1,
        eDescending = 2
    };

    // Any other value writes " JOIN ".
    enum EJoinType : TSInt32
    {
        eInnerJoin = 0,
        eLeftOuterJoin = 1
    };

    // One result column or ordering term.
    struct SDataColumnSpec
    {
        SDataColumnSpec()
            : eSort(eNoSorting), bIsVirtualColumn(false), bIgnoreColumnCollationSequence(false)
        {
        }
        SDataColumnSpec(const std::string& columnId, const std::string& alias, ESortOption sort,
                        bool isVirtual, bool ignoreCollation)
            : strColumnId(columnId), strAlias(alias), eSort(sort), bIsVirtualColumn(isVirtual),
              bIgnoreColumnCollationSequence(ignoreCollation)
        {
        }

        std::string strColumnId;  // column id, or the SQL expression of a virtual column
        std::string strAlias;     // empty when none was given
        ESortOption eSort;
        bool bIsVirtualColumn;
        bool bIgnoreColumnCollationSequence;  // ORDER BY writes no COLLATE for it
    };

    // The alias that means "none": the empty text.
    static const char* const kNoExplicitAlias;

    explicit GSqliteQuery(bool bDistinct = false);
    virtual ~GSqliteQuery();

    // AddAliasColumn with kNoExplicitAlias.
    virtual TUInt32 AddColumn(const std::string& strColumnID, ESortOption eSort = eNoSorting,
                              bool bGroupBy = false, bool bIgnoreCollation = false);
    // Adds a plain column, or replaces one of the same id (which then moves
    // to the end). Fails with kInvalidParam when the id does not split into
    // plain identifiers; the query is then unchanged.
    virtual TUInt32 AddAliasColumn(const std::string& strColumnID, const std::string& strAlias,
                                   ESortOption eSort = eNoSorting, bool bGroupBy = false,
                                   bool bIgnoreCollation = false);
    // Virtual columns: SQL expressions of our own code, written unchanged.
    void AddRawSqlColumn(const std::string& strSql, const std::string& strAlias,
                         ESortOption eSort = eNoSorting, bool bIgnoreCollation = false);
    void AddCountColumn(const std::string& strExpression, const std::string& strAlias);
    void AddCoalesceColumn(const std::string& strFirst, const std::string& strSecond,
                           const std::string& strAlias, ESortOption eSort = eNoSorting,
                           bool bIgnoreCollation = false);
    // kMissingParam when one of the three texts is empty.
    TUInt32 AddCaseColumn(const std::string& strWhenCondition, const std::string& strWhenOutcome,
                          const std::string& strElseOutcome, const std::string& strAlias,
                          ESortOption eSort = eNoSorting, bool bIgnoreCollation = false);
    // Adds each spec as a plain column without alias; stops at the first
    // failure, keeping the columns added before it.
    static TUInt32 AddColumnSpecsToQuery(GSqliteQuery& query,
                                         const std::vector<SDataColumnSpec>& specs);

    // Both are written into the statement as they stand, so both refuse
    // (CoreErrorCodes::kInvalidParam, nothing added) what is not a plain
    // column identifier "table__column" (or, for grouping, a plain column
    // "Table.column") or table name ("aux.Table" allowed).
    TUInt32 AddGroupByColumn(const std::string& strColumnID);
    // Ordering terms written ahead of the result columns' own.
    void AddOrderByColumn(const SDataColumnSpec& spec);
    TUInt32 AddTableToFromClause(const std::string& strTableName);
    void AddJoinClause(const std::string& strJoinClause);
    void AddJoinClauses(const std::vector<std::string>& vJoinClauses);
    // Shares the tree; null removes the WHERE clause. Always 0.
    TUInt32 SetRootOperator(const boost::shared_ptr<GSqliteQueryOperator>& spRootOperator);
    // 0 means none for either.
    void SetPagingOptions(TUInt32 uiOffset, TUInt32 uiPageSize);
    // The schema that gives ORDER BY terms their collations; null (the
    // default) asks the calling thread's connection for its schema. The query
    // shares the schema, which must not change while the query is written.
    void SetSchemaDef(const boost::shared_ptr<const GSqliteSchemaDef>& spSchemaDef);
    // Empties everything except DISTINCT and the schema.
    virtual void Clear();

    const std::vector<SDataColumnSpec>& GetColumnSpecs() const { return m_vColumnSpecs; }
    boost::shared_ptr<GSqliteQueryOperator> GetRootOperator() const { return m_spRootOperator; }
    TUInt32 GetPagingOffset() const { return m_uiPagingOffset; }
    TUInt32 GetPagingSize() const { return m_uiPagingSize; }
    std::vector<std::string> GetTableNamesInFromClause() const { return m_vFromTables; }
    bool IsDistinct() const { return m_bDistinct; }

    // The statement, with " ; " appended when bTerminate. On failure (for
    // example kNoColumnsAdded) strSql is left as it was.
    virtual TUInt32 GetSqlString(std::string& strSql, bool bTerminate = true);
    // The bound form: the statement and, appended to vParams, the values of
    // its marks in order. On failure both are left as they were.
    virtual TUInt32 GetSqlString(std::string& strSql, GSqliteBindValues& vParams, bool bTerminate = true);

    // The clauses GetSqlString joins; each replaces its output.
    TUInt32 GetSelectClause(std::string& strClause) const;
    TUInt32 GetFromClause(std::string& strClause) const;
    TUInt32 GetJoinClauses(std::string& strClause) const;
    TUInt32 GetWhereClause(std::string& strClause) const;
    // The bound form; vParams gains the clause's values.
    TUInt32 GetWhereClause(std::string& strClause, GSqliteBindValues& vParams) const;
    TUInt32 GetGroupByClause(std::string& strClause) const;
    TUInt32 GetOrderByClause(std::string& strClause) const;
    TUInt32 GetLimitClause(std::string& strClause) const;
    // The ORDER BY clause of the specs; collations come from the calling
    // thread's connection, or from schema in the second form.
    static TUInt32 GetOrderByClause(const std::vector<SDataColumnSpec>& specs,
                                    std::string& strClause);
    static TUInt32 GetOrderByClause(const std::vector<SDataColumnSpec>& specs, const GSqliteSchemaDef& schema,
                                    std::string& strClause);

    // The column's definition in the schema of the calling thread's
    // connection, or in schema in the second form; kColumnNotFoundInSchemaDef
    // when the schema lacks it.
    static TUInt32 GetColumnDef(const std::string& strTableName, const std::string& strColumnName,
                                boost::shared_ptr<GSqliteColumnDef>& spColumnDef);
    static TUInt32 GetColumnDef(const GSqliteSchemaDef& schema, const std::string& strTableName,
                                const std::string& strColumnName,
                                boost::shared_ptr<GSqliteColumnDef>& spColumnDef);

    // Note the order: column first. "<table>__<column>".
    static std::string CreateColumnID(const std::string& strColumnName,
                                      const std::string& strTableName);
    // "A__B__C" gives "A" and "B__C". kInvalidParam (outputs untouched) when
    // the id holds fewer than two names.
    static TUInt32 SplitColumnID(const std::string& strColumnID, std::string& strTableName,
                                 std::string& strColumnName);

    // "NoSorting", "Ascending", "Descending"; "" for another value.
    static std::string SortOptionEnumToString(ESortOption eSort);
    // Case-insensitive; a text that names no option gives eNoSorting.
    static ESortOption StringToSortOptionEnum(const std::string& strSort);

    // " CASE <expr> WHEN <value> THEN 1 ELSE NULL END ".
    static std::string CreateCountCaseSql(const std::string& strExpression, TSInt32 nValue);

    // "[ LEFT OUTER] JOIN <right> ON <left>.<lcol> = <right>.<rcol> ", then
    // "AND ( <extra> ) " when extra is not empty.
    static void CreateJoinClause(const std::string& strLeftTable, const std::string& strLeftColumn,
                                 const std::string& strRightTable,
                                 const std::string& strRightColumn, EJoinType eJoinType,
                                 const std::string& strExtra, std::string& strJoinClause);
    // The condition's text as the extra term; a failing condition leaves
    // strJoinClause untouched and returns its code.
    static TUInt32 CreateJoinClause(const std::string& strLeftTable,
                                    const std::string& strLeftColumn,
                                    const std::string& strRightTable,
                                    const std::string& strRightColumn, EJoinType eJoinType,
                                    const boost::shared_ptr<GSqliteQueryOperator>& optionalANDQuery,
                                    std::string& strJoinClause);
    static std::string CreateJoinClause(const std::string& strLeftTable,
                                        const std::string& strLeftColumn,
                                        const std::string& strRightTable,
                                        const std::string& strRightColumn, EJoinType eJoinType);

private:
    // pParams null: the literal form.
    TUInt32 WriteSql(std::string& strSql, GSqliteBindValues* pParams, bool bTerminate);
    TUInt32 WriteWhereClause(std::string& strClause, GSqliteBindValues* pParams) const;
    // pSchema null: the calling thread's connection.
    static TUInt32 WriteOrderByClause(const std::vector<SDataColumnSpec>& specs, const GSqliteSchemaDef* pSchema,
                                      std::string& strClause);

    TUInt32 m_uiPagingOffset;
    TUInt32 m_uiPagingSize;
    std::vector<SDataColumnSpec> m_vColumnSpecs;
    std::vector<std::string> m_vFromTables;
    std::vector<std::string> m_vJoinClauses;
    std::vector<std::string> m_vGroupByColumns;
    bool m_bDistinct;
    std::vector<SDataColumnSpec> m_vOrderBySpecs;
    boost::shared_ptr<GSqliteQueryOperator> m_spRootOperator;
    boost::shared_ptr<const GSqliteSchemaDef> m_spSchemaDef;
};

// --- IN lists ------------------------------------------------------------
// The text of one IN-list item: numbers in decimal, UUIDs in their upper-case
// text form, texts unchanged.
inline std::string SqliteInListItemText(const std::string& value) { return value; }
inline std::string SqliteInListItemText(const char* value) { return value ? value : ""; }
inline std::string SqliteInListItemText(int value) { return std::to_string(value); }
inline std::string SqliteInListItemText(unsigned int value) { return std::to_string(value); }
inline std::string SqliteInListItemText(long value) { return std::to_string(value); }
inline std::string SqliteInListItemText(unsigned long value) { return std::to_string(value); }
inline std::string SqliteInListItemText(long long value) { return std::to_string(value); }
inline std::string SqliteInListItemText(unsigned long long value) { return std::to_string(value); }
std::string SqliteInListItemText(const GUuid& value);
// An item text as an SQL string literal (GSqliteDatabase::EscapeString).
std::string SqliteQuoteInListItem(const std::string& text);

// " IN ( a, b, c ) " over [begin, end); with bQuote every item becomes an SQL
// string literal, without it the item text goes in unchanged (numbers, or SQL
// of our own code).
template <typename TIterator>
std::string SequenceToInOperatorSql(TIterator begin, TIterator end, bool bQuote)
{
    std::string strSql(" IN ( ");
    for (TIterator it = begin; it != end; ++it)
    {
        if (it != begin)
            strSql += ", ";
        const std::string item = SqliteInListItemText(*it);
        strSql += bQuote ? SqliteQuoteInListItem(item) : item;
    }
    strSql += " ) ";
    return strSql;
}
