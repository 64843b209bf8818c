/*
 * Fills the definition from one set of rows and draws the trigger SQL from those same rows,
 * filtered by event. The full trigger text is put together from the three per-event methods.
 */
#include "GFontActivationTableDef_68.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontActivationTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontActivationTableDef_68
#include "GHistoricTableClass.inc"

GFontActivationTableDef_68::GFontActivationTableDef_68() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationTableDef_68::~GFontActivationTableDef_68() {}

std::string GFontActivationTableDef_68::GetCreateTriggerSql() const
{
    // The base text comes first, and single spaces keep adjoining statements apart. A new event
    // needs its own term here, or its triggers are left out.
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " " + GetInsertTriggerSql() + " " +
           GetUpdateTriggerSql() + " " + GetDeleteTriggerSql();
}

std::string GFontActivationTableDef_68::GetInsertTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "insert");
}

std::string GFontActivationTableDef_68::GetUpdateTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "update");
}

std::string GFontActivationTableDef_68::GetDeleteTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "delete");
}
