/*
 * Links faces to styles through the lookup base, then completes the definition from the layout
 * rows.
 */
#include "GFontFaceStyleTableDef_68.h"

#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontFaceStyleTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceStyleTableDef_68
#include "GHistoricTableClass.inc"

// The style table is the second parent; swapping the two names would reverse the roles of face and
// style.
GFontFaceStyleTableDef_68::GFontFaceStyleTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GFontStyleTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceStyleTableDef_68::~GFontFaceStyleTableDef_68() {}
