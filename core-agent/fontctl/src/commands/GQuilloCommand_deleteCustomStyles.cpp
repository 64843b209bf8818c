#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteCustomStyles, "styleIds", "deleting custom styles",
    GFontStyleTableDef::GetTableName(), "style",
    "Deletes custom styles.",
    DeleteCustomStyles)
