#include "GFontFaceSetTableDef_59.h"

#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"

#define HISTORIC_CLASS GFontFaceSetTableDef_59
#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GFontFaceSetTableDef_59::GFontFaceSetTableDef_59()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GFontSetTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceSetTableDef_59::~GFontFaceSetTableDef_59() {}

std::string GFontFaceSetTableDef_59::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
