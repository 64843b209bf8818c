/*
 * Holds a condition that tests a column against the result of a sub-query. Init writes the
 * sub-query at once in two forms, one with its values in the text and one with marks and a
 * separate list of values, and wraps each as an IN condition. The two GetSqlString overloads only
 * hand out these stored texts, so later changes to the sub-query have no effect here.
 */
#include "GSqliteInSubQueryOperator.h"

#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteQuery.h"
#include "GSqliteSimpleOperator.h"

namespace
{
const char* const kLogId = "Database";

// The condition's text around a sub-query text, as the simple leaf writes it.
TUInt32 InText(const std::string& strTableName, const std::string& strColumnName, const std::string& strSubQuery,
               std::string& strSql)
{
    GSqliteSimpleOperator condition;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            condition.Init(GSqliteSimpleOperator::kOperator_In, strTableName, strColumnName,
                           std::vector<std::string>{strSubQuery}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, condition.GetSqlString(strSql));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GSqliteInSubQueryOperator::Init(const std::string& strTableName, const std::string& strColumnName,
                                        GSqliteQuery& subQuery)
{
    std::string strLiteralQuery;
    std::string strBoundQuery;
    GSqliteBindValues vValues;
    // The false leaves out the closing " ; ", which would end the outer statement in the middle of
    // its condition.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, subQuery.GetSqlString(strLiteralQuery, false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, subQuery.GetSqlString(strBoundQuery, vValues, false));
    std::string strLiteral;
    std::string strBound;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, InText(strTableName, strColumnName, strLiteralQuery, strLiteral));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, InText(strTableName, strColumnName, strBoundQuery, strBound));
    // The members change only after both forms succeeded; a failed Init keeps the earlier state,
    // and the texts and values always belong together.
    m_strLiteral = std::move(strLiteral);
    m_strBound = std::move(strBound);
    m_vBoundValues = std::move(vValues);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteInSubQueryOperator::GetSqlString(std::string& strSql)
{
    // An empty text means that no Init has succeeded yet.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !m_strLiteral.empty(), CoreErrorCodes::kNotInitialized);
    strSql = m_strLiteral;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteInSubQueryOperator::GetSqlString(std::string& strSql, GSqliteBindValues& vParams)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !m_strBound.empty(), CoreErrorCodes::kNotInitialized);
    strSql = m_strBound;
    // Appended, not assigned: values of conditions written earlier stay in front, in the order of
    // their marks.
    vParams.insert(vParams.end(), m_vBoundValues.begin(), m_vBoundValues.end());
    return CoreErrorCodes::kSuccess;
}
