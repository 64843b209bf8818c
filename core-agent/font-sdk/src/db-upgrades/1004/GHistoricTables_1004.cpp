#include "1004/GHistoricTables_1004.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraServerBaseTableDef.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#include "1004/GHistoricShells_1004.inc"
