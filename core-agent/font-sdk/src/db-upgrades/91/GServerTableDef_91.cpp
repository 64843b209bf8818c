/*
 * Lays out the schema 91 server table from its rows, all of it in the constructor.
 */
#include "GServerTableDef_91.h"

#define HISTORIC_CLASS GServerTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GServerTableDef_91
#include "GHistoricTableClass.inc"

GServerTableDef_91::GServerTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerTableDef_91::~GServerTableDef_91() {}
