/*
 * Defines the getTopLevelSets command, which passes the ids in workgroupIds to the facade.
 */
#include "GQuilloSetReadCommand.h"

FM_QUILLO_SET_READ_COMMAND(getTopLevelSets, "workgroupIds", false, false, true,
                           "Returns the top level sets in one or more workgroups",
                           facade.GetTopLevelSets(rs, ids, columns))
