#include "GFontWorkgroupTableDef_107.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_107
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_107::GFontWorkgroupTableDef_107() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_107::~GFontWorkgroupTableDef_107() {}

std::string GFontWorkgroupTableDef_107::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
