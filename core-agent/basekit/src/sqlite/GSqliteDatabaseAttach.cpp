#include "GSqliteDatabase.h"

#include <sqlite3.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GSqliteDatabaseFiles.h"
#include "GSqliteDatabaseInternal.h"
#include "GSqliteResultset.h"

// Attached databases, backups and the helpers that build names and literals.

using GSqliteDatabaseInternal::kLogId;
using GSqliteDatabaseInternal::IsBusy;

namespace
{
constexpr const char* kstrSqlAttachStmt = "ATTACH DATABASE ?1 AS \"%w\" ;";
constexpr const char* kstrSqlDetachStmt = "DETACH DATABASE \"%w\";";
const char* const kNameSeparator = ".";

// Collects the stale master journals of one database in its folder.
class GStaleMasterJournalFileEnumCallback : public GEnumFolderContentsCallback
{
public:
    explicit GStaleMasterJournalFileEnumCallback(const std::string& prefix) : mPrefix(prefix) {}

    bool OnFileFound(const GFileSystemSpec& fsFile) override
    {
        const std::string path = fsFile.GetFullPath();
        if (path.compare(0, mPrefix.size(), mPrefix) == 0)
            mFiles.push_back(fsFile);
        return true;
    }
    bool OnFolderFound(const GFileSystemSpec&, bool& bSkip) override
    {
        bSkip = false;
        return true;
    }

    const std::vector<GFileSystemSpec>& GetFiles() const { return mFiles; }

private:
    std::string mPrefix;
    std::vector<GFileSystemSpec> mFiles;
};
}  // namespace

bool GSqliteDatabase::IsPlainIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        const bool bLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool bDigit = c >= '0' && c <= '9';
        if (!bLetter && !(bDigit && i > 0))
            return false;
    }
    return true;
}

TUInt32 GSqliteDatabase::AttachDatabase(const GFileSystemSpec& dbSpec, const std::string& dbName)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !dbName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsPlainIdentifier(dbName),
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesFileExist(dbSpec),
             GFileSystem::kFileNotFound);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    const GSqliteBindValues params(1, GSqliteBindValue(GSqliteDatabaseInternal::OSPathToOpen(dbSpec.GetFullPath())));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecNonQuery(FormatSql(kstrSqlAttachStmt, dbName.c_str()), params));
    GSqliteDatabaseFiles::NoteOpened(dbSpec.GetFullPath());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::DetachDatabase(const std::string& dbName)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !dbName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecNonQuery(FormatSql(kstrSqlDetachStmt, dbName.c_str())));
    DeleteStaleMasterJournalFiles();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSqliteDatabase::BackupDatabase(const GFileSystemSpec& dstDBSpec)
{
    GSqliteDatabase dstDB;
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !m_pSqliteDb, kDatabaseNotAttached);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GFileSystem::OSDoesFileExist(dstDBSpec) || GFileSystem::OSDoesDirectoryExist(dstDBSpec),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, dstDB.Open(dstDBSpec, true));

    sqlite3_backup* backup = sqlite3_backup_init(dstDB.m_pSqliteDb, GetMainDatabaseName().c_str(),
                                                 m_pSqliteDb, GetMainDatabaseName().c_str());
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, backup, CoreErrorCodes::kNullPointer);

    TUInt32 err = CoreErrorCodes::kSuccess;
    TUInt32 _nTotalSleep = 0;
    for (;;)
    {
        const int _nSqliteErr = sqlite3_backup_step(backup, -1);
        if (IsBusy(_nSqliteErr))
        {
            if (GSqliteDatabaseInternal::SleepBeforeRetry(_nTotalSleep))
                continue;
            err = kDatabaseLocked;
            break;
        }
        if (_nSqliteErr != SQLITE_DONE && _nSqliteErr != SQLITE_OK)
            err = CheckSqliteResult(_nSqliteErr, "_nSqliteErr", __LINE__);
        break;
    }
    const int rcFinish = sqlite3_backup_finish(backup);
    if (rcFinish != SQLITE_OK)
        GLogger::GetSharedInstance().LogError(
            kLogId, "Database Error! Code: %d  Msg: %s Exp: %s Line: %d File: %s",
            sqlite3_errcode(dstDB.m_pSqliteDb), sqlite3_errmsg(dstDB.m_pSqliteDb),
            "sqlite3_backup_finish(backup)", __LINE__, __FILE__);
    return err;
}

TUInt32 GSqliteDatabase::GetBackupSize(TUInt64& nBytes)
{
    nBytes = 0;
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ExecQuery("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size();", &rs));
    unsigned long long value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0, value));
    nBytes = value;
    return CoreErrorCodes::kSuccess;
}

std::string GSqliteDatabase::EscapeString(const std::string& str)
{
    // Texts run as they stand, so a quoted literal needs no "%" doubling.
    char* z = sqlite3_mprintf("%Q", str.c_str());
    if (!z)
        return std::string();
    std::string result(z);
    sqlite3_free(z);
    return result;
}

std::string GSqliteDatabase::AttachedDatabaseTableName(const std::string& dbName,
                                                       const std::string& tableName)
{
    return dbName + kNameSeparator + tableName;
}

std::string GSqliteDatabase::GenerateFullColumnName(const std::string& dbName,
                                                    const std::string& tableName,
                                                    const std::string& columnName)
{
    if (dbName.empty())
        return tableName + kNameSeparator + columnName;
    return dbName + kNameSeparator + tableName + kNameSeparator + columnName;
}

void GSqliteDatabase::DeleteStaleMasterJournalFiles()
{
    const GFileSystemSpec databaseSpec(m_strDatabasePath);
    const std::string prefix = databaseSpec.GetFullPath() + "-mj";
    GFileSystemSpec databaseFolder(databaseSpec);
    databaseFolder.RemoveLastPathComponent();
    GStaleMasterJournalFileEnumCallback callback(prefix);
    const TUInt32 err = GFileSystem::OSEnumFolderContents(databaseFolder, callback, false);
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                    GFileSystem::OSEnumFolderContents(databaseFolder, callback, false));
        return;
    }
    for (std::vector<GFileSystemSpec>::const_iterator it = callback.GetFiles().begin();
         it != callback.GetFiles().end(); ++it)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GFileSystem::OSDeleteFile(*it));
}
