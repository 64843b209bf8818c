#include "GFontLicenseTableDef_107.h"

#include "107/GFontLicenseTableDef_107.h"
#include "107/GTermsOfUseTableDef_107.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontLicenseTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontLicenseTableDef_107
#include "GHistoricTableClass.inc"

GFontLicenseTableDef_107::GFontLicenseTableDef_107() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontLicenseTableDef_107::~GFontLicenseTableDef_107() {}
