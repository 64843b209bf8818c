/*
 * Supplies the foundry wording and the AddCustomFoundry call to the shared macro.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_ADD_ATTRIBUTE_COMMAND(addCustomFoundry, "foundryId = ",
    "Adds a foundry to the global foundry list",
    AddCustomFoundry)
