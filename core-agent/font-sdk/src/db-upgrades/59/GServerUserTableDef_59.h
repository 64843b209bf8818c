#pragma once

// "User" as at schema 59, which the step from 57 rebuilds: the accounts of
// the font servers, with their rights and settings. Layout:
// GTableLayouts_59.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GServerUserTableDef_59 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GServerUserTableDef_59();
    ~GServerUserTableDef_59() override;

#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GServerUserTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GServerUserTableDef_59
#undef HISTORIC_DEF
};
