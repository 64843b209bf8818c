#include "75/GHistoricTables_75.h"

#include "GFamilyGroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "75/GTableLayouts_75.def"
#include "75/GHistoricShells_75.inc"
