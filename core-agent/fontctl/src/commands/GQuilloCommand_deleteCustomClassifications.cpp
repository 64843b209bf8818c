#include "GQuilloAttributeCommands.h"

FM_QUILLO_DELETE_ATTRIBUTES_COMMAND(deleteCustomClassifications, "classificationIds", "deleting custom classifications", kQuilloID_Classification,
    "Deletes custom classifications. Any fonts that are assigned to these will be reverted back to "
                                    "their scanned classification values.",
    DeleteCustomClassifications)
