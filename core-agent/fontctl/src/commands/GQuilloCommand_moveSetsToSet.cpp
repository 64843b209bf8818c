#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(moveSetsToSet, kShape_SetsToSet, "Moves sets to another set.", "Moving sets to set",
                           facade.MoveSetsToSet(request.setIDs, request.destinationID, printer))
