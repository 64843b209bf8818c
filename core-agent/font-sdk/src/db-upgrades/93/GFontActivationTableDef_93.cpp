/*
 * Gives the schema 93 activation table its columns and its counter triggers from the same rows, so
 * a change of activation modes has one layout to be made in.
 */
#include "GFontActivationTableDef_93.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GFontActivationTableDef_93
#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontActivationTableDef_93
#include "GHistoricTableClass.inc"

GFontActivationTableDef_93::GFontActivationTableDef_93() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontActivationTableDef_93::~GFontActivationTableDef_93() {}

std::string GFontActivationTableDef_93::GetCreateTriggerSql() const
{
    // Asked for separately, since the constructor does not return or store this text.
    return HistoricTriggerSql(HistoricClassRows());
}
