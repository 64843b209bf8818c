#pragma once

// The table classes of schema 98 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_98.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "98/GTableLayouts_98.def"
#include "98/GHistoricShells_98.inc"
#undef HISTORIC_DEF
