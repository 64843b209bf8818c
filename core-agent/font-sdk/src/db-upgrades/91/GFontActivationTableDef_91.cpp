/*
 * Draws the columns and the counter triggers of the schema 91 activation table from one set of
 * rows, the columns at construction and the triggers on request.
 */
#include "GFontActivationTableDef_91.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontActivationTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontActivationTableDef_91
#include "GHistoricTableClass.inc"

GFontActivationTableDef_91::GFontActivationTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationTableDef_91::~GFontActivationTableDef_91() {}

std::string GFontActivationTableDef_91::GetCreateTriggerSql() const
{
    // This class keeps no copy of the text; a call goes back to the rows.
    return HistoricTriggerSql(HistoricClassRows());
}
