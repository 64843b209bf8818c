/*
 * Fills the shared set-task macro with a set as the destination.
 */
#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(copySetsToSet, kShape_SetsToSet, "Copies sets to another set.", "Copying sets to set",
                           facade.CopySetsToSet(request.setIDs, request.destinationID, printer))
