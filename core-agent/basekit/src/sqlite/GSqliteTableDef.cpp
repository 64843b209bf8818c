/*
 * Holds one table's definition in memory and turns it into SQL text for the table, its indexes and
 * the triggers that record row changes. For recording it keeps a sorted set of column references
 * per kind of change; the same sets shape the trigger SQL and later name the values a trigger
 * delivered, so they must not change between the two. TransformSqliteChange builds a key-value
 * tree from such a change, ProcessChangedColumnValues compares a column's new and old value in
 * that tree, and CompleteTransformSqliteChange finishes it with the list of changed keys.
 */
#include "GSqliteTableDef.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVTree.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "Database";

// The recorded sets and the name mapping share this one form of reference, so a lookup finds what
// was stored for the same column and the same side of the row.
std::string ColumnReference(const boost::shared_ptr<GSqliteColumnDef>& column,
                            ESqliteColumnTriggerRef eRef)
{
    return GSqliteDatabase::GetRecordingTriggerColumnName(column->GetColumnName(), eRef);
}
}  // namespace

GSqliteTableDef::GSqliteTableDef(const std::string& strName) : m_strName(strName) {}

GSqliteTableDef::~GSqliteTableDef() {}

// A null definition is dropped here, which lets the SQL builders dereference the entries without a
// check.
void GSqliteTableDef::AddIndexDef(const boost::shared_ptr<GSqliteIndexDef>& spIndexDef)
{
    if (spIndexDef)
        m_vIndexDefs.push_back(spIndexDef);
}

// Takes ownership: the pointer must come from new and must not already belong to another smart
// pointer, or it would be deleted twice.
void GSqliteTableDef::AddIndexDef(GSqliteIndexDef* pIndexDef)
{
    AddIndexDef(boost::shared_ptr<GSqliteIndexDef>(pIndexDef));
}

void GSqliteTableDef::AddColumnDef(GSqliteColumnDef* pColumnDef)
{
    AddColumnDef(boost::shared_ptr<GSqliteColumnDef>(pColumnDef));
}

void GSqliteTableDef::AddColumnDef(const boost::shared_ptr<GSqliteColumnDef>& spColumnDef)
{
    if (spColumnDef)
        m_vColumns.push_back(spColumnDef);
}

// Fewer than two names add nothing, without an error. The names a and b give "UNIQUE( a, b ) ";
// they go into the SQL as they are, neither quoted nor compared with the table's columns.
void GSqliteTableDef::AddClusteredUniqueConstraint(const std::vector<std::string>& vColumnNames)
{
    if (vColumnNames.size() < 2)
        return;
    std::string strConstraint("UNIQUE( ");
    for (size_t i = 0; i < vColumnNames.size(); ++i)
    {
        if (i > 0)
            strConstraint += ", ";
        strConstraint += vColumnNames[i];
    }
    strConstraint += " ) ";
    m_vUniqueConstraints.push_back(strConstraint);
}

void GSqliteTableDef::ClearClusteredUniqueConstraint()
{
    m_vUniqueConstraints.clear();
}

// The SQL text is taken now, so a later change to the constraint object does not reach this table.
void GSqliteTableDef::AddCheckConstraint(const GSqliteCheckConstraint& constraint)
{
    m_vCheckConstraints.push_back(constraint.GetDeclarationSql());
}

