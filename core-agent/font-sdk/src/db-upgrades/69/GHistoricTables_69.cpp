/*
 * Defines the schema 69 row-only tables by expanding their shells.
 */
#include "69/GHistoricTables_69.h"

#define HISTORIC_SHELL_DEFINE
#define HISTORIC_DEF "69/GTableLayouts_69.def"
#include "69/GHistoricShells_69.inc"
