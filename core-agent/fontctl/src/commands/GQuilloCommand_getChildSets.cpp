/*
 * Defines getChildSets, which reads the children of ids.front().
 */
#include "GQuilloSetReadCommand.h"

FM_QUILLO_SET_READ_COMMAND(getChildSets, "parentSetId", true, false, false, "Returns the child sets of a parent set.",
                           facade.GetChildSets(rs, ids.front(), columns))