// The comparison is exact and case-sensitive, although SQLite itself ignores the case of ASCII
// letters in column names. With duplicate names the first added wins; after a miss the output
// pointer is null.
TUInt32 GSqliteTableDef::GetColumnDefByName(const std::string& strName,
                                            boost::shared_ptr<GSqliteColumnDef>& spColumnDef) const
{
    spColumnDef.reset();
    for (ColumnDefList::const_iterator it = m_vColumns.begin(); it != m_vColumns.end(); ++it)
    {
        if ((*it)->GetColumnName() == strName)
        {
            spColumnDef = *it;
            break;
        }
    }
    // Callers probe for columns, so a miss is only worth a Debug line.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, spColumnDef == NULL, CoreErrorCodes::kNotFound);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteTableDef::GetColumnNames(std::vector<std::string>& vNames) const
{
    vNames.clear();
    for (ColumnDefList::const_iterator it = m_vColumns.begin(); it != m_vColumns.end(); ++it)
        vNames.push_back((*it)->GetColumnName());
    return CoreErrorCodes::kSuccess;
}

// Columns a and b, a unique constraint over both and a check on b come out in the order: a, b,
// UNIQUE, check. The text ends with its own semicolon, so other statements can be appended to it.
std::string GSqliteTableDef::GetCreateTableSql(bool bIfNotExists, bool bTemporary) const
{
    std::string strSql(" CREATE ");
    if (bTemporary)
        strSql += "TEMPORARY";
    strSql += " TABLE ";
    if (bIfNotExists)
        strSql += "IF NOT EXISTS ";
    strSql += m_strName + " ( ";

    // Table-level check constraints first, then the columns' in column order.
    std::vector<std::string> vChecks(m_vCheckConstraints);
    for (size_t i = 0; i < m_vColumns.size(); ++i)
    {
        if (i > 0)
            strSql += ", ";
        strSql += m_vColumns[i]->GetDeclarationSql();
        const std::string& strCheck = m_vColumns[i]->GetCheckConstraintSql();
        if (!strCheck.empty())
            vChecks.push_back(strCheck);
    }
    // SQLite's grammar wants table constraints after the last column definition, so they can't be
    // written inside the column loop.
    for (size_t i = 0; i < m_vUniqueConstraints.size(); ++i)
        strSql += ", " + m_vUniqueConstraints[i];
    for (size_t i = 0; i < vChecks.size(); ++i)
        strSql += ", " + vChecks[i];
    strSql += " ) ; ";
    return strSql;
}

std::string GSqliteTableDef::GetCreateTriggerSql() const
{
    return " ";
}

// The columns' trigger texts are joined without a separator, so each one has to end its own
// statement.
std::string GSqliteTableDef::GetFKCreateTriggerSql() const
{
    std::string strSql;
    for (ColumnDefList::const_iterator it = m_vColumns.begin(); it != m_vColumns.end(); ++it)
        strSql += (*it)->GetTriggerSql();
    return strSql;
}

std::string GSqliteTableDef::GetCreateIndexSql() const
{
    std::string strSql;
    for (IndexDefList::const_iterator it = m_vIndexDefs.begin(); it != m_vIndexDefs.end(); ++it)
        strSql += (*it)->GetCreateIndexSql() + " \n";
    return strSql;
}

// --- Change recording -------------------------------------------------------

TUInt32 GSqliteTableDef::AddInsertRecordingTriggerColumn(
    const boost::shared_ptr<GSqliteColumnDef>& column)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, column, CoreErrorCodes::kInvalidParam);
    // An inserted row has no old side, so the reference is fixed to the new one. Adding the same
    // column again changes nothing, as the set keeps one copy.
    m_insertRecorded.insert(ColumnReference(column, kSqliteColumnTriggerRef_New));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteTableDef::AddUpdateRecordingTriggerColumn(
    const boost::shared_ptr<GSqliteColumnDef>& column, ESqliteColumnTriggerRef eRef)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, column, CoreErrorCodes::kInvalidParam);
    // An update has both sides, and each is a reference of its own: a column recorded as new and
    // as old takes two places in the set and accounts for two values in each change.
    m_updateRecorded.insert(ColumnReference(column, eRef));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteTableDef::AddDeleteRecordingTriggerColumn(
    const boost::shared_ptr<GSqliteColumnDef>& column)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, column, CoreErrorCodes::kInvalidParam);
    // A deleted row has only its old side.
    m_deleteRecorded.insert(ColumnReference(column, kSqliteColumnTriggerRef_Old));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteTableDef::AddRecordingTriggerColumnNameMapping(
    const boost::shared_ptr<GSqliteColumnDef>& column, ESqliteColumnTriggerRef eRef,
    const std::string& strKey)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, column, CoreErrorCodes::kInvalidParam);
    // insert() keeps an existing mapping: the first one wins.
    m_recordedNameMap.insert(std::make_pair(ColumnReference(column, eRef), strKey));
    return CoreErrorCodes::kSuccess;
}

