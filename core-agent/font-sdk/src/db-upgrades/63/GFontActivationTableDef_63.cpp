#include "GFontActivationTableDef_63.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontActivationTableDef_63
#define HISTORIC_DEF "63/GTableLayouts_63.def"
#define HISTORIC_WANT_GFontActivationTableDef_63
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GFontActivationTableDef_63::GFontActivationTableDef_63() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationTableDef_63::~GFontActivationTableDef_63() {}

std::string GFontActivationTableDef_63::GetCreateTriggerSql() const
{
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " " + GetInsertTriggerSql() + " " +
           GetUpdateTriggerSql() + " " + GetDeleteTriggerSql();
}

std::string GFontActivationTableDef_63::GetInsertTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "insert");
}

std::string GFontActivationTableDef_63::GetUpdateTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "update");
}

std::string GFontActivationTableDef_63::GetDeleteTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "delete");
}
