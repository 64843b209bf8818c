/*
 * Builds the 1006 foundry tombstone table from its layout rows; the second base of the class is
 * default-constructed, as only the table base is given the name.
 */
#include "GDeletedFoundryTableDef_1006.h"

#include "1004/GOrchidraColumnID_1004.h"
#include "1004/GServerUserTableDef_1004.h"
#include "1005/GFontFaceTableDef_1005.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GDeletedFoundryTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GDeletedFoundryTableDef_1006
#include "GHistoricTableClass.inc"

GDeletedFoundryTableDef_1006::GDeletedFoundryTableDef_1006() : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GDeletedFoundryTableDef_1006::~GDeletedFoundryTableDef_1006() {}
