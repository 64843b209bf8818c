/*
 * Fills the shared font-attribute macro for styles; several can be added at once, so the call
 * reads the list request.attributeIDs.
 */
#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_addStylesToFont, addStylesToFonts, "styleIds", kOrchidraID_Style, false, "fontIds",
                                 "adding styles to fonts",
                                 "Adds styles to fonts",
                                 facade.AddStylesToFonts(request.attributeIDs, request.fontIDs, request.workgroupID, printer))
