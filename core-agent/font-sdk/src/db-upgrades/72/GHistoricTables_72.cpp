#include "72/GHistoricTables_72.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "72/GTableLayouts_72.def"
#include "72/GHistoricShells_72.inc"
