/*
 * Defines the editKeyword command through the shared edit macro, using keywordId.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_EDIT_ATTRIBUTE_COMMAND(editKeyword, "keywordId", kOrchidraID_Keyword,
    "Edits the value of an existing keyword",
    EditKeyword)
