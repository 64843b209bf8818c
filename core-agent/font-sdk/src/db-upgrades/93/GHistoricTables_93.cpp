#include "93/GHistoricTables_93.h"

#include "GFontWorkgroupTableDef.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "93/GTableLayouts_93.def"
#include "93/GHistoricShells_93.inc"
