#pragma once

// "ServerSession" as at schema 68, which the step to 68 rebuilds: the one
// login session, now with the time it last went offline. Records no
// changes. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GServerSessionTableDef_68 : public GSqlitePrimaryKeyTableDef
{
public:
    GServerSessionTableDef_68();
    ~GServerSessionTableDef_68() override;

    // The insert trigger that refuses a second session.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GServerSessionTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GServerSessionTableDef_68
#undef HISTORIC_DEF
};
