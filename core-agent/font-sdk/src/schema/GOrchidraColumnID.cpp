/*
 * Turns the entries of GOrchidraColumnID.def into getters, each of which builds its text on the
 * first call and returns a reference to that same string from then on. The two macros must be
 * defined before the .def is included, since the list expands against them, and they are undefined
 * right after it.
 */
#include "GOrchidraColumnID.h"

#include "GAssetFileTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "GSqliteQuery.h"
#include "GUploadedServerTableDef.h"

namespace
{
// The set table has no such column: the sets SQL computes it.
const char* const kImmediateChildSetCountColumnText = "immediateChildSetCount";
}  // namespace

// CreateColumnID takes the column first and the table second, the reverse of this macro's own
// order.
#define ORCHIDRA_COLUMN_ID(getter, table, column)                               \
    const std::string& GOrchidraColumnID::getter()                              \
    {                                                                           \
        static const std::string sID(GSqliteQuery::CreateColumnID(column, table)); \
        return sID;                                                             \
    }
// Takes the text as it stands, without CreateColumnID, which suits a name that no table defines,
// such as the computed one above.
#define ORCHIDRA_COLUMN_NAME(getter, text)          \
    const std::string& GOrchidraColumnID::getter()  \
    {                                               \
        static const std::string sName(text);       \
        return sName;                               \
    }
#include "GOrchidraColumnID.def"
#undef ORCHIDRA_COLUMN_ID
#undef ORCHIDRA_COLUMN_NAME
