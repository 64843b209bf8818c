#pragma once

// The table classes of schema 93 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_93.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "93/GTableLayouts_93.def"
#include "93/GHistoricShells_93.inc"
#undef HISTORIC_DEF
