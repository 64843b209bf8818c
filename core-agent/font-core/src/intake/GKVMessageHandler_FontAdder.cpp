#include "GKVMessageHandler_FontAdder.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"

namespace
{
const char* const kLogID = "FontAdderHandler";
}  // namespace

TUInt32 GKVMessageHandler_FontAdder::GetFontLocation(EAddFontLocation addLocation, const std::string& fontFilePath,
                                                     EFontLocationType& outFontLocation)
{
    switch (addLocation)
    {
    case kAddFontLocation_InPlace:
        outFontLocation = kLocationType_LeftInPlace;
        return 0;
    case kAddFontLocation_InPlaceTemp:
        outFontLocation = kLocationType_LeftInPlaceTemporary;
        return 0;
    case kAddFontLocation_Vault:
        outFontLocation = kLocationType_Vault;
        return 0;
    case kAddFontLocation_System:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, OSGetSystemFontLocation(fontFilePath, outFontLocation));
        if (outFontLocation == kLocationType_SystemUnknown && IsTypekitFont(fontFilePath))
            outFontLocation = kLocationType_Typekit;
        return 0;
    case kAddFontLocation_Google:
        outFontLocation = kLocationType_Google;
        return 0;
    case kAddFontLocation_Typekit:
        outFontLocation = kLocationType_Typekit;
        return 0;
    case kAddFontLocation_InPlaceCorrupt:
        outFontLocation = kLocationType_LeftInPlaceCorrupt;
        return 0;
    }
    outFontLocation = kLocationType_Invalid;
    return 0;
}

bool GKVMessageHandler_FontAdder::IsTypekitFont(const std::string& path)
{
    GFileSystemSpec folder;
    const TUInt32 err = GOrchidraConfig::OSGetTypekitFontsFolderSpec(folder);
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogID, err);
        return false;
    }
    return !folder.GetFullPath().empty() && folder.IsSubpath(GFileSystemSpec(path));
}

TUInt32 GKVMessageHandler_FontAdder::GetSetNameFromPath(const std::string& path, std::string& setName)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID, path.empty(), CoreErrorCodes::kInvalidParam);
    setName = GFileSystemSpec::GetLastPathComponent(path);
    return 0;
}
