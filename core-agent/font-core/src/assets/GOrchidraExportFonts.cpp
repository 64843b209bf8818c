// The export engine: preflight, permission, notes, environment and the run.

#include "GOrchidraExportFonts.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFileSystem.h"
#include "GFontManagerConstants.h"
#include "GMutex.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraSql.h"
#include "GPermissionGate.h"
#include "GProgressInfo.h"
#include "GScopedLock.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraExportFonts::kLogId;
typedef GFontManagerConstants C;

// The function-local static is built on first use, so a factory may be set even while other static
// objects are still being initialized. All exporters share it.
GLockedSeam<GOrchidraExportFonts::TAnalyzerFactory>& AnalyzerFactory()
{
    static GLockedSeam<GOrchidraExportFonts::TAnalyzerFactory> sFactory;
    return sFactory;
}

// Whether the user may export from a library of this type; Cohortia asks
// the library's permissions.
enum class ELibraryRule
{
    kDenied,
    kAllowed,
    kAskPermissions,
    kUnknown
};

// A type that is not listed is denied, so a new library type can't be exported until it is added
// here. Unknown is kept apart because CanExport turns it into an error and not into a refusal.
ELibraryRule RuleForType(EWorkgroupType type)
{
    switch (type)
    {
    case kWorkgroupType_LocalPersonal:
    case kWorkgroupType_System:
    case kWorkgroupType_MasterGoogle:
    case kWorkgroupType_Typekit:
    case kWorkgroupType_FontServer:
        return ELibraryRule::kAllowed;
    case kWorkgroupType_Cohortia:
        return ELibraryRule::kAskPermissions;
    case kWorkgroupType_Unknown:
        return ELibraryRule::kUnknown;
    default:
        return ELibraryRule::kDenied;
    }
}
}  // namespace

// Reaches only exporters that have not made their analyzer yet, since GetFontMetaDataFromPath
// keeps the one it made.
void GOrchidraExportFonts::SetFontAnalyzerFactory(const TAnalyzerFactory& factory)
{
    AnalyzerFactory().Set(factory);
}

GOrchidraExportFonts::GOrchidraExportFonts()
    : m_bIgnoreUnavailableFonts(false),
      m_nTotalSteps(0),
      m_nStepsDone(0),
      m_nCurrentFontID(0),
      m_nDirectoryPosition(0),
      m_pTaskThread(nullptr)
{
}

GOrchidraExportFonts::~GOrchidraExportFonts()
{
    // The references end the export's hold on the vault files.
    m_vRetainedAssetRefs.clear();
}

// Without a task thread this is false, so code that polls it also runs before ExportFonts has set
// the thread.
bool GOrchidraExportFonts::IsStopping() const
{
    return m_pTaskThread != nullptr && m_pTaskThread->IsTaskStopping();
}

// ---- The run ------------------------------------------------------------------

