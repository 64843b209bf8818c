/*
 * Constructs the schema 91 account table by passing its own layout rows to the builder that the
 * other table classes here share.
 */
#include "GServerUserTableDef_91.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraServerBaseTableDef.h"

#define HISTORIC_CLASS GServerUserTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GServerUserTableDef_91
#include "GHistoricTableClass.inc"

GServerUserTableDef_91::GServerUserTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_91::~GServerUserTableDef_91() {}
