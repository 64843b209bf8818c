/*
 * Links faces to font sets and takes both the table's layout and its counter triggers from the
 * same rows.
 */
#include "GFontFaceSetTableDef_68.h"

#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"

#define HISTORIC_CLASS GFontFaceSetTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_68
#include "GHistoricTableClass.inc"

GFontFaceSetTableDef_68::GFontFaceSetTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GFontSetTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceSetTableDef_68::~GFontFaceSetTableDef_68() {}

std::string GFontFaceSetTableDef_68::GetCreateTriggerSql() const
{
    // Returns the rows' triggers alone; the base method is not called, so any text it supplies is
    // not included here.
    return HistoricTriggerSql(HistoricClassRows());
}
