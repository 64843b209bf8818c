#pragma once

// The table classes of schema 63 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_63.def, where each says what it is for.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "63/GTableLayouts_63.def"
#include "63/GHistoricShells_63.inc"
#undef HISTORIC_DEF
