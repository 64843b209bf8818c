/*
 * Defines, with HISTORIC_SHELL_DEFINE set, the classes that the header declares through the same
 * include.
 */
#include "98/GHistoricTables_98.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "98/GTableLayouts_98.def"
#include "98/GHistoricShells_98.inc"