TUInt32 GOrchidraExportFonts::ExportFonts(const std::vector<TUInt32>& fontIDs, const std::vector<TUInt32>& setIDs,
                                          const std::vector<TUInt32>& smartSetIDs, TUInt32 workgroupID,
                                          const GFileSystemSpec& destinationFolder, bool bIgnoreUnavailableFonts)
{
    // Failures jump to CHK_EXIT so that each can be reported in one place. The locals are declared
    // up here because a goto may not skip their initialization.
    TUInt32 CHK_ERR_VAR = 0;
    TDatabasePtr db;
    std::vector<TUInt32> fontsToCheck = fontIDs, exportable, setsToExport, fontsInSets;
    TUInt32 setFontCount = 0;
    std::set<TUInt32> candidates, fontsToRetain;

    // Fetched first because the error report at the exit goes through it. When it is null,
    // NotifyError does nothing and the caller gets only the code.
    m_pTaskThread = GetCurrentTaskThread();
    CHK_NULL_EXIT(kError, kLog, m_pTaskThread, CoreErrorCodes::kNullPointer);
    // Reset for each run, so an early failure is not reported against the last font of a previous
    // export.
    m_nTotalSteps = m_nStepsDone = m_nCurrentFontID = 0;
    m_bIgnoreUnavailableFonts = bIgnoreUnavailableFonts;
    CHK_ERR_EXIT(kError, kLog, GetDatabase(db));
    // At most one kind of list may be given: font IDs together with set IDs count 2 and are
    // refused, while three empty lists count 0 and pass this check.
    CHK_COND_EXIT(kError, kLog,
                  (!fontIDs.empty() ? 1 : 0) + (!setIDs.empty() ? 1 : 0) + (!smartSetIDs.empty() ? 1 : 0) > 1,
                  CoreErrorCodes::kInvalidParam);
    // Smart sets become a plain font list before the preflight, so their fonts are filtered by
    // permission one by one, unlike sets, which are judged by library.
    if (!smartSetIDs.empty())
    {
        TUInt32 unused = 0;
        CHK_ERR_EXIT(kError, kLog, GetUniqueFontsInSmartSetsAndFontCount(smartSetIDs, workgroupID, fontsToCheck, unused));
    }
    // Nothing lasting is written before this succeeds. For a font request exportable may come back
    // shorter than the list sent in; for a set request it comes back empty, and the choices below
    // depend on that.
    CHK_ERR_EXIT(kError, kLog, PreflightCheck(destinationFolder, workgroupID, fontsToCheck, setIDs, exportable));
    if (!setIDs.empty())
    {
        // The reduced list decides which sets are written, while the fonts to retain and the step
        // count come from the full setIDs.
        CHK_ERR_EXIT(kError, kLog, RemoveRedundantChildSets(db, setIDs, setsToExport));
        CHK_ERR_EXIT(kError, kLog, GetUniqueFontsInSetsAndFontCount(setIDs, fontsInSets, setFontCount));
    }
    if (!exportable.empty())
        candidates.insert(exportable.begin(), exportable.end());
    else
        candidates.insert(fontsInSets.begin(), fontsInSets.end());
    CHK_ERR_EXIT(kError, kLog, GOrchidraSql::GetAllFontsInExportableWorkgroups(db, candidates, fontsToRetain));
    CHK_COND_EXIT(kError, kLog, fontsToRetain.empty(), kNoFontsToExport);
    // Fonts are counted once for retaining and again for exporting: 10 retained and 10 exportable
    // fonts give 20 steps, and a set export with 8 retained fonts and a set font count of 12 also
    // gives 20. NotifyProgress can raise the total later.
    m_nTotalSteps = static_cast<TUInt32>(fontsToRetain.size() + exportable.size()) + setFontCount;

    CHK_ERR_EXIT(kError, kLog, CreateFolder(destinationFolder));
    m_missingFontFilePath = destinationFolder;
    // The files are retained before the first one is exported, so that the recycler can't remove a
    // vault file during the run. The references are dropped by the destructor at the latest.
    CHK_ERR_EXIT(kError, kLog, RetainAssets(fontsToRetain));
    // With no file retained there is nothing to write, and the run ends with code 0.
    if (m_mapRetainedFiles.empty())
        goto CHK_EXIT;
    if (!exportable.empty())
        CHK_ERR_EXIT(kError, kLog, ExportFontsToDestinationFolder(exportable, destinationFolder, true));
    else if (!setsToExport.empty())
        CHK_ERR_EXIT(kError, kLog, ExportSetsToDestinationFolder(setsToExport, destinationFolder));

CHK_EXIT:
    // A stopped task is not reported as an error, but its code is still returned. The result of
    // NotifyError is ignored, so a failed report can't replace the error that ended the run.
    if (CHK_ERR_VAR != 0 && CHK_ERR_VAR != kTaskStopped)
        NotifyError(CHK_ERR_VAR, m_nCurrentFontID);
    return CHK_ERR_VAR;
}

// ---- Preflight and permission ----------------------------------------------------

TUInt32 GOrchidraExportFonts::PreflightCheck(const GFileSystemSpec& destinationFolder, TUInt32 workgroupID,
                                             const std::vector<TUInt32>& fontIDs, const std::vector<TUInt32>& setIDs,
                                             std::vector<TUInt32>& exportableFontIDs)
{
    // The order matters: permission first, then the form and place of the path, and last the write
    // probe, which touches the disk and so must not run on a folder that CheckDestinationFolder
    // refuses.
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    bool bCanExport = false;
    CHK_ERR(kError, kLog, CanExport(db, workgroupID, fontIDs, setIDs, bCanExport, exportableFontIDs));
    CHK_TRUE(kError, kLog, bCanExport, kNotGrantedPermissionToExportFonts);
    CHK_ERR(kError, kLog, CheckDestinationFolder(destinationFolder));
    return VerifyWriteAccessToDestFolderForExport(destinationFolder);
}

