/*
 * Supplies the style wording and the AddCustomStyle call to the shared macro.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_ADD_ATTRIBUTE_COMMAND(addCustomStyle, "styleId = ",
    "Adds a style to the global style list",
    AddCustomStyle)
