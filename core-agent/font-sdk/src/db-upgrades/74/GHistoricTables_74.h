#pragma once

// The table classes of schema 74 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_74.def, where each says what it is for.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "74/GTableLayouts_74.def"
#include "74/GHistoricShells_74.inc"
#undef HISTORIC_DEF
