#include "GMIMEEncoding.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"

namespace {
const char* const kLogId = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;
} // namespace

// The sidecar store keeps the 16 bytes of Finder information proper; the
// packed entry is 32 bytes with the extended half zero.
TUInt32 GMIMEEncoding::OSFinderInfoEncode(const GFileSystemSpec& fsFilePath, std::vector<TByte>& outFinderInfo)
{
    outFinderInfo.clear();
    if (!GAppleDoubleStore::HasSidecar(fsFilePath))
        return 0;
    std::vector<TByte> info;
    CHK_ERR(kLevel, kLogId, GAppleDoubleStore::ReadFinderInfo(fsFilePath, info));
    if (std::all_of(info.begin(), info.end(), [](TByte b) { return b == 0; }))
        return 0;
    info.resize(kAppleFinderInfoSize, 0);
    outFinderInfo = std::move(info);
    return 0;
}

TUInt32 GMIMEEncoding::OSFinderInfoDecode(const std::vector<TByte>& finderInfo, const GFileSystemSpec& fsFilePath)
{
    if (finderInfo.empty())
        return 0;
    CHK_COND(kLevel, kLogId,
             finderInfo.size() != kCorvantaFinderInfoSize && finderInfo.size() != kAppleFinderInfoSize,
             CoreErrorCodes::kError);
    std::vector<TByte> info(finderInfo.begin(), finderInfo.begin() + kCorvantaFinderInfoSize);
    CHK_ERR(kLevel, kLogId, GAppleDoubleStore::WriteFinderInfo(fsFilePath, info));
    return 0;
}
