/*
 * Defines the 1006 link table between faces and keywords: the lookup base receives both parent
 * tables, then the layout rows complete the definition.
 */
#include "GFontFaceKeywordTableDef_1006.h"

#include "GFontFaceTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontFaceKeywordTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceKeywordTableDef_1006
#include "GHistoricTableClass.inc"

// Parent names are read from the unversioned classes, so a rename there reaches this schema too.
GFontFaceKeywordTableDef_1006::GFontFaceKeywordTableDef_1006()
    : GSqliteLookupTableDef(GetTableName(),
                            GFontFaceTableDef::GetTableName(),
                            GFontKeywordTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceKeywordTableDef_1006::~GFontFaceKeywordTableDef_1006() {}
