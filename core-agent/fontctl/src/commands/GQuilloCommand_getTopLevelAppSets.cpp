/*
 * Defines the getTopLevelAppSets command, which passes the ids in workgroupIds to the facade.
 */
#include "GQuilloSetReadCommand.h"

FM_QUILLO_SET_READ_COMMAND(getTopLevelAppSets, "workgroupIds", false, false, true,
                           "Returns the top level app sets in one or more workgroups",
                           facade.GetTopLevelAppSets(rs, ids, columns))
