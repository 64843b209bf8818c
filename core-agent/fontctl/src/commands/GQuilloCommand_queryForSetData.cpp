#include "GQuilloSetReadCommand.h"

FM_QUILLO_SET_READ_COMMAND(queryForSetData, "workgroupIDs", false, true, true,
                           "Returns set data for sets in workgroups by workgroup ids",
                           facade.QueryForSetData(rs, ids, columns))
