/*
 * Constructs the primary-key base with the table name, default-constructs the server base, then
 * applies the account table's layout rows.
 */
#include "GServerUserTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GServerUserTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GServerUserTableDef_68
#include "GHistoricTableClass.inc"

GServerUserTableDef_68::GServerUserTableDef_68() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GServerUserTableDef_68::~GServerUserTableDef_68() {}
