#include "GQuilloSetTaskCommand.h"

FM_QUILLO_SET_TASK_COMMAND(removeFontsFromSetAncestries, kShape_FontsAndSets, "Removes fonts from static set ancestries", "Remove fonts from set ancestries",
                           facade.RemoveFontsFromSetAncestries(request.fontIDs, request.setIDs, printer, request.deepDelete))
