/*
 * Supplies the keyword wording and the AddKeyword call to the shared macro.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_ADD_ATTRIBUTE_COMMAND(addKeyword, "keywordId = ",
    "Adds a keyword to the global keyword list",
    AddKeyword)
