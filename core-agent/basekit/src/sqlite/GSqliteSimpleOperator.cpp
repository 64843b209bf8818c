#include "GSqliteSimpleOperator.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"
#include "GSqliteIdentifiers.h"
#include "GSqliteQuery.h"
#include "GUuid.h"

#include <algorithm>
#include <cstdlib>

namespace
{
const char* const kLogId = "Database";

bool IsLikeFamily(GSqliteSimpleOperator::EOperator eOperator)
{
    switch (eOperator)
    {
    case GSqliteSimpleOperator::kOperator_Like:
    case GSqliteSimpleOperator::kOperator_NotLike:
    case GSqliteSimpleOperator::kOperator_Contains:
    case GSqliteSimpleOperator::kOperator_NotContains:
    case GSqliteSimpleOperator::kOperator_BeginsWith:
    case GSqliteSimpleOperator::kOperator_NotBeginsWith:
    case GSqliteSimpleOperator::kOperator_EndsWith:
    case GSqliteSimpleOperator::kOperator_NotEndsWith:
        return true;
    default:
        return false;
    }
}
}  // namespace

const TUInt32 GSqliteSimpleOperator::kMissingOperand;

GSqliteSimpleOperator::GSqliteSimpleOperator()
    : m_eOperator(kOperator_Equals), m_bQuoteValues(false), m_bLocalizeTime(false), m_bNumbers(false)
{
}

GSqliteSimpleOperator::~GSqliteSimpleOperator() {}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName,
                                    const std::vector<std::string>& vValues)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !strColumnName.empty(),
             CoreErrorCodes::kInvalidParam);
    if (static_cast<TUInt32>(eOperator) > kOperator_IsNotNull)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    if (eOperator <= kOperator_NotEndsWith)
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, vValues.size() == 1,
                 CoreErrorCodes::kInvalidParam);
    if (eOperator == kOperator_IsNull || eOperator == kOperator_IsNotNull)
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, vValues.size() == 0,
                 CoreErrorCodes::kInvalidParam);
    // Names are written into the statement as they stand.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GSqliteDatabase::IsPlainIdentifier(strColumnName),
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, strTableName.empty() || GSqliteIsPlainTableName(strTableName),
             CoreErrorCodes::kInvalidParam);

    m_eOperator = eOperator;
    m_strColumnName = strColumnName;
    m_strTableName = strTableName;
    m_vValues = vValues;
    m_bNumbers = false;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName, const std::string& strValue,
                                    bool bQuoteValue, bool bLocalizeTime)
{
    m_bQuoteValues = bQuoteValue;
    m_bLocalizeTime = bLocalizeTime;
    return Init(eOperator, strTableName, strColumnName, std::vector<std::string>(1, strValue));
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName, TUInt32 uiValue)
{
    m_bQuoteValues = false;
    m_bLocalizeTime = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            Init(eOperator, strTableName, strColumnName, std::vector<std::string>(1, std::to_string(uiValue))));
    m_bNumbers = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName,
                                    const std::vector<TUInt32>& vValues)
{
    std::vector<std::string> vTexts;
    vTexts.reserve(vValues.size());
    for (size_t i = 0; i < vValues.size(); ++i)
        vTexts.push_back(std::to_string(vValues[i]));
    m_bQuoteValues = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Init(eOperator, strTableName, strColumnName, vTexts));
    m_bNumbers = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName,
                                    const std::set<TUInt32>& sValues)
{
    std::vector<std::string> vTexts;
    vTexts.reserve(sValues.size());
    for (std::set<TUInt32>::const_iterator it = sValues.begin(); it != sValues.end(); ++it)
        vTexts.push_back(std::to_string(*it));
    m_bQuoteValues = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Init(eOperator, strTableName, strColumnName, vTexts));
    m_bNumbers = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName,
                                    const std::vector<GUuid>& vValues)
{
    std::vector<std::string> vTexts;
    vTexts.reserve(vValues.size());
    for (size_t i = 0; i < vValues.size(); ++i)
        vTexts.push_back(SqliteInListItemText(vValues[i]));
    m_bQuoteValues = true;
    return Init(eOperator, strTableName, strColumnName, vTexts);
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName)
{
    return Init(eOperator, strTableName, strColumnName, std::vector<std::string>());
}

TUInt32 GSqliteSimpleOperator::Init(EOperator eOperator, const std::string& strTableName,
                                    const std::string& strColumnName, GSqliteQuery& subQuery)
{
    std::string strSubQuery;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, subQuery.GetSqlString(strSubQuery, false));
    const std::string strSql = (eOperator == kOperator_In || eOperator == kOperator_NotIn)
                                   ? strSubQuery
                                   : " ( " + strSubQuery + " ) ";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            Init(eOperator, strTableName, strColumnName, strSql, false));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteSimpleOperator::GetSqlString(std::string& strSql)
{
    return WriteSql(strSql, nullptr);
}

TUInt32 GSqliteSimpleOperator::GetSqlString(std::string& strSql, GSqliteBindValues& vParams)
{
    return WriteSql(strSql, &vParams);
}

