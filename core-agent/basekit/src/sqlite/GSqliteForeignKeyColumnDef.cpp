/*
 * Describes an integer column that refers to another table's column, and writes the SQL that
 * declares it, enforces it and joins along it. The declaration adds a REFERENCES clause, while
 * GetTriggerSql writes three triggers that abort changes breaking the reference. Trigger names
 * take their numbers from a counter shared by all columns in the process.
 */
#include "GSqliteColumnDef.h"

// Only grows while the process runs, so asking the same column twice for its trigger text gives
// different names.
std::atomic<TUInt32> GSqliteForeignKeyColumnDef::sSequenceNum(0);

GSqliteForeignKeyColumnDef::GSqliteForeignKeyColumnDef(const std::string& strName,
                                                       const std::string& strOwningTable,
                                                       const std::string& strForeignTable,
                                                       const std::string& strForeignColumn,
                                                       ENullCriteria eNull,
                                                       EUniqueCriteria eUnique)
    : GSqliteIntColumnDef(strName, eNull, eUnique),
      m_strOwningTable(strOwningTable),
      m_strForeignTable(strForeignTable),
      m_strForeignColumn(strForeignColumn)
{
}

GSqliteForeignKeyColumnDef::~GSqliteForeignKeyColumnDef() {}

std::string GSqliteForeignKeyColumnDef::GetDeclarationSql() const
{
    // For a foreign table FontFace and column id this adds " REFERENCES FontFace ( id ) " to the
    // integer column's own declaration.
    return GSqliteIntColumnDef::GetDeclarationSql() + " REFERENCES " + m_strForeignTable + " ( " +
           m_strForeignColumn + " ) ";
}

std::string GSqliteForeignKeyColumnDef::GetTriggerSql() const
{
    // A NULL would match no row in the insert and update checks below and so abort; a nullable
    // column therefore gets no triggers, the delete one included.
    if (IsNullable())
        return std::string();

    // One atomic step takes all three numbers, so two threads writing schema
    // text at once never produce the same trigger name.
    const TUInt32 n = sSequenceNum.fetch_add(3);

    const std::string& T = m_strOwningTable;
    const std::string& C = GetColumnName();
    const std::string& R = m_strForeignTable;
    const std::string& K = m_strForeignColumn;

    std::string strSql;
    const char* const kEvents[2][3] = {{"insert", "INSERT", "INSERT"},
                                       {"update", "UPDATE", "UPDATE"}};
    for (TUInt32 i = 0; i < 2; ++i)
    {
        // With n = 6 the insert trigger ends in _6, the update trigger in _7 and the delete
        // trigger further down in _8.
        const std::string name = "fkc_" + T + "_" + C + "_" + kEvents[i][0] + "_" + std::to_string(n + i);
        // The inner SELECT gives NULL when no row of R holds the new value, and that is what
        // raises the abort.
        strSql += "CREATE TRIGGER " + name + " BEFORE " + kEvents[i][1] + " ON " + T +
                  " FOR EACH ROW BEGIN SELECT RAISE ( ABORT, '" + kEvents[i][2] + " ON TABLE \"" + T +
                  "\" VIOLATES FOREIGN KEY CONSTRAINT \"" + name + "\" ') WHERE ( SELECT " + K +
                  " FROM " + R + " WHERE " + K + " = NEW." + C + " ) IS NULL ; END ; ";
    }
    // This trigger sits on the referenced table and tests the other way round: the delete aborts
    // while a row of the owning table still holds the old key.
    const std::string deleteName = "fkc_" + R + "_" + K + "_delete_" + std::to_string(n + 2);
    strSql += "CREATE TRIGGER " + deleteName + " BEFORE DELETE ON " + R +
              " FOR EACH ROW BEGIN SELECT RAISE ( ABORT, 'DELETE ON TABLE \"" + R +
              "\" VIOLATES FOREIGN KEY CONSTRAINT \"" + deleteName + "\" ' ) WHERE ( SELECT " + C +
              " FROM " + T + " WHERE " + C + " = OLD." + K + " ) IS NOT NULL ; END ; ";
    return strSql;
}

std::string GSqliteForeignKeyColumnDef::CreateJoinClause(GSqliteQuery::EJoinType eJoinType) const
{
    // The owning table is the left side, so it must already be in the statement; the clause brings
    // in the foreign table.
    return GSqliteQuery::CreateJoinClause(m_strOwningTable, GetColumnName(), m_strForeignTable,
                                          m_strForeignColumn, eJoinType);
}
