#pragma once

// The table classes of schema 97 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_97.def, where each says what it is for.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "97/GTableLayouts_97.def"
#include "97/GHistoricShells_97.inc"
#undef HISTORIC_DEF
