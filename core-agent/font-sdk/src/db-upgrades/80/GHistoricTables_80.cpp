/*
 * Expands the schema 80 shell list again, now with HISTORIC_SHELL_DEFINE set, to define the
 * classes its header declared.
 */
#include "80/GHistoricTables_80.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_SHELL_DEFINE
// The header undefined this name after its own pass, so it is set again.
#define HISTORIC_DEF "80/GTableLayouts_80.def"
#include "80/GHistoricShells_80.inc"
