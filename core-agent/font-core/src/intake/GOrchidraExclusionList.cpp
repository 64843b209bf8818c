/*
 * Hands both list files to GExclusionList; OSCheckPath is implemented per platform.
 */
#include "GOrchidraExclusionList.h"

GOrchidraExclusionList::GOrchidraExclusionList(const GFileSystemSpec& defaultList, const GFileSystemSpec& extraList)
    : GExclusionList(defaultList, extraList)
{
}

GOrchidraExclusionList::~GOrchidraExclusionList()
{
}