const std::set<std::string>& GSqliteTableDef::GetInsertRecordingTriggerColumns() const
{
    return m_insertRecorded;
}

const std::set<std::string>& GSqliteTableDef::GetUpdateRecordingTriggerColumns() const
{
    return m_updateRecorded;
}

const std::set<std::string>& GSqliteTableDef::GetDeleteRecordingTriggerColumns() const
{
    return m_deleteRecorded;
}

// A reference without a mapping serves as its own key in the change tree.
std::string GSqliteTableDef::ConvertRecordingTriggerColumnName(const std::string& strColumnRef) const
{
    std::map<std::string, std::string>::const_iterator it = m_recordedNameMap.find(strColumnRef);
    return it == m_recordedNameMap.end() ? strColumnRef : it->second;
}

const std::set<std::string>& GSqliteTableDef::GetRecordingTriggerColumns(
    ESqliteDatabaseChangeType eChangeType) const
{
    switch (eChangeType)
    {
    case kDatabaseChangeType_Insert:
        return GetInsertRecordingTriggerColumns();
    case kDatabaseChangeType_Delete:
        return GetDeleteRecordingTriggerColumns();
    case kDatabaseChangeType_Update:
        return GetUpdateRecordingTriggerColumns();
    }
    // Reached only with a value outside the three enumerators. The set is static because the
    // caller gets a reference that must outlive this call.
    static const std::set<std::string> sEmpty;
    return sEmpty;
}

std::string GSqliteTableDef::GetRecordingTriggerSql(ESqliteDatabaseChangeType eChangeType) const
{
    return GSqliteDatabase::GetRecordingTriggerSql(eChangeType, m_strName,
                                                   GetRecordingTriggerColumns(eChangeType));
}

std::string GSqliteTableDef::GetConnectionSetupSql() const
{
    return std::string();
}

std::string GSqliteTableDef::GetRecordingTriggerSql() const
{
    return GetRecordingTriggerSql(kDatabaseChangeType_Insert) +
           GetRecordingTriggerSql(kDatabaseChangeType_Update) +
           GetRecordingTriggerSql(kDatabaseChangeType_Delete);
}

// Affects only this definition; triggers already created in a database stay there. The name
// mapping has to go too, since a leftover entry would win over one added later for the same
// reference.
void GSqliteTableDef::ClearAllRecordingTriggers()
{
    m_insertRecorded.clear();
    m_updateRecorded.clear();
    m_deleteRecorded.clear();
    m_recordedNameMap.clear();
}

// --- Change records ---------------------------------------------------------

const std::string& GSqliteTableDef::GetSqliteChangeTypeKey()
{
    static const std::string sKey("type");
    return sKey;
}

const std::string& GSqliteTableDef::GetSqliteChangeNameKey()
{
    static const std::string sKey("name");
    return sKey;
}

const std::string& GSqliteTableDef::GetSqliteChangePrimaryKey()
{
    static const std::string sKey("primary");
    return sKey;
}

const std::string& GSqliteTableDef::GetSqliteChangeSecondaryKey()
{
    static const std::string sKey("secondary");
    return sKey;
}

const std::string& GSqliteTableDef::GetSqliteChangeKeysChangedKey()
{
    static const std::string sKey("keys_changed");
    return sKey;
}

