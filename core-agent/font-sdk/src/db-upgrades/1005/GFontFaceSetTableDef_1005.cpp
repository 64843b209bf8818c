/*
 * Defines the 1005 link table between faces and sets, whose columns and counter triggers both come
 * from the same layout rows.
 */
#include "GFontFaceSetTableDef_1005.h"

#include "GFamilyGroupTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontFaceSetTableDef_1005
#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_1005
#include "GHistoricTableClass.inc"

// Both parent names come from the unversioned classes, so renaming a table there changes this
// historic definition too. The two parents share one key column name, hence the repeated argument.
GFontFaceSetTableDef_1005::GFontFaceSetTableDef_1005()
    : GSqliteLookupTableDef(GetTableName(),
                            GFontFaceTableDef::GetTableName(),
                            GFontSetTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceSetTableDef_1005::~GFontFaceSetTableDef_1005() {}

std::string GFontFaceSetTableDef_1005::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
