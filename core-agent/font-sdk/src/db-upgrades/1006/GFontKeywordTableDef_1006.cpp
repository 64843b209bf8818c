/*
 * Builds the 1006 keyword table from its layout rows; unlike the style and foundry classes, it
 * defines no change handler of its own here.
 */
#include "GFontKeywordTableDef_1006.h"

#include "GOrchidraColumnID.h"

#define HISTORIC_CLASS GFontKeywordTableDef_1006
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontKeywordTableDef_1006
#include "GHistoricTableClass.inc"

GFontKeywordTableDef_1006::GFontKeywordTableDef_1006() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontKeywordTableDef_1006::~GFontKeywordTableDef_1006() {}