// The tree is replaced before anything can fail, so after an error the caller holds a new tree,
// possibly partly filled, and not its former one.
TUInt32 GSqliteTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                               boost::shared_ptr<GKVTree>& outData) const
{
    outData.reset(new GKVTree());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TransformSqliteChangeInfo(rawChange, outData));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TransformSqliteChangeValues(rawChange, outData));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteTableDef::TransformSqliteChangeInfo(const SqliteChange& rawChange,
                                                   boost::shared_ptr<GKVTree>& outData) const
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, outData, CoreErrorCodes::kInvalidParam);
    outData->SetValueForKey(GValue(static_cast<TUInt32>(rawChange.type)), GetSqliteChangeTypeKey());
    outData->SetValueForKey(GValue(rawChange.tableName), GetSqliteChangeNameKey());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteTableDef::TransformSqliteChangeValues(const SqliteChange& rawChange,
                                                     boost::shared_ptr<GKVTree>& outData) const
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, outData, CoreErrorCodes::kInvalidParam);
    const std::set<std::string>& columns = GetRecordingTriggerColumns(rawChange.type);
    // Values carry no names and are matched by position alone, so the counts must agree. Three
    // recorded references with two delivered values are refused before any value is stored.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, columns.size() != rawChange.values.size(),
             CoreErrorCodes::kError);

    // The trigger passes the values in the set's order.
    size_t valueIndex = 0;
    // If the references sort as r1, r2, r3, they take values[0], values[1] and values[2], whatever
    // order the columns were added in. A null value stops the loop and leaves the earlier ones in
    // the tree.
    for (std::set<std::string>::const_iterator it = columns.begin(); it != columns.end();
         ++it, ++valueIndex)
    {
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, rawChange.values[valueIndex],
                 CoreErrorCodes::kNullPointer);
        outData->SetValueForKey(*rawChange.values[valueIndex], ConvertRecordingTriggerColumnName(*it));
    }
    return CoreErrorCodes::kSuccess;
}

// Both keys must be present, or the call fails. Take new key n and old key o: with values 1 and 2,
// n is appended to changedKeys and o stays unless bDropOldWhenChanged; with 1 and 1, o is removed,
// n stays only if bKeepWhenUnchanged, and changedKeys is left alone. The list is appended to and
// not cleared, so one list can collect the results of several columns.
TUInt32 GSqliteTableDef::ProcessChangedColumnValues(const std::string& strNewKey,
                                                    const std::string& strOldKey,
                                                    bool bKeepWhenUnchanged,
                                                    bool bDropOldWhenChanged,
                                                    boost::shared_ptr<GKVTree>& changeData,
                                                    std::vector<std::string>& changedKeys)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, changeData != NULL, CoreErrorCodes::kInvalidParam);
    const GValue* newValue = changeData->GetValuePtrForKey(strNewKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, newValue, CoreErrorCodes::kNullPointer);
    const GValue* oldValue = changeData->GetValuePtrForKey(strOldKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, oldValue, CoreErrorCodes::kNullPointer);

    // The comparison comes before any clearing, since both pointers were obtained from the tree
    // that is about to be altered.
    if (*newValue != *oldValue)
    {
        changedKeys.push_back(strNewKey);
        if (bDropOldWhenChanged)
            changeData->ClearValueForKey(strOldKey);
    }
    else
    {
        if (!bKeepWhenUnchanged)
            changeData->ClearValueForKey(strNewKey);
        changeData->ClearValueForKey(strOldKey);
    }
    return CoreErrorCodes::kSuccess;
}

// Call it after the columns have been compared. With no changed key the whole tree is emptied,
// type and table name included, so an empty tree means that nothing of interest changed.
TUInt32 GSqliteTableDef::CompleteTransformSqliteChange(const std::vector<std::string>& changedKeys,
                                                       boost::shared_ptr<GKVTree>& outData)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, outData != NULL, CoreErrorCodes::kInvalidParam);
    if (changedKeys.empty())
        outData->Clear();
    else
        outData->SetValueForKey(GValue(changedKeys), GetSqliteChangeKeysChangedKey());
    return CoreErrorCodes::kSuccess;
}
