#pragma once

// GSqliteTableDef: one table of a database: its columns, multi-column
// unique constraints, check constraints and indexes, from which it writes
// the CREATE TABLE, trigger and CREATE INDEX texts (byte-exact: SQLite keeps
// them in the file); and its change recording: which column references the
// temporary recording triggers pass on insert, update and delete, and under
// which key each recorded value is reported in a change record (GKVTree).
//
// Change records hold "type" (unsigned 32-bit: 0 insert, 1 delete, 2 update),
// "name" (the table) and the recorded values under their mapped keys
// ("primary", "secondary", ...) or, unmapped, under the reference itself
// ("new.label"). Tables whose updates matter only when some columns change
// override TransformSqliteChange and prune with ProcessChangedColumnValues
// and CompleteTransformSqliteChange.
//
// A definition is filled by its constructor and read-only afterwards; the
// connections of every thread share it without locking.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSqliteColumnDef.h"
#include "GSqliteQuery.h"
#include "GSqliteTypes.h"
#include "GTypes.h"

class GKVTree;

class GSqliteTableDef
{
public:
    typedef std::vector<boost::shared_ptr<GSqliteColumnDef> > ColumnDefList;
    typedef std::vector<boost::shared_ptr<GSqliteIndexDef> > IndexDefList;

    explicit GSqliteTableDef(const std::string& strName);
    virtual ~GSqliteTableDef();

    // An empty pointer is ignored.
    virtual void AddIndexDef(const boost::shared_ptr<GSqliteIndexDef>& spIndexDef);
    // Takes ownership.
    virtual void AddIndexDef(GSqliteIndexDef* pIndexDef);

    // " CREATE [TEMPORARY] TABLE [IF NOT EXISTS ]<name> ( columns, unique
    // constraints, check constraints ) ; ".
    virtual std::string GetCreateTableSql(bool bIfNotExists, bool bTemporary) const;
    // The table's own triggers; a single blank in the base.
    virtual std::string GetCreateTriggerSql() const;
    // The columns' trigger texts (foreign keys) in column order. Advances the
    // foreign-key trigger counter.
    virtual std::string GetFKCreateTriggerSql() const;
    // Insert, update and delete recording triggers, in that order.
    virtual std::string GetRecordingTriggerSql() const;
    // Statements every connection runs when it opens (connection settings
    // the table's triggers rely on); empty in the base.
    virtual std::string GetConnectionSetupSql() const;

    // Add the "new."/"old." reference of the column to a recorded set.
    // kInvalidParam for an empty pointer.
    virtual TUInt32 AddInsertRecordingTriggerColumn(const boost::shared_ptr<GSqliteColumnDef>& column);
    virtual TUInt32 AddUpdateRecordingTriggerColumn(const boost::shared_ptr<GSqliteColumnDef>& column,
                                                    ESqliteColumnTriggerRef eRef);
    virtual TUInt32 AddDeleteRecordingTriggerColumn(const boost::shared_ptr<GSqliteColumnDef>& column);

    virtual const std::set<std::string>& GetInsertRecordingTriggerColumns() const;
    virtual const std::set<std::string>& GetUpdateRecordingTriggerColumns() const;
    virtual const std::set<std::string>& GetDeleteRecordingTriggerColumns() const;
    // The mapped key, or the reference itself.
    virtual std::string ConvertRecordingTriggerColumnName(const std::string& strColumnRef) const;
    // The set for the change type; an always-empty set for another value.
    virtual const std::set<std::string>& GetRecordingTriggerColumns(
        ESqliteDatabaseChangeType eChangeType) const;
    // One temporary trigger, or "" when the type's set is empty.
    virtual std::string GetRecordingTriggerSql(ESqliteDatabaseChangeType eChangeType) const;
    // Each index statement followed by a blank and a line feed.
    virtual std::string GetCreateIndexSql() const;

