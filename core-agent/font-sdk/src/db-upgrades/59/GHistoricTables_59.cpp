#include "59/GHistoricTables_59.h"

#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "59/GTableLayouts_59.def"
#include "59/GHistoricShells_59.inc"
