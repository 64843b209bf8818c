#include "97/GHistoricTables_97.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "97/GTableLayouts_97.def"
#include "97/GHistoricShells_97.inc"
