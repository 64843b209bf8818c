/*
 * Linux versions of the two text adjustments that list entries go through before they are stored.
 */
#include "GExclusionList.h"

#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "Miscellaneous";

} // namespace

std::string GExclusionList::OSAdjustCase(const std::string& strText)
{
    // Linux file names are case-sensitive: entries match as written.
    return strText;
}

std::string GExclusionList::OSNormalizePath(const std::string& strPath)
{
    // Expansion works on a copy, so a failure returns the path exactly as it was given.
    std::string resultPath = strPath;
    const TUInt32 err = GFileSystem::OSExpandPath(resultPath);
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, err != 0, err);
    return err == 0 ? resultPath : strPath;
}
