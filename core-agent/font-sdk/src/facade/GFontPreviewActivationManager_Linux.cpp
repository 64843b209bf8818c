#include "GFontPreviewActivationManager.h"

#include <fontconfig/fontconfig.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"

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

TUInt32 GFontPreviewActivationManager::OSCheckFile(const std::string& path)
{
    // What FcConfigAppFontAddFile asks of a file: at least one face.
    FcFontSet* faces = FcFontSetCreate();
    CHK_NULL(kErr, kLogId, faces, CoreErrorCodes::kOutOfMemory);
    int count = 0;
    const unsigned int added = FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()),
                                                  static_cast<unsigned int>(-1), nullptr, &count, faces);
    FcFontSetDestroy(faces);
    CHK_COND(kErr, kLogId, added == 0, CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::OSSetApplicationFonts(const std::vector<std::string>& paths)
{
    CHK_COND(kErr, kLogId, FcInit() == FcFalse, CoreErrorCodes::kError);
    FcConfigAppFontClear(nullptr);
    TUInt32 result = CoreErrorCodes::kSuccess;
    for (const std::string& path : paths)
    {
        // One file that fails does not stop the others.
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) == FcFalse)
        {
            CHK_FAIL_LOG(kErr, kLogId, CoreErrorCodes::kNotSupported);
            result = CoreErrorCodes::kNotSupported;
        }
    }
    return result;
}

namespace
{
// Calls visit with each application font's pattern.
template <typename FVisit>
void ForEachApplicationFont(FVisit visit)
{
    if (FcInit() == FcFalse)
        return;
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
        visit(fonts->fonts[i]);
}
}  // namespace

bool GFontPreviewActivationManager::IsApplicationFont(const std::string& path) const
{
    GScopedLock rebuildLock(mRebuildLock, true, nullptr);
    GScopedLock lock(mLock, true, nullptr);
    bool found = false;
    ForEachApplicationFont([&](FcPattern* font) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
            path == reinterpret_cast<const char*>(file))
            found = true;
    });
    return found;
}

std::set<std::string> GFontPreviewActivationManager::GetApplicationFontFamilies() const
{
    GScopedLock rebuildLock(mRebuildLock, true, nullptr);
    GScopedLock lock(mLock, true, nullptr);
    std::set<std::string> families;
    ForEachApplicationFont([&](FcPattern* font) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
            families.insert(reinterpret_cast<const char*>(family));
    });
    return families;
}
