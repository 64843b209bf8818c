/*
 * Defines the deleteCustomFoundries command through the shared delete macro, with foundry ids
 * taken from foundryIds.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteCustomFoundries, "foundryIds", "deleting custom foundries", kOrchidraID_Foundry,
    "Deletes custom foundries. Any fonts that are assigned to these will be reverted back to their "
                                    "scanned foundry values.",
    DeleteCustomFoundries)
