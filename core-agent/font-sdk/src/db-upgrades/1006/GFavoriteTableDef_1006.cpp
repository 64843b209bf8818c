/*
 * Builds the 1006 favourites table from its layout rows.
 */
#include "GFavoriteTableDef_1006.h"

#include "1004/GOrchidraColumnID_1004.h"
#include "1004/GServerUserTableDef_1004.h"
#include "1005/GFontFaceTableDef_1005.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFavoriteTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFavoriteTableDef_1006
#include "GHistoricTableClass.inc"

GFavoriteTableDef_1006::GFavoriteTableDef_1006() : GSqliteTableDef(GetTableName())
{
    // Runs after the base has its name, so the rows are applied to an already named definition.
    BuildHistoricTable(*this, HistoricClassRows());
}

GFavoriteTableDef_1006::~GFavoriteTableDef_1006() {}
