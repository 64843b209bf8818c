// Server libraries and the local rows that mirror them.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedOrchidraSqliteTransaction.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
}  // namespace

TUInt32 GRestFontServerProxy::UpdateWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid, EWorkgroupType type)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetWorkgroupType(db, workgroupID, type));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, workgroupID, "FontWorkgroup", libraryUuid));
    // A library that leaves the server must send its fonts again if it is
    // ever shared again.
    const bool isServerLibrary = type == kWorkgroupType_FontServer;
    if (!isServerLibrary)
        CHK_ERR(kError, kLogId, GOrchidraSql::SetUploadedColumnForWorkgroup(db, workgroupID, false));
    if (libraryUuid.empty())
    {
        TUInt32Vector setIDs;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetSetIdsByWorkgroupIds(db, TUInt32Vector{workgroupID}, setIDs));
        for (TUInt32 setID : setIDs)
        {
            CHK_ERR(kError, kLogId, GOrchidraSql::SetServerUUID(db, setID, "FontSet", GUuid::kEmptyUuid));
            if (!isServerLibrary)
                CHK_ERR(kError, kLogId, GOrchidraSql::SetFontUploadedColumnForSet(db, setID, false));
        }
    }
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetLibraryUUID(TUInt32 workgroupID, GUuid& libraryUuid)
{
    libraryUuid.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    if (workgroupID == 0)
        return CoreErrorCodes::kSuccess;
    TUInt32 version = 0;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUuid, version));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::AddLibrary(TUInt32, const std::string&)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotSupported);
}
