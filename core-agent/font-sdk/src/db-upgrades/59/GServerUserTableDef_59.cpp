#include "GServerUserTableDef_59.h"

#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GServerUserTableDef_59
#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GServerUserTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableClass.inc"

GServerUserTableDef_59::GServerUserTableDef_59() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_59::~GServerUserTableDef_59() {}
