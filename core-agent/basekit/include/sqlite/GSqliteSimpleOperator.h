#pragma once

// GSqliteSimpleOperator: the leaf of a condition tree, one column compared
// with a value, tested against a list or a sub-query, or tested for NULL.
// Written as " ( [table.]column <op> <operand> ) ".
//
// Values are written either as SQL string literals (quote flag set: quotes
// doubled; typed numbers and UUIDs need none) or, with the flag off, as SQL
// text that the caller wrote: sub-query texts and other fragments of our own
// code, never values from outside. LIKE patterns escape '%', '_' and '^'
// with '^' so that a searched text matches only itself. The table and column
// names must be plain SQL identifiers (the table may be "schema.table").
//
// The bound form (GSqliteQueryOperator.h) binds the quoted values as texts
// (a LIKE pattern escaped as above, its ESCAPE clause kept in the text) and
// the typed numbers as integers; SQL fragments stay in the text, and so do
// IN lists longer than kMaxBoundListItems.
//
// A condition is set up by one thread; once in a tree, writing it only
// reads it.

#include <set>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GSqliteQueryOperator.h"
#include "GTypes.h"

class GUuid;
class GSqliteQuery;

class GSqliteSimpleOperator : public GSqliteQueryOperator
{
public:
    // Registered for the registry; no operation returns it.
    static const TUInt32 kMissingOperand = FM_REGISTERED_ERROR_CODE(GSqliteSimpleOperator, kMissingOperand);

    enum EOperator
    {
        kOperator_Equals = 0,
        kOperator_Like = 1,
        kOperator_NotEquals = 2,
        kOperator_NotLike = 3,
        kOperator_GreaterThan = 4,
        kOperator_GreaterThanOrEqual = 5,
        kOperator_LessThan = 6,
        kOperator_LessThanOrEqual = 7,
        kOperator_Contains = 8,
        kOperator_NotContains = 9,
        kOperator_BeginsWith = 10,
        kOperator_NotBeginsWith = 11,
        kOperator_EndsWith = 12,
        kOperator_NotEndsWith = 13,
        kOperator_In = 14,
        kOperator_NotIn = 15,
        kOperator_IsNull = 16,
        kOperator_IsNotNull = 17
    };

    // Lists up to this long are bound item for item. Longer lengths seldom
    // repeat, so a longer list is bound padded to the next power of two with
    // its last value (which leaves what IN and NOT IN match as it is): lists
    // of one size class then share a kept statement. Lists above
    // kMaxPaddedListItems, or ones that would take a tree past
    // kMaxBoundParameters, are written literally, far below SQLite's limit
    // of 32766 parameters per statement.
    static constexpr size_t kMaxBoundListItems = 64;
    static constexpr size_t kMaxPaddedListItems = 4096;
    static constexpr size_t kMaxBoundParameters = 16384;

    GSqliteSimpleOperator();
    ~GSqliteSimpleOperator() override;

    // The base form. Operators 0-13 take exactly one value, 14-15 any
    // number, 16-17 none. Both flags stay as they are. On failure nothing
    // changes (kInvalidParam, kNotSupported for an operator above 17).
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, const std::vector<std::string>& vValues);
    // One text value; sets both flags.
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, const std::string& strValue, bool bQuoteValue,
                 bool bLocalizeTime = false);
    // Numbers in unsigned decimal; quote flag off (and, for the single value,
    // local-time flag off).
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, TUInt32 uiValue);
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, const std::vector<TUInt32>& vValues);
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, const std::set<TUInt32>& sValues);
    // UUID texts, always quoted.
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, const std::vector<GUuid>& vValues);
    // No values (IS NULL, IS NOT NULL).
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName);
    // The sub-query's text (no terminator) as the one value.
    TUInt32 Init(EOperator eOperator, const std::string& strTableName,
                 const std::string& strColumnName, GSqliteQuery& subQuery);

    TUInt32 GetSqlString(std::string& strSql) override;
    TUInt32 GetSqlString(std::string& strSql, GSqliteBindValues& vParams) override;
    bool IsCompoundOperator() const override { return false; }

    const std::string& GetTableName() const { return m_strTableName; }
    const std::string& GetColumnName() const { return m_strColumnName; }
    const std::vector<std::string>& GetValues() const { return m_vValues; }
    EOperator GetOperator() const { return m_eOperator; }
    bool IsQuoteValues() const { return m_bQuoteValues; }
    bool IsLocalizeTime() const { return m_bLocalizeTime; }
    // A comparison (operators 0 and 2-7) made under the named collation
    // ("NOCASE"), written " COLLATE <name>" after the operand, so that an
    // index of that collation serves it; empty (the default) for the
    // column's own. The name must be a plain identifier (kInvalidParam).
    TUInt32 SetCollation(const std::string& strCollation);

    // Names, values and operator; the flags are not compared.
    bool operator==(const GSqliteSimpleOperator& other) const;

    // The operator's SQL text ("=", "NOT LIKE", ...); "" for a value outside
    // the enumeration.
    static std::string GetOperatorAsSql(EOperator eOperator);
    // The operand as written after the operator: a LIKE pattern (with
    // " ESCAPE('^') " when the pattern is not empty) or the value, quoted
    // when bQuote is set.
    static std::string EscapeOperand(EOperator eOperator, const std::string& strValue, bool bQuote);

private:
    // pParams null: the literal form.
    TUInt32 WriteSql(std::string& strSql, GSqliteBindValues* pParams) const;
    // The LIKE pattern of the value for a LIKE-family operator (the value
    // itself for the others); true when the text needs " ESCAPE('^') ".
    static bool GetOperandText(EOperator eOperator, const std::string& strValue, std::string& strOperand);
    // The value as bound: an integer for the typed numbers, else the text.
    GSqliteBindValue GetBindValue(const std::string& strText) const;

    std::string m_strColumnName;
    std::string m_strTableName;
    std::vector<std::string> m_vValues;
    EOperator m_eOperator;
    bool m_bQuoteValues;
    bool m_bLocalizeTime;
    // Set by the number forms of Init: the values are decimal integers.
    bool m_bNumbers;
    std::string m_strCollation;
};
