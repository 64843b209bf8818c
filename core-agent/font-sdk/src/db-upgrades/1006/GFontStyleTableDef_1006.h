#pragma once

// "FontStyle" as at schema 1006: one row per style name and server. Layout: GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFontStyleTableDef_1006 : public GSqlitePrimaryKeyTableDef,
                    public GOrchidraServerBaseTableDef,
                    public GUploadedServerTableDef
{
public:
    GFontStyleTableDef_1006();
    ~GFontStyleTableDef_1006() override;

    // An update keeps the new text, drops "old_name", and lists the text as
    // changed when it changed; one that changed nothing is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontStyleTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontStyleTableDef_1006
#undef HISTORIC_DEF
};
