#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteKeywords, "keywordIds", "deleting keywords",
    GFontKeywordTableDef::GetTableName(), "keyword",
    "Deletes keywords",
    DeleteKeywords)
