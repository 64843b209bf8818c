#include "GFontLicenseEULATableDef_107.h"

#include "107/GFontLicenseTableDef_107.h"
#include "107/GTermsOfUseTableDef_107.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontLicenseEULATableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontLicenseEULATableDef_107
#include "GHistoricTableClass.inc"

GFontLicenseEULATableDef_107::GFontLicenseEULATableDef_107()
    : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontLicenseEULATableDef_107::~GFontLicenseEULATableDef_107() {}
