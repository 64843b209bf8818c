#include "GActiveFontScanner.h"

#include <fontconfig/fontconfig.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontActivationManager.h"
#include "GOSFontRegistry.h"
#include "GRealPaths.h"
#include "GSystem.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Active Font Scanner";
const char* const kActivatorLogId = "Font Activator";

bool IsStopping()
{
    return GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping();
}

// A configuration as a client starting now would build it, with its fonts.
FcConfig* FreshConfig()
{
    return FcInitLoadConfigAndFonts();
}

bool IsInFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
}  // namespace

std::string GActiveFontScanner::OSGetRequiredFontsFileName()
{
    return "RequiredFonts_Linux.txt";
}

TUInt32 GActiveFontScanner::OSScanOnce(std::vector<SActiveScannerInfo>& vScannerInfo)
{
    vScannerInfo.clear();
    FcConfig* config = FreshConfig();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, config, CoreErrorCodes::kNullPointer);
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    TUInt32 result = 0;
    if (fonts == nullptr || fonts->nfont == 0)
        result = CoreErrorCodes::kIndexOutOfRange;
    // The faces first, then all their files resolved at once.
    std::vector<std::string> files;
    std::vector<int> indexes;
    std::vector<const FcChar8*> names;
    for (int i = 0; result == 0 && i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
            continue;
        int index = 0;
        (void)FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        // Named instances of a variable font are not faces of their own.
        if ((index >> 16) != 0)
            continue;
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch)
            name = nullptr;
        files.push_back(reinterpret_cast<const char*>(file));
        indexes.push_back(index);
        names.push_back(name);
    }
    std::vector<std::string> realFiles = GRealPaths::OfAll(files);
    vScannerInfo.reserve(realFiles.size());
    for (size_t i = 0; result == 0 && i < realFiles.size(); ++i)
    {
        SActiveScannerInfo info;
        info.path = std::move(realFiles[i]);
        if (names[i] != nullptr)
            info.postScriptName = reinterpret_cast<const char*>(names[i]);
        else
            info.isCorrupt = true;
        info.activationToken = GOSFontRegistry::MakeToken(info.path, static_cast<TUInt32>(indexes[i]));
        vScannerInfo.push_back(std::move(info));
        if (IsStopping())
            result = CoreErrorCodes::kStopped;
    }
    // Files or folders of the configuration changed while it was read.
    if (result == 0 && !FcConfigUptoDate(config))
        result = kScanInterruptedByFontActivationChange;
    FcConfigDestroy(config);
    if (result != 0)
        vScannerInfo.clear();
    CHK_ERR(result == kScanInterruptedByFontActivationChange || result == CoreErrorCodes::kStopped
                ? GLogger::kLoggingLevel_Info
                : GLogger::kLoggingLevel_Error,
            kLogId, result);
    return 0;
}

TUInt32 GActiveFontScanner::OSGetActiveFonts(bool bAllSystemFontsRequired, std::vector<SActiveScannerInfo>& vScannerInfo)
{
    vScannerInfo.clear();
    std::vector<SActiveScannerInfo> vLocalScannerInfo;
    TUInt32 loopError = 0;
    for (TUInt32 attempt = 0; attempt < kMaxScanAttempts; ++attempt)
    {
        loopError = OSScanOnce(vLocalScannerInfo);
        CHK_COND(GLogger::kLoggingLevel_Info, kActivatorLogId, IsStopping(), CoreErrorCodes::kStopped);
        if (loopError != kScanInterruptedByFontActivationChange)
            break;
        GSystem::OSSleep(kRetryDelayMs);
        CHK_COND(GLogger::kLoggingLevel_Info, kActivatorLogId, IsStopping(), CoreErrorCodes::kStopped);
    }
    if (loopError == kCorruptedFontNeedToRestartComputer)
        loopError = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, "FontManager", loopError);
    if (vLocalScannerInfo.empty())
        return 0;

    // The SDK ships no list of protected PostScript names on Linux: faces of
    // the local font folder are optional.
    const std::set<std::string> protectedSystemFonts;
    const GFileSystemSpec typekitFolder = GOSFontRegistry::GetTypekitFontsFolder();
    for (SActiveScannerInfo& info : vLocalScannerInfo)
    {
        if (info.isCorrupt)
        {
            info.activationToken = 0;
            GFontActivationManager manager(false);
            (void)manager.OSDeactivateFile(GFileSystemSpec(info.path));
        }
        const TUInt32 err =
            GetLocationAndSystemType(bAllSystemFontsRequired, info, protectedSystemFonts, typekitFolder);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kActivatorLogId, err);
        vScannerInfo.push_back(std::move(info));
        CHK_COND(GLogger::kLoggingLevel_Info, kActivatorLogId, IsStopping(), CoreErrorCodes::kStopped);
    }
    return 0;
}

TUInt32 GActiveFontScanner::GetLocationAndSystemType(bool bAllSystemFontsRequired, SActiveScannerInfo& info,
                                                     const std::set<std::string>& protectedSystemFonts,
                                                     const GFileSystemSpec& typekitFolder)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kActivatorLogId,
            GOSFontRegistry::GetSystemFontLocation(info.path, typekitFolder, info.fontLocation));
    if (info.fontLocation == kLocationType_SystemUnknown || !GFontFaceTableDef::IsSystemFontLocation(info.fontLocation))
    {
        info.systemFontKind = kSystemFontKind_None;
        return 0;
    }
    info.systemFontKind = kSystemFontKind_Required;
    if (bAllSystemFontsRequired)
        return 0;
    const bool bRequired = info.fontLocation == kLocationType_System ||
                           (info.fontLocation == kLocationType_SystemLocal &&
                            protectedSystemFonts.count(info.postScriptName) != 0);
    info.systemFontKind = bRequired && info.activationToken != 0 ? kSystemFontKind_Required : kSystemFontKind_Optional;
    return 0;
}

TUInt32 GActiveFontScanner::OSGetSystemFonts(std::set<std::string>& setSystemFonts)
{
    setSystemFonts.clear();
    std::vector<std::string> folders;
    CHK_ERR(GLogger::kLoggingLevel_Error, kActivatorLogId, GOSFontRegistry::OSGetSystemFontPaths(folders));
    if (folders.empty())
        return 0;
    GRealPaths realPaths;
    std::vector<std::string> realFolders;
    for (const std::string& folder : folders)
        realFolders.push_back(realPaths.Of(folder));
    // What fontconfig lists, not every file of the folders: files it does not
    // take for fonts would be analysed again at every refresh.
    FcConfig* config = FreshConfig();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, config, CoreErrorCodes::kNullPointer);
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    std::vector<std::string> files;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
            files.push_back(reinterpret_cast<const char*>(file));
    }
    for (const std::string& real : GRealPaths::OfAll(files))
        for (const std::string& folder : realFolders)
            if (IsInFolder(real, folder))
            {
                setSystemFonts.insert(real);
                break;
            }
    FcConfigDestroy(config);
    CHK_COND(GLogger::kLoggingLevel_Info, kActivatorLogId, IsStopping(), CoreErrorCodes::kStopped);
    return 0;
}
