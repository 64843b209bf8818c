/*
 * Fills the shared set-task macro with a library as the destination, so destinationID is a
 * workgroup id.
 */
#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(copySetsToWorkgroup, kShape_SetsToLibrary, "Copies sets to a workgroup. The new sets become top-level sets in the destination workgroup.", "Copying sets to workgroup",
                           facade.CopySetsToWorkgroup(request.setIDs, request.destinationID, printer))
