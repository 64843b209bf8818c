/*
 * Builds the 1004 user table definition wholly from its rows in the layout file: the base takes
 * the table name, then the constructor body applies the rows.
 */
#include "GServerUserTableDef_1004.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraServerBaseTableDef.h"

#define HISTORIC_CLASS GServerUserTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GServerUserTableDef_1004
#include "GHistoricTableClass.inc"

GServerUserTableDef_1004::GServerUserTableDef_1004() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_1004::~GServerUserTableDef_1004() {}
