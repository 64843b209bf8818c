/*
 * Describes the schema 93 smart-set table from its layout rows; constructing the object fills in
 * the definition and runs no SQL of its own.
 */
#include "GFontSmartSetTableDef_93.h"

#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontSmartSetTableDef_93
#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontSmartSetTableDef_93
#include "GHistoricTableClass.inc"

GFontSmartSetTableDef_93::GFontSmartSetTableDef_93() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontSmartSetTableDef_93::~GFontSmartSetTableDef_93() {}
