#include "GFavoriteTableDef_107.h"

#include "107/GFontLicenseTableDef_107.h"
#include "107/GTermsOfUseTableDef_107.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFavoriteTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFavoriteTableDef_107
#include "GHistoricTableClass.inc"

GFavoriteTableDef_107::GFavoriteTableDef_107() : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFavoriteTableDef_107::~GFavoriteTableDef_107() {}
