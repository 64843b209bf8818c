#include "GActivationStartupShutdown.h"

#include "CoreErrorCodes.h"
#include "GActiveFontScanner.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFontAdderVaultPaths.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GStartupManagers.h"
#include "GStartupQueries.h"
#include "GStringUtils.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "StartupShutdown";
}  // namespace

TUInt32 GActivationStartupShutdown::CleanupTempDirectory(bool bKeepOwnWork)
{
    const GOrchidraAssetManager::TFileVaultPtr fileVault = GOrchidraAssetManager::GetSharedInstance().GetFileVault();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, fileVault, CoreErrorCodes::kNullPointer);
    // Work folders of an add, an index write or a download that a crash or
    // a kill cut short; at the end, the index has stopped and the vault's
    // own temp folder goes whole.
    std::vector<GFileSystemSpec> roots = GFontAdderVaultPaths::GetWorkVaultRoots(*fileVault);
    if (bKeepOwnWork)
        roots.insert(roots.begin(), fileVault->GetRoot());
    else
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, fileVault->ClearTempFolders());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFontAdderVaultPaths::ClearWorkFolders(*fileVault, roots));
    return 0;
}

TUInt32 GActivationStartupShutdown::SetupRequiredFontFileNames()
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GFileSystemSpec requiredFontsFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAgentFolder(requiredFontsFile));
    requiredFontsFile.AppendPathComponent(GActiveFontScanner::OSGetRequiredFontsFileName());
    CHK_TRUE(GLogger::kLoggingLevel_Info, kLogId, GFileSystem::OSDoesFileExist(requiredFontsFile),
             CoreErrorCodes::kNotFound);
    std::string text;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFile::Read(requiredFontsFile, text));
    // Any run of CR and LF ends a name; nothing else is trimmed.
    const std::vector<std::string> names = GStringUtils::TokenizeString(text, "\r\n");
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    for (const std::string& name : names)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraSql::InsertAllowedSystemFontFileName(db, GOrchidraServerBaseTableDef::kStandaloneServerFKValue,
                                                              name, GUuid::kEmptyUuid,
                                                              GOrchidraServerBaseTableDef::kDefaultServerVersion));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}

TUInt32 GActivationStartupShutdown::HandleScanLeftInPlaceFontsForCorruption()
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    std::string value;
    const TUInt32 err = GOrchidraSql::GetSettingsValue(db, GSettingsTableDef::GetScanForCorruptFontsKey(), value);
    if (err != CoreErrorCodes::kNotFound)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    if (err != 0 || value.empty())
        return 0;
    std::vector<TUInt32> fontIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, QueryForLeftInPlaceFonts(fontIDs));
    if (!fontIDs.empty())
    {
        std::vector<TUInt32> corruptFontIDs;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckFontsForCorruption(fontIDs, corruptFontIDs));
        if (!corruptFontIDs.empty())
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HandleCorruptFonts(corruptFontIDs));
    }
    // One completed scan answers the request: a scan that found nothing
    // would find nothing again, at the cost of analysing every such font at
    // every start.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::DeleteSettingsValue(db, GSettingsTableDef::GetScanForCorruptFontsKey()));
    return 0;
}

TUInt32 GActivationStartupShutdown::QueryForLeftInPlaceFonts(std::vector<TUInt32>& fontIDs)
{
    fontIDs.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    return QueryStartupIDs(db, "SELECT id FROM FontFace WHERE fontLocation = ?1;",
                           GSqliteBindValues{std::to_string(kLocationType_LeftInPlace)}, fontIDs);
}

TUInt32 GActivationStartupShutdown::CheckFontsForCorruption(const std::vector<TUInt32>& fontIDs,
                                                            std::vector<TUInt32>& corruptFontIDs)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GStartupManagers::GetShared()->GetCorruptFontsFromIDs(fontIDs, corruptFontIDs));
    return 0;
}

TUInt32 GActivationStartupShutdown::HandleCorruptFonts(const std::vector<TUInt32>& corruptFontIDs)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager, CoreErrorCodes::kNullPointer);
    // Clients learn each face's real mode: marking a face corrupt leaves its
    // activation as it was.
    std::vector<EActivationMode> modes;
    for (TUInt32 fontID : corruptFontIDs)
    {
        EActivationMode mode = kActivationMode_inactive;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager->GetActivationMode(fontID, mode));
        modes.push_back(mode);
    }
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    for (TUInt32 fontID : corruptFontIDs)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::SetFontCorrupt(db, fontID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GBroadcastHelpers::BroadcastActivationChange(corruptFontIDs, modes));
    return 0;
}
