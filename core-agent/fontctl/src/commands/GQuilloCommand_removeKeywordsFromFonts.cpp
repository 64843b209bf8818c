#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_removeKeywordsFromFont, removeKeywordsFromFonts, "keywordIds", kOrchidraID_Keyword, false, "fontIds",
                                 "removing keywords from fonts",
                                 "Removes keywords from a font",
                                 facade.RemoveKeywordsFromFonts(request.attributeIDs, request.fontIDs, request.workgroupID, printer))
