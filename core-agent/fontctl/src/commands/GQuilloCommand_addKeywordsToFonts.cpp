/*
 * Fills the shared font-attribute macro for keywords; several can be added at once, so the call
 * reads the list request.attributeIDs.
 */
#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_addKeywordsToFont, addKeywordsToFonts, "keywordIds", kOrchidraID_Keyword, false, "fontIds",
                                 "adding keywords to fonts",
                                 "Adds keywords to fonts",
                                 facade.AddKeywordsToFonts(request.attributeIDs, request.fontIDs, request.workgroupID, printer))
