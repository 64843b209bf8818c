/*
 * Supplies the classification wording and the AddCustomClassification call to the shared macro.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_ADD_ATTRIBUTE_COMMAND(addCustomClassification, "classificationId = ",
    "Adds a classification to the global classification list",
    AddCustomClassification)
