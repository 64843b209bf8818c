/*
 * Defines the editCustomFoundry command through the shared edit macro, using foundryId.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_EDIT_ATTRIBUTE_COMMAND(editCustomFoundry, "foundryId", kOrchidraID_Foundry,
    "Edits an existing foundry in the global foundry list",
    EditCustomFoundry)
