/*
 * Links faces to licences through the lookup base, then applies the rows of this class's layout
 * section.
 */
#include "GFontFaceLicenseTableDef_68.h"

#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_CLASS GFontFaceLicenseTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceLicenseTableDef_68
#include "GHistoricTableClass.inc"

GFontFaceLicenseTableDef_68::GFontFaceLicenseTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GFontLicenseTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    // Runs in the constructor body because the lookup base must be complete before the rows can be
    // applied to it.
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceLicenseTableDef_68::~GFontFaceLicenseTableDef_68() {}
