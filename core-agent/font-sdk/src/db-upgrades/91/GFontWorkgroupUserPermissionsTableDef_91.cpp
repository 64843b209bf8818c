/*
 * Sets up the schema 91 table of library rights from its layout rows; the constructor does all the
 * work and the class adds no conversions or triggers.
 */
#include "GFontWorkgroupUserPermissionsTableDef_91.h"

#define HISTORIC_CLASS GFontWorkgroupUserPermissionsTableDef_91
#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontWorkgroupUserPermissionsTableDef_91
#include "GHistoricTableClass.inc"

GFontWorkgroupUserPermissionsTableDef_91::GFontWorkgroupUserPermissionsTableDef_91() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupUserPermissionsTableDef_91::~GFontWorkgroupUserPermissionsTableDef_91() {}
