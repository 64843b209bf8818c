#pragma once

// The table classes of schema 69 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_69.def, where each says what it is for.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "69/GTableLayouts_69.def"
#include "69/GHistoricShells_69.inc"
#undef HISTORIC_DEF
