#include "74/GHistoricTables_74.h"

#include "GFontWorkgroupTableDef.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "74/GTableLayouts_74.def"
#include "74/GHistoricShells_74.inc"
