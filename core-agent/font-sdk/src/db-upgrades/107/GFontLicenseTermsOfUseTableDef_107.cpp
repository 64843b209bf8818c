#include "GFontLicenseTermsOfUseTableDef_107.h"

#include "107/GFontLicenseTableDef_107.h"
#include "107/GTermsOfUseTableDef_107.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontLicenseTermsOfUseTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontLicenseTermsOfUseTableDef_107
#include "GHistoricTableClass.inc"

GFontLicenseTermsOfUseTableDef_107::GFontLicenseTermsOfUseTableDef_107()
    : GSqliteLookupTableDef(GetTableName(),
                            GFontLicenseTableDef_107::GetTableName(),
                            GTermsOfUseTableDef_107::GetTableName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontLicenseTermsOfUseTableDef_107::~GFontLicenseTermsOfUseTableDef_107() {}
