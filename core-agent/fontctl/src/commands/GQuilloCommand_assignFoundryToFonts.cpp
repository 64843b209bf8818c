/*
 * Fills the shared font-attribute macro for foundries; the call takes one foundry for all the
 * fonts, so it reads request.attributeID.
 */
#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_assignFoundryToFont, assignFoundryToFonts, "foundryID", kOrchidraID_Foundry, true, "fontIDs",
                                 "assigning foundry to fonts",
                                 "Assigns a foundry to fonts",
                                 facade.AssignFoundryToFonts(request.attributeID, request.fontIDs, request.workgroupID, printer))
