/*
 * Defines the editCustomClassification command through the shared edit macro, using
 * classificationId.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_EDIT_ATTRIBUTE_COMMAND(editCustomClassification, "classificationId", kOrchidraID_Classification,
    "Edits an existing classification in the global classification list",
    EditCustomClassification)
