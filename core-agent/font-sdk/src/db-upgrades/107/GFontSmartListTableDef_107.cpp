#include "GFontSmartListTableDef_107.h"

#include "107/GFontLicenseTableDef_107.h"
#include "107/GTermsOfUseTableDef_107.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontSmartListTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontSmartListTableDef_107
#include "GHistoricTableClass.inc"

GFontSmartListTableDef_107::GFontSmartListTableDef_107() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontSmartListTableDef_107::~GFontSmartListTableDef_107() {}
