/*
 * Defines the 1006 link from faces to foundries on the plain table base rather than the lookup
 * base, and lets the layout rows drive both its columns and its change handling.
 */
#include "GFontFaceFoundryTableDef_1006.h"

#include "GFontFaceTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceFoundryTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceFoundryTableDef_1006
#include "GHistoricTableClass.inc"

GFontFaceFoundryTableDef_1006::GFontFaceFoundryTableDef_1006() : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceFoundryTableDef_1006::~GFontFaceFoundryTableDef_1006() {}

TUInt32 GFontFaceFoundryTableDef_1006::TransformSqliteChange(const SqliteChange& rawChange,
                                          boost::shared_ptr<GKVTree>& outData) const
{
    // The helper's result code is returned as it is.
    return HistoricTransformSqliteChange(*this, HistoricClassRows(), rawChange, outData);
}
