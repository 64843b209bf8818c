/*
 * Turns the layout rows of this one table into a definition on the plain table base; its columns
 * are stated in the layout file, not here.
 */
#include "GTressoryServerSessionTableDef_1004.h"

#define HISTORIC_CLASS GTressoryServerSessionTableDef_1004
#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GTressoryServerSessionTableDef_1004
#include "GHistoricTableClass.inc"

GTressoryServerSessionTableDef_1004::GTressoryServerSessionTableDef_1004()
    : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GTressoryServerSessionTableDef_1004::~GTressoryServerSessionTableDef_1004() {}
