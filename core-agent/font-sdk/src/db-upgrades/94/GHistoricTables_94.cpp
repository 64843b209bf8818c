/*
 * Produces the schema 94 class bodies from the shell list that its header expands as declarations.
 */
#include "94/GHistoricTables_94.h"

#include "94/GOrchidraColumnID_94.h"
#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "94/GTableLayouts_94.def"
#include "94/GHistoricShells_94.inc"
