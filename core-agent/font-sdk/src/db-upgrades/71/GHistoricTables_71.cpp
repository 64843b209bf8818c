#include "71/GHistoricTables_71.h"

#include "71/GFontCountTableDef_71.h"
#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "71/GTableLayouts_71.def"
#include "71/GHistoricShells_71.inc"
