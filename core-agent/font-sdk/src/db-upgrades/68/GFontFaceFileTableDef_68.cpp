/*
 * Links faces to asset files through the lookup base, then completes the table from its layout
 * rows.
 */
#include "GFontFaceFileTableDef_68.h"

#include "GAssetFileTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"

#define HISTORIC_CLASS GFontFaceFileTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceFileTableDef_68
#include "GHistoricTableClass.inc"

// Order matters: the face table is the first parent and the file table the second. Both are keyed
// by the shared primary-key column name.
GFontFaceFileTableDef_68::GFontFaceFileTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GAssetFileTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceFileTableDef_68::~GFontFaceFileTableDef_68() {}
