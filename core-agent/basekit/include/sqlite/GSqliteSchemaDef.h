#pragma once

// GSqliteSchemaDef: everything one database file is made of: table
// definitions (by name, in byte order of the names), schema-level indexes,
// the collations every connection registers, and the schema version
// (SQLite's user_version).
//
// GetSchemaSql is the text that creates a new file; GetConnectionSetupSql
// what each connection runs when it opens; GetRecordingTriggerSql the
// temporary triggers each connection creates before it first writes. A schema is
// filled by its constructor and read-only afterwards; all connections of all
// threads share it without locking.

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GSqliteColumnDef.h"
#include "GSqliteTableDef.h"
#include "GTypes.h"

class GSqliteSchemaDef
{
public:
    typedef std::map<std::string, boost::shared_ptr<GSqliteTableDef> > TableDefMap;

    GSqliteSchemaDef();
    virtual ~GSqliteSchemaDef();

    // 0 in the base; derived schemas return their version.
    virtual TUInt32 GetSchemaVersion() const;

    // Stored under the table's name; a definition stored under that name is
    // replaced. The pointer must not be empty.
    void AddTableDef(const boost::shared_ptr<GSqliteTableDef>& spTableDef);
    void AddTableDef(GSqliteTableDef* pTableDef);  // takes ownership
    void AddCollationSequence(const boost::shared_ptr<GSqliteCollationSequence>& spCollation);
    void AddCollationSequence(GSqliteCollationSequence* pCollation);  // takes ownership
    void AddIndexDef(const boost::shared_ptr<GSqliteIndexDef>& spIndexDef);
    void AddIndexDef(GSqliteIndexDef* pIndexDef);  // takes ownership

    // Exact, case-sensitive name. kNotFound (logged, output untouched) for a
    // name that is not stored.
    TUInt32 GetTableDefByName(const std::string& strTableName,
                              boost::shared_ptr<GSqliteTableDef>& spTableDef) const;

    // "PRAGMA user_version=<v> ; ", the CREATE TABLE texts, the triggers, the
    // schema-level indexes, then the tables' indexes.
    std::string GetSchemaSql() const;
    // The recording triggers of every table, in name order.
    std::string GetRecordingTriggerSql() const;
    // The connection set-up of every table, in name order.
    std::string GetConnectionSetupSql() const;
    const std::vector<boost::shared_ptr<GSqliteCollationSequence> >& GetCollationHandlers() const
    {
        return m_vCollationHandlers;
    }
    const TableDefMap& GetTableDefs() const { return m_tableDefMap; }
    const std::vector<boost::shared_ptr<GSqliteIndexDef> >& GetIndexDefs() const
    {
        return m_vIndexDefs;
    }

protected:
    TableDefMap m_tableDefMap;
    std::vector<boost::shared_ptr<GSqliteCollationSequence> > m_vCollationHandlers;
    std::vector<boost::shared_ptr<GSqliteIndexDef> > m_vIndexDefs;
};
