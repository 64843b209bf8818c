/*
 * Defines deleteSets as a set task that also passes request.deepDelete.
 */
#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(deleteSets, kShape_Sets, "Deletes static sets", "Delete sets",
                           facade.DeleteSets(request.setIDs, printer, request.deepDelete))
