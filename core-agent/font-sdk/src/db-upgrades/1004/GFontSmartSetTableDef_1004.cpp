#include "GFontSmartSetTableDef_1004.h"

#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontSmartSetTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GFontSmartSetTableDef_1004
#include "GHistoricTableClass.inc"

GFontSmartSetTableDef_1004::GFontSmartSetTableDef_1004() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontSmartSetTableDef_1004::~GFontSmartSetTableDef_1004() {}
