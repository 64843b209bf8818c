#include "107/GHistoricTables_107.h"

#include "GFamilyGroupTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#include "107/GHistoricShells_107.inc"
