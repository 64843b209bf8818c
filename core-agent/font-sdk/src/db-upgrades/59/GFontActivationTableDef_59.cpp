#include "GFontActivationTableDef_59.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontActivationTableDef_59
#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GFontActivationTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GFontActivationTableDef_59::GFontActivationTableDef_59() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationTableDef_59::~GFontActivationTableDef_59() {}

std::string GFontActivationTableDef_59::GetCreateTriggerSql() const
{
    return GSqlitePrimaryKeyTableDef::GetCreateTriggerSql() + " " + GetInsertTriggerSql() + " " +
           GetUpdateTriggerSql() + " " + GetDeleteTriggerSql();
}

std::string GFontActivationTableDef_59::GetInsertTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "insert");
}

std::string GFontActivationTableDef_59::GetUpdateTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "update");
}

std::string GFontActivationTableDef_59::GetDeleteTriggerSql() const
{
    return HistoricTriggerSqlOf(HistoricClassRows(), "delete");
}
