#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_revertToScannedFoundry, revertToScannedFoundries, nullptr, kOrchidraID_Font, false, "fontIds",
                                 "revert to scanned foundries",
                                 "Reverts the assigned foundry value back to the original scanned value",
                                 facade.RevertToScannedFoundry(request.fontIDs, request.workgroupID, printer))
