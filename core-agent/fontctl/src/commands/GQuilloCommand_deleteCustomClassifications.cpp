/*
 * Defines the deleteCustomClassifications command through the shared delete macro, with its ids
 * taken from classificationIds and treated as classification ids.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteCustomClassifications, "classificationIds", "deleting custom classifications", kOrchidraID_Classification,
    "Deletes custom classifications. Any fonts that are assigned to these will be reverted back to "
                                    "their scanned classification values.",
    DeleteCustomClassifications)