// Decides in one of three ways: sets by the libraries that hold them, fonts by each library that
// contains them, and otherwise the named library as a whole. Only the font case returns IDs in
// exportableFontIDs; the other two give just the verdict. A refusal is bCanExport false with code
// 0, while an error code means that no decision was reached.
TUInt32 GOrchidraExportFonts::CanExport(TDatabasePtr& db, TUInt32 workgroupID, const std::vector<TUInt32>& fontIDs,
                                        const std::vector<TUInt32>& setIDs, bool& bCanExport,
                                        std::vector<TUInt32>& exportableFontIDs)
{
    // These defaults stand when nothing restricts the request, so a font list with no restricted
    // library comes back whole.
    bCanExport = true;
    exportableFontIDs = fontIDs;

    // A library's own verdict.
    auto libraryAllows = [&](TUInt32 library, bool& bAllowed) -> TUInt32 {
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kError, kLog, GOrchidraSql::GetWorkgroupType(db, library, type));
        switch (RuleForType(type))
        {
        case ELibraryRule::kAllowed:
            // The type allows it; the user's own right is the gate's.
            CHK_ERR(kError, kLog, GetLibraryPermissions(library, bAllowed));
            return 0;
        // The only case that settles the answer by type alone; the allowed types and Cohortia both
        // still go through GetLibraryPermissions.
        case ELibraryRule::kDenied:
            bAllowed = false;
            return 0;
        case ELibraryRule::kAskPermissions:
            CHK_ERR(kError, kLog, GetLibraryPermissions(library, bAllowed));
            return 0;
        case ELibraryRule::kUnknown:
        default:
            GLogger::GetSharedInstance().LogError(kLog, "Attempting to export from unknown workgroup type");
            CHK_FAIL(kError, kLog, CoreErrorCodes::kNotSupported);
        }
    };

    if (!setIDs.empty())
    {
        // A set request is judged by the libraries that hold the sets, never
        // by a library the request names.
        exportableFontIDs.clear();
        std::set<TUInt32> libraries;
        for (TUInt32 setID : setIDs)
        {
            GSqliteResultset rs;
            CHK_ERR(kError, kLog,
                    db->ExecQuery(&rs, "SELECT workgroup_id FROM FontSet WHERE id = ?",
                                  GSqliteBindValues{GSqliteBindValue(setID)}));
            // One set ID without a row fails the whole request; the other sets are not exported
            // without it.
            CHK_COND(kError, kLog, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);
            unsigned int library = 0;
            CHK_ERR(kError, kLog, rs.GetValue(0, 0u, library));
            // Sets of the same library collapse here, so each library is asked only once.
            libraries.insert(library);
        }
        // Every library has to agree, since a set request is not filtered font by font. The loop
        // runs on after a refusal, so an unknown library type further on still ends in an error.
        for (TUInt32 library : libraries)
        {
            bool bAllowed = false;
            CHK_ERR(kError, kLog, libraryAllows(library, bAllowed));
            if (!bAllowed)
                bCanExport = false;
        }
        return 0;
    }
    // Given fonts are judged by the libraries that contain them even when the request also names a
    // library.
    if (workgroupID == kNoWorkgroupId || !fontIDs.empty())
    {
        if (fontIDs.empty())
            return 0;
        TUInt32Vector libraries, restricted;
        CHK_ERR(kError, kLog, GOrchidraSql::GetWorkgroupIDsContainingFonts(db, fontIDs, libraries));
        // A font passes when any of its libraries lets the user export it.
        for (TUInt32 library : libraries)
        {
            bool bAllowed = false;
            CHK_ERR(kError, kLog, GetLibraryPermissions(library, bAllowed));
            if (!bAllowed)
                restricted.push_back(library);
        }
        if (!restricted.empty())
        {
            // Drops the fonts that have no library left outside the restricted ones. If font 5 is
            // in libraries 1 and 2, font 6 only in 2, and 2 is restricted, then 5 remains and the
            // export is allowed with that one font. It is refused only when none remains.
            CHK_ERR(kError, kLog, GOrchidraSql::FilterOutFontsOnlyInWorkgroups(db, fontIDs, restricted, exportableFontIDs));
            bCanExport = !exportableFontIDs.empty();
        }
        return 0;
    }
    exportableFontIDs.clear();
    CHK_ERR(kError, kLog, libraryAllows(workgroupID, bCanExport));
    return 0;
}

