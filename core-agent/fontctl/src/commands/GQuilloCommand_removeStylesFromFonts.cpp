#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_removeStylesFromFont, removeStylesFromFonts, "styleIds", kOrchidraID_Style, false, "fontIds",
                                 "removing styles from fonts",
                                 "Removes styles from a font",
                                 facade.RemoveStylesFromFonts(request.attributeIDs, request.fontIDs, request.workgroupID, printer))
