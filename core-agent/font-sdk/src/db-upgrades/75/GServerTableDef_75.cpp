#include "GServerTableDef_75.h"

#define HISTORIC_CLASS GServerTableDef_75
#define HISTORIC_DEF "75/GTableLayouts_75.def"
#define HISTORIC_WANT_GServerTableDef_75
#include "GHistoricTableClass.inc"

GServerTableDef_75::GServerTableDef_75() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerTableDef_75::~GServerTableDef_75() {}
