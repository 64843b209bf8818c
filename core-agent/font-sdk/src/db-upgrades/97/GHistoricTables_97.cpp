/*
 * Sets HISTORIC_SHELL_DEFINE before the shell include, which turns the header's declarations into
 * definitions.
 */
#include "97/GHistoricTables_97.h"

#include "97/GOrchidraColumnID_97.h"
#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "97/GTableLayouts_97.def"
#include "97/GHistoricShells_97.inc"
