/*
 * Defines the deleteCustomStyles command through the shared delete macro, using styleIds.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteCustomStyles, "styleIds", "deleting custom styles", kOrchidraID_Style,
    "Deletes custom styles.",
    DeleteCustomStyles)
