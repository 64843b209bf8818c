/*
 * Describes a two-parent lookup table: the constructor links activations to asset files, then
 * applies this class's own layout rows.
 */
#include "GFontActivationFileTableDef_68.h"

#include "GAssetFileTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"

#define HISTORIC_CLASS GFontActivationFileTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontActivationFileTableDef_68
#include "GHistoricTableClass.inc"

// Parent names come from the unsuffixed table classes, so a rename there also changes the names
// passed here.
GFontActivationFileTableDef_68::GFontActivationFileTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontActivationTableDef::GetTableName(), GAssetFileTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationFileTableDef_68::~GFontActivationFileTableDef_68() {}
