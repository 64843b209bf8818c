#pragma once

// The table classes of schema 59 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_59.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "59/GTableLayouts_59.def"
#include "59/GHistoricShells_59.inc"
#undef HISTORIC_DEF
