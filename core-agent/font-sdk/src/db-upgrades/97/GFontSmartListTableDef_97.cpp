/*
 * Builds the FontSmartList definition of schema 97 by passing the class's rows to
 * BuildHistoricTable once the primary-key base is constructed.
 */
#include "GFontSmartListTableDef_97.h"

#define HISTORIC_CLASS GFontSmartListTableDef_97
#define HISTORIC_DEF "97/GTableLayouts_97.def"
#define HISTORIC_WANT_GFontSmartListTableDef_97
#include "GHistoricTableClass.inc"

GFontSmartListTableDef_97::GFontSmartListTableDef_97() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontSmartListTableDef_97::~GFontSmartListTableDef_97() {}
