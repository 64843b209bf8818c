#pragma once

// The table classes of schema 91 whose shell is wholly their rows, each
// declared from the HISTORIC_SHELL row that opens its section of
// GTableLayouts_91.def, where each says what it is for.

#include <string>

#include "GFontCountTableDef.h"
#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#include "91/GHistoricShells_91.inc"
#undef HISTORIC_DEF
