// The resource fork of a file lies in its AppleDouble sidecar here.

#include "GFontFaceTableDisplayNameUpdater.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GSfntFont.h"
#include "GShapeforgeUtils.h"
#include "GSuitcaseReader.h"

namespace
{
const char* const kLogId = "Font";
}  // namespace

// As in a collection: the one font of the fork, or the one whose PostScript
// name is the stored one.
TUInt32 GFontFaceTableDisplayNameUpdater::OSGetDisplayNameFromMacResourceFork(const std::string& path,
                                                                              const std::string& postScriptName,
                                                                              std::string& outDisplayName)
{
    std::vector<TByte> fork;
    if (GSuitcaseReader::ReadSidecarFork(path, kMaxResourceForkBytes, fork) != CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;
    std::vector<std::vector<TByte>> fonts;
    if (GSuitcaseReader::ReadSfntResources(fork, fonts) != CoreErrorCodes::kSuccess || fonts.empty())
        return CoreErrorCodes::kSuccess;
    for (const std::vector<TByte>& font : fonts)
    {
        std::string displayName;
        bool matches = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, checkForMatch(postScriptName, font, 0, displayName, matches));
        if (fonts.size() == 1 || matches)
        {
            outDisplayName = displayName;
            break;
        }
    }
    return CoreErrorCodes::kSuccess;
}
