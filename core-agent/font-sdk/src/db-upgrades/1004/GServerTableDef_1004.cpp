#include "GServerTableDef_1004.h"

#define HISTORIC_CLASS GServerTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GServerTableDef_1004
#include "GHistoricTableClass.inc"

GServerTableDef_1004::GServerTableDef_1004() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerTableDef_1004::~GServerTableDef_1004() {}
