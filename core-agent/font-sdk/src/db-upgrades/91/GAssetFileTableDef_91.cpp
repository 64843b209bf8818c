/*
 * Fills the schema 91 font file table from its layout rows as the object is constructed.
 */
#include "GAssetFileTableDef_91.h"

#define HISTORIC_CLASS GAssetFileTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GAssetFileTableDef_91
#include "GHistoricTableClass.inc"

GAssetFileTableDef_91::GAssetFileTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GAssetFileTableDef_91::~GAssetFileTableDef_91() {}
