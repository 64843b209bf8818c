/*
 * Fills the shared font-attribute macro for classifications; the call takes one classification for
 * all the fonts, so it reads the single request.attributeID.
 */
#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_assignClassificationToFont, assignClassificationToFonts, "classificationID", kOrchidraID_Classification, true, "fontIDs",
                                 "assigning classification to fonts",
                                 "Assigns a classification to fonts",
                                 facade.AssignClassificationToFonts(request.attributeID, request.fontIDs, request.workgroupID, printer))
