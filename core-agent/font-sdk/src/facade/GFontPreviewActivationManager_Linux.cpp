#include "GFontPreviewActivationManager.h"

#include <fontconfig/fontconfig.h>

#include <functional>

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
//
// Other threads of the process (a web view's font fallback, the toolkit)
// sort the current configuration's fonts at any time, and a change of its
// application fonts in place frees or moves the patterns they are sorting.
// So each change is made on a configuration of its own, which then becomes
// the current one; fontconfig keeps the old one alive while a thread still
// holds it.
namespace
{
// Makes a configuration, lets fill give it its application fonts and makes
// it the current one; fill's answer, or an error when none could be made.
TUInt32 ReplaceCurrentConfig(const std::function<TUInt32(FcConfig*)>& fill)
{
    CHK_COND(kErr, kLogId, FcInit() == FcFalse, CoreErrorCodes::kError);
    FcConfig* config = FcInitLoadConfigAndFonts();
    CHK_NULL(kErr, kLogId, config, CoreErrorCodes::kError);
    const TUInt32 result = fill(config);
    // The current configuration holds a reference of its own.
    const FcBool made = result == CoreErrorCodes::kNotSupported || result == CoreErrorCodes::kSuccess
                            ? FcConfigSetCurrent(config)
                            : FcFalse;
    FcConfigDestroy(config);
    CHK_COND(kErr, kLogId, made == FcFalse, result != CoreErrorCodes::kSuccess ? result : CoreErrorCodes::kError);
    return result;
}

bool AddFile(FcConfig* config, const char* path)
{
    return FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path)) != FcFalse;
}
}  // namespace

TUInt32 GFontPreviewActivationManager::OSActivateFile(const std::string& path)
{
    return ReplaceCurrentConfig(
        [&path](FcConfig* config) -> TUInt32
        {
            // The faces held already keep their places ahead of the new
            // file's. Adding a file makes the set, even one that can't be
            // read (a toolkit's font from memory): the first held file is
            // read again, and the other faces are copied.
            FcFontSet* held = FcConfigGetFonts(nullptr, FcSetApplication);
            if (held != nullptr && held->nfont > 0)
            {
                FcChar8* first = nullptr;
                std::string firstFile;
                if (FcPatternGetString(held->fonts[0], FC_FILE, 0, &first) == FcResultMatch && first != nullptr)
                    firstFile = reinterpret_cast<const char*>(first);
                const bool reread = AddFile(config, firstFile.c_str());
                FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication);
                CHK_NULL(kErr, kLogId, fonts, CoreErrorCodes::kError);
                for (int i = 0; i < held->nfont; ++i)
                {
                    FcChar8* file = nullptr;
                    if (reread && FcPatternGetString(held->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                        file != nullptr && firstFile == reinterpret_cast<const char*>(file))
                        continue;
                    FcPattern* copy = FcPatternDuplicate(held->fonts[i]);
                    CHK_NULL(kErr, kLogId, copy, CoreErrorCodes::kOutOfMemory);
                    if (FcFontSetAdd(fonts, copy) == FcFalse)
                    {
                        FcPatternDestroy(copy);
                        CHK_FAIL(kErr, kLogId, CoreErrorCodes::kOutOfMemory);
                    }
                }
            }
            CHK_COND(kErr, kLogId, !AddFile(config, path.c_str()), CoreErrorCodes::kNotSupported);
            return CoreErrorCodes::kSuccess;
        });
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
    return ReplaceCurrentConfig(
        [&paths](FcConfig* config) -> TUInt32
        {
            TUInt32 result = CoreErrorCodes::kSuccess;
            for (const std::string& path : paths)
            {
                // One file that fails does not stop the others.
                if (!AddFile(config, path.c_str()))
                {
                    CHK_FAIL_LOG(kErr, kLogId, CoreErrorCodes::kNotSupported);
                    result = CoreErrorCodes::kNotSupported;
                }
            }
            return result;
        });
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
