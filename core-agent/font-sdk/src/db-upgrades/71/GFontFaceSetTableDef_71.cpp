#include "GFontFaceSetTableDef_71.h"

#include "71/GFontCountTableDef_71.h"
#include "71/GFontFaceTableDef_71.h"
#include "71/GFontSetTableDef_71.h"

#define HISTORIC_CLASS GFontFaceSetTableDef_71
#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_71
#include "GHistoricTableClass.inc"

GFontFaceSetTableDef_71::GFontFaceSetTableDef_71()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef_71::GetTableName(), GFontSetTableDef_71::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceSetTableDef_71::~GFontFaceSetTableDef_71() {}

std::string GFontFaceSetTableDef_71::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
