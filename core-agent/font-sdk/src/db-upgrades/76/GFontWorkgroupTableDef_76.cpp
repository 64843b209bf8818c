#include "GFontWorkgroupTableDef_76.h"

#define HISTORIC_CLASS GFontWorkgroupTableDef_76
#define HISTORIC_DEF "76/GTableLayouts_76.def"
#define HISTORIC_WANT_GFontWorkgroupTableDef_76
#include "GHistoricTableClass.inc"

GFontWorkgroupTableDef_76::GFontWorkgroupTableDef_76() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupTableDef_76::~GFontWorkgroupTableDef_76() {}

std::string GFontWorkgroupTableDef_76::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
