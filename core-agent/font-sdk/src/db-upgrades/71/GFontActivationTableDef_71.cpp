/*
 * Builds the activation definition from the schema 71 rows and joins its trigger SQL from three
 * per-event methods that filter those same rows.
 */
#include "GFontActivationTableDef_71.h"

#include "71/GHistoricTables_71.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontActivationTableDef_71
#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontActivationTableDef_71
#include "GHistoricTableClass.inc"

GFontActivationTableDef_71::GFontActivationTableDef_71() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationTableDef_71::~GFontActivationTableDef_71() {}

std::string GFontActivationTableDef_71::GetCreateTriggerSql() const
{
    // The call names GSqliteTableDef directly, passing over any override in the primary-key base.
    // The spaces separate the pieces, and insert, update and delete follow in that order.
    return GSqliteTableDef::GetCreateTriggerSql() + " " + GetInsertTriggerSql() + " " + GetUpdateTriggerSql() + " " +
           GetDeleteTriggerSql();
}

std::string GFontActivationTableDef_71::GetInsertTriggerSql() const
{
    // The event word selects which of the rows' triggers are returned.
    return HistoricTriggerSqlOf(HistoricClassRows(), "insert");
}

std::string GFontActivationTableDef_71::GetUpdateTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "update");
}

std::string GFontActivationTableDef_71::GetDeleteTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "delete");
}
