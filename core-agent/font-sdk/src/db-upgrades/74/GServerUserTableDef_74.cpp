#include "GServerUserTableDef_74.h"

#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GServerUserTableDef_74
#define HISTORIC_DEF "74/GTableLayouts_74.def"
#define HISTORIC_WANT_GServerUserTableDef_74
#include "GHistoricTableClass.inc"

GServerUserTableDef_74::GServerUserTableDef_74() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_74::~GServerUserTableDef_74() {}
