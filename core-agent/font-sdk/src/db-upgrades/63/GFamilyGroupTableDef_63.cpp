#include "GFamilyGroupTableDef_63.h"

#include "GFontManagerConstants.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFamilyGroupTableDef_63
#define HISTORIC_DEF "63/GTableLayouts_63.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_63
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GFamilyGroupTableDef_63::GFamilyGroupTableDef_63() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFamilyGroupTableDef_63::~GFamilyGroupTableDef_63() {}
