#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_revertToScannedStyle, revertToScannedStyles, nullptr, kOrchidraID_Font, false, "fontIds",
                                 "revert to scanned styles",
                                 "Reverts the assigned style value back to the original scanned value",
                                 facade.RevertToScannedStyles(request.fontIDs, request.workgroupID, printer))
