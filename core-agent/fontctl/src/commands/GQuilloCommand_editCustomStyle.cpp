/*
 * Defines the editCustomStyle command through the shared edit macro, using styleId.
 */
#include "GQuilloAttributeCommands.h"

FM_QUILLO_EDIT_ATTRIBUTE_COMMAND(editCustomStyle, "styleId", kOrchidraID_Style,
    "Edits an existing user-defined style in the global style list",
    EditCustomStyle)
