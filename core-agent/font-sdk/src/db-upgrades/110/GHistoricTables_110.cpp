#include "110/GHistoricTables_110.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "110/GTableLayouts_110.def"
#include "110/GHistoricShells_110.inc"
