/*
 * Joins a primary-key table definition with the server and upload bases and lets the shared
 * include declare the members that the layout needs.
 */
#pragma once

// "FontKeyword" as at schema 1006: one row per keyword and server. Layout: GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

class GFontKeywordTableDef_1006 : public GSqlitePrimaryKeyTableDef,
                    public GOrchidraServerBaseTableDef,
                    public GUploadedServerTableDef
{
public:
    GFontKeywordTableDef_1006();
    ~GFontKeywordTableDef_1006() override;

// Both names are undefined again after the include, so the next table header can set its own.
#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontKeywordTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontKeywordTableDef_1006
#undef HISTORIC_DEF
};
