/*
 * Defines the 1005 link table between faces and libraries. The constructor and the trigger getter
 * read the same rows, so the columns and the face-count triggers stay in one layout section.
 */
#include "GFontFaceWorkgroupTableDef_1005.h"

#include "GFamilyGroupTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontFaceWorkgroupTableDef_1005
#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFontFaceWorkgroupTableDef_1005
#include "GHistoricTableClass.inc"

// The face table is the first parent and the library table the second, both named by the
// unversioned classes rather than by 1005 ones.
GFontFaceWorkgroupTableDef_1005::GFontFaceWorkgroupTableDef_1005()
    : GSqliteLookupTableDef(GetTableName(),
                            GFontFaceTableDef::GetTableName(),
                            GFontWorkgroupTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceWorkgroupTableDef_1005::~GFontFaceWorkgroupTableDef_1005() {}

std::string GFontFaceWorkgroupTableDef_1005::GetCreateTriggerSql() const
{
    return HistoricTriggerSql(HistoricClassRows());
}
