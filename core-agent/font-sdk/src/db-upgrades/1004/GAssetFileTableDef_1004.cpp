#include "GAssetFileTableDef_1004.h"

#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GAssetFileTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GAssetFileTableDef_1004
#include "GHistoricTableClass.inc"

GAssetFileTableDef_1004::GAssetFileTableDef_1004() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GAssetFileTableDef_1004::~GAssetFileTableDef_1004() {}
