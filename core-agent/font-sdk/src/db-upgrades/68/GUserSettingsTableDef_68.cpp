/*
 * Uses the plain table base, not the primary-key one, so the constructor requests no key column
 * before the layout rows are applied.
 */
#include "GUserSettingsTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GUserSettingsTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GUserSettingsTableDef_68
#include "GHistoricTableClass.inc"

GUserSettingsTableDef_68::GUserSettingsTableDef_68() : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GUserSettingsTableDef_68::~GUserSettingsTableDef_68() {}