// Accepts only an absolute path that is spelled canonically, has no link in its existing part and
// lies outside the vault. It changes nothing on disk, and the folder itself need not exist yet.
TUInt32 GOrchidraExportFonts::CheckDestinationFolder(const GFileSystemSpec& folder)
{
    const std::string path = folder.GetFullPath();
    CHK_COND(kError, kLog, path.empty() || path[0] != '/', GFileSystem::kInvalidPath);
    // Canonical: no ".", ".." or doubled separators, and no link on the way.
    std::string normalized;
    // Rebuilds the path from its components and compares, so a different spelling is refused and
    // not silently corrected: "/out//fonts" is rebuilt as "/out/fonts" and fails. The root has no
    // components, gives an empty string and fails as well.
    for (const std::string& component : GFileSystemSpec::GetNormalizedComponents(path))
        normalized += "/" + component;
    CHK_COND(kError, kLog, normalized != path, GFileSystem::kInvalidPath);
    GFileSystemSpec existing = folder;
    // Climbs to the nearest part that exists: with only "/data" present, "/data/out/new" stops at
    // "/data". It also stops at a symbolic link, because a link with a missing target is no
    // existing directory and would otherwise be climbed past unnoticed.
    while (!existing.GetFullPath().empty() && existing.GetFullPath() != "/" && !GFileSystem::OSDoesDirectoryExist(existing) &&
           !OSIsSymbolicLink(existing))
        existing.RemoveLastPathComponent();
    std::string resolved;
    CHK_ERR(kError, kLog, OSResolvePath(existing, resolved));
    // A path without links resolves to itself. If "/data" were a link to "/mnt/d", the two strings
    // would differ and the destination would be refused.
    CHK_COND(kError, kLog, resolved != existing.GetFullPath() && !existing.GetFullPath().empty(), GFileSystem::kInvalidPath);
    // Never into the vault, whose files belong to the library.
    std::string vaultPath;
    CHK_ERR(kError, kLog, GetVaultDirectory(vaultPath));
    std::string vaultResolved;
    // A vault path that can't be resolved, for instance because the folder does not exist, is
    // compared as configured.
    if (OSResolvePath(GFileSystemSpec(vaultPath), vaultResolved) != 0)
        vaultResolved = vaultPath;
    const GFileSystemSpec vault(vaultResolved);
    // The destination is known to contain no link by now, so comparing it with the resolved vault
    // path also works when the vault is configured through a link. The last test covers a new
    // folder whose nearest existing ancestor is the vault itself.
    CHK_COND(kError, kLog, folder == vault || vault.IsSubpath(folder) || GFileSystemSpec(resolved) == vault,
             kCannotWriteToDestinationFolder);
    return 0;
}

// ---- Notes -------------------------------------------------------------------------

TUInt32 GOrchidraExportFonts::NotifyProgress(TUInt32 value, TUInt32 maximum, const std::string& titleKey,
                                             const std::string& messageKey, TUInt32 fontID)
{
    // The total only grows here, and it does so even when there is no task to report to.
    if (maximum > m_nTotalSteps)
        m_nTotalSteps = maximum;
    if (m_pTaskThread == nullptr)
        return 0;
    GProgressInfo progress;
    // A value and maximum that are both 0 mean that the amount of work is not known yet, and the
    // progress is shown as indeterminate.
    progress.SetIndeterminate(value == 0 && maximum == 0);
    progress.SetMinimum(0);
    progress.SetMaximum(maximum);
    progress.SetValue(value);
    progress.SetTitle(titleKey);
    progress.SetMessage(messageKey);
    GKVTree data;
    data.SetValueForKey(GValue(fontID), C::GetNotificationDataKey_ExportFont_fontID());
    progress.SetData(data);
    CHK_ERR(kError, "KVMessageHandler", m_pTaskThread->ReportTaskProgress(progress));
    return 0;
}

// Sends the code both as a number and as its registered name, with the font being handled. The
// font ID is 0 when the run failed before it reached a font.
TUInt32 GOrchidraExportFonts::NotifyError(TUInt32 errorCode, TUInt32 fontID)
{
    if (m_pTaskThread == nullptr)
        return 0;
    const std::string name = GetNameForErrorCode(errorCode);
    GErrorInfo error;
    error.SetErrorCode(name);
    GKVTree data;
    data.SetValueForKey(GValue(fontID), C::GetNotificationDataKey_ExportFont_fontID());
    data.SetValueForKey(GValue(errorCode), "TModuleErrorCode");
    data.SetValueForKey(GValue(name), "ErrorCodeName");
    error.SetErrorData(data);
    CHK_ERR(kError, "KVMessageHandler", m_pTaskThread->ReportTaskError(error));
    return 0;
}

