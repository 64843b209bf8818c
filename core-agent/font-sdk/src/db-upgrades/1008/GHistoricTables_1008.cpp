/*
 * Defines the shell-only 1008 classes that the header declares.
 */
#include "1008/GHistoricTables_1008.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "1008/GTableLayouts_1008.def"
#include "1008/GHistoricShells_1008.inc"
