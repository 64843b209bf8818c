#include "75/GHistoricTables_75.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "75/GTableLayouts_75.def"
#include "75/GHistoricShells_75.inc"
