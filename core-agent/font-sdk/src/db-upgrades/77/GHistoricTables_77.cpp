#include "77/GHistoricTables_77.h"

#include "71/GFontCountTableDef_71.h"
#include "75/GHistoricTables_75.h"
#include "76/GHistoricTables_76.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "77/GTableLayouts_77.def"
#include "77/GHistoricShells_77.inc"
