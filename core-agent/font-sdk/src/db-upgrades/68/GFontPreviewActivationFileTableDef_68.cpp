/*
 * Links preview activations to asset files, then applies the layout rows selected for this class.
 */
#include "GFontPreviewActivationFileTableDef_68.h"

#include "GAssetFileTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"

#define HISTORIC_CLASS GFontPreviewActivationFileTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontPreviewActivationFileTableDef_68
#include "GHistoricTableClass.inc"

// The first parent is the preview activation table, not the ordinary activation table; passing the
// latter would tie these file rows to the wrong kind of activation.
GFontPreviewActivationFileTableDef_68::GFontPreviewActivationFileTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontPreviewActivationTableDef::GetTableName(),
                            GAssetFileTableDef::GetTableName(), GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontPreviewActivationFileTableDef_68::~GFontPreviewActivationFileTableDef_68() {}
