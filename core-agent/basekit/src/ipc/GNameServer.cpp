#include "GNameServer.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GSingleton.h"
#include "GSqliteDatabase.h"
#include "GSqliteNoBusyWait.h"
#include "GStringUtils.h"

namespace {

const char* const kLogId = "IPC";

// Bound parameters: names come from other processes' registrations.
const char* const kDeletePairSql = "DELETE FROM KeyValue WHERE key = ?1 AND value = ?2 ; ";

// A process leaving waits this long at most for another's write to the
// file: a writer stopped in its transaction (a stopped agent, a stopped
// client) would otherwise hold every leaving client for the lock limit. A
// row left behind names a port nobody listens at, which no one serves.
const TUInt32 kLeavingWaitMs = 1000;

// A look-up or a registration waits this long at most for another process's
// write: every write of the file is one row, committed without a sync, so
// one that outlasts it is stuck (a stopped agent or client in its
// transaction, or in its commit, which shuts out readers too), and waiting
// on for the lock limit would hold a starting client for minutes in
// silence. Less than the client's wait for its receiver (GIPCClient::
// kTimeout, 5 s), so that the start fails with this reason, not a timeout.
const TUInt32 kWriterWaitMs = 3000;

} // namespace

GNameServer::GNameServer()
    : GKeyValueDatabase(true, kDurability_NotSynced), mNameServerFileSpec(GFileSystemSpec::GetEmptyFileSpec()),
      mFileSecured(false)
{
}

GNameServer::~GNameServer()
{
}

GNameServer& GNameServer::GetSharedInstance()
{
    return GSingleton<GNameServer>::GetSharedInstance();
}

const std::string& GNameServer::GetPreferredNameServerFileName()
{
    static const std::string sName("NameServer.db");
    return sName;
}

void GNameServer::SetNameServerFileSpec(const GFileSystemSpec& fileSpec)
{
    CHK_COND_LOG(GLogger::kLoggingLevel_Warning, kLogId,
                 mNameServerFileSpec != GFileSystemSpec::GetEmptyFileSpec(),
                 CoreErrorCodes::kAlreadyInitialized);
    mNameServerFileSpec = fileSpec;
}

TUInt32 GNameServer::GetPortByKey(const std::string& name, TUInt16& port)
{
    const GSqliteNoBusyWait looking(kWriterWaitMs);
    std::string strValue;
    // A look-up never makes the file: one made after the agent removed it as
    // it ended would outlive the agent.
    const TUInt32 err = GetValue(name, strValue, GSqliteDatabase::kOpenMode_MustExist);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, err == GFileSystem::kFileNotFound, CoreErrorCodes::kNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, err);
    OSSecureNameServerFile();
    port = GStringUtils::UTF8StringToUInt16(strValue);
    return 0;
}

TUInt32 GNameServer::SetPortKeyPair(const std::string& name, TUInt32 port)
{
    const GSqliteNoBusyWait registering(kWriterWaitMs);
    const TUInt32 err = WriteValue(name, GStringUtils::AsciiStringFromUnsignedNumber(port));
    if (err == 0)
        OSSecureNameServerFile();
    return err;
}

TUInt32 GNameServer::DeletePortByKey(const std::string& name)
{
    return DeleteValue(name);
}

TUInt32 GNameServer::DeletePortKeyPair(const std::string& name, TUInt32 port)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !name.empty(), CoreErrorCodes::kInvalidParam);
    const GSqliteNoBusyWait leaving(kLeavingWaitMs);
    boost::shared_ptr<GSqliteDatabase> db;
    TUInt32 err = GetDatabase(db, GSqliteDatabase::kOpenMode_MustExist);
    // The agent removes the file when it ends, and every registration with
    // it: a client leaving after it has nothing to delete, and makes no file.
    if (err == GFileSystem::kFileNotFound)
        return 0;
    if (err == 0)
    {
        GSqliteBindValues params;
        params.push_back(GSqliteBindValue(name));
        params.push_back(GSqliteBindValue(GStringUtils::AsciiStringFromUnsignedNumber(port)));
        err = db->ExecNonQuery(kDeletePairSql, params);
    }
    if (err == GSqliteDatabase::kDatabaseLocked)
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, err);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}
