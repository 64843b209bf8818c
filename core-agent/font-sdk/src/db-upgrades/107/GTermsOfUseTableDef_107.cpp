#include "GTermsOfUseTableDef_107.h"

#include "107/GFontLicenseTableDef_107.h"
#include "107/GTermsOfUseTableDef_107.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"

#define HISTORIC_CLASS GTermsOfUseTableDef_107
#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GTermsOfUseTableDef_107
#include "GHistoricTableClass.inc"

GTermsOfUseTableDef_107::GTermsOfUseTableDef_107() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GTermsOfUseTableDef_107::~GTermsOfUseTableDef_107() {}
