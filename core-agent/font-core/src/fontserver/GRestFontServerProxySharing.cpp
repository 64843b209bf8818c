// Sharing a local personal library on the font server, and making a server
// library local again.

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GFontServerReplicationManager.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GReplicationPause.h"
#include "GRestFontServerProxy.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

bool IsTaskStopping()
{
    return GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping();
}

// The query of one column (by its query column identifier) of the library's row.
TUInt32 QueryWorkgroupColumn(TUInt32 workgroupID, const std::string& columnID, GSqliteQuery& query)
{
    const std::string table = "FontWorkgroup";
    CHK_ERR(kError, kLogId, query.AddTableToFromClause(table));
    CHK_ERR(kError, kLogId, query.AddColumn(columnID));
    boost::shared_ptr<GSqliteSimpleOperator> condition(new GSqliteSimpleOperator());
    CHK_ERR(kError, kLogId, condition->Init(GSqliteSimpleOperator::kOperator_Equals, table, "id", workgroupID));
    CHK_ERR(kError, kLogId, query.SetRootOperator(condition));
    return CoreErrorCodes::kSuccess;
}

// Unsharing reports two steps; the last report goes out on every exit.
class GUnshareProgress
{
public:
    ~GUnshareProgress() { Report(2); }
    void Report(TUInt32 step)
    {
        GBroadcastHelpers::ReportTaskThreadProgress(GFontManagerConstants::GetProgressTitle_FontServerUnsharing(),
                                                    GFontManagerConstants::GetProgressMsg_UnsharingLibraryString(),
                                                    step, 2);
    }
};
}  // namespace

std::string GRestFontServerProxy::GetPendingUnshareSettingsKey(TUInt32 workgroupID)
{
    return "FontServerPendingUnshare_" + std::to_string(workgroupID);
}

TUInt32 GRestFontServerProxy::ShareLibrary(TUInt32 workgroupID)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, IsTaskStopping(), CoreErrorCodes::kStopped);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
    CHK_COND(kError, kLogId, type != kWorkgroupType_LocalPersonal, CoreErrorCodes::kNotSupported);
    CHK_ERR(kError, kLogId, AddLibrary(workgroupID));
    CHK_ERR(kError, kLogId, ClearAllAttributeFontRelationsETags());
    // The library is shared; its fonts go with this or a later replication.
    CHK_ERR_LOG(kError, kLogId, GFontServerReplicationManager::GetSharedInstance().RunReplicationInNewThread());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddLibrary(TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GSqliteQuery query(false);
    const std::string& nameColumn = GOrchidraColumnID::GetWorkgroupNameColumnName();
    CHK_ERR(kError, kLogId, QueryWorkgroupColumn(workgroupID, nameColumn, query));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, IsTaskStopping(), CoreErrorCodes::kStopped);
    CHK_COND(kError, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);
    std::string name;
    CHK_ERR(kError, kLogId, rs.GetValue(0, nameColumn, name));
    CHK_COND(kError, kLogId, name.empty(), CoreErrorCodes::kNotFound);
    CHK_ERR(kError, kLogId, AddLibrary(workgroupID, name));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::UnshareLibrary(TUInt32 workgroupID)
{
    GUnshareProgress progress;
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GUuid libraryUUID;
    {
        GScopedSqliteTransaction transaction;
        CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        std::vector<TUInt32> assetIDs;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetAssetsNotDownloaded(db, workgroupID, assetIDs));
        CHK_COND(kError, kLogId, !assetIDs.empty(), kFontsNotDownloaded);
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
        CHK_COND(kError, kLogId, type != kWorkgroupType_FontServer, CoreErrorCodes::kNotSupported);
        GSqliteQuery query(false);
        const std::string& uuidColumn = GOrchidraColumnID::GetWorkgroupUuidColumnName();
        CHK_ERR(kError, kLogId, QueryWorkgroupColumn(workgroupID, uuidColumn, query));
        progress.Report(0);
        GSqliteResultset rs;
        CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
        CHK_COND(kError, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);
        CHK_ERR(kError, kLogId, rs.GetValue(0, uuidColumn, libraryUUID));
        CHK_ERR(kError, kLogId, transaction.Commit());
    }

    // Between the server's DELETE and the local conversion the row still
    // names a UUID the server no longer lists; the marker tells replication
    // to finish the conversion instead of deleting the library's fonts. The
    // pause lasts until the marker is gone: a pass that read the row before
    // the conversion and the markers after it would delete the fonts.
    GReplicationPause pause;
    CHK_ERR(kError, kLogId, pause.Take());
    const std::string marker = GetPendingUnshareSettingsKey(workgroupID);
    CHK_ERR(kError, kLogId, GOrchidraSql::SetSettingsValue(db, marker, libraryUUID.GetString()));
    const TUInt32 deleteErr = DeleteLibrary(libraryUUID);
    if (deleteErr != CoreErrorCodes::kSuccess)
    {
        // The library stays a server library, which the server still lists.
        CHK_ERR_LOG(kError, kLogId, GOrchidraSql::DeleteSettingsValue(db, marker));
        CHK_ERR(kError, kLogId, deleteErr);
    }
    progress.Report(1);
    CHK_ERR(kError, kLogId, UpdateWorkgroup(workgroupID, GUuid::kEmptyUuid, kWorkgroupType_LocalPersonal));
    CHK_ERR(kError, kLogId, GOrchidraSql::DeleteSettingsValue(db, marker));
    return CoreErrorCodes::kSuccess;
}
