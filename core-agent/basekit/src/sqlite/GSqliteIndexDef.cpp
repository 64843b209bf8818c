/*
 * Describes an index on one column of a table and writes its CREATE INDEX statement, with a name
 * built from table and column unless one was given.
 */
#include "GSqliteColumnDef.h"

const char* const GSqliteIndexDef::kUseDefaultIndexName = "";

GSqliteIndexDef::GSqliteIndexDef(const std::string& strTableName, const std::string& strColumnName,
                                 const ESortOrder& eSortOrder, const EUniqueConstraint& eUnique,
                                 const std::string& strIndexName, const std::string& strCollation)
    : m_strTableName(strTableName), m_strColumnName(strColumnName), m_eSortOrder(eSortOrder), m_eUnique(eUnique),
      m_strIndexName(strIndexName), m_strCollation(strCollation)
{
}

GSqliteIndexDef::~GSqliteIndexDef() {}

std::string GSqliteIndexDef::GetIndexName() const
{
    // Compares the text, not the pointer, so a name equal to the constant's text also selects the
    // default.
    if (m_strIndexName != kUseDefaultIndexName)
        return m_strIndexName;
    // Table FontFace and column family give "FontFace_family_idx".
    return m_strTableName + "_" + m_strColumnName + "_idx";
}

std::string GSqliteIndexDef::GetCreateIndexSql() const
{
    std::string strSql("CREATE ");
    if (m_eUnique == eUniqueIndex)
        strSql += " UNIQUE ";
    strSql += " INDEX " + GetIndexName() + " ON " + m_strTableName + " ( " + m_strColumnName;
    // SQLite's grammar wants COLLATE after the column name and before ASC or DESC.
    if (!m_strCollation.empty())
        strSql += " COLLATE " + m_strCollation;
    strSql += (m_eSortOrder == eSortDescending) ? " DESC ) ; " : " ASC ) ; ";
    return strSql;
}
