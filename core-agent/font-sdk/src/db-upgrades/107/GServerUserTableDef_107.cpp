#include "GServerUserTableDef_107.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraServerBaseTableDef.h"

#define HISTORIC_CLASS GServerUserTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GServerUserTableDef_107
#include "GHistoricTableClass.inc"

GServerUserTableDef_107::GServerUserTableDef_107() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_107::~GServerUserTableDef_107() {}
