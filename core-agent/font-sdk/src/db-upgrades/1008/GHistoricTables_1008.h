#pragma once

// The table classes of schema 1008 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_1008.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "1008/GTableLayouts_1008.def"
#include "1008/GHistoricShells_1008.inc"
#undef HISTORIC_DEF
