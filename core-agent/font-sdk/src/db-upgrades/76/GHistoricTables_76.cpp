#include "76/GHistoricTables_76.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "76/GTableLayouts_76.def"
#include "76/GHistoricShells_76.inc"
