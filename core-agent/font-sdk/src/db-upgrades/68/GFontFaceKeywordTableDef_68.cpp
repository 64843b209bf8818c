/*
 * Links faces to keywords, with the layout rows adding what the lookup base is not told in its
 * constructor arguments.
 */
#include "GFontFaceKeywordTableDef_68.h"

#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

// These macros choose the class and its section, so they must be defined before
// GHistoricTableClass.inc is included.
#define HISTORIC_CLASS GFontFaceKeywordTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceKeywordTableDef_68
#include "GHistoricTableClass.inc"

GFontFaceKeywordTableDef_68::GFontFaceKeywordTableDef_68()
    : GSqliteLookupTableDef(GetTableName(), GFontFaceTableDef::GetTableName(), GFontKeywordTableDef::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontFaceKeywordTableDef_68::~GFontFaceKeywordTableDef_68() {}
