#include "GActiveFontScanner.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string_view>
#include <unordered_map>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileIdentity.h"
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

// What a list was read from: the configuration's own files and folders and
// every font folder it scanned, each with its GFileIdentity. Their times to
// the nanosecond, compared with each other and not with time(), tell what
// fontconfig's FcConfigUptoDate cannot: it keeps whole seconds, so a change
// in the second of the read goes unseen, and it compares them with time(),
// which lags the finer times the kernel stamps changes with, so a change
// made before the read can look made after it and one after it can look
// made in the future, which it then ignores.
struct SSources
{
    std::string signature;
    bool recent = false;  // one changed too close before the read to keep it
    bool changedDuring = false;  // one was modified while it was read

    // Stamps them after a read that began at readStart.
    static SSources Of(FcConfig* config, const timespec& readStart)
    {
        std::vector<GFileIdentity> identities;
        SSources sources;
        for (FcStrList* list :
             {FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config), FcConfigGetFontDirs(config)})
        {
            if (list == nullptr)
                continue;
            while (const FcChar8* path = FcStrListNext(list))
            {
                const char* const name = reinterpret_cast<const char*>(path);
                identities.push_back(GFileIdentity::Of(name));
                sources.signature += identities.back().SignatureEntry(name);
            }
            FcStrListDone(list);
        }
        const timespec stamped = GFileIdentity::Now();
        for (const GFileIdentity& identity : identities)
        {
            sources.recent = sources.recent || identity.IsRecentAt(readStart);
            sources.changedDuring = sources.changedDuring || identity.IsModifiedBetween(readStart, stamped);
        }
        return sources;
    }
};
}  // namespace

// A configuration with its fonts, and per listed face that names a file:
// the file, once for all its faces, resolved; its index; its PostScript
// name (null for none), which lives as long as the configuration.
struct GActiveFontScanner::SListing::SState
{
    struct SFace
    {
        size_t file;
        int index;
        const FcChar8* name;
    };
    FcConfig* config = nullptr;
    int patterns = 0;
    std::vector<SFace> faces;
    std::vector<std::string> realFiles;
    SSources sources;  // at the load

    SState() = default;
    SState(const SState&) = delete;
    SState& operator=(const SState&) = delete;
    ~SState()
    {
        if (config != nullptr)
            FcConfigDestroy(config);
    }

    // Loads the list as a client starting now would; false when fontconfig
    // cannot load a configuration.
    bool Load()
    {
        // Before the read, so that a change during it is seen as one.
        const timespec loadStart = GFileIdentity::Now();
        config = FreshConfig();
        if (config == nullptr)
            return false;
        sources = SSources::Of(config, loadStart);
        FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
        patterns = fonts != nullptr ? fonts->nfont : 0;
        // The faces first, then all their files resolved at once.
        std::vector<std::string> files;
        std::unordered_map<std::string_view, size_t> fileIndex;
        for (int i = 0; i < patterns; ++i)
        {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
                continue;
            int index = 0;
            (void)FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            FcChar8* name = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch)
                name = nullptr;
            const auto placed = fileIndex.emplace(reinterpret_cast<const char*>(file), files.size());
            if (placed.second)
                files.emplace_back(reinterpret_cast<const char*>(file));
            faces.push_back({placed.first->second, index, name});
        }
        realFiles = GRealPaths::OfAll(files);
        return true;
    }

    // Whether a fresh load now would read the same list: it was not read
    // while what it was read from changed, and nothing has changed since.
    bool IsUnchanged() const
    {
        return !sources.changedDuring && SSources::Of(config, GFileIdentity::Now()).signature == sources.signature;
    }
    // Whether it may serve a later scan: also, nothing had changed just
    // before it was read, where two changes can bear the same time.
    bool IsServable() const { return !sources.recent && IsUnchanged(); }
};

GActiveFontScanner::SListing::SListing() = default;
GActiveFontScanner::SListing::~SListing() = default;

void GActiveFontScanner::SListing::Drop()
{
    state.reset();
}

std::string GActiveFontScanner::OSGetRequiredFontsFileName()
{
    return "RequiredFonts_Linux.txt";
}

TUInt32 GActiveFontScanner::OSScanOnce(std::vector<SActiveScannerInfo>& vScannerInfo, SListing* listing)
{
    vScannerInfo.clear();
    // The list read moments ago, while nothing it was read from changed.
    std::unique_ptr<SListing::SState> list;
    if (listing != nullptr && listing->state && listing->state->IsServable())
        list = std::move(listing->state);
    if (listing != nullptr)
        listing->Drop();
    if (!list)
    {
        list = std::make_unique<SListing::SState>();
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, list->Load(), CoreErrorCodes::kNullPointer);
    }
    TUInt32 result = list->patterns == 0 ? static_cast<TUInt32>(CoreErrorCodes::kIndexOutOfRange) : 0;
    vScannerInfo.reserve(list->faces.size());
    for (size_t i = 0; result == 0 && i < list->faces.size(); ++i)
    {
        const SListing::SState::SFace& face = list->faces[i];
        // Named instances of a variable font are not faces of their own.
        if ((face.index >> 16) != 0)
            continue;
        SActiveScannerInfo info;
        info.path = list->realFiles[face.file];
        if (face.name != nullptr)
            info.postScriptName = reinterpret_cast<const char*>(face.name);
        else
            info.isCorrupt = true;
        info.activationToken = GOSFontRegistry::MakeToken(info.path, static_cast<TUInt32>(face.index));
        vScannerInfo.push_back(std::move(info));
        if (IsStopping())
            result = CoreErrorCodes::kStopped;
    }
    // Files or folders of the configuration changed while it was read.
    if (result == 0 && !list->IsUnchanged())
        result = kScanInterruptedByFontActivationChange;
    if (result != 0)
        vScannerInfo.clear();
    CHK_ERR(result == kScanInterruptedByFontActivationChange || result == CoreErrorCodes::kStopped
                ? GLogger::kLoggingLevel_Info
                : GLogger::kLoggingLevel_Error,
            kLogId, result);
    return 0;
}

TUInt32 GActiveFontScanner::OSGetActiveFonts(bool bAllSystemFontsRequired,
                                             std::vector<SActiveScannerInfo>& vScannerInfo, SListing* listing)
{
    vScannerInfo.clear();
    std::vector<SActiveScannerInfo> vLocalScannerInfo;
    TUInt32 loopError = 0;
    for (TUInt32 attempt = 0; attempt < kMaxScanAttempts; ++attempt)
    {
        // A retry reads the list afresh: the first attempt took listing's.
        loopError = OSScanOnce(vLocalScannerInfo, attempt == 0 ? listing : nullptr);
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

TUInt32 GActiveFontScanner::OSGetSystemFonts(std::set<std::string>& setSystemFonts, SListing* keep)
{
    setSystemFonts.clear();
    if (keep != nullptr)
        keep->Drop();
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
    auto list = std::make_unique<SListing::SState>();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, list->Load(), CoreErrorCodes::kNullPointer);
    for (const std::string& real : list->realFiles)
        for (const std::string& folder : realFolders)
            if (IsInFolder(real, folder))
            {
                setSystemFonts.insert(real);
                break;
            }
    if (keep != nullptr)
        keep->state = std::move(list);
    CHK_COND(GLogger::kLoggingLevel_Info, kActivatorLogId, IsStopping(), CoreErrorCodes::kStopped);
    return 0;
}
