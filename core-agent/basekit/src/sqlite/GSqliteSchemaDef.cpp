#include "GSqliteSchemaDef.h"

#include <cassert>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "Database";
}

GSqliteSchemaDef::GSqliteSchemaDef() {}

GSqliteSchemaDef::~GSqliteSchemaDef() {}

TUInt32 GSqliteSchemaDef::GetSchemaVersion() const
{
    return 0;
}

void GSqliteSchemaDef::AddTableDef(const boost::shared_ptr<GSqliteTableDef>& spTableDef)
{
    assert(spTableDef);
    if (spTableDef)
        m_tableDefMap[spTableDef->GetName()] = spTableDef;
}

void GSqliteSchemaDef::AddTableDef(GSqliteTableDef* pTableDef)
{
    AddTableDef(boost::shared_ptr<GSqliteTableDef>(pTableDef));
}

void GSqliteSchemaDef::AddCollationSequence(
    const boost::shared_ptr<GSqliteCollationSequence>& spCollation)
{
    assert(spCollation);
    if (spCollation)
        m_vCollationHandlers.push_back(spCollation);
}

void GSqliteSchemaDef::AddCollationSequence(GSqliteCollationSequence* pCollation)
{
    AddCollationSequence(boost::shared_ptr<GSqliteCollationSequence>(pCollation));
}

void GSqliteSchemaDef::AddIndexDef(const boost::shared_ptr<GSqliteIndexDef>& spIndexDef)
{
    assert(spIndexDef);
    if (spIndexDef)
        m_vIndexDefs.push_back(spIndexDef);
}

void GSqliteSchemaDef::AddIndexDef(GSqliteIndexDef* pIndexDef)
{
    AddIndexDef(boost::shared_ptr<GSqliteIndexDef>(pIndexDef));
}

TUInt32 GSqliteSchemaDef::GetTableDefByName(const std::string& strTableName,
                                            boost::shared_ptr<GSqliteTableDef>& spTableDef) const
{
    TableDefMap::const_iterator it = m_tableDefMap.find(strTableName);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             m_tableDefMap.find(strTableName) == m_tableDefMap.end(), CoreErrorCodes::kNotFound);
    spTableDef = it->second;
    return CoreErrorCodes::kSuccess;
}

std::string GSqliteSchemaDef::GetSchemaSql() const
{
    // All tables exist before any trigger is created, all triggers before
    // any index.
    std::string strSql = "PRAGMA user_version=" + std::to_string(GetSchemaVersion()) + " ; ";
    for (TableDefMap::const_iterator it = m_tableDefMap.begin(); it != m_tableDefMap.end(); ++it)
        strSql += it->second->GetCreateTableSql(true, false);
    for (TableDefMap::const_iterator it = m_tableDefMap.begin(); it != m_tableDefMap.end(); ++it)
    {
        strSql += it->second->GetCreateTriggerSql();
        strSql += it->second->GetFKCreateTriggerSql();
    }
    for (size_t i = 0; i < m_vIndexDefs.size(); ++i)
        strSql += m_vIndexDefs[i]->GetCreateIndexSql();
    for (TableDefMap::const_iterator it = m_tableDefMap.begin(); it != m_tableDefMap.end(); ++it)
        strSql += it->second->GetCreateIndexSql();
    return strSql;
}

std::string GSqliteSchemaDef::GetConnectionSetupSql() const
{
    std::string strSql;
    for (TableDefMap::const_iterator it = m_tableDefMap.begin(); it != m_tableDefMap.end(); ++it)
        strSql += it->second->GetConnectionSetupSql();
    return strSql;
}

std::string GSqliteSchemaDef::GetRecordingTriggerSql() const
{
    std::string strSql;
    for (TableDefMap::const_iterator it = m_tableDefMap.begin(); it != m_tableDefMap.end(); ++it)
        strSql += it->second->GetRecordingTriggerSql();
    return strSql;
}