    // Replaces outData with a new tree and fills it: "type", "name", then the
    // values. On failure the tree keeps what was written before the failing
    // step.
    virtual TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                          boost::shared_ptr<GKVTree>& outData) const;
    virtual TUInt32 TransformSqliteChangeInfo(const SqliteChange& rawChange,
                                              boost::shared_ptr<GKVTree>& outData) const;
    // kError (nothing written) when the value count differs from the type's
    // set; kNullPointer at an empty value pointer.
    virtual TUInt32 TransformSqliteChangeValues(const SqliteChange& rawChange,
                                                boost::shared_ptr<GKVTree>& outData) const;

    const std::string& GetName() const { return m_strName; }

    // An empty pointer is ignored; duplicate names are not refused.
    void AddColumnDef(GSqliteColumnDef* pColumnDef);
    void AddColumnDef(const boost::shared_ptr<GSqliteColumnDef>& spColumnDef);
    // "UNIQUE( a, b ) "; fewer than two names are ignored.
    void AddClusteredUniqueConstraint(const std::vector<std::string>& vColumnNames);
    void ClearClusteredUniqueConstraint();
    void AddCheckConstraint(const GSqliteCheckConstraint& constraint);

    // Empties spColumnDef, then finds the first column of exactly that name;
    // kNotFound (logged at Debug) when there is none.
    TUInt32 GetColumnDefByName(const std::string& strName,
                               boost::shared_ptr<GSqliteColumnDef>& spColumnDef) const;
    TUInt32 GetColumnNames(std::vector<std::string>& vNames) const;
    const ColumnDefList& GetColumnDefs() const { return m_vColumns; }
    const IndexDefList& GetIndexDefs() const { return m_vIndexDefs; }

    // The first mapping of a reference wins.
    TUInt32 AddRecordingTriggerColumnNameMapping(const boost::shared_ptr<GSqliteColumnDef>& column,
                                                 ESqliteColumnTriggerRef eRef,
                                                 const std::string& strKey);
    const std::map<std::string, std::string>& GetRecordingTriggerColumnNameMap() const
    {
        return m_recordedNameMap;
    }
    // The table records no changes afterwards.
    void ClearAllRecordingTriggers();

    // Prunes an update record by one column present under its new and old
    // keys. Values differ: newKey is listed in changedKeys, oldKey removed when
    // bDropOldWhenChanged. Values equal: oldKey removed, newKey too unless
    // bKeepWhenUnchanged. kInvalidParam for no tree, kNullPointer (tree
    // untouched) when either key is missing.
    static TUInt32 ProcessChangedColumnValues(const std::string& strNewKey,
                                              const std::string& strOldKey,
                                              bool bKeepWhenUnchanged, bool bDropOldWhenChanged,
                                              boost::shared_ptr<GKVTree>& changeData,
                                              std::vector<std::string>& changedKeys);
    // No changed keys: the tree is emptied (and so dropped by the committing
    // transaction); otherwise "keys_changed" lists them.
    static TUInt32 CompleteTransformSqliteChange(const std::vector<std::string>& changedKeys,
                                                 boost::shared_ptr<GKVTree>& outData);

    static const std::string& GetSqliteChangeTypeKey();       // "type"
    static const std::string& GetSqliteChangeNameKey();       // "name"
    static const std::string& GetSqliteChangePrimaryKey();    // "primary"
    static const std::string& GetSqliteChangeSecondaryKey();  // "secondary"
    static const std::string& GetSqliteChangeKeysChangedKey();  // "keys_changed"

private:
    ColumnDefList m_vColumns;
    std::string m_strName;
    std::vector<std::string> m_vUniqueConstraints;
    std::vector<std::string> m_vCheckConstraints;
    IndexDefList m_vIndexDefs;
    std::set<std::string> m_insertRecorded;
    std::set<std::string> m_updateRecorded;
    std::set<std::string> m_deleteRecorded;
    std::map<std::string, std::string> m_recordedNameMap;
};

// A table whose first column is the integer primary key "id", recorded on
// every change as "primary".
class GSqlitePrimaryKeyTableDef : public GSqliteTableDef
{
public:
    explicit GSqlitePrimaryKeyTableDef(const std::string& strName);
    ~GSqlitePrimaryKeyTableDef() override;

    static const std::string& GetPKColumnName();  // "id"
    // The name of a column that refers to strColumnName of strTableName:
    // "<table>_<column>" ("FontSet_id"). The one naming rule of foreign-key
    // and link-table columns.
    static std::string GetFKColumnName(const std::string& strTableName,
                                       const std::string& strColumnName = GetPKColumnName());
};

// A link table between two tables: columns "<left>_<leftcol>" and
// "<right>_<rightcol>" (NOT NULL foreign keys), unique together, recorded as
// "primary" and "secondary".
class GSqliteLookupTableDef : public GSqliteTableDef
{
public:
    GSqliteLookupTableDef(const std::string& strTableName, const std::string& strLeftTable,
                          const std::string& strRightTable, const std::string& strLeftColumn,
                          const std::string& strRightColumn);
    ~GSqliteLookupTableDef() override;

    const std::string& GetLeftTableName() const { return m_strLeftTable; }
    const std::string& GetRightTableName() const { return m_strRightTable; }
    const std::string& GetLeftColumnName() const { return m_strLeftColumn; }
    const std::string& GetRightColumnName() const { return m_strRightColumn; }
    const std::string& GetLeftLookupColumnName() const { return m_strLeftLookupColumn; }
    const std::string& GetRightLookupColumnName() const { return m_strRightLookupColumn; }

    // Left table to link table, then link table to right table.
    std::vector<std::string> CreateJoinClauses(GSqliteQuery::EJoinType eJoinType) const;

private:
    std::string m_strLeftTable;
    std::string m_strRightTable;
    std::string m_strLeftColumn;
    std::string m_strRightColumn;
    std::string m_strLeftLookupColumn;
    std::string m_strRightLookupColumn;
};
