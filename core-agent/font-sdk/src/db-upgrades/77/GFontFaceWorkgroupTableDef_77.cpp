#include "GFontFaceWorkgroupTableDef_77.h"

#include "71/GFontCountTableDef_71.h"
#include "75/GFontFaceTableDef_75.h"
#include "76/GFontWorkgroupTableDef_76.h"

#define HISTORIC_CLASS GFontFaceWorkgroupTableDef_77
#define HISTORIC_DEF "77/GTableLayouts_77.def"
#define HISTORIC_WANT_GFontFaceWorkgroupTableDef_77
#include "GHistoricTableClass.inc"

GFontFaceWorkgroupTableDef_77::GFontFaceWorkgroupTableDef_77()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef_75::GetTableName(),
                            GFontWorkgroupTableDef_76::GetTableName(), GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceWorkgroupTableDef_77::~GFontFaceWorkgroupTableDef_77() {}

std::string GFontFaceWorkgroupTableDef_77::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
