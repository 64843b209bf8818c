/*
 * Gives the family group definition of schema 1005 its content from layout rows, with no column
 * named in this file.
 */
#include "GFamilyGroupTableDef_1005.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

// The three macros must precede the include: they name the class, its layout file and the section
// wanted.
#define HISTORIC_CLASS GFamilyGroupTableDef_1005
#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_1005
#include "GHistoricTableClass.inc"

GFamilyGroupTableDef_1005::GFamilyGroupTableDef_1005() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFamilyGroupTableDef_1005::~GFamilyGroupTableDef_1005() {}
