#include "GFontPreviewActivationManager.h"

#include <fontconfig/fontconfig.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "PreviewActivation";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

// Application fonts of the process's current configuration: whatever in
// the process asks fontconfig (our system-font match, toolkits) finds them.
TUInt32 GFontPreviewActivationManager::OSActivateFile(const std::string& path)
{
    CHK_COND(kErr, kLogId, FcInit() == FcFalse, CoreErrorCodes::kError);
    CHK_COND(kErr, kLogId, FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcFalse,
             CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::OSRebuildApplicationFonts()
{
    CHK_COND(kErr, kLogId, FcInit() == FcFalse, CoreErrorCodes::kError);
    FcConfigAppFontClear(nullptr);
    TUInt32 result = CoreErrorCodes::kSuccess;
    for (const auto& entry : mActivations)
    {
        // One file that fails does not stop the others.
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(entry.second.path.c_str())) == FcFalse)
        {
            CHK_FAIL_LOG(kErr, kLogId, CoreErrorCodes::kNotSupported);
            result = CoreErrorCodes::kNotSupported;
        }
    }
    return result;
}

bool GFontPreviewActivationManager::IsApplicationFont(const std::string& path)
{
    if (FcInit() == FcFalse)
        return false;
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    if (fonts == nullptr)
        return false;
    for (int i = 0; i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
            path == reinterpret_cast<const char*>(file))
            return true;
    }
    return false;
}