TUInt32 GSqliteSimpleOperator::WriteSql(std::string& strSql, GSqliteBindValues* pParams) const
{
    // Values from outside and typed numbers are bound; fragments are SQL of
    // our own. A number under a LIKE operator is written as it always was.
    const bool bBind = pParams && (m_bQuoteValues || (m_bNumbers && !IsLikeFamily(m_eOperator)));
    std::string strText(" ( ");
    if (m_bLocalizeTime)
        strText += "dateTime( ";
    if (!m_strTableName.empty())
        strText += m_strTableName + ".";
    strText += m_strColumnName;
    if (m_bLocalizeTime)
        strText += ", 'localtime' )";

    if (m_eOperator == kOperator_In || m_eOperator == kOperator_NotIn)
    {
        if (m_eOperator == kOperator_NotIn)
            strText += " NOT ";
        size_t nBound = m_vValues.size();
        if (nBound > kMaxBoundListItems)
        {
            size_t nPadded = kMaxBoundListItems;
            while (nPadded < nBound)
                nPadded *= 2;
            nBound = nPadded;
        }
        if (bBind && (m_vValues.size() <= kMaxBoundListItems ||
                      (nBound <= kMaxPaddedListItems && pParams->size() + nBound <= kMaxBoundParameters)))
        {
            strText += " IN ( ";
            for (size_t i = 0; i < nBound; ++i)
            {
                strText += i == 0 ? "?" : ", ?";
                pParams->push_back(GetBindValue(m_vValues[std::min(i, m_vValues.size() - 1)]));
            }
            strText += " ) ";
        }
        else
        {
            strText += SequenceToInOperatorSql(m_vValues.begin(), m_vValues.end(), m_bQuoteValues);
        }
    }
    else
    {
        strText += " " + GetOperatorAsSql(m_eOperator) + " ";
        if (!m_vValues.empty() && bBind)
        {
            std::string strOperand;
            const bool bEscape = GetOperandText(m_eOperator, m_vValues.front(), strOperand);
            strText += bEscape ? "? ESCAPE('^') " : "?";
            pParams->push_back(GetBindValue(strOperand));
        }
        else if (!m_vValues.empty())
        {
            strText += EscapeOperand(m_eOperator, m_vValues.front(), m_bQuoteValues);
        }
        if (!m_strCollation.empty() && !m_vValues.empty() && !IsLikeFamily(m_eOperator))
            strText += " COLLATE " + m_strCollation;
    }
    strText += " ) ";
    strSql = strText;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteSimpleOperator::SetCollation(const std::string& strCollation)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId,
             strCollation.empty() || GSqliteDatabase::IsPlainIdentifier(strCollation), CoreErrorCodes::kInvalidParam);
    m_strCollation = strCollation;
    return CoreErrorCodes::kSuccess;
}

GSqliteBindValue GSqliteSimpleOperator::GetBindValue(const std::string& strText) const
{
    if (m_bNumbers)
        return GSqliteBindValue(static_cast<long long>(std::strtoull(strText.c_str(), nullptr, 10)));
    return GSqliteBindValue(strText);
}

bool GSqliteSimpleOperator::operator==(const GSqliteSimpleOperator& other) const
{
    return m_strTableName == other.m_strTableName && m_strColumnName == other.m_strColumnName &&
           m_vValues == other.m_vValues && m_eOperator == other.m_eOperator;
}

std::string GSqliteSimpleOperator::GetOperatorAsSql(EOperator eOperator)
{
    static const char* const kSql[] = {"=",        "LIKE",     "!=",       "NOT LIKE", ">",
                                       ">=",       "<",        "<=",       "LIKE",     "NOT LIKE",
                                       "LIKE",     "NOT LIKE", "LIKE",     "NOT LIKE", "IN",
                                       "NOT IN",   "IS NULL",  "IS NOT NULL"};
    const TUInt32 index = static_cast<TUInt32>(eOperator);
    if (index >= sizeof(kSql) / sizeof(kSql[0]))
        return std::string();
    return kSql[index];
}

bool GSqliteSimpleOperator::GetOperandText(EOperator eOperator, const std::string& strValue, std::string& strOperand)
{
    // '%', '_' and the escape '^' itself are escaped with '^' so that they
    // match only themselves.
    strOperand = strValue;
    if (!IsLikeFamily(eOperator))
        return false;
    std::string strPattern;
    for (std::string::const_iterator it = strValue.begin(); it != strValue.end(); ++it)
    {
        if (*it == '^' || *it == '%' || *it == '_')
            strPattern += '^';
        strPattern += *it;
    }
    switch (eOperator)
    {
        case kOperator_Contains:
        case kOperator_NotContains:
            strOperand = "%" + strPattern + "%";
            break;
        case kOperator_BeginsWith:
        case kOperator_NotBeginsWith:
            strOperand = strPattern + "%";
            break;
        case kOperator_EndsWith:
        case kOperator_NotEndsWith:
            strOperand = "%" + strPattern;
            break;
        default:
            strOperand = strPattern;
            break;
    }
    return !strPattern.empty();
}

std::string GSqliteSimpleOperator::EscapeOperand(EOperator eOperator, const std::string& strValue, bool bQuote)
{
    // The statement runs as it stands, so a '%' of the value needs no
    // doubling.
    std::string strOperand;
    const bool bEscape = GetOperandText(eOperator, strValue, strOperand);
    std::string strResult = bQuote ? GSqliteDatabase::EscapeString(strOperand) : strOperand;
    if (bEscape)
        strResult += " ESCAPE('^') ";
    return strResult;
}
