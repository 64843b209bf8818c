#include "GSqliteCompoundOperator.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "Database";
}

GSqliteCompoundOperator::GSqliteCompoundOperator(const EOperator& eOperator) : m_eOperator(eOperator)
{
}

GSqliteCompoundOperator::~GSqliteCompoundOperator() {}

TUInt32 GSqliteCompoundOperator::Add(boost::shared_ptr<GSqliteQueryOperator> spOperator)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, spOperator != NULL, CoreErrorCodes::kInvalidParam);
    m_vOperands.push_back(spOperator);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteCompoundOperator::Add(GSqliteQueryOperator* pOperator)
{
    return Add(boost::shared_ptr<GSqliteQueryOperator>(pOperator));
}

TUInt32 GSqliteCompoundOperator::GetSqlString(std::string& strSql)
{
    return WriteSql(strSql, nullptr);
}

TUInt32 GSqliteCompoundOperator::GetSqlString(std::string& strSql, GSqliteBindValues& vParams)
{
    // Collected aside so that a failure leaves the caller's values as they were.
    GSqliteBindValues vOwn;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, WriteSql(strSql, &vOwn));
    vParams.insert(vParams.end(), vOwn.begin(), vOwn.end());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteCompoundOperator::WriteSql(std::string& strRawSql, GSqliteBindValues* pParams)
{
    if (m_vOperands.empty())
    {
        strRawSql = " ";
        return CoreErrorCodes::kSuccess;
    }
    if (m_vOperands.size() == 1)
    {
        const boost::shared_ptr<GSqliteQueryOperator>& spOperator = m_vOperands.front();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                pParams ? spOperator->GetSqlString(strRawSql, *pParams) : spOperator->GetSqlString(strRawSql));
        return CoreErrorCodes::kSuccess;
    }

    // Built aside so that a failure leaves the output as it was.
    std::ostringstream ss;
    ss << " ( ";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ProcessCompoundOperator(this, ss, pParams));
    ss << " ) ";
    strRawSql = ss.str();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteCompoundOperator::ProcessCompoundOperator(GSqliteCompoundOperator* pOperator, std::ostringstream& ss,
                                                         GSqliteBindValues* pParams) const
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, pOperator != NULL, CoreErrorCodes::kInvalidParam);
    const std::vector<boost::shared_ptr<GSqliteQueryOperator> >& operands = pOperator->m_vOperands;
    for (size_t i = 0; i < operands.size(); ++i)
    {
        GSqliteQueryOperator* pSubOperator = operands[i].get();
        std::string strSql;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                pParams ? pSubOperator->GetSqlString(strSql, *pParams) : pSubOperator->GetSqlString(strSql));
        ss << strSql;
        if (i + 1 == operands.size())
            break;
        switch (pOperator->m_eOperator)
        {
        case kOperator_And:
            ss << " AND ";
            break;
        case kOperator_Or:
            ss << " OR ";
            break;
        default:
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
        }
    }
    return CoreErrorCodes::kSuccess;
}
