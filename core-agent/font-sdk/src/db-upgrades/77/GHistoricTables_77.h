#pragma once

// The table classes of schema 77 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_77.def, where each says what it is for.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "77/GTableLayouts_77.def"
#include "77/GHistoricShells_77.inc"
#undef HISTORIC_DEF
