#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(removeFontsFromSets, kShape_FontsAndSets, "Removes fonts from sets", "remove fonts from sets",
                           facade.RemoveFontsFromSets(request.fontIDs, request.setIDs, printer, request.deepDelete))
