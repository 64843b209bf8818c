/*
 * Defines getAllParentSetsRecursively through the shared set read macro, handing the facade all
 * given ids and the chosen columns.
 */
#include "GQuilloSetReadCommand.h"

FM_QUILLO_SET_READ_COMMAND(getAllParentSetsRecursively, "setIds", false, false, true,
                           "Returns the parent sets recursively up to the top-level set for a collection of one or "
                           "more child sets",
                           facade.GetAllParentSetsRecursively(rs, ids, columns))
