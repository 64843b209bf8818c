/*
 * Defines the getSetDataByIDs command, which reads sets by the ids in setIds.
 */
#include "GQuilloSetReadCommand.h"

FM_QUILLO_SET_READ_COMMAND(getSetDataByIDs, "setIds", false, true, true, "Returns the sets by ids",
                           facade.GetSetDataByIDs(rs, ids, columns))
