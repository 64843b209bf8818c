#pragma once

// The table classes of schema 68 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_68.def, where each says what it is for.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#include "68/GHistoricShells_68.inc"
#undef HISTORIC_DEF
