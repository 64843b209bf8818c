#include "GSqliteColumnDef.h"

#include "GSqliteDatabase.h"
#include "GUuid.h"

GSqliteCheckConstraint::GSqliteCheckConstraint() {}

GSqliteCheckConstraint::GSqliteCheckConstraint(const std::string& strName,
                                               const std::string& strExpression)
    : m_strName(strName), m_strExpression(strExpression)
{
}

GSqliteCheckConstraint::~GSqliteCheckConstraint() {}

std::string GSqliteCheckConstraint::GetDeclarationSql() const
{
    if (m_strName.empty() || m_strExpression.empty())
        return std::string();
    return " CONSTRAINT " + m_strName + " CHECK ( " + m_strExpression + " ) ";
}

GSqliteInCheckConstraint::GSqliteInCheckConstraint(const std::string& strName,
                                                   const std::string& strColumnName,
                                                   const std::vector<TSInt32>& values)
    : GSqliteCheckConstraint(strName,
                             strColumnName + SequenceToInOperatorSql(values.begin(), values.end(), false))
{
}

GSqliteInCheckConstraint::GSqliteInCheckConstraint(const std::string& strName,
                                                   const std::string& strColumnName,
                                                   const std::vector<std::string>& values)
    : GSqliteCheckConstraint(strName,
                             strColumnName + SequenceToInOperatorSql(values.begin(), values.end(), true))
{
}

GSqliteInCheckConstraint::~GSqliteInCheckConstraint() {}

std::string SqliteInListItemText(const GUuid& value)
{
    return value.GetString();
}

std::string SqliteQuoteInListItem(const std::string& text)
{
    return GSqliteDatabase::EscapeString(text);
}