// ---- Environment -------------------------------------------------------------------

GTaskThread* GOrchidraExportFonts::GetCurrentTaskThread()
{
    return GTaskManager::GetSharedInstance().GetCurrentTaskThread();
}

TUInt32 GOrchidraExportFonts::GetProductMode(GOrchidraConfig::EProductMode& mode)
{
    CHK_ERR(kError, kLog, GOrchidraConfig::GetProductMode(mode));
    return 0;
}

TUInt32 GOrchidraExportFonts::GetIsClient(bool& bIsClient)
{
    CHK_ERR(kError, kLog, GOrchidraConfig::GetIsClient(bIsClient));
    return 0;
}

TUInt32 GOrchidraExportFonts::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kError, kLog, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}

// The analyzer is made on the first call and kept for the life of this exporter. Without a factory
// the call fails with kNotSupported, and if the factory returns null the member stays empty, so
// the next call tries again.
TUInt32 GOrchidraExportFonts::GetFontMetaDataFromPath(const GFileSystemSpec& fontFile, std::vector<SFontMetaData>& records)
{
    records.clear();
    if (!m_pAnalyzer)
    {
        const TAnalyzerFactory factory = AnalyzerFactory().Get();
        CHK_TRUE(kError, kLog, static_cast<bool>(factory), CoreErrorCodes::kNotSupported);
        m_pAnalyzer = factory();
        CHK_NULL(kError, kLog, m_pAnalyzer, CoreErrorCodes::kNullPointer);
    }
    return m_pAnalyzer->GetFontMetaDataFromPath(fontFile, records);
}

TUInt32 GOrchidraExportFonts::GetVaultDirectory(std::string& vaultPath)
{
    CHK_ERR(kError, kLog, GOrchidraConfig::GetVaultDirectory(vaultPath));
    return 0;
}

// Separates "no" from "could not tell": the three codes below give false with code 0, while any
// other failure is returned, so a database error is not mistaken for a missing permission.
TUInt32 GOrchidraExportFonts::GetLibraryPermissions(TUInt32 workgroupID, bool& bCanExportFonts)
{
    bCanExportFonts = false;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    GPermissionGate gate(db);
    const TUInt32 err = gate.CheckWorkgroup(kWorkgroupPermission_ExportFonts, workgroupID);
    // A refusal, or a server library no server can answer for: no export.
    if (err == GPermissionGate::kRestrictedWorkgroup || err == GPermissionGate::kFromRestrictedWorkgroup ||
        err == CoreErrorCodes::kNotSupported)
        return 0;
    CHK_ERR(kError, kLog, err);
    bCanExportFonts = true;
    return 0;
}

TUInt32 GOrchidraExportFonts::VerifyWriteAccessToDestFolderForExport(const GFileSystemSpec& folder)
{
    // A folder that does not exist yet is probed in its nearest existing
    // ancestor, so the probe makes no folder (the run makes it later).
    GFileSystemSpec probeFolder = folder;
    // Unlike the climb in CheckDestinationFolder, this one also stops at a plain file. For
    // "/data/a.txt/out" it ends at "a.txt", which is then refused; climbing on would probe "/data"
    // and wrongly succeed.
    while (!probeFolder.GetFullPath().empty() && !GFileSystem::OSDoesDirectoryExist(probeFolder) &&
           !GFileSystem::OSDoesFileExist(probeFolder) && !OSIsSymbolicLink(probeFolder))
        probeFolder.RemoveLastPathComponent();
    // Something that is no folder on the way: the folder can never be made.
    CHK_COND(kError, kLog, probeFolder.GetFullPath().empty() || !GFileSystem::OSDoesDirectoryExist(probeFolder),
             kCannotWriteToDestinationFolder);
    // Whatever the probe's own code is, the caller gets the one error that says the destination
    // can't be written.
    CHK_COND(kError, kLog, OSProbeWritableFolder(probeFolder) != 0, kCannotWriteToDestinationFolder);
    return 0;
}
