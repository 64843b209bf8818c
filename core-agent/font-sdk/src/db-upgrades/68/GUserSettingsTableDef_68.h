#pragma once

// "UserSettings" as at schema 68, which the step to 68 adds: key and value
// settings per user, without a key column of their own. Layout:
// GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GUserSettingsTableDef_68 : public GSqliteTableDef
{
public:
    GUserSettingsTableDef_68();
    ~GUserSettingsTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GUserSettingsTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GUserSettingsTableDef_68
#undef HISTORIC_DEF
};
