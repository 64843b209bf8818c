/*
 * Defines a table that links rows of two other tables through a pair of foreign key columns. The
 * constructor does all the setup: it names and adds the columns, makes the pair unique, indexes
 * the right column and registers both for change recording. CreateJoinClauses then uses the same
 * names to lead a query from the left table across to the right one.
 */
#include "GSqliteTableDef.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "Database";
}

GSqliteLookupTableDef::GSqliteLookupTableDef(const std::string& strTableName,
                                             const std::string& strLeftTable,
                                             const std::string& strRightTable,
                                             const std::string& strLeftColumn,
                                             const std::string& strRightColumn)
    : GSqliteTableDef(strTableName),
      m_strLeftTable(strLeftTable),
      m_strRightTable(strRightTable),
      m_strLeftColumn(strLeftColumn),
      m_strRightColumn(strRightColumn),
      m_strLeftLookupColumn(GSqlitePrimaryKeyTableDef::GetFKColumnName(strLeftTable, strLeftColumn)),
      m_strRightLookupColumn(GSqlitePrimaryKeyTableDef::GetFKColumnName(strRightTable, strRightColumn))
{
    // Both columns refuse NULL, so each gets the foreign key triggers too. Neither is unique
    // alone: a left row may link to many right rows and the reverse.
    boost::shared_ptr<GSqliteColumnDef> spLeft(new GSqliteForeignKeyColumnDef(
        m_strLeftLookupColumn, strTableName, strLeftTable, strLeftColumn, GSqliteColumnDef::eNotNull,
        GSqliteColumnDef::eNotUnique));
    boost::shared_ptr<GSqliteColumnDef> spRight(new GSqliteForeignKeyColumnDef(
        m_strRightLookupColumn, strTableName, strRightTable, strRightColumn,
        GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
    // The left column is added first and also leads the constraint below.
    AddColumnDef(spLeft);
    AddColumnDef(spRight);
    // One pair of ids can be stored only once. For Font.id and Tag.id the columns are Font_id and
    // Tag_id, and a second row with (3, 7) is refused.
    AddClusteredUniqueConstraint(std::vector<std::string>{m_strLeftLookupColumn, m_strRightLookupColumn});
    // The unique constraint's index leads with the left column; the right one
    // needs its own.
    AddIndexDef(new GSqliteIndexDef(strTableName, m_strRightLookupColumn, GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex,
                                    GSqliteIndexDef::kUseDefaultIndexName));

    // A failed registration is logged and construction goes on.
    const boost::shared_ptr<GSqliteColumnDef> columns[2] = {spLeft, spRight};
    // Same order as the columns array: the left id is recorded as the primary key of a change and
    // the right id as the secondary one, so both together name the link row.
    const std::string* keys[2] = {&GetSqliteChangePrimaryKey(), &GetSqliteChangeSecondaryKey()};
    for (int i = 0; i < 2; ++i)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, AddInsertRecordingTriggerColumn(columns[i]));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    AddUpdateRecordingTriggerColumn(columns[i], kSqliteColumnTriggerRef_New));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, AddDeleteRecordingTriggerColumn(columns[i]));
        // Both references are mapped because an insert trigger in SQLite has only NEW and a delete
        // trigger only OLD.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    AddRecordingTriggerColumnNameMapping(columns[i], kSqliteColumnTriggerRef_Old, *keys[i]));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    AddRecordingTriggerColumnNameMapping(columns[i], kSqliteColumnTriggerRef_New, *keys[i]));
    }
}

GSqliteLookupTableDef::~GSqliteLookupTableDef() {}

std::vector<std::string> GSqliteLookupTableDef::CreateJoinClauses(GSqliteQuery::EJoinType eJoinType) const
{
    // The order matters: the first clause brings in this table, whose column the second clause
    // names. The left table must already be in the query's FROM clause or an earlier join.
    std::vector<std::string> vClauses;
    vClauses.push_back(GSqliteQuery::CreateJoinClause(m_strLeftTable, m_strLeftColumn, GetName(),
                                                      m_strLeftLookupColumn, eJoinType));
    vClauses.push_back(GSqliteQuery::CreateJoinClause(GetName(), m_strRightLookupColumn,
                                                      m_strRightTable, m_strRightColumn, eJoinType));
    return vClauses;
}
