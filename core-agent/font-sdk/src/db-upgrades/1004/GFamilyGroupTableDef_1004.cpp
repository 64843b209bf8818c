#include "GFamilyGroupTableDef_1004.h"

#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFamilyGroupTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_1004
#include "GHistoricTableClass.inc"

GFamilyGroupTableDef_1004::GFamilyGroupTableDef_1004() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFamilyGroupTableDef_1004::~GFamilyGroupTableDef_1004() {}
