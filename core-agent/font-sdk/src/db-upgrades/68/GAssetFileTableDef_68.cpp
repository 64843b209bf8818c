/*
 * Gives the primary-key base its table name and lets the server base default-construct before the
 * layout rows are applied to the object.
 */
#include "GAssetFileTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GAssetFileTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GAssetFileTableDef_68
#include "GHistoricTableClass.inc"

GAssetFileTableDef_68::GAssetFileTableDef_68() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GAssetFileTableDef_68::~GAssetFileTableDef_68() {}
