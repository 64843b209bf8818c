#include "GQuilloFontAttributeCommand.h"

FM_QUILLO_FONT_ATTRIBUTE_COMMAND(GQuilloCommand_revertToScannedClassification, revertToScannedClassifications, nullptr, kOrchidraID_Font, false, "fontIds",
                                 "revert to scanned classifications",
                                 "Reverts the assigned classification value back to the original scanned value",
                                 facade.RevertToScannedClassification(request.fontIDs, request.workgroupID, printer))
