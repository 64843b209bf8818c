/*
 * Defines the schema 80 user table by handing its layout rows to the shared builder while the
 * object is constructed.
 */
#include "GServerUserTableDef_80.h"

#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GServerUserTableDef_80
#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GServerUserTableDef_80
#include "GHistoricTableClass.inc"

GServerUserTableDef_80::GServerUserTableDef_80() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_80::~GServerUserTableDef_80() {}
