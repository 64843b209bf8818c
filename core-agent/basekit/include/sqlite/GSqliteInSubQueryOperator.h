#pragma once

// GSqliteInSubQueryOperator: a leaf testing a column against the rows of a
// sub-query, " ( [table.]column IN ( <sub-query> ) ) ", whose bound form
// binds the sub-query's values as well (GSqliteSimpleOperator's sub-query
// form writes them into the text), so that one shape of condition stays one
// statement text whatever the values. Both forms are written once, by Init.

#include <string>

#include "GSqliteQueryOperator.h"

class GSqliteQuery;

class GSqliteInSubQueryOperator : public GSqliteQueryOperator
{
public:
    // On failure nothing changes.
    TUInt32 Init(const std::string& strTableName, const std::string& strColumnName, GSqliteQuery& subQuery);

    TUInt32 GetSqlString(std::string& strSql) override;
    TUInt32 GetSqlString(std::string& strSql, GSqliteBindValues& vParams) override;
    bool IsCompoundOperator() const override { return false; }

private:
    std::string m_strLiteral;
    std::string m_strBound;
    GSqliteBindValues m_vBoundValues;
};
