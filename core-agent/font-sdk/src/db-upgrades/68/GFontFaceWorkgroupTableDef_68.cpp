/*
 * Links faces to libraries, and reads both the columns and the face-count triggers from one set of
 * layout rows.
 */
#include "GFontFaceWorkgroupTableDef_68.h"

#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontFaceWorkgroupTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceWorkgroupTableDef_68
#include "GHistoricTableClass.inc"

GFontFaceWorkgroupTableDef_68::GFontFaceWorkgroupTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GFontWorkgroupTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceWorkgroupTableDef_68::~GFontFaceWorkgroupTableDef_68() {}

std::string GFontFaceWorkgroupTableDef_68::GetCreateTriggerSql() const
{
    // Unlike a method that extends its base, this returns only the triggers held in the rows,
    // without the base's text.
    return HistoricTriggerSql(HistoricClassRows());
}
