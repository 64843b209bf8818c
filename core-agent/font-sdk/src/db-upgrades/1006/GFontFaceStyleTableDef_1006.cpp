/*
 * Defines the 1006 link table between faces and styles, with the pairing given to the lookup base
 * and the rest taken from layout rows.
 */
#include "GFontFaceStyleTableDef_1006.h"

#include "GFontFaceTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceStyleTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceStyleTableDef_1006
#include "GHistoricTableClass.inc"

// Faces and styles use the same key column name, so that argument appears twice.
GFontFaceStyleTableDef_1006::GFontFaceStyleTableDef_1006()
    : GSqliteLookupTableDef(GetTableName(),
                            GFontFaceTableDef::GetTableName(),
                            GFontStyleTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceStyleTableDef_1006::~GFontFaceStyleTableDef_1006() {}
