#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(moveSetsToWorkgroup, kShape_SetsToLibrary, "Moves static sets and all child sets to a workgroup. The moved sets becomes the top-level sets.", "Moving sets to workgroup",
                           facade.MoveSetsToWorkgroup(request.setIDs, request.destinationID, printer))
